/*
 * Each objective maps a point to a double. The ones undefined somewhere test the bad region before
 * the operation that would fail, and return through Unfeasible, which sets the global
 * qorUnfeasible to 1 and returns the value given to it: QOR_BIG in ExpBarrier, AbsSqrtSine and
 * AbsSqrtPolynomial, and 0 elsewhere. No function here sets the flag back to 0. The functions that
 * use pi read the global on each call, so main has to assign it first.
 * MyMinimizationMonoRobustObject keeps its own copy of a point and writes each t into coordinate k
 * of that copy before evaluating, so the copy carries the last t from one call to the next.
 */
#include "problems.h"

#include <cmath>

// Zero, as any global double, until main assigns it; the cosines and Michalewicz's quotient depend
// on it.
double pi;

namespace {

double Square(double x) { return x * x; }

// Marks the point undefined and gives the value that the function returns there.
double Unfeasible(double value) {
  qorUnfeasible = 1;
  return value;
}

// e^-x + x^5 - 25 x^4 + 230 x^3 - 950 x^2 + 1689 x - 945.
double ExpPlusQuintic(double x) {
  // At x = 0 this is 1 - 945 = -944, so AbsPlusSqrtPolynomial and AbsSqrtPolynomial are undefined
  // at 0.
  return std::exp(-x) + QorPowInt(x, 5) - 25 * QorPowInt(x, 4) + 230 * QorPowInt(x, 3) -
         950 * x * x + 1689 * x - 945;
}

}  // namespace

// One variable

double PoleAtZero(double x) {
  // Only exact zero is caught; a tiny nonzero x gives a huge value. The minimum lies at x =
  // 20^(1/3) ≈ 2.714, where the value is about 2.714 + 10 / 7.366 ≈ 4.07.
  if (x == 0) return Unfeasible(0);
  return x + 10 / (x * x);
}

double InverseMinusSqrtSine(double x) {
  // x == 0 is tested first, so 1 / x is never taken at 0, and a negative sine would give the
  // square root a negative argument.
  if (x == 0 || std::sin(x) < 0) return Unfeasible(0);
  return 1 / x - std::sqrt(std::sin(x));
}

double QuarticRootParabola(double x) {
  // p is negative between 1 and 3 and between 5 and 7; for example at x = 2 it is 1 * (-1) * (-3)
  // * (-5) = -15. pow of a negative base with exponent 0.48 has no real value.
  double p = (x - 1) * (x - 3) * (x - 5) * (x - 7);
  if (p < 0) return Unfeasible(0);
  return std::pow(p, 0.48) + (x - 7) * (x - 9) - 10 * x + 3;
}

double AbsPlusSqrtPolynomial(double x) {
  double q = ExpPlusQuintic(x);
  if (q < 0) return Unfeasible(0);
  return 10 * std::fabs(x - 6) + std::sqrt(q);
}

double SincDistance(double x) {
  // At x = 1 the quotient is 0 / 0. Near x = 1 it tends to 1, so the function tends to 0 there,
  // but only the exact point is flagged.
  if (x == 1) return Unfeasible(0);
  return std::fabs(std::sin(x - 1) / (x - 1) - 1);
}

double AbsOverCubic(double x) {
  double product = (x - 1) * (x - 4) * (x - 7.1);
  // The product is zero exactly at x = 1, 4 and 7.1.
  if (product == 0) return Unfeasible(0);
  return std::fabs(x - 6) / std::fabs(product);
}

// Any number of variables

// -110 n + sum of (x_i^2 - 10 cos 2 pi x_i): -220, -440 and -1100 for 2, 4 and 10 variables.
double ShiftedRastrigin(QorVector &x) {
  // Each term reaches -10 at x_i = 0, so f(0) = -120 n: -240 for two variables.
  double f = -110.0 * x.Size();
  for (int i = 1; i <= x.Size(); i++) f += x[i] * x[i] - 10 * std::cos(2 * pi * x[i]);
  return f;
}

double Rastrigin(QorVector &x) {
  // f(0) = 20 - 10 n, which is 0 only when x has two components.
  double f = 20;
  for (int i = 1; i <= x.Size(); i++) f += x[i] * x[i] - 10 * std::cos(2 * pi * x[i]);
  return f;
}

double Michalewicz(QorVector &x) {
  double f = 0;
  for (int i = 1; i <= x.Size(); i++)
    f -= std::sin(x[i]) * QorPowInt(std::sin(i * x[i] * x[i] / pi), 20);
  return f;
}

double Griewank(QorVector &x) {
  double sum = 0;
  double product = 1;
  for (int i = 1; i <= x.Size(); i++) {
    sum += x[i] * x[i] / 4000;
    // At the origin the sum is 0 and the product is 1, so f(0) = 0.
    product *= std::cos(x[i]);
  }
  return 1 + sum - product;
}

double AbsCosineSqrt(QorVector &x) {
  double f = 0;
  for (int i = 1; i <= x.Size(); i++)
    f += std::fabs(x[i]) - 10 * std::cos(std::sqrt(std::fabs(10 * x[i])));
  return f;
}

// Two variables

double SineProducts(QorVector &x) {
  return -(x[1] * std::sin(4 * x[1]) + 1.1 * x[2] * std::sin(2 * x[2]));
}

double CrossedSines(QorVector &x) {
  return x[2] * std::sin(4 * x[1]) + 1.1 * x[1] * std::sin(2 * x[2]);
}

double SchafferSine(QorVector &x) {
  double s = x[1] * x[1] + x[2] * x[2];
  // At the origin s = 0, and the value is (0 - 0.5) / 1 + 0.5 = 0.
  return (std::sin(s) - 0.5) / (0.1 * s + 1) + 0.5;
}

double SchafferSquaredSine(QorVector &x) {
  double s = x[1] * x[1] + x[2] * x[2];
  return (Square(std::sin(std::sqrt(s))) - 0.5) / (0.1 * s + 1) + 0.5;
}

double SchafferRipple(QorVector &x) {
  double s = x[1] * x[1] + x[2] * x[2];
  double r = std::pow(Square(x[1] + 0.5) + x[2] * x[2], 0.1);
  return std::pow(s, 0.25) * Square(std::sin(30 * r)) + std::fabs(x[1]) + std::fabs(x[2]);
}

double ExpTrigonometric(QorVector &x) {
  return -std::exp(std::sin(2 * x[1]) + std::cos(2 * x[1]) +
                   0.2 * std::sqrt(Square(x[1] - 1) + Square(x[2] - 1)));
}

double Eggholder(QorVector &x) {
  return x[1] * std::sin(std::sqrt(std::fabs(x[1] - x[2] - 9))) -
         (x[2] + 9) * std::sin(std::sqrt(std::fabs(0.5 * x[1] + x[2] + 9)));
}

double CubicValley(QorVector &x) {
  return Square(x[1] - 3) + 5e7 * Square((x[1] * x[1] - 4) * x[1] - x[2]) + 1;
}

double SteepRosenbrock(QorVector &x) {
  return 1e9 * Square(x[2] - x[1] * x[1]) + Square(1 - x[1]);
}

double CubicRosenbrock(QorVector &x) {
  return 1e9 * Square(x[1] * x[1] * x[1] - x[2]) + Square(1 - x[1]);
}

double LogisticValley(QorVector &x) {
  return Square(x[1] - 1.1) + 1e8 * Square(x[2] - 2000 / (std::exp(x[1] * x[1]) + 1));
}

double QuinticValley(QorVector &x) {
  double p = 10000 * (x[1] - 1) * (x[1] - 3) * (x[1] - 5) * (x[1] - 7) * (x[1] - 9);
  return Square(x[1] - 8) + Square(x[2] - p);
}

double SineValley(QorVector &x) {
  return std::fabs(x[1] - 85) + 1e10 * Square(x[2] - std::sin(x[1]));
}

double ExpBarrier(QorVector &x) {
  double a = 20 * (x[2] - x[1]);
  // Testing a > 50 before exp keeps the exponential at most e^50, and b < 0 would give sqrt a
  // negative argument. At (0, 0): a = 0, b = 1, and the value is 1 + 1 + 0.0009 = 2.0009.
  if (a > 50) return Unfeasible(QOR_BIG);
  double b = x[1] + 2 + x[2] - std::exp(a);
  if (b < 0) return Unfeasible(QOR_BIG);
  return std::exp(a) + std::sqrt(b) + Square(0.01 * (x[1] - 3)) - x[2] + x[1];
}

double AbsSqrtSine(QorVector &x) {
  double r = x[2] - std::sin(x[1]);
  if (r < 0) return Unfeasible(QOR_BIG);
  return std::fabs(50 - x[1]) + std::sqrt(r);
}

double AbsSqrtPolynomial(QorVector &x) {
  double q = ExpPlusQuintic(x[1]);
  if (q < 0) return Unfeasible(QOR_BIG);
  return 10 * std::fabs(x[1] - 6) + 10 * std::fabs(x[2] - 10 * x[1]) + std::sqrt(q);
}

double LogEquation(QorVector &x) {
  // Both tested values make a denominator zero, and a negative d has no logarithm.
  if (x[2] == 0 || x[1] == 1) return Unfeasible(0);
  double d = 0.4 * (1 - x[1]) / x[2];
  if (d < 0) return Unfeasible(0);
  return std::fabs(x[1] / (1 - x[1]) - 5 * std::log(d) + 4.45977) +
         std::fabs(x[2] - (0.4 - 0.5 * x[1]));
}

// Three variables

double SqrtCosines(QorVector &x) {
  double u = x[1] + 1 - 2 * x[3];
  double g = 10 * std::cos(2 * pi * u) - u;
  double v = x[2] + 3 + x[3];
  double l = 5 * std::cos(2 * pi * v) - v;
  double e = 2 * std::cos(2 * pi * x[3]) - x[3];
  // All three square-root arguments are checked before any sqrt is taken.
  if (g < 0 || l < 0 || e < 0) return Unfeasible(0);
  return -1 - std::sqrt(g) - std::sqrt(l) - std::sqrt(e);
}

double ThreeRosenbrock(QorVector &x) {
  return Square(1 - x[1]) + 1e6 * Square(x[2] - x[1] * x[1]) +
         5e7 * Square(x[3] - x[1] * x[1] - x[2] * x[2] + 1);
}

double SteepThreeRosenbrock(QorVector &x) {
  return 1e8 * Square(x[2] - x[1] * x[1]) + Square(1 - x[1]) +
         5e8 * Square(x[3] - x[1] * x[1] - x[2] * x[2] + 1);
}

// Four variables

// Of x_i < 0 the square root is NaN, and the test below then gives 0.
double SqrtSineProduct(QorVector &x) {
  double p = 1;
  for (int i = 1; i <= x.Size(); i++) p *= std::sqrt(x[i]) * std::sin(2 * pi * x[i]);
  return p > 0 ? -p : 0;
}

double Wood(QorVector &x) {
  return 1e10 * Square(x[2] - x[1] * x[1]) + Square(1 - x[1]) +
         9e5 * Square(x[4] - x[3] * x[3]) + Square(1 - x[3]) +
         10.1 * (Square(x[2] - 1) + Square(x[4] - 1)) + 19.8 * (x[2] - 1) * (x[4] - 1);
}

// Ten variables

double RosenbrockChain(QorVector &x) {
  double f = 1;
  // The terms pair x_{i-1} with x_i, and the value is 1 at (1, ..., 1).
  for (int i = 2; i <= x.Size(); i++)
    f += Square(1 - x[i - 1]) + 1e7 * Square(x[i] - x[i - 1] * x[i - 1]);
  return f;
}

double WeightedValley(QorVector &x) {
  double f = 100 * Square(x[2] - x[1] * x[1]) + Square(x[1] - 1);
  for (int i = 3; i <= x.Size(); i++)
    f += QorPowInt(2.0, i) * Square(x[i] - x[i - 1] * x[i - 1] - x[1] * x[1] + 1);
  return f;
}

// Problem objects

void MyMinimizationMonoRobustObject::QorPrint() {
  QorPrintMessage("MyMinimizationMonoRobustObject object");
}

double MyMinimizationMonoRobustObject::operator()(double t) {
  // Only coordinate k changes; the others keep the values given to the constructor.
  x[k] = t;
  return ShiftedRastrigin(x);
}

void MyMinimizationMonoRobustObject::GetPoint(double t, QorVector *point) {
  x[k] = t;
  *point = x;
}

double MyMinimizationPoleObject::operator()(double t) {
  // c comes from the constructor, and only t exactly 0 is flagged.
  if (t == 0) return Unfeasible(0);
  return t + c / (t * t);
}
