// Reproducible random triangular matrices for tests and benchmarks.
#ifndef ORVANUM_TESTS_RANDOM_TRIANGLE_H
#define ORVANUM_TESTS_RANDOM_TRIANGLE_H

#include <cmath>
#include <random>

#include "orvanum.h"

template <class T>
constexpr bool isUpper = T::triangle == QorTriangle::upper;

// Whether (i, j) lies in the stored triangle of T.
template <class T>
bool InTriangle(int i, int j) {
  return isUpper<T> ? j >= i : j <= i;
}

// Stored elements uniform in (-1, 1), the diagonal moved away from 0 by `shift` (a shift of 0
// leaves diagonal elements near 0 and condition numbers far beyond 1e10), and row i scaled by
// rowScale^(i-1).
template <class T>
T RandomTriangle(int n, unsigned seed, double shift, double rowScale = 1.0) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  T A(n, n);
  for (int i = 1; i <= n; ++i) {
    const double scale = std::pow(rowScale, i - 1);
    for (int j = 1; j <= n; ++j) {
      if (!InTriangle<T>(i, j)) continue;
      double e = uniform(generator);
      if (i == j) e += e < 0 ? -shift : shift;
      A[i][j] = e * scale;
    }
  }
  return A;
}

#endif
