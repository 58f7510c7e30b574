#include "minimization/minimization_multi_very_robust.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "foundation/array_kernels.h"
#include "foundation/exception_handling.h"
#include "foundation/machine.h"
#include "foundation/platform.h"

namespace {

const char *const classText = "QorMinimizationMultiVeryRobust class\n";

// Robust searches of a thread: short and long, in evaluations per variable.
constexpr int shortSearch = 10;
constexpr int longSearch = 50;
// Subdivisions of the one-dimensional searches of the first pass.
constexpr int firstPassSubdivisions = 100;
// Trials of the coordinate probe and steps of the walk.
constexpr int probeTrials = 20;
constexpr int walkSteps = 100;

// A progress line on standard output, then a wait for one key.
QOR_PRINTF_FORMAT(1, 2) void ConsoleLine(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  QorPlatformWaitKey();
}

}  // namespace

QorMinimizationMultiVeryRobust::QorMinimizationMultiVeryRobust() = default;

// Set-up

void QorMinimizationMultiVeryRobust::operator()(const QorVector &start, QorMultiFunction f,
                                                const QorVector &lower, const QorVector &upper) {
  function = nullptr;
  if (SetUpRefused(start, f, lower, upper)) return;
  QorVector point = start;
  qorUnfeasible = 0;
  double value = f(point);
  if (qorUnfeasible == 1) {
    QorFatalError("%s The starting point must be feasible", classText);
    return;
  }
  x0 = start;
  xSolution = start;
  xMin = lower;
  xMax = upper;
  numVariables = start.Size();
  ChangeDimensions(numVariables, &xRange);
  function = f;
  f0 = fSolution = value;
  qorStop = 0;
}

// Every variable outside its bounds is reported (a NaN lies outside any bounds); the function
// is never called outside the box.
bool QorMinimizationMultiVeryRobust::SetUpRefused(const QorVector &start, QorMultiFunction f,
                                                  const QorVector &lower,
                                                  const QorVector &upper) const {
  if (f == nullptr) {
    QorReportError(classText, QOR_FUNCTION_NOT_IMPLEMENTED, qorKindOperator, "()");
    return true;
  }
  int n = start.Size();
  if (n < 1 || lower.Size() != n || upper.Size() != n) {
    QorFatalError("%s %s in operator()", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return true;
  }
  bool refused = false;
  for (int i = 1; i <= n; i++) {
    if (!(lower[i] <= start[i] && start[i] <= upper[i])) {
      QorFatalError("%s The variable %d = %e is out of bounds", classText, i, start[i]);
      refused = true;
    }
  }
  return refused;
}

// The run

char QorMinimizationMultiVeryRobust::operator()() {
  if (qorStop == 1) {
    QorShowWarning("%s\nObject QorMinimizationMultiVeryRobust used with qorStop == 1", classText);
    return -2;
  }
  if (function == nullptr) {
    QorFatalError("%s The oject must be initialized", classText);
    return 0;
  }
  return QorRunStoppable(&qorStop, [this] { return Run(); });
}

char QorMinimizationMultiVeryRobust::Run() {
  qorUnfeasible = 0;
  numThreads = 4;
  if (!CreateThreads() || !PrepareRun()) return 0;
  PlaceStartingPoints();
  TakeBetterStartingPoints();
  FirstPass();
  FirstRanking();
  bool apart = BestPointsApart(0.01, 0.01);
  for (int m = 1; apart && m <= maxIterations; m++) apart = Extrapolate();
  Finish();
  return 1;
}

// The arrays of an earlier run go first; each element is default-constructed.
bool QorMinimizationMultiVeryRobust::CreateThreads() {
  int T = numThreads;
  monoSearch.reset(new (std::nothrow) QorMinimizationMonoVeryRobust[T]);
  robustSearch.reset(new (std::nothrow) QorMinimizationRobust[T]);
  xThread.reset(new (std::nothrow) QorVector[T]);
  if (monoSearch && robustSearch && xThread) return true;
  QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindOperator, "()");
  monoSearch.reset();
  robustSearch.reset();
  xThread.reset();
  return false;
}

// False when some storage could not be had (the vector or matrix has reported it).
bool QorMinimizationMultiVeryRobust::PrepareRun() {
  int T = numThreads;
  int n = numVariables;
  MakeEmpty(&xxjj);
  stepFactor = 2.0 / T;
  ChangeDimensions(T + 1, &y0);
  for (int i = 1; i <= n; i++) xRange[i] = xMax[i] - xMin[i];
  fraction = 1.0 / (T + 1);
  ChangeDimensions(2 * T, &iSort);
  ChangeDimensions(2 * T, &ys);
  ys = QOR_BIG;
  ChangeDimensions(T, n, &Xs);
  ChangeDimensions(T, n, &Xss);
  bool ready = y0.Size() == T + 1 && ys.Size() == 2 * T && iSort.Size() == 2 * T &&
               Xs.Rows() == T && Xs.Columns() == n && Xss.Rows() == T && Xss.Columns() == n;
  for (int j = 0; j < T; j++) {
    ChangeDimensions(n, &xThread[j]);
    ready = ready && xThread[j].Size() == n;
  }
  return ready;
}

// The points at 20, 40, 60 and 80 % of the box diagonal; infeasible ones are repaired.
void QorMinimizationMultiVeryRobust::PlaceStartingPoints() {
  for (int j = 0; j < numThreads; j++) {
    for (int i = 1; i <= numVariables; i++)
      xThread[j][i] = (j + 1) * fraction * xRange[i] + xMin[i];
    xxjj = xThread[j];
    if (Evaluate(j)) continue;
    if (!Repair(j, ProbeForm::skipping)) QorFatalError("TODO UNfeasible");
  }
}

// Only a strictly smaller value replaces the start.
void QorMinimizationMultiVeryRobust::TakeBetterStartingPoints() {
  for (int j = 0; j < numThreads; j++) {
    if (fSolution > y0[j + 1]) {
      fSolution = y0[j + 1];
      xSolution = xThread[j];
    }
  }
}

void QorMinimizationMultiVeryRobust::FirstPass() {
  for (int j = 0; j < numThreads; j++) SearchThread(j, true);
  ConsoleLine("\nsize solution %d", xSolution.Size());
}

// The searches of one thread: short robust, one-dimensional over every variable, long robust.
// Only the first pass writes its progress to the console.
void QorMinimizationMultiVeryRobust::SearchThread(int j, bool firstPass) {
  if (firstPass) ConsoleLine("\ny0[iThread + 1] %e", y0[j + 1]);
  RobustSearch(j, shortSearch);
  if (firstPass) ConsoleLine("\niThread %d", j);
  CoordinateSweep(j, firstPass);
  RobustSearch(j, longSearch);
}

void QorMinimizationMultiVeryRobust::RobustSearch(int j, int iterationsPerVariable) {
  robustSearch[j](xThread[j], y0[j + 1], function, xMin, xMax);
  robustSearch[j](iterationsPerVariable * numVariables);
  QorVector solution;
  double value = robustSearch[j].GetSolution(&solution);
  // A search that refused its set-up may hand back a point of another size.
  if (solution.Size() != numVariables) return;
  xThread[j] = solution;
  y0[j + 1] = value;
}

void QorMinimizationMultiVeryRobust::CoordinateSweep(int j, bool firstPass) {
  QorMinimizationMonoVeryRobust &mono = monoSearch[j];
  QorVector solution;
  for (int i = 1; i <= numVariables; i++) {
    mono(i, xThread[j], y0[j + 1], function, xMin[i], xMax[i]);
    if (firstPass) mono.SetSubdivisions(firstPassSubdivisions);
    mono();
    mono.GetSolution(&solution);
    if (solution.Size() != numVariables) continue;
    xThread[j] = solution;
    y0[j + 1] = mono.GetSolutionValue();
  }
}

// Ranking

void QorMinimizationMultiVeryRobust::FirstRanking() {
  for (int k = 1; k <= numThreads; k++) ys[k] = y0[k];
  SortRanking();
  KeepThreadsFirst();
  for (int k = 1; k <= numThreads; k++) Xs.SetRow(k, xThread[iSort[k] - 1]);
}

// Entries T+1..2T of the first ranking are fillers without a point. The heap sort may move one
// of them ahead of a thread whose value equals theirs (or ahead of an infinite or NaN value):
// the threads are put first again, each part keeping its order.
void QorMinimizationMultiVeryRobust::KeepThreadsFirst() {
  int T = numThreads;
  bool fillerAhead = false;
  for (int k = 1; k <= T; k++) fillerAhead = fillerAhead || iSort[k] > T;
  if (!fillerAhead) return;
  std::vector<std::pair<double, int>> ranked;
  for (int k = 1; k <= 2 * T; k++) ranked.emplace_back(ys[k], iSort[k]);
  std::stable_partition(ranked.begin(), ranked.end(),
                        [T](const std::pair<double, int> &entry) { return entry.second <= T; });
  for (int k = 1; k <= 2 * T; k++) {
    ys[k] = ranked[k - 1].first;
    iSort[k] = ranked[k - 1].second;
  }
}

// iSort[k] becomes the position that the k-th smallest value had before the sort.
void QorMinimizationMultiVeryRobust::SortRanking() {
  for (int k = 1; k <= 2 * numThreads; k++) iSort[k] = k;
  ArraySort(2 * numThreads, ys.Elements() + 1, iSort.Elements() + 1);
}

// Sets flag A when the two best points differ, in value or else in a coordinate, and flag B
// when the second and third do; true when either is set (the search goes on).
bool QorMinimizationMultiVeryRobust::BestPointsApart(double valueGap, double pointGap) {
  valuesApart = std::fabs(ys[1] - ys[2]) > valueGap;
  thirdApart = std::fabs(ys[2] - ys[3]) > valueGap;
  if (!valuesApart) valuesApart = RowsDiffer(1, 2, pointGap);
  if (!thirdApart) thirdApart = RowsDiffer(2, 3, pointGap);
  return valuesApart || thirdApart;
}

bool QorMinimizationMultiVeryRobust::RowsDiffer(int k, int l, double gap) const {
  for (int i = 1; i <= numVariables; i++)
    if (std::fabs(Xs[k][i] - Xs[l][i]) > gap) return true;
  return false;
}

// One pass of the extrapolation loop; false when the three best points agree.
bool QorMinimizationMultiVeryRobust::Extrapolate() {
  PlaceExtrapolatedPoints();
  for (int j = 0; j < numThreads; j++) SearchThread(j, false);
  Rerank();
  return BestPointsApart(0.9 * std::fabs(ys[1]), 1e-4);
}

// With c = stepFactor and d the direction from the second (or third) best point to the best
// point X: thread 0 at X - c d, between the two, and the others at X + c d, X + 3c d and
// X + 6c d, clamped to the box.
void QorMinimizationMultiVeryRobust::PlaceExtrapolatedPoints() {
  int other = valuesApart ? 2 : 3;
  for (int i = 1; i <= numVariables; i++) xRange[i] = Xs[1][i] - Xs[other][i];
  PlaceBetween(other);
  fraction = stepFactor;
  for (int j = 1; j < numThreads; j++) {
    PlaceBeyond(j);
    fraction += (j + 1) * stepFactor;
  }
}

void QorMinimizationMultiVeryRobust::PlaceBetween(int other) {
  QorVector best = Xs.GetRow(1);
  xThread[0] = best;
  for (int i = 1; i <= numVariables; i++) xThread[0][i] = Xs[1][i] - stepFactor * xRange[i];
  // Both ends lie in the box: neither rounding nor overflow may put the point outside it.
  KeepOnSegmentInside(&xThread[0], best, Xs.GetRow(other));
  xxjj = xThread[0];
  if (Evaluate(0)) return;
  QorPrintMessage("\nUnfeasible point for 0");
  QorFatalErrorGeneric();
  if (!Repair(0, ProbeForm::stopping)) QorFatalError("TODO UNUNUNfeasible");
}

void QorMinimizationMultiVeryRobust::PlaceBeyond(int j) {
  QorVector &point = xThread[j];
  for (int i = 1; i <= numVariables; i++)
    point[i] = std::min(std::max(Xs[1][i] + fraction * xRange[i], xMin[i]), xMax[i]);
  xxjj = point;
  if (Evaluate(j)) return;
  QorFatalError("qorUnfeasible != 0");
  if (!Repair(j, ProbeForm::skipping)) QorFatalError("TODO UNfeasible");
}

// The previous ranked points (entries 1..T) and the threads (T+1..2T) ranked together; the
// step halves while the best point stays first.
void QorMinimizationMultiVeryRobust::Rerank() {
  int T = numThreads;
  for (int k = 1; k <= T; k++) ys[T + k] = y0[k];
  SortRanking();
  if (iSort[1] == 1) stepFactor = 0.5 * stepFactor;
  Xss = Xs;
  for (int k = 1; k <= T; k++) {
    if (iSort[k] > T) {
      Xs.SetRow(k, xThread[iSort[k] - T - 1]);
    } else {
      Xss.GetRow(iSort[k], &xRange);
      Xs.SetRow(k, xRange);
    }
  }
}

void QorMinimizationMultiVeryRobust::Finish() {
  Xs.GetRow(1, &xSolution);
  fSolution = ys[1];
}

// Evaluation and repairs of a thread point

// A function that changed the size of its argument gets the point back in its own size.
bool QorMinimizationMultiVeryRobust::Evaluate(int j) {
  qorUnfeasible = 0;
  y0[j + 1] = function(xThread[j]);
  if (xThread[j].Size() != numVariables) xThread[j] = xxjj;
  return qorUnfeasible == 0;
}

bool QorMinimizationMultiVeryRobust::Repair(int j, ProbeForm form) {
  return ProbeCoordinates(j, form) || Walk(j);
}

// One coordinate at a time, steps of -0.1, +0.1, -0.2, +0.2, -0.4, ... from xxjj. A trial outside
// the bounds is skipped, or in the stopping form ends the trials of that coordinate.
bool QorMinimizationMultiVeryRobust::ProbeCoordinates(int j, ProbeForm form) {
  for (int i = 1; i <= numVariables; i++) {
    xThread[j] = xxjj;
    double step = 0.1;
    for (int q = 1; q <= probeTrials; q++) {
      double trial;
      if (q % 2 == 1) {
        trial = xxjj[i] - step;
      } else {
        trial = xxjj[i] + step;
        step = 2 * step;
      }
      xThread[j][i] = trial;
      if (!InsideBox(i, trial)) {
        if (form == ProbeForm::stopping) break;
        continue;
      }
      if (Evaluate(j)) return true;
    }
  }
  return false;
}

// Towards xSolution in hundredths of the way; the last step is xSolution itself, so that
// rounding cannot miss that feasible point.
bool QorMinimizationMultiVeryRobust::Walk(int j) {
  for (int q = 1; q <= walkSteps; q++) {
    if (q == walkSteps) {
      xThread[j] = xSolution;
    } else {
      for (int i = 1; i <= numVariables; i++)
        xThread[j][i] = xxjj[i] + 0.01 * q * (xSolution[i] - xxjj[i]);
      KeepOnSegmentInside(&xThread[j], xxjj, xSolution);
    }
    if (Evaluate(j)) return true;
  }
  return false;
}

bool QorMinimizationMultiVeryRobust::InsideBox(int i, double value) const {
  return xMin[i] <= value && value <= xMax[i];
}

// p lies on the segment from a to b: each coordinate in which both ends are inside the box is
// clamped to it, which only undoes rounding.
void QorMinimizationMultiVeryRobust::KeepOnSegmentInside(QorVector *p, const QorVector &a,
                                                         const QorVector &b) const {
  for (int i = 1; i <= numVariables; i++) {
    if (!InsideBox(i, a[i]) || !InsideBox(i, b[i])) continue;
    (*p)[i] = std::min(std::max((*p)[i], xMin[i]), xMax[i]);
  }
}

// Report and access

double QorMinimizationMultiVeryRobust::GetSolution(QorVector *x) const {
  if (x) *x = xSolution;
  return fSolution;
}

void QorMinimizationMultiVeryRobust::QorPrint() {
  QorPrintMessage("\nSolution F = %21.14e", fSolution);
  QorPrintMessage("\n           lower bound             solution              upper bound");
  for (int i = 1; i <= numVariables; i++)
    QorPrintMessage("\n%5d %22.14e %22.14e %22.14e", i, xMin[i], xSolution[i], xMax[i]);
}
