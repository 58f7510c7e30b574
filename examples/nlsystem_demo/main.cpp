// nlsystem_demo: a badly scaled system of two equations solved from (0, 1). Its global objects
// are built before the library's own start-up; three of them read "matrA.dat", "matrB.dat" and
// "vectb.dat" from the current directory, so the program starts only where those files are.
#include <cmath>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// Built in this order before main and never used.
QorVector workspace(500);
QorVector first(4), second(4);
QorMatrix A("matrA.dat");
QorMatrix B("matrB.dat");
QorVector b("vectb.dat");
QorVector point(2, 0.3, 0.7);
QorVector third(2), fourth(2), fifth(2);

void BadlyScaled(QorVector &x, QorVector &f) {
  f[1] = 10000. * x[1] * x[2] - 1.;
  f[2] = std::exp(-x[1]) + std::exp(-x[2]) - 1.0001;
}

}  // namespace

int main() {
  QorPrintMessage("\nExample 7.1");
  QorVector x0(2, 0., 1.);
  QorNonLinearSystem solver(x0, BadlyScaled);
  solver(10000);
  solver.PrintTitled("Results");
  return 0;
}
