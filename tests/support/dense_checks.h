// Dense reference products in long double and the comparisons the factorization tests share.
#ifndef ORVANUM_TESTS_DENSE_CHECKS_H
#define ORVANUM_TESTS_DENSE_CHECKS_H

#include <algorithm>
#include <cmath>

#include "orvanum.h"

inline QorMatrix Transposed(const QorMatrix &A) {
  QorMatrix T(A.Columns(), A.Rows());
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j) T[j][i] = A[i][j];
  return T;
}

// A B in long double, rounded.
inline QorMatrix Times(const QorMatrix &A, const QorMatrix &B) {
  QorMatrix C(A.Rows(), B.Columns());
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= B.Columns(); ++j) {
      long double sum = 0.0L;
      for (int k = 1; k <= A.Columns(); ++k) sum += static_cast<long double>(A[i][k]) * B[k][j];
      C[i][j] = static_cast<double>(sum);
    }
  return C;
}

inline QorVector Times(const QorMatrix &A, const QorVector &x) {
  QorVector y(A.Rows());
  for (int i = 1; i <= A.Rows(); ++i) {
    long double sum = 0.0L;
    for (int k = 1; k <= A.Columns(); ++k) sum += static_cast<long double>(A[i][k]) * x[k];
    y[i] = static_cast<double>(sum);
  }
  return y;
}

inline double MaxDifference(const QorMatrix &A, const QorMatrix &B) {
  double largest = 0.0;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j)
      largest = std::max(largest, std::fabs(A[i][j] - B[i][j]));
  return largest;
}

#endif
