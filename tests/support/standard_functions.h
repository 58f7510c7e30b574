// Standard test functions of minimization with known minima, and standard nonlinear systems,
// shared by tests and benchmarks.
#ifndef ORVANUM_TESTS_STANDARD_FUNCTIONS_H
#define ORVANUM_TESTS_STANDARD_FUNCTIONS_H

#include <algorithm>

#include "foundation/vector.h"

// The sum over pairs (x_i, x_i+1) of 100 (x_i+1 - x_i^2)^2 + (1 - x_i)^2; minimum 0 at all ones.
inline double ExtendedRosenbrock(QorVector &x) {
  double sum = 0;
  for (int i = 1; i < x.Size(); i += 2) {
    const double a = x[i + 1] - x[i] * x[i], b = 1 - x[i];
    sum += 100 * a * a + b * b;
  }
  return sum;
}

// Broyden's banded system of any size: each equation couples five variables before and one
// after its own.
inline void BroydenBanded(QorVector &x, QorVector &f) {
  const int n = x.Size();
  for (int i = 1; i <= n; ++i) {
    double sum = 0;
    for (int j = std::max(1, i - 5); j <= std::min(n, i + 1); ++j)
      if (j != i) sum += x[j] * (1 + x[j]);
    f[i] = x[i] * (2 + 5 * x[i] * x[i]) + 1 - sum;
  }
}

#endif
