// eigen_demo: the eigenvalues of a symmetric matrix of order 5.
#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileSerialWithConstants;

int main() {
  QorMatrixSymmetric A(5, 5,
                       5.,
                       2., 4.,
                       1., 1., 6.,
                       0., 2., 1., 8.,
                       2., 0., 0., 1., 5.);
  QorVector v;
  A.GetEigenvalues(&v);
  v.PrintTitled("Eigenvalues");
  return 0;
}
