// sparsesym_demo: two systems of a sparse symmetric matrix solved by conjugate gradients, and a
// dense system by Gauss elimination.
#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileSerialWithConstants;

namespace {

// Rows 1 to n of the example matrix; A(4, 4) and A(5, 5) are not stored.
void FillExampleMatrix(QorMatrixSparseSymmetric &A) {
  const int n = A.Rows();
  A(1, 1) = 4.;
  A(2, 2) = 4.;
  A(3, 1) = 2.;
  A(3, 3) = 2.;
  A(4, 1) = 1.;
  A(4, 2) = 1.;
  A(4, 3) = 2.;
  if (n < 5) return;
  A(5, 1) = 1.;
  A(5, 2) = -1.;
}

void Example91() {
  QorPrintMessage("\n\n\n* Example 9.1 *");
  QorMatrixSparseSymmetric A(5, 5);
  FillExampleMatrix(A);
  QorVector b(5, 8., 0., 2., 3., 1.);
  QorVector x;
  Solve(A, b, &x);
  x.PrintTitled("Solution");
}

void Example92() {
  QorPrintMessage("\n\n\n* Example 9.2 *");
  QorMatrixSparseSymmetric A(4, 4);
  FillExampleMatrix(A);
  QorVector b(4, 8., 0., 2., 3.);
  QorVector x;
  Solve(A, b, &x);
  QorPrintMessage("\n%e", x[1] - x[2] - 1.);
  x.PrintTitled("Solution");
}

void Example93() {
  QorPrintMessage("\n\n\n* Example 9.3 *");
  QorFactorizedGauss G(4, 4,
                       0., 0., 2., 3.,
                       0., 0., 4., 2.,
                       2., 4., 0., 0.,
                       3., 2., 0., 0.);
  QorVector b(4, 5., 6., 8., 6.);
  Solve(G, &b);
  b.PrintTitled("b");
}

}  // namespace

int main() {
  Example91();
  Example92();
  Example93();
  return 0;
}
