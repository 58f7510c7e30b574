// The solves of a vector by a dense matrix given directly.
#include "factorization/factorized_gauss.h"
#include "foundation/vector.h"

void Solve(const QorMatrix &A, const QorVector &b, QorVector *x) {
  QorFactorizedGauss F(A);
  Solve(&F, b, x);
}

void Solve(const QorMatrix &A, QorVector *bx) {
  QorFactorizedGauss F(A);
  Solve(&F, bx);
}

void TransposeSolve(const QorMatrix &A, const QorVector &b, QorVector *x) {
  QorFactorizedGauss F(A);
  TransposeSolve(&F, b, x);
}

void TransposeSolve(const QorMatrix &A, QorVector *bx) {
  QorFactorizedGauss F(A);
  TransposeSolve(&F, bx);
}
