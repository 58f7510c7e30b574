// Symmetric test matrices and the checks the symmetric factorizations share: random symmetric,
// positive definite and badly scaled ones, Hilbert, the scaled residual in long double, the
// reconstruction of a matrix from L D L^T, and the plain factorizations, solve and condition
// estimate.
#ifndef ORVANUM_TESTS_SYMMETRIC_DATA_H
#define ORVANUM_TESTS_SYMMETRIC_DATA_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "orvanum.h"

// Elements uniform in (-1, 1).
inline QorMatrixSymmetric RandomSymmetric(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  QorMatrixSymmetric S(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) S[i][j] = uniform(generator);
  return S;
}

// Random, with n + 1 added to the diagonal: diagonally dominant, so positive definite.
inline QorMatrixSymmetric RandomPositiveDefinite(int n, unsigned seed) {
  QorMatrixSymmetric S = RandomSymmetric(n, seed);
  for (int i = 1; i <= n; ++i) S[i][i] += n + 1;
  return S;
}

inline QorMatrixSymmetric Hilbert(int n) {
  QorMatrixSymmetric S(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) S[i][j] = 1.0 / (i + j - 1);
  return S;
}

// D S D with D = diag(10^-6 .. 10^6): positive definite when S is, badly scaled.
inline QorMatrixSymmetric Scaled(QorMatrixSymmetric S) {
  const int n = S.Rows();
  auto scale = [n](int i) { return std::pow(10.0, n > 1 ? -6.0 + 12.0 * (i - 1) / (n - 1) : 0.0); };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) S[i][j] *= scale(i) * scale(j);
  return S;
}

inline double SymmetricElement(const QorMatrixSymmetric &S, int i, int j) {
  return i >= j ? S[i][j] : S[j][i];
}

inline double NormInf(const QorMatrixSymmetric &S) {
  double norm = 0.0;
  for (int i = 1; i <= S.Rows(); ++i) {
    double sum = 0.0;
    for (int j = 1; j <= S.Rows(); ++j) sum += std::fabs(SymmetricElement(S, i, j));
    norm = std::max(norm, sum);
  }
  return norm;
}

// ||S x - b|| / (||S|| ||x|| n eps) in the infinity norm, the residual in long double.
inline double ScaledResidual(const QorMatrixSymmetric &S, const QorVector &x, const QorVector &b) {
  const int n = S.Rows();
  double residual = 0.0, xNorm = 0.0;
  for (int i = 1; i <= n; ++i) {
    long double sum = -static_cast<long double>(b[i]);
    for (int j = 1; j <= n; ++j) sum += static_cast<long double>(SymmetricElement(S, i, j)) * x[j];
    residual = std::max(residual, static_cast<double>(std::fabs(sum)));
    xNorm = std::max(xNorm, std::fabs(x[i]));
  }
  const double scale = NormInf(S) * xNorm * n * std::numeric_limits<double>::epsilon();
  return scale > 0.0 ? residual / scale : residual;
}

// The largest |(L D L^T)(i, j) - S(i, j)| over the triangle, relative to ||S||.
inline double ReconstructionError(const QorMatrixSymmetric &S, const QorVector &d,
                                  const QorMatrixLeft &L) {
  const int n = S.Rows();
  double error = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      long double sum = 0.0;
      for (int k = 1; k <= j; ++k) sum += static_cast<long double>(L[i][k]) * d[k] * L[j][k];
      error = std::max(error, static_cast<double>(std::fabs(sum - S[i][j])));
    }
  return error / NormInf(S);
}

// The inner-product Cholesky transcribed plainly on a full square array, each pivot c passed
// through raise(i, &c) first, then turned into L D L^T: the unit lower L below the diagonal, D on
// it. Every sum runs from 0 in increasing index and is then subtracted.
template <class Raise>
std::vector<std::vector<double>> PlainInnerProductFactor(const QorMatrixSymmetric &S, Raise raise) {
  const int n = S.Rows();
  std::vector<std::vector<double>> a(n + 1, std::vector<double>(n + 1));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) a[i][j] = S[i][j];
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int k = 1; k < i; ++k) sum += a[i][k] * a[i][k];
    double c = a[i][i] - sum;
    raise(i, &c);
    a[i][i] = std::sqrt(c);
    for (int m = i + 1; m <= n; ++m) {
      double dot = 0.0;
      for (int k = 1; k < i; ++k) dot += a[i][k] * a[m][k];
      a[m][i] = (a[m][i] - dot) / a[i][i];
    }
  }
  for (int i = 1; i <= n; ++i) {
    const double r = 1.0 / a[i][i];
    for (int m = i + 1; m <= n; ++m) a[m][i] *= r;
    a[i][i] = a[i][i] * a[i][i];
  }
  return a;
}

// The outer-product L D L^T transcribed plainly on a full square array (the unit lower L below
// the diagonal, D on it): a zero multiplier skips its row's update.
inline std::vector<std::vector<double>> PlainOuterProductFactor(const QorMatrixSymmetric &S) {
  const int n = S.Rows();
  std::vector<std::vector<double>> a(n + 1, std::vector<double>(n + 1));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) a[i][j] = S[i][j];
  std::vector<double> w(n + 1);
  for (int k = 1; k < n; ++k) {
    const double r = 1.0 / a[k][k];
    for (int m = k + 1; m <= n; ++m) {
      const double e = a[m][k];
      w[m] = e;
      if (e == 0.0) continue;
      const double lmk = e * r;
      a[m][k] = lmk;
      for (int i = k + 1; i <= m; ++i) a[m][i] = a[m][i] - lmk * w[i];
    }
  }
  return a;
}

// The condition estimate from a plain factor (D on the diagonal of a, L below): the norm from
// the full rows of S, each summed in increasing column, and L D L^T x = e with each e_k = +1 or
// -1 chosen for the larger growth.
inline double PlainConditionNumber(const QorMatrixSymmetric &S,
                                   const std::vector<std::vector<double>> &a) {
  const int n = S.Rows();
  double norm = 0.0;
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) sum += std::fabs(SymmetricElement(S, i, j));
    norm = std::max(norm, sum);
  }
  std::vector<double> w(n + 1), p(n + 1), x(n + 1);
  for (int i = 1; i <= n; ++i) w[i] = 1.0 / std::fabs(a[i][i]);
  double largest = 0.0;
  for (int k = 1; k <= n; ++k) {
    const double plus = (1.0 - p[k]) / a[k][k], minus = (-1.0 - p[k]) / a[k][k];
    double scorePlus = std::fabs(plus), scoreMinus = std::fabs(minus);
    for (int j = k + 1; j <= n; ++j) {
      scorePlus += std::fabs(plus * a[j][k] + p[j]) * w[j];
      scoreMinus += std::fabs(minus * a[j][k] + p[j]) * w[j];
    }
    x[k] = scoreMinus > scorePlus ? minus : plus;
    for (int j = k + 1; j <= n; ++j) p[j] += a[j][k] * x[k];
    largest = std::max(largest, std::fabs(x[k]));
  }
  return largest * norm;
}

// L D L^T x = b with a plain factor: forward, diagonal, backward, each
// sum from 0 in increasing index and then subtracted.
inline std::vector<double> PlainUnitLowerSolution(const std::vector<std::vector<double>> &a,
                                                  const QorVector &b) {
  const int n = b.Size();
  std::vector<double> x(n + 1);
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int j = 1; j < i; ++j) sum += a[i][j] * x[j];
    x[i] = b[i] - sum;
  }
  for (int i = 1; i <= n; ++i) x[i] = x[i] / a[i][i];
  for (int i = n; i >= 1; --i) {
    double sum = 0.0;
    for (int j = i + 1; j <= n; ++j) sum += a[j][i] * x[j];
    x[i] = x[i] - sum;
  }
  return x;
}

#endif
