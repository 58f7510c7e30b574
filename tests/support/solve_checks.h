// Checks of solves and of exact results shared by the tests.
#ifndef ORVANUM_TESTS_SOLVE_CHECKS_H
#define ORVANUM_TESTS_SOLVE_CHECKS_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "orvanum.h"

// ||A x - b|| / (||A|| ||x|| n eps) in infinity norms, the residual summed in long double.
inline double ResidualRatio(const QorMatrix &A, const QorVector &x, const QorVector &b) {
  const int n = A.Rows();
  long double residual = 0, norm = 0, xNorm = 0;
  for (int i = 1; i <= n; ++i) {
    long double sum = -static_cast<long double>(b[i]), rowSum = 0;
    for (int j = 1; j <= n; ++j) {
      sum += static_cast<long double>(A[i][j]) * x[j];
      rowSum += std::fabs(A[i][j]);
    }
    residual = std::max(residual, std::fabs(sum));
    norm = std::max(norm, rowSum);
    xNorm = std::max(xNorm, static_cast<long double>(std::fabs(x[i])));
  }
  return static_cast<double>(residual / (norm * xNorm * n * 2.220446049250313e-16));
}

// Same size and the same bits in every element.
inline bool SameBits(const QorVector &x, const QorVector &y) {
  return x.Size() == y.Size() &&
         (x.Size() == 0 || std::memcmp(x.FirstElementAddress(), y.FirstElementAddress(),
                                       x.Size() * sizeof(double)) == 0);
}

// Same shape and the same bits in every element.
inline bool SameBits(const QorMatrix &A, const QorMatrix &B) {
  if (A.Rows() != B.Rows() || A.Columns() != B.Columns()) return false;
  for (int i = 1; i <= A.Rows(); ++i)
    if (std::memcmp(A[i] + 1, B[i] + 1, A.Columns() * sizeof(double)) != 0) return false;
  return true;
}

#endif
