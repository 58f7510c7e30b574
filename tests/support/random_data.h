// Reproducible random data for tests and benchmarks: elements uniform in (-1, 1).
#ifndef ORVANUM_TESTS_RANDOM_DATA_H
#define ORVANUM_TESTS_RANDOM_DATA_H

#include <random>

#include "orvanum.h"

inline QorMatrix RandomRectangularMatrix(int rows, int columns, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  QorMatrix A(rows, columns);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) A[i][j] = uniform(generator);
  return A;
}

inline QorMatrix RandomMatrix(int n, unsigned seed) { return RandomRectangularMatrix(n, n, seed); }

// n x n with the given widths, the elements of the band random.
inline QorMatrixBand RandomBand(int n, int lower, int upper, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  QorMatrixBand A(n, n, lower, upper);
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = A.FirstColumn(i); j <= A.LastColumn(i); ++j) A[i][j] = uniform(generator);
  return A;
}

inline QorVector RandomVector(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  QorVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = uniform(generator);
  return v;
}

// A rows x columns matrix with about `density` of its elements set to small nonzero integers
// (-9..9 without 0), so that sums and products of them are exact.
inline QorMatrix RandomSparseMatrix(int rows, int columns, double density, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::uniform_int_distribution<int> value(1, 9);
  QorMatrix A(rows, columns);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j)
      if (uniform(generator) < density)
        A[i][j] = value(generator) * (uniform(generator) < 0.5 ? -1 : 1);
  return A;
}

#endif
