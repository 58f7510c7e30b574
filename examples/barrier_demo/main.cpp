// barrier_demo: a two-variable function with a logarithmic barrier, defined only above the
// parabola x2 = x1^2, minimized by the robust simplex search.
#include <cmath>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = QorWithRobustForm(qorProfileSerial, 'C');

namespace {

// Built before the library's own start-up and never used.
QorFunctionRootRobust unusedRoot;
QorVector unusedPoint(2);

double Barrier(QorVector &x) {
  double gap = x[2] - x[1] * x[1];
  if (gap <= 0.) {
    qorUnfeasible = 1;
    return 0.;
  }
  double a = x[1] - 2. * x[2];
  double b = x[1] - 2.;
  return a * a + b * b * b * b - .0001 * std::log(gap);
}

}  // namespace

int main() {
  QorVector x0(2);
  x0[1] = .5;
  x0[2] = .5;
  QorMinimizationRobust minimizer(x0, Barrier);
  minimizer(0);
  minimizer.PrintTitled("Results");
  return 0;
}
