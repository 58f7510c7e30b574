// The very robust search in many variables inside a box: one-dimensional searches on an inner
// object of the same class (along one coordinate, or along the latest move and beside it)
// taking turns with bounded simplex searches, as a small machine of tasks.
#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/messages.h"
#include "minimization/minimization_mono_very_robust.h"
#include "minimization/minimization_robust.h"

namespace {

// The tasks: the start sweep, a simplex search, a search along the latest move, finished.
enum Task { taskStart = 0, taskSimplex = 3, taskMove = 4, taskFinished = 7 };

// Each coordinate of p within [lower, upper].
void ClampIntoBox(QorVector *p, const QorVector &lower, const QorVector &upper) {
  for (int i = 1; i <= p->Size(); i++) (*p)[i] = std::min(std::max((*p)[i], lower[i]), upper[i]);
}

}  // namespace

// Set-up

void QorMinimizationMonoVeryRobust::SetUpMany(QorVector &start, double value, QorMultiFunction f,
                                              QorVector &lower, QorVector &upper) {
  if (FunctionRefused(f == nullptr) || BoundsRefused(start, lower, upper)) return;
  const int n = start.Size();
  exitStatus = -1;
  x0 = start;
  subdivisionFraction = 0.1;
  problemKind = kindMany;
  vectorFunction = f;
  // One vector passed as both bounds is copied: exchanging it twice would lose it.
  if (&lower == &upper) {
    xLower = xUpper = lower;
  } else {
    ExchangeStorage(&xLower, &lower);
    ExchangeStorage(&xUpper, &upper);
  }
  for (int i = 1; i <= n; i++)
    if (xUpper[i] < xLower[i]) std::swap(xLower[i], xUpper[i]);
  xSolution = start;
  f0 = fSolution = value;
  fHistory = QorVector(1, value);
  MakeEmpty(&xHistory);
  xHistory.InsertRowAtEnd(start);
  numVariables = n;
  maxFeasibleIterations = 500 * n;
  xBase = xPrev = x = start;
  perpendicular = QorVector(n);
  innerSearch = std::make_unique<QorMinimizationMonoVeryRobust>();
  multiTask = taskStart;
  sideFailures = 0;
  moveStep = 0.1;
  noFeasiblePoint = qorStop = 0;
  traceOn = subTraceOn = plotOn = 0;
  numPoints = numIntervals = numNew = 0;
  tS = 0.0;
  yS = value;
  guardStopEvaluations = 0;
}

// The task machine. A run ends when a simplex search converges (1) or on a value below the
// tolerance (0); the run's budget does not end it, since every inner search has its own. Only
// a run that has spent a hundred times that budget (and at least a hundred default budgets)
// without ending stops, with -1, so that a search that never converges cannot run for ever.
char QorMinimizationMonoVeryRobust::UnconstrainedMultiSearch() {
  Trace("UnconstrainedMultiSearch");
  const int callStart = iterations;
  const long long guard = 100LL * std::max(static_cast<long long>(maxIterationsInCall),
                                           static_cast<long long>(maxFeasibleIterations));
  guardStopEvaluations = 0;
  for (;;) {
    if (fSolution < fToll) {
      exitStatus = 0;
      return exitStatus;
    }
    switch (multiTask) {
      case taskStart:
        UnconstrainedMultiStart();
        break;
      case taskSimplex:
        UnconstrainedMultiSimplex();
        break;
      case taskMove:
        if (numVariables <= 2)
          UnconstrainedMultiRob();
        else
          UnconstrainedMultiRos();
        break;
      default:
        return exitStatus;
    }
    if (exitStatus >= 0) {
      exitStatus = 1;
      return exitStatus;
    }
    if (iterations - callStart >= guard) {
      guardStopEvaluations = iterations - callStart;
      return exitStatus;
    }
  }
}

// After an error report that leaves the search no way on: it ends unfinished.
void QorMinimizationMonoVeryRobust::Abandon() {
  exitStatus = -1;
  multiTask = taskFinished;
}

// Tasks

void QorMinimizationMonoVeryRobust::UnconstrainedMultiStart() {
  Trace("UnconstrainedMultiStart");
  for (int i = 1; i <= numVariables; i++) {
    if (subTraceOn > 0)
      QorPrintMessage("\n    *** QorMinimizationMonoVeryRobust: Mono search for variable %d", i);
    CoordinateSearch(i, xSolution, &fSolution);
    if (subdivisionFraction != 0.1)
      innerSearch->subdivisionFraction = subdivisionFraction;
    else
      innerSearch->SetSubdivisions(12);
    RunInner(&fSolution, &xSolution);
    RecordBest();
  }
  direction = x0 - xSolution;
  double d0 = Normalize(&direction);
  double norm0 = x0.Norm2();
  if (norm0 * 1e-8 + 1e-30 > d0) {
    QorPrintMessage("\nd0S %e norm0 %e", d0, norm0);
    QorPrintMessage("\nTODO quando si parte dalla soluzione");
    QorShowWarning("TODO quando si parte dalla soluzione");
    xSolution.PrintTitled("xSolution");
  }
  multiTask = taskSimplex;
  simplexIterations = 2 * numVariables + 1000;
}

void QorMinimizationMonoVeryRobust::UnconstrainedMultiSimplex() {
  Trace("UnconstrainedMultiSimplex");
  xPrev = xSolution;
  fCurrent = fSolution;
  QorMinimizationRobust robust(xSolution, fSolution, vectorFunction, xLower, xUpper);
  robust.SetTollAbsF(fToll);
  signed char cause = robust(simplexIterations);
  AddRobustCounts(robust);
  fSolution = robust.GetSolution(&xSolution);
  RecordBest();
  if (cause > 1) {
    exitStatus = 1;
    multiTask = taskFinished;
    return;
  }
  exitStatus = -1;
  if (numVariables > 2) UnconstrainedMultiRod();
  xBase = xSolution;
  fBase = fSolution;
  SetDirection(xBase, xPrev);
  sideFailures = 0;
  moveStep = 0.1;
  multiTask = taskMove;
}

// Coordinate sweeps from points shifted off the best one: each coordinate search is repeated
// from points moved up (then down) in every other coordinate by growing offsets while that
// gains.
void QorMinimizationMonoVeryRobust::UnconstrainedMultiRod() {
  Trace("UnconstrainedMultiRod");
  double a = 0.01, b = 0.001;
  int gains = 0;
  if (subTraceOn > 0) {
    QorPrintMessage("\nfMin before Rod %.14e", fSolution);
    xSolution.PrintTitled("xSolution before Rod");
  }
  for (int sweep = 1; sweep <= 2; sweep++) {
    for (int k = 1; k <= numVariables; k++) {
      CoordinateSearch(k, xSolution, &fSolution);
      RunInner(&fSolution, &xSolution);
      SubTrace("\n    *** QorMinimizationMonoVeryRobust: Mono search for %d f = %.14e", k,
               fSolution);
      QorVector w = xSolution;
      double c = a, e = b;
      bool upGained = false;
      while (RodSide(k, c, e, true, &w)) {
        gains++;
        upGained = true;
        c *= 2;
        e *= 2;
      }
      if (upGained) continue;
      while (RodSide(k, c, e, false, &w)) {
        gains++;
        c *= 2;
        e *= 2;
      }
    }
    if (gains >= numVariables) break;
    a /= 10;
    b /= 10;
  }
  if (gains == 0) QorShowWarning("countTot fSolution %e iterTotal %d", fSolution, iterations);
  xBase = xSolution;
  fBase = fSolution;
}

// One shifted coordinate search; true when it gained.
bool QorMinimizationMonoVeryRobust::RodSide(int k, double c, double e, bool up, QorVector *w) {
  for (int m = 1; m <= numVariables; m++) {
    if (m == k) continue;
    double shift = e + c * std::fabs(xSolution[m]);
    (*w)[m] = up ? std::min((*w)[m] + shift, xUpper[m]) : std::max((*w)[m] - shift, xLower[m]);
  }
  CoordinateSearch(k, *w, nullptr);
  double value = 1e30;
  bool found = RunInner(&value, w);
  SubTrace(up ? "\n    *** QorMinimizationMonoVeryRobust: Mono search for right %d f = %.14e"
              : "\n    *** QorMinimizationMonoVeryRobust: Mono search for left %d f = %.14e",
           k, value);
  if (!found || !(value < fSolution)) return false;
  fSolution = value;
  xSolution = *w;
  RecordBest();
  return true;
}

// Two variables: a search along the latest move, then searches along parallel lines beside
// it, left first, with growing steps while they gain.
void QorMinimizationMonoVeryRobust::UnconstrainedMultiRob() {
  Trace("UnconstrainedMultiRob");
  int gains = 0;
  if (!Perpendicular()) {
    QorFatalError("TODO pi == 0");
    Abandon();
    return;
  }
  if (subTraceOn > 0)
    QorPrintMessage("\n    *** QorMinimizationMonoVeryRobust: Mono search for pi");
  if (!LineSearch(xBase, &fBase)) {
    QorFatalError("oooo TODO tmi == tma");
    Abandon();
    return;
  }
  if (RunInner(&fSolution, &xSolution)) {
    fCurrent = fSolution;
    xPrev = xSolution;
    RecordBest();
  }
  int k = 1;
  for (int j = 2; j <= numVariables; j++)
    if (std::fabs(perpendicular[j]) > std::fabs(perpendicular[k])) k = j;
  double c = std::fabs(xLower[k]) + std::fabs(xUpper[k]) < 10 ? 0.01 : 1;
  sideStep = moveStep * (std::fabs(xSolution[k] / perpendicular[k]) + c);
  while (RobSide(true, &gains)) {
  }
  if (multiTask == taskFinished) return;
  if (gains == 0) {
    while (RobSide(false, &gains)) {
    }
    if (gains == 0) {
      RobSidesFailed();
      return;
    }
  }
  std::swap(xBase, xPrev);
  std::swap(fBase, fCurrent);
  SetDirection(xBase, xPrev);
}

// A search along the line through the point one side step beside the best; true when it
// gained.
bool QorMinimizationMonoVeryRobust::RobSide(bool left, int *gains) {
  QorVector &trial = left ? xTrial : xTrial2;
  trial = left ? xPrev - sideStep * perpendicular : xPrev + sideStep * perpendicular;
  ClampIntoBox(&trial, xLower, xUpper);
  if (subTraceOn > 0)
    QorPrintMessage(left ? "\n    *** QorMinimizationMonoVeryRobust: Mono search for left pi"
                         : "\n    *** QorMinimizationMonoVeryRobust: Mono search for right pi");
  if (!LineSearch(trial, nullptr)) {
    if (left) {
      QorPrintMessage("UUUU TODO tmi == tma");
      xPrev.PrintTitled("xF");
      QorFatalError("UUUU TODO tmi == tma");
      Abandon();
    } else {
      QorShowWarning("UUUU TODO tmi == tma");
    }
    return false;
  }
  if (*gains == 0) innerSearch->SetSubdivisions(100);
  innerSearch->SetTollF(fSolution);
  double &value = left ? fLeft : fRight;
  if (!RunInner(&value, &trial) || !(value < fSolution)) return false;
  xBase = xPrev;
  fBase = fCurrent;
  fCurrent = fSolution = value;
  xPrev = xSolution = trial;
  RecordBest();
  ++*gains;
  sideStep *= 2;
  return true;
}

void QorMinimizationMonoVeryRobust::RobSidesFailed() {
  QorShowWarning("Destra sinistra");
  moveStep *= 0.001;
  sideFailures++;
  if (sideFailures > 1) ReturnToSimplex();
}

void QorMinimizationMonoVeryRobust::ReturnToSimplex() {
  moveStep = 0.1;
  multiTask = taskSimplex;
  simplexIterations = 2 * numVariables + 5000;
}

// More than two variables: a step along the latest move, coordinate searches from there
// (smallest move first), and a simplex search from their end when they did not gain.
void QorMinimizationMonoVeryRobust::UnconstrainedMultiRos() {
  Trace("UnconstrainedMultiRos");
  // The range is that of the line through the base point, which the step starts from.
  double low, high;
  ComputeParameterRange(xBase, direction, xLower, xUpper, &low, &high);
  if (!(low < high)) {
    QorPrintMessage("EEEEEUUUU TODO tmi == tma");
    xBase.PrintTitled("xI");
    QorFatalError("EEEEEUUUU TODO tmi == tma");
    Abandon();
    return;
  }
  if (high < 0.01) {
    ReturnToSimplex();
    return;
  }
  double h = high < 1 ? high / 2 : 1.0;
  if (rosFailures > 199)
    h = 0.01;
  else if (rosFailures > 99)
    h = 0.05;
  else if (rosFailures > 9)
    h = 0.1;
  xTrial = xBase + h * direction;
  ClampIntoBox(&xTrial, xLower, xUpper);
  SortDirection();
  fLeft = 1e30;
  for (int m = 1; m <= numVariables; m++) {
    CoordinateSearch(directionOrder[m], xTrial, m == 1 ? nullptr : &fLeft);
    RunInner(&fLeft, &xTrial);
  }
  if (fLeft <= fSolution) {
    AcceptRos(fLeft, xTrial);
    return;
  }
  simplexIterations = 2 * numVariables + 1000;
  QorMinimizationRobust robust(xTrial, fLeft, vectorFunction, xLower, xUpper);
  signed char cause = robust(simplexIterations);
  AddRobustCounts(robust);
  fLeft = robust.GetSolution(&xTrial);
  if (fLeft <= fSolution) {
    AcceptRos(fLeft, xTrial);
    if (cause > 1) {
      exitStatus = 1;
      multiTask = taskFinished;
    }
    return;
  }
  rosFailures++;
  if (rosFailures <= 10) return;
  for (int m = 1; m <= numVariables; m++) {
    CoordinateSearch(directionOrder[m], xSolution, &fSolution);
    innerSearch->SetSubdivisions(1);
    RunInner(&fSolution, &xSolution);
  }
  ReturnToSimplex();
}

void QorMinimizationMonoVeryRobust::AcceptRos(double value, const QorVector &point) {
  xPrev = xSolution;
  fCurrent = fSolution;
  fBase = fSolution = value;
  xBase = xSolution = point;
  RecordBest();
}

// Helpers

void QorMinimizationMonoVeryRobust::RecordBest() {
  fHistory.Append(fSolution);
  xHistory.InsertRowAtEnd(xSolution);
  if (plotOn == 1) QorPlotTwo("Bidimensional Minimum", "x1", "x2");
}

void QorMinimizationMonoVeryRobust::SubTrace(const char *format, int k, double f) const {
  if (subTraceOn > 0) QorPrintMessage(format, k, f);
}

// The unit vector from `from` to `to` (0 when they coincide).
void QorMinimizationMonoVeryRobust::SetDirection(const QorVector &to, const QorVector &from) {
  direction = to - from;
  Normalize(&direction);
}

void QorMinimizationMonoVeryRobust::SortDirection() {
  absDirection = direction;
  for (int i = 1; i <= absDirection.Size(); i++) absDirection[i] = std::fabs(absDirection[i]);
  Sort(&absDirection, &directionOrder);
}

// A unit vector across the direction: (1/d_j) with its part along d removed. When that part
// is all of it (|d_1| = |d_2|), the vector turned by a right angle instead, which is the
// perpendicular in two variables. False for a zero direction.
bool QorMinimizationMonoVeryRobust::Perpendicular() {
  SortDirection();
  double s = 1e-5 * absDirection[numVariables];
  if (s == 0) return false;
  for (int j = 1; j <= numVariables; j++)
    perpendicular[j] = direction[j] != 0 ? 1 / direction[j] : 1 / s;
  double before = perpendicular.Norm2();
  perpendicular -= Dot(direction, perpendicular) * direction;
  if (Normalize(&perpendicular) <= 1e-8 * before) {
    perpendicular = QorVector(numVariables);
    perpendicular[1] = -direction[2];
    perpendicular[2] = direction[1];
    Normalize(&perpendicular);
  }
  return true;
}

// The inner search along coordinate k from `from`, with the value there when given (else it
// is evaluated). Its counts start from 0, and a search that found no feasible point before
// is usable again.
bool QorMinimizationMonoVeryRobust::CoordinateSearch(int k, const QorVector &from,
                                                     const double *value) {
  PrepareInner();
  if (value)
    (*innerSearch)(k, from, *value, vectorFunction, xLower[k], xUpper[k]);
  else
    (*innerSearch)(k, from, vectorFunction, xLower[k], xUpper[k]);
  return true;
}

// The inner search along the direction through `through`, over the part of the line in the
// box; false, with nothing set up, when that part is a single point.
bool QorMinimizationMonoVeryRobust::LineSearch(const QorVector &through, const double *value) {
  double low, high;
  ComputeParameterRange(through, direction, xLower, xUpper, &low, &high);
  if (!(low < high)) return false;
  PrepareInner();
  if (value)
    (*innerSearch)(direction, through, *value, vectorFunction, xLower, xUpper);
  else
    (*innerSearch)(direction, through, vectorFunction, xLower, xUpper);
  return true;
}

void QorMinimizationMonoVeryRobust::PrepareInner() {
  innerSearch->noFeasiblePoint = 0;
  innerSearch->iterations = innerSearch->feasibleIterations = 0;
}

// Runs the inner search and adds its counts; false, leaving the outputs alone, when it found
// no feasible point.
bool QorMinimizationMonoVeryRobust::RunInner(double *value, QorVector *point) {
  QorMinimizationMonoVeryRobust &inner = *innerSearch;
  inner();
  iterations += inner.iterations;
  feasibleIterations += inner.feasibleIterations;
  iterationsInCall += inner.feasibleIterations;
  if (plotOn == 1) {
    inner.plotOn = plotOn;
    inner.QorPlot("Monodimensional Minimum", "t", "y");
  }
  if (inner.noFeasiblePoint == 1 || inner.problemKind == kindNone) return false;
  *value = inner.yS;
  *point = inner.xSolution;
  return true;
}

void QorMinimizationMonoVeryRobust::AddRobustCounts(const QorMinimizationRobust &robust) {
  iterations += robust.GetIterations();
  feasibleIterations += robust.GetFeasibleIterations();
  iterationsInCall += robust.GetFeasibleIterations();
}
