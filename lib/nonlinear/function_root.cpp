/*
 * Finds a root of y(t) = 0 in two ways. QorFunctionRoot stores a bracket at set-up and refuses it
 * (exitCause -2) unless its end values have contrary signs. It then orders the ends so tLeft <
 * tRight. Each run loops through a stop test, a new point (extrapolated, secant or midpoint), one
 * evaluation, and UpdateBracket, which replaces the end of the same sign and decides whether the
 * next step bisects. State carries over between runs, so a run after exit 1 continues the same
 * bracket. QorFunctionRootRobust finds a feasible start in its constructor, lets the base class
 * place its first points, and hands each run to MonoSearch.
 */
#include "nonlinear/function_root.h"

#include <cmath>
#include <utility>

#include "foundation/exception_handling.h"
#include "foundation/utilities.h"

// QorFunctionRoot

namespace {

const char *const rootClassText = "QorFunctionRoot error\n";

void ReportNoFunction(const char *classText) {
  QorFatalError("%s Error in Initialization", classText);
}

}  // namespace

QorFunctionRoot::QorFunctionRoot() = default;

QorFunctionRoot::QorFunctionRoot(double tLeft, double tRight, QorMonoFunction y) {
  (*this)(tLeft, tRight, y);
}

QorFunctionRoot::QorFunctionRoot(double tLeft, double tRight, QorMonoFunction y, double yLeft,
                                 double yRight) {
  (*this)(tLeft, tRight, y, yLeft, yRight);
}

void QorFunctionRoot::operator()(double left, double right, QorMonoFunction f) {
  if (f == nullptr) {
    ReportNoFunction(rootClassText);
    // Runs return -2 from now on until a set-up succeeds.
    exitCause = -2;
    return;
  }
  double valueLeft = f(left);
  double valueRight = f(right);
  SetUp(left, right, f, valueLeft, valueRight);
  // Set after SetUp, which zeroes the count, so the two end evaluations are counted.
  totalIterations = 2;
}

void QorFunctionRoot::operator()(double left, double right, QorMonoFunction f, double valueLeft,
                                 double valueRight) {
  if (f == nullptr) {
    ReportNoFunction(rootClassText);
    exitCause = -2;
    return;
  }
  SetUp(left, right, f, valueLeft, valueRight);
}

void QorFunctionRoot::SetUp(double left, double right, QorMonoFunction f, double valueLeft,
                            double valueRight) {
  tLeft = left;
  tRight = right;
  yLeft = valueLeft;
  yRight = valueRight;
  y = f;
  totalIterations = 0;
  iterationsThisCall = 0;
  InitializeRoot();
}

void QorFunctionRoot::InitializeRoot() {
  tTolAbs = 1e-30;
  EPS = 1e-14;
  yTollAbs = 1e-30;
  // Written so that a value that is not a number counts as no sign change.
  bool contrary = (yLeft > 0 && yRight <= 0) || (yLeft <= 0 && yRight >= 0);
  // Zero at an end counts as a sign change: yLeft = 0, yRight = 5 passes, while yLeft = -1, yRight
  // = -2 gets exitCause -2.
  if (!contrary) {
    QorShowWarning("%s \nThe function values have to be of contrary sign", rootClassText);
    exitCause = -2;
    return;
  }
  TakeBetterEnd();
  // Secant, Midpoint and the range test of CheckNewPoint need tLeft < tRight, so ends given in
  // reverse are swapped together with their values.
  if (tRight < tLeft) {
    std::swap(tLeft, tRight);
    std::swap(yLeft, yRight);
  }
  bisection = 0;
  poorReductions = 0;
  // The extrapolation table starts from the two ends alone, so the first step is a secant.
  RestartTable(2);
  qorStop = 0;
  // -1 marks the object ready to run.
  exitCause = -1;
}

// The solution is the end with the smaller |y|, the right one on ties.
void QorFunctionRoot::TakeBetterEnd() {
  bool right = std::fabs(yRight) <= std::fabs(yLeft);
  tSolution = right ? tRight : tLeft;
  ySolution = right ? yRight : yLeft;
}

signed char QorFunctionRoot::operator()(int maxIter) {
  // A failed set-up blocks every run; a stop flag left by an interrupted run makes further runs
  // return -1.
  if (exitCause == -2) return -2;
  if (qorStop == 1) {
    QorShowWarning("%s\nObject QorFunctionRoot used with qorStop == 1", rootClassText);
    return -1;
  }
  return QorRunStoppable(&qorStop, [this, maxIter] { return RootSearch(maxIter); });
}

signed char QorFunctionRoot::RootSearch(int maxIter) {
  maxIterations = maxIter;
  // A limit below 1 returns 0 without evaluating and without resetting iterationsThisCall.
  if (maxIterations < 1) return exitCause = 0;
  iterationsThisCall = 0;
  for (;;) {
    // qorStopAll is polled once per step; setting qorStop makes later runs refuse.
    if (qorStopAll == 1) {
      qorStop = 1;
      return exitCause = -1;
    }
    // Tested before each evaluation, so a run on a bracket that already meets a test returns at
    // once, and a run never makes more than maxIter evaluations.
    exitCause = StopTest();
    if (exitCause >= 0) return exitCause;
    if (bisection == 0 && ExtrapolatedPoint()) {
      // The new point goes to slot tableSize and to slot 4. The table grows 2, 3, 4, 5, and once
      // it holds five, sorted slot 4 (the point of largest |y|) is replaced by the newest one.
      tTable[tableSize] = tTable[4] = tNew;
      if (!EvaluateNewPoint()) return exitCause = 0;
      yTable[tableSize] = yTable[4] = yNew;
      if (tableSize < 5) tableSize++;
    } else {
      if (bisection == 0) {
        tNew = Secant();
        // A secant point that CheckNewPoint refuses falls back to the midpoint.
        if (!CheckNewPoint()) tNew = Midpoint();
      } else {
        tNew = Midpoint();
        // A forced bisection clears the count of poor reductions, so UpdateBracket counts afresh
        // from this step.
        poorReductions = 0;
      }
      if (!EvaluateNewPoint()) return exitCause = 0;
      // The table restarts from the old ends plus the new point; UpdateBracket may shrink it to
      // two.
      RestartTable(3);
    }
    UpdateBracket();
  }
}

signed char QorFunctionRoot::StopTest() const {
  // The width test comes first, so a small bracket reports 2 even at the iteration limit; with
  // ends near 1 and 2 the width must fall to about 3e-14.
  if ((std::fabs(tLeft) + std::fabs(tRight)) * EPS + tTolAbs >= std::fabs(tRight - tLeft)) return 2;
  if (std::fabs(ySolution) <= yTollAbs) return 3;
  if (iterationsThisCall >= maxIterations) return 1;
  return -1;
}

// Keeps tNew inside the bracket and at least c away from its ends; a point that is not a
// number is refused.
bool QorFunctionRoot::CheckNewPoint() {
  // c is the tolerance of the width stop test. A point within c of an end moves c inward, and it
  // is refused when that lands it on the other end.
  double c = (std::fabs(tLeft) + std::fabs(tRight)) * EPS + tTolAbs;
  if (!(tNew >= tLeft - c && tNew <= tRight + c)) return false;
  if (std::fabs(tNew - tLeft) < c) {
    tNew = tLeft + c;
    return tNew != tRight;
  }
  if (std::fabs(tNew - tRight) < c) {
    tNew = tRight - c;
    return tNew != tLeft;
  }
  return true;
}

double QorFunctionRoot::Secant() const {
  // The chord through the ends crosses zero here: ends (0, -1) and (2, 1) give 1. With both end
  // values zero this is 0/0, which CheckNewPoint refuses.
  return tLeft - (tRight - tLeft) * yLeft / (yRight - yLeft);
}

double QorFunctionRoot::Midpoint() const { return tLeft + (tRight - tLeft) * 0.5; }

// The secant over a table of the two ends, else the rational extrapolation of t(y) to y = 0
// over the table sorted by |y|; false when it fails or the point is refused.
bool QorFunctionRoot::ExtrapolatedPoint() {
  if (tableSize == 2) {
    tNew = Secant();
  } else {
    // The table is ordered by increasing |y| before BulSto0 gets it. A failure there sends the
    // step to the secant or midpoint branch of RootSearch.
    SortTableByValue();
    if (!BulSto0(tableSize, yTable, tTable, extrapolated, differences)) return false;
    tNew = extrapolated[tableSize - 1];
  }
  return CheckNewPoint();
}

void QorFunctionRoot::SortTableByValue() {
  // An exchange sort over at most five entries, moving each t with its y.
  for (int i = 0; i < tableSize; ++i) {
    for (int j = i + 1; j < tableSize; ++j) {
      if (std::fabs(yTable[j]) < std::fabs(yTable[i])) {
        std::swap(yTable[i], yTable[j]);
        std::swap(tTable[i], tTable[j]);
      }
    }
  }
}

// False when the value is not a number: the search cannot go on from it.
bool QorFunctionRoot::EvaluateNewPoint() {
  yNew = y(tNew);
  // Each evaluation counts against this run's limit and in the total that turns on alternation
  // after 16.
  iterationsThisCall++;
  totalIterations++;
  return !std::isnan(yNew);
}

// The table restarts with the two ends and, for three points, the new one.
void QorFunctionRoot::RestartTable(int size) {
  yTable[0] = yLeft;
  yTable[1] = yRight;
  tTable[0] = tLeft;
  tTable[1] = tRight;
  if (size == 3) {
    yTable[2] = yNew;
    tTable[2] = tNew;
  }
  tableSize = size;
}

void QorFunctionRoot::UpdateBracket() {
  double oldWidth = std::fabs(tRight - tLeft);
  previousBisection = bisection;
  // A left end of value 0 counts as negative.
  bool replaceLeft = yLeft > 0 ? yNew > 0 : yNew < 0;
  // replaced is the |y| of the end about to go. yNew = 0 always replaces the right end, because
  // replaceLeft needs a strict sign.
  double replaced = std::fabs(replaceLeft ? yLeft : yRight);
  // No better means: after an interpolation step, the new |y| does not beat the best end; after a
  // bisection, it does not beat the end it replaces.
  bool noBetter = previousBisection == 0 ? std::fabs(ySolution) <= std::fabs(yNew)
                                         : replaced <= std::fabs(yNew);
  // A drop below a tenth of the replaced |y| clears the count. The increment below then gives 1,
  // so the next step does not bisect even if the bracket did not halve.
  if (!noBetter && std::fabs(yNew) < 0.1 * replaced) poorReductions = 0;
  if (replaceLeft) {
    tLeft = tNew;
    yLeft = yNew;
  } else {
    tRight = tNew;
    yRight = yNew;
  }
  // A point that brought no gain drops the table to the ends and sets the count to 2, which forces
  // bisection next unless the bracket halved.
  if (noBetter) {
    RestartTable(2);
    poorReductions = 2;
  }
  TakeBetterEnd();
  // The factor 0.5 * 1.001 lets an exact halving pass despite rounding: old width 1 and new width
  // 0.5 reset the count. Two steps in a row without halving make bisection 1.
  if (std::fabs(tRight - tLeft) <= 0.5 * 1.001 * oldWidth)
    poorReductions = 0;
  else
    poorReductions++;
  bisection = poorReductions > 1;
  // Late in a search bisection and interpolation alternate.
  if (totalIterations > 16) bisection = previousBisection == 0;
}

void QorFunctionRoot::QorPrint() {
  // A negative cause prints only the shared exit text, not the bracket.
  if (exitCause < 0) {
    QorPrintMessage("%s", QorSharedExitText(exitCause));
    return;
  }
  QorPrintMessage("\nNumber of iterations in the last call %d", iterationsThisCall);
  QorPrintMessage("\nTotal number of iterations %d", totalIterations);
  QorPrintMessage("\n\ntLeft %22.15e\nyLeft %22.15e", tLeft, yLeft);
  QorPrintMessage("\n\ntRight %22.15e\nyRight %22.15e", tRight, yRight);
  QorPrintMessage("\n\ntSolution %22.15e\nySolution %22.15e", tSolution, ySolution);
  QorPrintMessage("\n\nCause of exit:");
  if (exitCause == 2)
    QorPrintMessage("%s", qorIntervalTestText);
  else if (exitCause == 3)
    QorPrintMessage("\nfabs(ySolution) <= yTollAbs\n");
  else
    QorPrintMessage("%s", QorSharedExitText(exitCause));
}

// QorFunctionRootRobust

namespace {

const char *const robustClassText = "QorFunctionRootRobust class\n";
// Points of the start scan from tMin when the start is undefined.
constexpr int scanSteps = 9999;

}  // namespace

QorFunctionRootRobust::QorFunctionRootRobust() : QorPointSetSearch("QorFunctionRootRobust") {}

QorFunctionRootRobust::QorFunctionRootRobust(double start, QorMonoFunction f, double lower,
                                             double upper)
    : QorFunctionRootRobust() {
  y = f;
  t0 = start;
  tMin = lower;
  tMax = upper;
  // Bounds given in reverse are swapped first, so the range test and the scan see tMin <= tMax.
  if (tMax < tMin) std::swap(tMin, tMax);
  if (f == nullptr) {
    // Returning here leaves ready false, so every run is refused; the same holds for each early
    // return below.
    ReportNoFunction(robustClassText);
    return;
  }
  // Checked before y is called: the function need not be defined outside the region.
  if (!(t0 >= tMin && t0 <= tMax)) {
    QorFatalError("%s t0 %e out of range Min %e Max %e", robustClassText, t0, tMin, tMax);
    return;
  }
  if (!FindFeasibleStart()) return;
  // Initialize zeroes the counters, so the start evaluations are saved and added back; the
  // feasible start itself counts as one feasible evaluation.
  int startEvaluations = iterations;
  // The best point begins as the start.
  tS = t0;
  yS = y0;
  Initialize();
  iterations += startEvaluations;
  constructorIterations += startEvaluations;
  feasibleIterations++;
  constructorFeasibleIterations++;
  ready = true;
}

double QorFunctionRootRobust::PointValue(double t) { return std::fabs(y(t)); }

// An undefined start moves to tMin, and from there forward until y is defined.
bool QorFunctionRootRobust::FindFeasibleStart() {
  // Attempts come in this order: t0, then tMin, then the scan of scanSteps points from tMin.
  if (Evaluate(t0, &y0)) return true;
  t0 = tMin;
  if (Evaluate(t0, &y0)) return true;
  // With tMin == tMax there is nothing to scan.
  if (tMax == tMin) {
    QorShowWarning("tMin == tMax");
    return false;
  }
  if (ScanForFeasibleStart(scanSteps, &y0)) return true;
  QorShowWarning("No feasible region has been located");
  return false;
}

void QorFunctionRootRobust::Initialize() {
  traceOn = 0;
  // fToll is negative, so no |y| lies below it and status 0 stays off until SetTollY.
  tolRel = 1e-13;
  tolAbs = 1e-30;
  fToll = -1e-30;
  iterationsInCall = iterations = feasibleIterations = 0;
  constructorIterations = constructorFeasibleIterations = 0;
  subdivisionFraction = 0.1 * 0.1;
  exitStatus = -1;
  // A run given ni <= 0 uses this limit of 500.
  maxFeasibleIterations = 500;
  unimodal = 0;
  unfeasibleWeight = 1 - feasibleWeight;
  PlaceStartingPoints();
  constructorIterations = iterations;
  constructorFeasibleIterations = feasibleIterations;
}

signed char QorFunctionRootRobust::operator()(int ni) {
  if (!ready) {
    ReportNoFunction(robustClassText);
    return -1;
  }
  // A finished search returns its status and evaluates nothing.
  if (exitStatus >= 0) return exitStatus;
  if (qorStop == 1) {
    QorShowWarning("%s\nObject QorFunctionRootRobust used with qorStop == 1", robustClassText);
    return -1;
  }
  Trace("operator()(int ni)");
  exitStatus = -1;
  iterationsInCall = 0;
  maxIterationsInCall = ni > 0 ? ni : maxFeasibleIterations;
  return QorRunStoppable(&qorStop, [this] { return MonoSearch(); });
}

// A local minimum of |y| among the points p..q of one interval.
void QorFunctionRootRobust::QorPrint() {
  Trace("QorPrint");
  if (ready) {
    QorPrintMessage("\n\nValues in starting point\n");
    QorPrintMessage("t0 = %22.14e", t0);
    QorPrintMessage("\ny0 = %22.14e", y0);
    PrintPointSet();
    int solutions = 0;
    ForEachLocalMinimum([&](int k) {
      QorPrintMessage("\n\nNo. %d\n tS: %.14e\n yS: %.14e", ++solutions, tPoints[k], yPoints[k]);
    });
    QorPrintMessage("\n\nThe best solution is:");
    QorPrintMessage("\n tS: %.14e\n yS: %.14e", tS, yS);
  }
  if (exitStatus < 0)
    QorPrintMessage("\n\nSolution not yet founded with the required precision");
  else if (exitStatus == 0)
    QorPrintMessage("\n\nFounded solution with a value < to setTollY required");
  else if (exitStatus == 1)
    QorPrintMessage("\n\nFounded solutions with the required precision");
  else
    QorPrintMessage("\n\nFounded solutions with the required precision for unimodal function");
}
