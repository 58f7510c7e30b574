// robustmin4_demo: fourteen classic unconstrained test problems through the robust simplex
// search of the older library, one result line each.
#include <cmath>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileOlderVersion;

namespace {

double Square(double t) { return t * t; }

// A convex quadratic whose gradient (2 x1 + 2 x2 + 1, 4 x2 + 2 x1 + 2) vanishes at (0, -0.5),
// where the value is 0 + 0.5 - 1 + 3 = 2.5.
double Problem1(QorVector &x) {
  return x[1] * x[1] + 2. * x[2] * x[2] + 2. * (x[1] + 1.) * x[2] + x[1] + 3.;
}

double Problem2(QorVector &x) {
  // The exponential overflows to infinity once 20 (x2 - x1) passes about 709, so for x2 - x1 above
  // about 35.5.
  return std::exp(20. * (x[2] - x[1])) + Square(.01 * (x[1] - 3.)) - x[2] + x[1];
}

double Problem3(QorVector &x) { return QorPowInt(x[2], 4) + Square(QorPowInt(x[1], 4) - 3.); }

double Problem4(QorVector &x) { return Square(1. - x[1]) + 3. * Square(x[2] - x[1] * x[1]); }

// From the start (-1.2, 1) that main uses, the value is 2.2^2 + 100 * 0.44^2 = 4.84 + 19.36 =
// 24.2; the minimum is 0 at (1, 1).
double Problem5(QorVector &x) { return Square(1. - x[1]) + 100. * Square(x[2] - x[1] * x[1]); }

double Problem6(QorVector &x) {
  return Square(1. - x[1]) + 100. * Square(x[2] - x[1] * x[1] * x[1]);
}

double Problem7(QorVector &x) { return QorPowInt(x[1], 4) - 3. * x[1] * x[2] + Square(x[2] + 2.); }

double Problem8(QorVector &x) { return Square(x[1] - 2. * x[2]) + QorPowInt(x[1] - 2., 4); }

double Problem9(QorVector &x) {
  return Square(x[1] - 3.) + 500. * Square(x[1] * x[1] * x[1] - 4. * x[1] - x[2]);
}

double Problem10(QorVector &x) {
  return Square(1. - x[1]) + 100. * Square(x[2] - x[1] * x[1]) +
         500. * Square(x[3] - x[1] * x[1] - x[2] * x[2] + 1.);
}

// A helical valley; the angle is undefined on the axis x1 = x2 = 0.
double Problem11(QorVector &x) {
  // On x1 = 0 the quotient is an infinity, and at the origin it is NaN. atan gives an angle in
  // (-pi/2, pi/2), and adding pi when x1 <= 0 moves the left half-plane to between pi/2 and 3
  // pi/2. From main's start (-1, 0, 0): atan(-0) + pi = pi, and 10 pi / (2 pi) = 5, so the value
  // is 100 * (25 + 0) + 0 = 2500.
  double theta = std::atan(x[2] / x[1]);
  if (x[1] <= 0.) theta += qorPi;
  return 100. * (Square(x[3] - 10. * theta / (2. * qorPi)) +
                 Square(std::sqrt(x[1] * x[1] + x[2] * x[2]) - 1.)) +
         x[3] * x[3];
}

double Problem12(QorVector &x) {
  return 100. * Square(x[2] - x[1] * x[1]) + Square(1. - x[1]) + 90. * Square(x[4] - x[3] * x[3]) +
         Square(1. - x[3]) + 10.1 * (Square(x[2] - 1.) + Square(x[4] - 1.)) +
         19.8 * (x[2] - 1.) * (x[4] - 1.);
}

double Problem13(QorVector &x) {
  return QorPowInt(x[1] - x[4], 4) + QorPowInt(x[2] - 2. * x[3], 4) + Square(x[1] - 10. * x[2]);
}

double Problem14(QorVector &x) {
  double sum = 1.;
  // Reads x[1] to x[10], so x needs ten components. The sum starts at 1, so the value at (1, ...,
  // 1) is 1 rather than 0.
  for (int i = 1; i <= 9; i++) sum += Square(1. - x[i]) + 100. * Square(x[i + 1] - x[i] * x[i]);
  return sum;
}

// Writes only the leading components, and any later component keeps its value; each longer
// overload calls the shorter one and then sets one more coordinate.
void SetStart(QorVector &x, double a, double b) {
  x[1] = a;
  x[2] = b;
}

void SetStart(QorVector &x, double a, double b, double c) {
  SetStart(x, a, b);
  x[3] = c;
}

void SetStart(QorVector &x, double a, double b, double c, double d) {
  SetStart(x, a, b, c);
  x[4] = d;
}

// The first call gives the minimizer the start and the objective, and the second runs it. The line
// shows the problem number, the dimension, the iteration count and the value at the solution.
void Solve(QorMinimizationRobust &minimizer, int problem, QorVector &x, QorMultiFunction f) {
  minimizer(x, f);
  minimizer(0);
  QorVector xMin;
  double fMin = minimizer.GetSolution(&xMin);
  QorPrintMessage("\nR %6d %6d %6d %20.9e", problem, x.Size(), minimizer.GetIterations(), fMin);
}

}  // namespace

int main() {
  QorPrintMessage("\n\n\n* Example 4.x *");
  qorWarningMode = -1;
  // One minimizer serves all fourteen problems; each Solve hands it a new start and function
  // before running it.
  QorMinimizationRobust minimizer;
  QorVector x(2);

  // The start of each problem is written right before its Solve, so a run does not inherit what
  // the previous one left in x.
  SetStart(x, 1., 1.);
  Solve(minimizer, 1, x, Problem1);
  SetStart(x, 0., -1.);
  Solve(minimizer, 2, x, Problem2);
  SetStart(x, .001, 100.);
  Solve(minimizer, 3, x, Problem3);
  SetStart(x, -1.2, 1.);
  Solve(minimizer, 4, x, Problem4);
  SetStart(x, -1.2, 1.);
  Solve(minimizer, 5, x, Problem5);
  SetStart(x, -1.2, 1.);
  Solve(minimizer, 6, x, Problem6);
  SetStart(x, 0., 0.);
  Solve(minimizer, 7, x, Problem7);
  SetStart(x, 0., 3.);
  Solve(minimizer, 8, x, Problem8);
  SetStart(x, -3.5, -15.);
  Solve(minimizer, 9, x, Problem9);

  // SetStart writes all three components next, so the start does not depend on what
  // ChangeDimensions keeps of the old entries.
  ChangeDimensions(3, &x);
  SetStart(x, -2., -4., -6.);
  Solve(minimizer, 10, x, Problem10);
  SetStart(x, -1., 0., 0.);
  Solve(minimizer, 11, x, Problem11);

  ChangeDimensions(4, &x);
  SetStart(x, -3., -1., -3., -1.);
  Solve(minimizer, 12, x, Problem12);
  SetStart(x, 3., -1., 0., 1.);
  Solve(minimizer, 13, x, Problem13);

  ChangeDimensions(10, &x);
  // Start x_i = i / 11: about 0.091 for x1 up to about 0.909 for x10.
  for (int i = 1; i <= 10; i++) x[i] = i / 11.;
  Solve(minimizer, 14, x, Problem14);
  return 0;
}
