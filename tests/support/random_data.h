// Reproducible random data for tests and benchmarks: elements uniform in (-1, 1).
#ifndef ORVANUM_TESTS_RANDOM_DATA_H
#define ORVANUM_TESTS_RANDOM_DATA_H

#include <random>

#include "orvanum.h"

inline QorMatrix RandomMatrix(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  QorMatrix A(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) A[i][j] = uniform(generator);
  return A;
}

inline QorVector RandomVector(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  QorVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = uniform(generator);
  return v;
}

#endif
