/*
 * Objectives for the multivariable demo: closed-form test functions, Rosenbrock with its gradient
 * and Hessian, and two objectives that run a numerical method on each evaluation. BatchReactor
 * stores its temperature in a file-level variable before it integrates the four-species ODE, and
 * ReactorCost sets rateOffset before each Gauss quadrature. This order matters because the ODE
 * right-hand side and the integrand read only those globals. Infeasible points are reported in two
 * ways: Logarithmic sets qorUnfeasible, while ReactorCost returns 1e30. GetComparisonProblem maps
 * a table index to a start point and a function.
 */
#include "problems.h"

#include <cmath>

namespace {

double Square(double v) { return v * v; }

// The temperature of the batch reactor, set by its objective for the ODE system.
double temperature = 0;

void BatchReactorSystem(QorVector &y, double, QorVector &f) {
  // Each rate grows with the temperature above 500 by its own exponent; at 510, for example, k1 =
  // 2 y1 e².
  const double D = temperature - 500.;
  const double k1 = 2. * y[1] * std::exp(0.2 * D);
  const double k2 = y[2] * std::exp(0.05 * D);
  const double k3 = 0.2 * y[2] * std::exp(0.3 * D);
  const double k4 = 0.6 * y[2] * std::exp(0.1 * D);
  // Species 1 and 2 exchange through k1 and k2, and species 2 also feeds 3 and 4, so the four
  // derivatives always sum to zero.
  f[1] = k2 - k1;
  f[2] = k1 - k2 - k3 - k4;
  f[3] = k3;
  f[4] = k4;
}

// The offset s0 = G1 - G2 of the rate function of the reactor cost.
double rateOffset = 0;

struct Rates {
  double r1, r2;
};

Rates RatesAt(double z) {
  const double s = rateOffset + z;
  const double w = 1. + 0.311 * s;
  const double u = 3.46 - 0.5 * z;
  const double v = 32.01 - 0.5 * z;
  // The square root needs z ≤ 2.5; Feasible rejects z ≥ 2.5 for this reason.
  const double q = std::sqrt(2.5 - z);
  return {std::exp(12.07 - 50. / w) * q * u / std::pow(v, 1.5),
          std::exp(22.75 - 86.45 / w) * z * std::sqrt(u) / (v * q)};
}

double RateIntegrand(double z) {
  const Rates r = RatesAt(z);
  // This is the reciprocal of the net rate, so it diverges where r1 = r2; Feasible checks r2 < r1
  // only at the upper limit.
  return 1. / (3.6e6 * (r.r1 - r.r2));
}

// The rate function is defined only below z = 2.5 (q is a square root of 2.5 - z), so an
// upper limit at or above it fails as one where the reverse rate is not the smaller.
bool Feasible(double z) { return z < 2.5 && RatesAt(z).r2 < RatesAt(z).r1; }

constexpr double infeasibleCost = 1e30;

// The integral of the rate integrand from a to limit with offset g1 - g2; false when the
// limit fails the test.
bool RateIntegral(QorIntegralGauss &integral, double g1, double g2, double a, double limit,
                  double *value) {
  // The offset must be set before Feasible, because RatesAt reads it, and every integrand call
  // made by integral() reads the same value.
  rateOffset = g1 - g2;
  if (!Feasible(limit)) return false;
  *value = integral(a, limit);
  return true;
}

double Problem1(QorVector &x) {
  return 2 * x[2] + x[1] + 3 + x[1] * x[1] + 2 * x[2] * x[2] + 2 * x[1] * x[2];
}
double Problem2(QorVector &x) {
  return std::exp(20 * (x[2] - x[1])) + Square(0.01 * (x[1] - 3)) - x[2] + x[1];
}
// The minimum is at x2 = 0 with x1⁴ = 3.
double Problem3(QorVector &x) { return QorPowInt(x[2], 4) + Square(QorPowInt(x[1], 4) - 3); }
double Problem4(QorVector &x) { return 3 * Square(x[2] - x[1] * x[1]) + Square(1 - x[1]); }
// The factor 1e8 makes the curved valley x2 = x1³ very steep across its width.
double Problem6(QorVector &x) { return 1e8 * Square(x[2] - QorPowInt(x[1], 3)) + Square(1 - x[1]); }
double Problem7(QorVector &x) { return QorPowInt(x[1], 4) - 3 * x[1] * x[2] + Square(x[2] + 2); }
double Problem8(QorVector &x) {
  return 5000000 * Square(QorPowInt(x[1], 3) - 4 * x[1] - x[2]) + Square(x[1] - 3);
}
double Problem9(QorVector &x) {
  return 100 * Square(x[2] - x[1] * x[1]) + 500 * Square(x[3] - x[1] * x[1] - x[2] * x[2] + 1) +
         Square(1 - x[1]);
}
double Problem11(QorVector &x) {
  return 5 * Square(x[3] - x[4]) + Square(x[1] - 10 * x[2]) + QorPowInt(x[2] - 2 * x[3], 4) +
         QorPowInt(x[1] - x[4], 4);
}
double Problem12(QorVector &x) {
  double sum = 0;
  // Each term links consecutive elements, and the weights grow from 1 at i = 2 to 1e8 at i = 10.
  for (int i = 2; i <= 10; ++i)
    sum += 0.01 * QorPowInt(10., i) * Square(x[i] - x[i - 1] * x[i - 1]) + Square(1 - x[i - 1]);
  return sum;
}

}  // namespace

double SteepValley(QorVector &x) {
  // The minimum is at x1 = 1.1, where the first square vanishes for x2 = 2000 / (e^1.21 + 1) ≈
  // 459.
  return 10000. * Square(x[2] - 2000. / (std::exp(x[1] * x[1]) + 1.)) + Square(x[1] - 1.1);
}

double Rosenbrock(QorVector &x) { return 100. * Square(x[2] - x[1] * x[1]) + Square(1. - x[1]); }

void RosenbrockGradient(QorVector &x, QorVector &g) {
  // These are the exact partial derivatives of Rosenbrock.
  g[1] = -400. * x[1] * (x[2] - x[1] * x[1]) - 2. * (1. - x[1]);
  g[2] = 200. * (x[2] - x[1] * x[1]);
}

void RosenbrockHessian(QorVector &x, QorMatrixSymmetric &H) {
  // Only the lower triangle (1,1), (2,1), (2,2) is written.
  H(1, 1) = 800. * x[1] * x[1] - 400. * (x[2] - x[1] * x[1]) + 2.;
  H(2, 1) = -400. * x[1];
  H(2, 2) = 200.;
}

double Logarithmic(QorVector &x) {
  // Division by x2 follows, so x2 = 0 is marked unfeasible before t is formed.
  if (x[2] == 0.) {
    qorUnfeasible = 1;
    return 0.;
  }
  const double t = 0.4 * (1. - x[1]) / x[2];
  // log(t) needs t > 0, and the point is rejected otherwise.
  if (t <= 0.) {
    QorPrintMessage("\nUnfeasible point x1 %e x2 %e arg %e in log(arg)", x[1], x[2], t);
    qorUnfeasible = 1;
    return 0.;
  }
  return std::fabs(x[1] / (1. - x[1]) - 5. * std::log(t) + 4.45977) +
         std::fabs(x[2] - 0.4 + 0.5 * x[1]);
}

double BatchReactor(QorVector &x) {
  // The statics persist across calls, so they are built once; the solver is set up again on every
  // call with the current temperature.
  static QorVector y0(4, 50., 5., 0., 0.);
  static QorVector y;
  static QorOdeStiff ode;
  temperature = x[2];
  ode(y0, 0., BatchReactorSystem);
  y = ode(x[1]);
  // The result is negated so that minimizing maximizes species 2 at time x[1].
  return -y[2];
}

double ReactorCost(QorVector &x) {
  const double a = x[3] * x[5] / x[4];
  const double b = x[2] * x[4];
  const double c = x[5] * (x[3] + x[6]) / x[4];
  const double d = x[4] * (x[2] + c - a);
  QorIntegralGauss integral(RateIntegrand, 100000);
  double I1 = 0, I2 = 0, I3 = 0;
  // The three integrals each use their own offset and lower limit, and the first upper limit that
  // fails Feasible ends the evaluation with 1e30.
  if (!RateIntegral(integral, d, b, b, x[1], &I1)) return infeasibleCost;
  if (!RateIntegral(integral, c, a, a, x[2], &I2)) return infeasibleCost;
  if (!RateIntegral(integral, x[6], 0., 0., x[3], &I3)) return infeasibleCost;
  // The cost is negated so that minimizing it maximizes the bracketed sum.
  return -((x[1] - b - I1 / 32.) + x[4] * (x[2] - a - I2 / 32.) + x[5] * (x[3] - I3 / 32.) -
           0.15 * x[5] * x[6]);
}

double WoodType(QorVector &x) {
  return 100. * Square(x[2] - x[1] * x[1]) + Square(1. - x[1]) + 90. * Square(x[4] - x[3] * x[3]) +
         Square(1. - x[3]) + 10.1 * (Square(x[4] - 1.) + Square(x[2] - 1.));
}

ComparisonProblem GetComparisonProblem(int k) {
  switch (k) {
    case 1:
      return {QorVector(2, 1., 1.), Problem1};
    case 2:
      return {QorVector(2, 0., -1.), Problem2};
    case 3:
      return {QorVector(2, 0.01, 100.), Problem3};
    case 4:
      return {QorVector(2, -1.2, 1.), Problem4};
    case 5:
      // Problem 5 is Rosenbrock itself, and WoodType serves as problem 10.
      return {QorVector(2, -1.2, 1.), Rosenbrock};
    case 6:
      return {QorVector(2, -1.2, 1.), Problem6};
    case 7:
      return {QorVector(2, 0., 0.), Problem7};
    case 8:
      return {QorVector(2, -3.5, -15.), Problem8};
    case 9:
      return {QorVector(3, -2., -4., -6.), Problem9};
    case 10:
      return {QorVector(4, 0.1, 0.1, 0.1, 0.1), WoodType};
    case 11:
      return {QorVector(4, 3., -1., 0., 1.), Problem11};
    // Any k outside 1..11 falls through to Problem12 with a start of ten elements.
    default:
      return {QorVector(10), Problem12};
  }
}
