#include "factorization/matrix_solve.h"

#include "factorization/factorized_gauss.h"
#include "factorization/factorized_symmetric.h"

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

namespace {

// How a product with an inverse is formed: the matrix inverted (the first factor or the second),
// the other one copied into W and transposed before, solved in place by the inverted matrix or
// its transpose, and W transposed after; C^T = B^-T A^T and the like give the products with the
// inverse on the right.
struct InverseSteps {
  bool invertFirst;
  bool transposeBefore;
  bool transposedSolve;
  bool transposeAfter;
};

constexpr InverseSteps iProduct{true, false, false, false};
constexpr InverseSteps itProduct{true, false, true, false};
constexpr InverseSteps productI{false, true, true, true};
constexpr InverseSteps productIT{false, true, false, true};
constexpr InverseSteps iProductT{true, true, false, false};
constexpr InverseSteps tProductI{false, false, true, true};

// Everything is read from copies, so the result may be either factor. W goes into the result
// only when the solve ran: a refused right-hand side or matrix is reported by the solve and
// leaves the result as it was.
void InverseProduct(const InverseSteps &steps, const QorMatrix &A, const QorMatrix &B,
                    QorMatrix *result) {
  QorFactorizedGauss G(steps.invertFirst ? A : B);
  QorMatrix W(steps.invertFirst ? B : A);
  if (steps.transposeBefore) TransposeInPlace(&W);
  if (steps.transposedSolve)
    TransposeSolve(&G, &W);
  else
    Solve(&G, &W);
  if (!G.GetFactoredFlag()) return;
  if (steps.transposeAfter) TransposeInPlace(&W);
  ExchangeStorage(result, &W);
}

}  // namespace

void IProduct(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  InverseProduct(iProduct, A, B, C);
}
void IProduct(QorMatrix *A, const QorMatrix &B) { InverseProduct(iProduct, *A, B, A); }
void IProduct(const QorMatrix &A, QorMatrix *B) { InverseProduct(iProduct, A, *B, B); }

void ITProduct(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  InverseProduct(itProduct, A, B, C);
}
void ITProduct(QorMatrix *A, const QorMatrix &B) { InverseProduct(itProduct, *A, B, A); }
void ITProduct(const QorMatrix &A, QorMatrix *B) { InverseProduct(itProduct, A, *B, B); }

void ProductI(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  InverseProduct(productI, A, B, C);
}
void ProductI(QorMatrix *A, const QorMatrix &B) { InverseProduct(productI, *A, B, A); }
void ProductI(const QorMatrix &A, QorMatrix *B) { InverseProduct(productI, A, *B, B); }

void ProductIT(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  InverseProduct(productIT, A, B, C);
}
void ProductIT(QorMatrix *A, const QorMatrix &B) { InverseProduct(productIT, *A, B, A); }
void ProductIT(const QorMatrix &A, QorMatrix *B) { InverseProduct(productIT, A, *B, B); }

void IProductT(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  InverseProduct(iProductT, A, B, C);
}
void IProductT(QorMatrix *A, const QorMatrix &B) { InverseProduct(iProductT, *A, B, A); }
void IProductT(const QorMatrix &A, QorMatrix *B) { InverseProduct(iProductT, A, *B, B); }

void TProductI(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  InverseProduct(tProductI, A, B, C);
}
void TProductI(QorMatrix *A, const QorMatrix &B) { InverseProduct(tProductI, *A, B, A); }
void TProductI(const QorMatrix &A, QorMatrix *B) { InverseProduct(tProductI, A, *B, B); }

// With a diagonal operand

void IProduct(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C) {
  IProduct(A, QorMatrix(D), C);
}

void IProduct(QorMatrix *A, const QorMatrixDiagonal &D) { IProduct(A, QorMatrix(D)); }

void ITProduct(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C) {
  ITProduct(A, QorMatrix(D), C);
}

void ITProduct(QorMatrix *A, const QorMatrixDiagonal &D) { ITProduct(A, QorMatrix(D)); }

void ProductI(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *C) {
  ProductI(QorMatrix(D), B, C);
}

void ProductI(const QorMatrixDiagonal &D, QorMatrix *B) { ProductI(QorMatrix(D), B); }

void ProductIT(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *C) {
  ProductIT(QorMatrix(D), B, C);
}

void ProductIT(const QorMatrixDiagonal &D, QorMatrix *B) { ProductIT(QorMatrix(D), B); }

void IProductT(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C) { IProduct(A, D, C); }

void IProductT(QorMatrix *A, const QorMatrixDiagonal &D) { IProduct(A, D); }

void TProductI(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *C) { ProductI(D, B, C); }

void TProductI(const QorMatrixDiagonal &D, QorMatrix *B) { ProductI(D, B); }

// With a symmetric operand

void IProduct(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C) {
  IProduct(A, QorMatrix(S), C);
}

void IProduct(QorMatrix *A, const QorMatrixSymmetric &S) { IProduct(A, QorMatrix(S)); }

void ITProduct(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C) {
  ITProduct(A, QorMatrix(S), C);
}

void ITProduct(QorMatrix *A, const QorMatrixSymmetric &S) { ITProduct(A, QorMatrix(S)); }

void ProductI(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C) {
  ProductI(QorMatrix(S), A, C);
}

void ProductI(const QorMatrixSymmetric &S, QorMatrix *A) { ProductI(QorMatrix(S), A); }

void ProductIT(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C) {
  ProductIT(QorMatrix(S), A, C);
}

void ProductIT(const QorMatrixSymmetric &S, QorMatrix *A) { ProductIT(QorMatrix(S), A); }

void IProductT(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C) {
  IProductT(A, QorMatrix(S), C);
}

void IProductT(QorMatrix *A, const QorMatrixSymmetric &S) { IProductT(A, QorMatrix(S)); }

void TProductI(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C) {
  TProductI(QorMatrix(S), A, C);
}

void TProductI(const QorMatrixSymmetric &S, QorMatrix *A) { TProductI(QorMatrix(S), A); }

// With the symmetric matrix inverted

namespace {

// W = A (transposed before when asked) solved in place by the factorization of a copy of S, and
// transposed after when asked: A S^-1 = (S^-1 A^T)^T and A^T S^-1 = (S^-1 A)^T. As above, W goes
// into the result only when the solve ran.
void SymmetricInverseProduct(const QorMatrixSymmetric &S, const QorMatrix &A, bool transposeBefore,
                             bool transposeAfter, QorMatrix *result) {
  QorFactorizedSymmetric F(S);
  QorMatrix W(A);
  if (transposeBefore) TransposeInPlace(&W);
  Solve(&F, &W);
  if (!F.GetFactoredFlag()) return;
  if (transposeAfter) TransposeInPlace(&W);
  ExchangeStorage(result, &W);
}

}  // namespace

void IProduct(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C) {
  SymmetricInverseProduct(S, A, false, false, C);
}
void IProduct(const QorMatrixSymmetric &S, QorMatrix *A) {
  SymmetricInverseProduct(S, *A, false, false, A);
}
void ITProduct(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C) {
  SymmetricInverseProduct(S, A, false, false, C);
}
void ITProduct(const QorMatrixSymmetric &S, QorMatrix *A) {
  SymmetricInverseProduct(S, *A, false, false, A);
}
void IProductT(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C) {
  SymmetricInverseProduct(S, A, true, false, C);
}
void IProductT(const QorMatrixSymmetric &S, QorMatrix *A) {
  SymmetricInverseProduct(S, *A, true, false, A);
}
void ProductI(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C) {
  SymmetricInverseProduct(S, A, true, true, C);
}
void ProductI(QorMatrix *A, const QorMatrixSymmetric &S) {
  SymmetricInverseProduct(S, *A, true, true, A);
}
void ProductIT(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C) {
  SymmetricInverseProduct(S, A, true, true, C);
}
void ProductIT(QorMatrix *A, const QorMatrixSymmetric &S) {
  SymmetricInverseProduct(S, *A, true, true, A);
}
void TProductI(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C) {
  SymmetricInverseProduct(S, A, false, true, C);
}
void TProductI(QorMatrix *A, const QorMatrixSymmetric &S) {
  SymmetricInverseProduct(S, *A, false, true, A);
}

void IProduct(const QorMatrixSymmetric &S, const QorVector &b, QorVector *x) {
  QorFactorizedSymmetric F(S);
  Solve(&F, b, x);
}

void IProduct(const QorMatrixSymmetric &S, QorVector *bx) {
  QorFactorizedSymmetric F(S);
  Solve(&F, bx);
}
