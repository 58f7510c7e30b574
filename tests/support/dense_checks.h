// Dense reference products in long double and the comparisons the matrix and factorization
// tests share: transposes, differences, traces of powers.
#ifndef ORVANUM_TESTS_DENSE_CHECKS_H
#define ORVANUM_TESTS_DENSE_CHECKS_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "orvanum.h"

inline QorMatrix Transposed(const QorMatrix &A) {
  QorMatrix T(A.Columns(), A.Rows());
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j) T[j][i] = A[i][j];
  return T;
}

// A B in long double, rounded.
inline QorMatrix Times(const QorMatrix &A, const QorMatrix &B) {
  // Sizes are not checked: A's columns must equal B's rows. Each element is summed in long double
  // and rounded once.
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
  // Summed in long double and rounded once per element, like the matrix product above; x must have
  // A's column count.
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
  // Walks A's shape only, so B must be at least as large; an empty A gives 0.
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j)
      largest = std::max(largest, std::fabs(A[i][j] - B[i][j]));
  return largest;
}

inline QorMatrix Identity(int n) {
  QorMatrix I(n, n);
  I.SetDiagonal(0, 1.0);
  return I;
}

inline double MaxAbs(const QorMatrix &A) {
  double largest = 0.0;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j) largest = std::max(largest, std::fabs(A[i][j]));
  return largest;
}

// trace(A^k) for k = 1 .. order, in long double: by Newton's identities they fix the
// characteristic polynomial, so similar matrices share them.
inline std::vector<long double> TracesOfPowers(const QorMatrix &A) {
  const int n = A.Rows();
  std::vector<long double> traces;
  // The powers are kept flat and 0-based, element (i, j) at i n + j, while A is read from 1.
  std::vector<long double> power(n * n), next(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) power[i * n + j] = A[i + 1][j + 1];
  // Each pass records trace(A^k), then multiplies by A once more. For example, diag(1, 2) gives 3
  // and then 5. The last pass forms A^(n+1), which is not used.
  for (int k = 1; k <= n; ++k) {
    long double trace = 0.0L;
    for (int i = 0; i < n; ++i) trace += power[i * n + i];
    traces.push_back(trace);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        long double sum = 0.0L;
        for (int l = 0; l < n; ++l) sum += power[i * n + l] * A[l + 1][j + 1];
        next[i * n + j] = sum;
      }
    power.swap(next);
  }
  return traces;
}

#endif
