/*
 * Test functions of one variable and the right-hand sides of two kinetic systems, each a plain
 * formula in t or y; the problem object evaluates t + c / t² with its stored c, the same form as
 * Example with c = 10.
 */
#include "problems.h"

#include <cmath>

double Example(double t) {
  // Guards the pole: at t = 0, 10 / (t * t) would be infinite, while 1e30 stays a finite, very
  // large value.
  if (t == 0) return 1e30;
  return t + 10 / (t * t);
}

// Horner form of -5t⁵ + 4t⁴ - 12t³ + 11t² - 2t + 1.
double Problem1(double t) { return ((((4 - 5 * t) * t - 12) * t + 11) * t - 2) * t + 1; }

double Problem2(double t) {
  // Both logarithms need 2 < t < 10; the bracket [6, 9.9] the demo uses lies inside.
  double a = std::log(t - 2), b = std::log(10 - t);
  return a * a + b * b - std::pow(t, 0.2);
}

double Problem3(double t) { return std::exp(-2 * t) - 3 * t * std::sin(0.75 * t); }

double Problem4(double t) { return std::exp(3 * t) + 5 * std::exp(-2 * t); }

// log t needs t > 0, which the bracket [0.5, 2.5] keeps.
double Problem5(double t) { return 0.2 * t * std::log(t) + (t - 2.3) * (t - 2.3); }

void Rhs1(QorVector &y, double, QorVector &f) {
  f[1] = 0.5 * y[2] * y[3] - 2 * y[1];
  f[2] = 2 * y[1] - 0.5 * y[2] * y[3] - 0.01 * y[2] * y[2] - 0.15 * y[2];
  f[3] = 0.01 * y[2] * y[2];
  f[4] = 0.15 * y[2];
}

void Rhs2(QorVector &y, double, QorVector &f) {
  f[1] = 0.311 - 0.062 * y[2];
  f[2] = 0.0107 * y[1] - 0.00205 * y[2] * y[2];
}

void MyMinimizationMonoObject::QorPrint() { QorPrintMessage("MyMinimizationMonoObject object"); }

double MyMinimizationMonoObject::value(double t) { return t + c / (t * t); }
