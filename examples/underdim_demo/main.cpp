// underdim_demo: two equations in three variables, solved for the first two with the third
// fixed at 100, 1000 and 10000 in turn, each solve starting from the one before.
#include <cmath>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

void Underdimensioned(QorVector &x, QorVector &f) {
  f[1] = x[1] * x[2] * x[3] - 1.;
  f[2] = std::exp(-x[1]) + std::exp(-x[2]) - 1.001;
}

}  // namespace

int main() {
  QorVector x0(3);
  x0[1] = 1.;
  x0[2] = 1.e-5;
  x0[3] = 1000.;
  QorVectorInt variables(2);
  variables[1] = 1;
  variables[2] = 2;
  QorNonLinearUnderdimensionedSystem system;
  system(x0, variables, Underdimensioned);
  for (double x3 : {100., 1000., 10000.}) {
    x0[3] = x3;
    system(x0);
    x0.PrintTitled("x0");
  }
  system.PrintTitled("Results");
  return 0;
}
