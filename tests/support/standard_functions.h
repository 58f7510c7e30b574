// Standard test functions of minimization with known minima, shared by tests and benchmarks.
#ifndef ORVANUM_TESTS_STANDARD_FUNCTIONS_H
#define ORVANUM_TESTS_STANDARD_FUNCTIONS_H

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

#endif
