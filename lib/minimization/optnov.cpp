/*
 * The slice of f along one coordinate, and the refinement that runs a bounded one-dimensional
 * search over each slice in turn.
 */
#include "minimization/optnov.h"

#include <cmath>

void QorMyMinimizationMonoOptnov::QorPrint() {
  QorPrintMessage("QorMyMinimizationMonoOptnov object");
}

double QorMyMinimizationMonoOptnov::value(double t) {
  // Writes t into the stored copy x, so x keeps the last abscissa tried.
  x[k] = t;
  return f(x);
}

int QorOptnov::operator()(QorVector &xNew, double, QorVector &xOld, double, QorMultiFunction f,
                          QorVector *xOut, double *fOut) {
  n = xOld.Size();
  evaluations = 0;
  if (xNew.Size() != n) {
    // On a size mismatch *xOut and *fOut are left untouched.
    QorReportError("QorOptnov class\n", QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "operator()");
    return 0;
  }
  oneDimensional.f = f;
  ChangeDimensions(n, &change);
  ChangeDimensions(n, &lower);
  ChangeDimensions(n, &upper);
  for (int i = 1; i <= n; ++i) {
    change[i] = std::fabs(xNew[i] - xOld[i]);
    // A coordinate that did not change gets the empty bracket [xNew[i], xNew[i]].
    lower[i] = xNew[i] - 0.3 * change[i];
    upper[i] = xNew[i] + 0.3 * change[i];
  }
  Sort(&change, &order);
  *xOut = xNew;
  for (int j = 1; j <= n; ++j) {
    const int i = order[j];
    oneDimensional.k = i;
    // Restarts the slice from the point refined so far.
    oneDimensional.x = *xOut;
    search(lower[i], upper[i], &oneDimensional);
    search.SetMaxParabolicSteps(4);
    search(100);
    evaluations += search.GetTotalIterations();
    *fOut = search.GetFSolution();
    (*xOut)[i] = search.GetTSolution();
  }
  return 0;
}
