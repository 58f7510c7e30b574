// robustmin_demo: one many-dimensional very robust minimization of a ten-variable function in
// a box, written to its own output file.
#include <cmath>

#include "orvanum.h"
#include "problems.h"

const QorProgramProfile qorProgramProfile = QorWithRobustForm(qorProfileOpenMP, 'A');

int main() {
  pi = 4 * std::atan(1.0);
  qorParallel = 0;
  qorOutputFileSelector.Open("QorRobustMinimization.txt");

  QorMinimizationMultiVeryRobust minimizer;
  QorVector x0(10), xMin(10), xMax(10);
  x0 = 0.1;
  xMin = -10.;
  xMax = 10.;
  minimizer(x0, WeightedValley, xMin, xMax);
  minimizer();
  minimizer.PrintTitled("Results");
  return 0;
}
