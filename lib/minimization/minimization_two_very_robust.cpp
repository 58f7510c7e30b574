/*
 * Finds the minimum of a two-variable function in a box by nesting two one-dimensional very robust
 * searches: the outer one moves one coordinate, and each of its evaluations runs an inner search
 * over the other coordinate. The inner function object writes the outer value and its own trial
 * value into its point before calling f. The outer function object returns the inner search's best
 * value, keeps that value's place as its side value and adds up the evaluation counts. A set-up
 * stores the start, the ordered bounds and the indices. The run then performs one nesting with the
 * given indices or, without them, both in turn, and keeps any result better than the start value.
 */
#include "minimization/minimization_two_very_robust.h"

#include <algorithm>

#include "foundation/machine.h"
#include "foundation/messages.h"

namespace {

// Prefix of the error messages of the two-dimensional search.
const char *const classText = "QorMinimizationTwoVeryRobust class\n";

}  // namespace

// The inner and the outer function

void QorMyMinimizationTwoMonoRobustIntern::QorPrint() {
  QorPrintMessage("QorMyMinimizationTwoMonoRobustIntern object");
}

// Coordinate i was set by SetOuter before the inner search started, so both coordinates of x are
// set for every call of f. With i and j the two distinct indices 1 and 2, the values taken from *p
// in Initialize only give the size.
double QorMyMinimizationTwoMonoRobustIntern::operator()(double t) {
  x[j] = t;
  return function(x);
}

void QorMyMinimizationTwoMonoRobustIntern::Initialize(int jInner, int iOuter, const QorVector *p,
                                                      QorMultiFunction f) {
  j = jInner;
  i = iOuter;
  function = f;
  x = *p;
}

// tMin and tMax bound the inner coordinate, not the outer t.
QorMyMinimizationTwoMonoRobustExtern::QorMyMinimizationTwoMonoRobustExtern(int j, int i,
                                                                           const QorVector *p,
                                                                           QorMultiFunction f,
                                                                           double tMin, double tMax)
    : tMin(tMin), tMax(tMax) {
  intern.Initialize(j, i, p, f);
}

void QorMyMinimizationTwoMonoRobustExtern::QorPrint() {
  QorPrintMessage("QorMyMinimizationTwoMonoNonRobustExtern object");
}

// The inner search leaves the flag as its last evaluation left it: the outer value is
// feasible exactly when the inner search found a feasible point, so the flag is set here.
double QorMyMinimizationTwoMonoRobustExtern::operator()(double t) {
  // The inner search is set up again for each outer t and then run over the whole range of the
  // inner coordinate.
  intern.SetOuter(t);
  innerSearch(&intern, tMin, tMax);
  innerSearch();
  totalFeasibleIterations += innerSearch.GetFeasibleIterations();
  totalIterations += innerSearch.GetIterations();
  // z is taken before the feasibility test, so it is set even when t turns out unfeasible.
  z = innerSearch.GetTSolution();
  if (innerSearch.GetNoFeasiblePoint() == 1) {
    // Cleared here because the same innerSearch member serves every outer t.
    innerSearch.ClearNoFeasiblePoint();
    qorUnfeasible = 1;
    return QOR_BIG;
  }
  qorUnfeasible = 0;
  return innerSearch.GetSolutionValue();
}

// Construction and set-up

QorMinimizationTwoVeryRobust::QorMinimizationTwoVeryRobust(const QorMinimizationTwoVeryRobust &)
    : QorMinimizationTwoVeryRobust() {
  // Delegates to the default constructor first, so the object is empty when the error is reported.
  QorFatalError("%sCopy-initializer %s", classText, errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
}

QorMinimizationTwoVeryRobust::QorMinimizationTwoVeryRobust(const QorVector &start, int outer,
                                                           int inner, double value,
                                                           QorMultiFunction f,
                                                           const QorVector &lower,
                                                           const QorVector &upper) {
  (*this)(start, outer, inner, value, f, lower, upper);
}

QorMinimizationTwoVeryRobust::QorMinimizationTwoVeryRobust(const QorVector &start, double value,
                                                           QorMultiFunction f,
                                                           const QorVector &lower,
                                                           const QorVector &upper) {
  (*this)(start, value, f, lower, upper);
}

void QorMinimizationTwoVeryRobust::operator()(const QorVector &start, int outer, int inner,
                                              double value, QorMultiFunction f,
                                              const QorVector &lower, const QorVector &upper) {
  // The indices are checked only after the start, bounds and function pass.
  if (SetUpRefused(start, outer, inner, f, lower, upper) || IndicesRefused(outer, inner)) return;
  SetUp(start, outer, inner, value, f, lower, upper);
}

void QorMinimizationTwoVeryRobust::operator()(const QorVector &start, double value,
                                              QorMultiFunction f, const QorVector &lower,
                                              const QorVector &upper) {
  // Zero indices mean no fixed nesting: the run tries outer variable 1, then outer variable 2.
  if (SetUpRefused(start, 0, 0, f, lower, upper)) return;
  SetUp(start, 0, 0, value, f, lower, upper);
}

bool QorMinimizationTwoVeryRobust::SetUpRefused(const QorVector &start, int, int,
                                                QorMultiFunction f, const QorVector &lower,
                                                const QorVector &upper) const {
  // After a first set-up numVariables is 2, so this check fires before the size test for any later
  // start of another size.
  if (numVariables != 0 && start.Size() != numVariables) {
    QorFatalError("You can not change the problem");
    return true;
  }
  if (start.Size() != 2) {
    QorFatalError("Only for TWO dimensional problems");
    return true;
  }
  if (lower.Size() != upper.Size() || lower.Size() != start.Size()) {
    QorFatalError("Dimension check failure in variables constrains");
    return true;
  }
  for (int k = 1; k <= 2; k++) {
    // Bounds may come in either order; e.g. lower 3 and upper -1 accept a start of 0.
    double low = std::min(lower[k], upper[k]), high = std::max(lower[k], upper[k]);
    if (low > start[k] || high < start[k]) {
      QorFatalError("%s x0[%d] = %e out of range Min %e Max %e", classText, k, start[k], low, high);
      return true;
    }
  }
  if (f == nullptr) {
    QorReportError(classText, QOR_FUNCTION_NOT_IMPLEMENTED, qorKindOperator, "()");
    return true;
  }
  return false;
}

bool QorMinimizationTwoVeryRobust::IndicesRefused(int outer, int inner) const {
  // Together the three tests leave only the pairs (1, 2) and (2, 1).
  if (outer < 1 || outer > 2) {
    QorFatalError("%s i %d out of range 1, numVariables", classText, outer);
    return true;
  }
  if (inner < 1 || inner > 2) {
    QorFatalError("%s j %d out of range 1, numVariables", classText, inner);
    return true;
  }
  if (outer == inner) {
    QorFatalError("%s i %d and j have to be different", classText, outer);
    return true;
  }
  return false;
}

void QorMinimizationTwoVeryRobust::SetUp(const QorVector &start, int outer, int inner, double value,
                                         QorMultiFunction f, const QorVector &lower,
                                         const QorVector &upper) {
  // -1 lets the next run search even after an earlier run has set 1.
  status = -1;
  numVariables = start.Size();
  x0 = start;
  xMin = lower;
  xMax = upper;
  for (int k = 1; k <= 2; k++)
    if (xMax[k] < xMin[k]) std::swap(xMin[k], xMax[k]);
  xSolution = start;
  // f0 is taken as the start's value; the run keeps only outer results below it.
  f0 = fSolution = value;
  function = f;
  i = outer;
  j = inner;
}

// The run

// One nesting: the outer search over variable `outer` from `start`, the inner over `inner`
// from the solution so far. Its totals go to the two counts.
QorMinimizationTwoVeryRobust::Outer QorMinimizationTwoVeryRobust::Search(int outer, int inner,
                                                                         double start, bool print,
                                                                         int *iterationsDone,
                                                                         int *feasibleDone) {
  // The inner function ranges over the inner coordinate's bounds, and the outer search over the
  // outer coordinate's bounds from start.
  QorMyMinimizationTwoMonoRobustExtern extern1(inner, outer, &xSolution, function, xMin[inner],
                                               xMax[inner]);
  QorMinimizationMonoVeryRobustObject mvr1(start, &extern1, xMin[outer], xMax[outer]);
  if (numSubdivisions != 0) mvr1.SetSubdivisions(numSubdivisions);
  mvr1();
  if (plotOn == 1) {
    mvr1.SetPlot(plotOn);
    // Plotting follows the run, so it shows the finished search.
    mvr1.QorPlot("Monodimensional Minimum", "t", "y");
  }
  QorVector tS1, yS1, zS1;
  mvr1.GetSolutions(&tS1, &yS1, &zS1);
  if (print) {
    tS1.PrintTitled("tS1");
    yS1.PrintTitled("yS1");
    zS1.PrintTitled("zS1");
  }
  *iterationsDone = extern1.TotalIterations();
  *feasibleDone = extern1.TotalFeasibleIterations();
  // The counters of extern1 start at 1, so the counts hold 1 plus all inner evaluations of this
  // nesting.
  return {mvr1.GetSolutionValue(), mvr1.GetTSolution(), mvr1.GetZSolution()};
}

char QorMinimizationTwoVeryRobust::operator()() {
  // A kept improvement (status 1) returns at once without searching.
  if (status >= 0 || function == nullptr) return status;
  if (i != 0 || j != 0) {
    // The given nesting overwrites the totals with its own counts and prints its solution vectors.
    Outer r = Search(i, j, xSolution[i], true, &totalIterations, &totalFeasibleIterations);
    if (r.value < fSolution) {
      fSolution = r.value;
      // z is the place of the inner coordinate, t the place of the outer one.
      xSolution[j] = r.z;
      xSolution[i] = r.t;
      status = 1;
    }
    return status;
  }
  i = 1;
  j = 2;
  Outer first = Search(1, 2, xSolution[1], false, &totalIterations, &totalFeasibleIterations);
  if (first.value < fSolution) {
    fSolution = first.value;
    xSolution[2] = first.z;
    xSolution[1] = first.t;
    status = 1;
  }
  // After this the indices stay 2 and 1, so a later run with status still -1 takes the
  // single-nesting branch above, with outer variable 2.
  i = 2;
  j = 1;
  int iterationsDone, feasibleDone;
  // The second outer search starts from the original x0[2], not from the point the first nesting
  // may have improved.
  Outer second = Search(2, 1, x0[2], false, &iterationsDone, &feasibleDone);
  // Subtracting 1 keeps the starting count of the second extern1 out of the totals: e.g. 40 inner
  // evaluations in the first nesting give 41, and 35 in the second give 36, so the total is 76.
  totalIterations += iterationsDone - 1;
  totalFeasibleIterations += feasibleDone - 1;
  // An improvement is kept only when its side value is not 1e30.
  if (second.value < fSolution && second.z != 1e30) {
    fSolution = second.value;
    // Here the outer variable is 2, so t goes to the second coordinate and z to the first.
    xSolution[2] = second.t;
    xSolution[1] = second.z;
    status = 1;
  }
  return status;
}

void QorMinimizationTwoVeryRobust::QorPrint() {
  if (traceOn == 1) QorPrintMessage("\n*** QorMinimizationTwoVeryRobust: QorPrint");
  QorPrintMessage("\nTotal Number of Iterations: %d", totalIterations);
  QorPrintMessage("\nTotal Number of Feasible Iterations: %d", totalFeasibleIterations);
  xSolution.PrintTitled("xSolution");
  QorPrintMessage("\nSolution F = %21.14e", fSolution);
}
