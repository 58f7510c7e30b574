/*
 * Sets up and runs the one-variable global search of QorMinimizationMonoVeryRobust on top of
 * QorPointSetSearch. Each constructor builds a default object and then calls the set-up operator
 * with the same arguments. Each set-up operator first runs the Refused checks, which report and
 * return true on bad input. Only then, inside Guarded, does it record the problem kind and
 * function and either take the given start value (SetUpGivenStart) or look for a feasible start
 * (SearchFeasibleStart); both paths end in InitializeMono. Runs go through operator()(int), which
 * picks the many-variable search or MonoSearch; evaluations at t go through the PointValue
 * override, which maps t onto the scalar function, a vector component, a point on a line or a
 * problem object.
 */
#include "minimization/minimization_mono_very_robust.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/array_kernels.h"
#include "foundation/exception_handling.h"
#include "foundation/machine.h"
#include "foundation/messages.h"

namespace {

// The error-report text of the function form; it is also the classText of functionTexts.
const char *const classText = "QorMinimizationMonoVeryRobust class\n";

// Abscissas tried by the scan for a feasible start.
constexpr int scanSteps = 10000;

// Every set-up error is reported under the operator kind with "()" as the name.
void ReportSetUp(const char *text, QorMessage message) {
  QorReportError(text, message, qorKindOperator, "()");
}

// Vectors here are indexed from 1, so the first element sits at Elements() + 1; an empty vector
// gives nullptr instead of an offset pointer.
const double *FirstElement(const QorVector &v) { return v.Size() > 0 ? v.Elements() + 1 : nullptr; }

}  // namespace

// Construction

const QorMinimizationMonoVeryRobust::Texts QorMinimizationMonoVeryRobust::functionTexts = {
    "QorMinimizationMonoVeryRobust", classText};
const QorMinimizationMonoVeryRobust::Texts QorMinimizationMonoVeryRobust::objectTexts = {
    "QorMinimizationMonoVeryRobustObject", "QorMinimizationMonoVeryRobustObject class\n"};

// texts starts as the function form's. fToll starts at qorMinusHuge, the same value InitializeMono
// resets it to; only SetTollF sets another.
QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust()
    : QorPointSetSearch(functionTexts.name), texts(&functionTexts) {
  fToll = qorMinusHuge;
}

QorMinimizationMonoVeryRobust::~QorMinimizationMonoVeryRobust() = default;

// The default object is built first, so nothing of the source is taken over whatever QorFatalError
// does.
QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(const QorMinimizationMonoVeryRobust &)
    : QorMinimizationMonoVeryRobust() {
  QorFatalError("%sCopy-initializer %s", classText, errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
}

// Delegating to the default constructor puts every member in its initial state before the checks
// run, so a refused set-up leaves problemKind at kindNone.
QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(double t0, double y0,
                                                             QorMonoFunction f, double tMin,
                                                             double tMax)
    : QorMinimizationMonoVeryRobust() {
  (*this)(t0, y0, f, tMin, tMax);
}

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(double t0, QorMonoFunction f,
                                                             double tMin, double tMax)
    : QorMinimizationMonoVeryRobust() {
  (*this)(t0, f, tMin, tMax);
}

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(QorMonoFunction f, double tMin,
                                                             double tMax)
    : QorMinimizationMonoVeryRobust() {
  (*this)(f, tMin, tMax);
}

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(int i, const QorVector &x, double y0,
                                                             QorMultiFunction f, double tMin,
                                                             double tMax)
    : QorMinimizationMonoVeryRobust() {
  (*this)(i, x, y0, f, tMin, tMax);
}

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(int i, const QorVector &x,
                                                             QorMultiFunction f, double tMin,
                                                             double tMax)
    : QorMinimizationMonoVeryRobust() {
  (*this)(i, x, f, tMin, tMax);
}

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(const QorVector &d,
                                                             const QorVector &x0, double y0,
                                                             QorMultiFunction f, double tMin,
                                                             double tMax)
    : QorMinimizationMonoVeryRobust() {
  (*this)(d, x0, y0, f, tMin, tMax);
}

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(const QorVector &d,
                                                             const QorVector &x0,
                                                             QorMultiFunction f, double tMin,
                                                             double tMax)
    : QorMinimizationMonoVeryRobust() {
  (*this)(d, x0, f, tMin, tMax);
}

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(const QorVector &d,
                                                             const QorVector &x0, double y0,
                                                             QorMultiFunction f,
                                                             const QorVector &xLower,
                                                             const QorVector &xUpper)
    : QorMinimizationMonoVeryRobust() {
  (*this)(d, x0, y0, f, xLower, xUpper);
}

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(const QorVector &d,
                                                             const QorVector &x0,
                                                             QorMultiFunction f,
                                                             const QorVector &xLower,
                                                             const QorVector &xUpper)
    : QorMinimizationMonoVeryRobust() {
  (*this)(d, x0, f, xLower, xUpper);
}

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(double t0, double y0, double tMin,
                                                             double tMax)
    : QorMinimizationMonoVeryRobust() {
  (*this)(t0, y0, tMin, tMax);
}

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(QorVector &x0, double f0,
                                                             QorMultiFunction f, QorVector &xLower,
                                                             QorVector &xUpper)
    : QorMinimizationMonoVeryRobust() {
  (*this)(x0, f0, f, xLower, xUpper);
}

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(QorVector &x0, QorMultiFunction f,
                                                             QorVector &xLower, QorVector &xUpper)
    : QorMinimizationMonoVeryRobust() {
  (*this)(x0, f, xLower, xUpper);
}

// Set-up operators: every check comes before the first change to the object.

void QorMinimizationMonoVeryRobust::operator()(double start, double value, QorMonoFunction f,
                                               double low, double high) {
  // The || chain stops at the first failing check, so only one error is reported. A given start
  // must lie in [low, high] with the bounds in either order.
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) || RangeRefused(start, low, high, true))
    return;
  // InitializeMono runs inside the guard, so a QorExceptionHandling raised during set-up stops the
  // object.
  Guarded([&] {
    problemKind = kindScalar;
    monoFunction = f;
    // The given value becomes y0 without f being evaluated at start.
    SetUpGivenStart(start, value, low, high);
  });
}

void QorMinimizationMonoVeryRobust::operator()(double start, QorMonoFunction f, double low,
                                               double high) {
  // A start that is searched for is clamped later, so only a NaN is refused here.
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) ||
      RangeRefused(start, low, high, false))
    return;
  Guarded([&] {
    problemKind = kindScalar;
    monoFunction = f;
    SearchFeasibleStart(start, low, high);
  });
}

// Example: low 2, high 6 gives start 4; the reversed pair 6, 2 gives the same midpoint.
void QorMinimizationMonoVeryRobust::operator()(QorMonoFunction f, double low, double high) {
  (*this)((low + high) / 2, f, low, high);
}

void QorMinimizationMonoVeryRobust::operator()(int i, const QorVector &point, double value,
                                               QorMultiFunction f, double low, double high) {
  // ComponentRefused must come before RangeRefused, because RangeRefused reads point[i] and
  // short-circuiting keeps a bad i from being used as an index.
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) || ComponentRefused(i, point) ||
      RangeRefused(point[i], low, high, true))
    return;
  Guarded([&] {
    SetComponentProblem(i, point, f);
    // Until a better point is found, the best full point is the start point.
    xSolution = point;
    SetUpGivenStart(point[i], value, low, high);
  });
}

void QorMinimizationMonoVeryRobust::operator()(int i, const QorVector &point, QorMultiFunction f,
                                               double low, double high) {
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) || ComponentRefused(i, point) ||
      RangeRefused(point[i], low, high, false))
    return;
  Guarded([&] {
    SetComponentProblem(i, point, f);
    // FindFeasibleStart also writes the clamped t0 into x0[variableIndex].
    SearchFeasibleStart(point[i], low, high);
  });
}

void QorMinimizationMonoVeryRobust::operator()(const QorVector &d, const QorVector &base,
                                               double value, QorMultiFunction f, double low,
                                               double high) {
  // The direction form starts at t = 0, the base point itself, so the range must contain 0.
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) || LineRefused(d, base) ||
      RangeRefused(0.0, low, high, true))
    return;
  Guarded([&] {
    // SetLineProblem empties xLower and xUpper, so BuildPointOnLine does no clamping in this form.
    SetLineProblem(d, base, f);
    xSolution = base;
    SetUpGivenStart(0.0, value, low, high);
  });
}

void QorMinimizationMonoVeryRobust::operator()(const QorVector &d, const QorVector &base,
                                               QorMultiFunction f, double low, double high) {
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) || LineRefused(d, base) ||
      RangeRefused(0.0, low, high, false))
    return;
  Guarded([&] {
    SetLineProblem(d, base, f);
    SearchFeasibleStart(0.0, low, high);
  });
}

void QorMinimizationMonoVeryRobust::operator()(const QorVector &d, const QorVector &base,
                                               double value, QorMultiFunction f,
                                               const QorVector &lower, const QorVector &upper) {
  // BoxRefused checks all four sizes before ComputeParameterRange indexes the vectors.
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) || BoxRefused(d, base, lower, upper))
    return;
  double low, high;
  ComputeParameterRange(base, d, lower, upper, &low, &high);
  // Example: base 1, d 2, lower 0, upper 5 gives low -0.5, high 2, which contains 0. A base
  // outside the box along a nonzero component of d is refused here.
  if (RangeRefused(0.0, low, high, true)) return;
  Guarded([&] {
    SetLineProblem(d, base, f);
    // These must follow SetLineProblem, which empties the box; in the reverse order the box would
    // be lost.
    xLower = lower;
    xUpper = upper;
    xSolution = base;
    SetUpGivenStart(0.0, value, low, high);
  });
}

void QorMinimizationMonoVeryRobust::operator()(const QorVector &d, const QorVector &base,
                                               QorMultiFunction f, const QorVector &lower,
                                               const QorVector &upper) {
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) || BoxRefused(d, base, lower, upper))
    return;
  double low, high;
  ComputeParameterRange(base, d, lower, upper, &low, &high);
  if (RangeRefused(0.0, low, high, false)) return;
  Guarded([&] {
    SetLineProblem(d, base, f);
    xLower = lower;
    xUpper = upper;
    SearchFeasibleStart(0.0, low, high);
  });
}

void QorMinimizationMonoVeryRobust::operator()(double start, double value, double low,
                                               double high) {
  if (noFeasiblePoint == 1) return;
  // kindScanning makes operator()(int) refuse to run, and Scanning accepts only this kind.
  problemKind = kindScanning;
  qorStop = 0;
  exitStatus = -1;
  t0 = start;
  y0 = value;
  tMin = low;
  tMax = high;
  QorFatalError("TODO InitializeScanningMono");
}

void QorMinimizationMonoVeryRobust::operator()(QorVector &start, double value, QorMultiFunction f,
                                               QorVector &lower, QorVector &upper) {
  // ManyVariablesRefused checks the sizes before lower[1] and upper[1] are read.
  if (ManyVariablesRefused(start, lower, upper)) return;
  // A one-element start becomes the component form with i = 1, which runs its own checks.
  if (start.Size() == 1)
    (*this)(1, start, value, f, lower[1], upper[1]);
  else
    SetUpMany(start, value, f, lower, upper);
}

// The start value is computed first; an unfeasible start is refused.
void QorMinimizationMonoVeryRobust::operator()(QorVector &start, QorMultiFunction f,
                                               QorVector &lower, QorVector &upper) {
  if (ManyVariablesRefused(start, lower, upper)) return;
  if (start.Size() == 1) {
    (*this)(1, start, f, lower[1], upper[1]);
    return;
  }
  // These checks come after the one-element branch, because the component form checks for itself.
  if (FunctionRefused(f == nullptr) || BoundsRefused(start, lower, upper)) return;
  // The counts restart, and the start evaluation counts as the first iteration.
  iterations = feasibleIterations = iterationsInCall = 0;
  // qorUnfeasible is cleared first because f only sets it at unfeasible points; a stale 1 would
  // refuse a feasible start.
  qorUnfeasible = 0;
  iterations++;
  double value = 0.0;
  // Guarded makes an exception from f stop the object before it passes on.
  Guarded([&] { value = f(start); });
  if (qorUnfeasible == 1) {
    QorFatalError("The starting point must be feasible");
    return;
  }
  feasibleIterations++;
  iterationsInCall++;
  SetUpMany(start, value, f, lower, upper);
}

// The object form: y0 given at t0 when value is not null, else a feasible start searched
// from t0. The best point's side value is unknown until the search improves on the start.
void QorMinimizationMonoVeryRobust::SetUpObject(double start, const double *value,
                                                QorMyMinimizationMonoVeryRobustObject *object,
                                                double low, double high) {
  // Whether value is null decides both the range rule and which start path is taken.
  if (noFeasiblePoint == 1 || FunctionRefused(object == nullptr) ||
      RangeRefused(start, low, high, value != nullptr))
    return;
  Guarded([&] {
    SetObjectProblem(object);
    if (value)
      SetUpGivenStart(start, *value, low, high);
    else
      SearchFeasibleStart(start, low, high);
  });
  // zS is set after the guarded set-up, so even a start evaluated through the object has 1e30 as
  // the best side value until the search improves on it.
  zS = 1e30;
}

// Checks of the set-up arguments

bool QorMinimizationMonoVeryRobust::FunctionRefused(bool missing) const {
  // The caller passes the missing condition directly, for example f == nullptr.
  if (missing) ReportSetUp(texts->classText, QOR_FUNCTION_NOT_IMPLEMENTED);
  return missing;
}

// A given start must lie in the interval; a start that is searched for is clamped into it,
// so only a NaN among the three is refused.
bool QorMinimizationMonoVeryRobust::RangeRefused(double start, double low, double high,
                                                 bool startGiven) const {
  // With the swap the bounds are order-free: (5, 1) is treated as [1, 5].
  if (low > high) std::swap(low, high);
  // The negated form refuses a NaN start, because every comparison with NaN is false.
  bool refused = startGiven ? !(low <= start && start <= high)
                            : std::isnan(start) || std::isnan(low) || std::isnan(high);
  if (refused)
    QorFatalError("%s t0 %e out of range Min %e Max %e", texts->classText, start, low, high);
  return refused;
}

bool QorMinimizationMonoVeryRobust::ComponentRefused(int i, const QorVector &point) const {
  // Valid components are 1 to Size, matching the 1-based indexing.
  bool refused = i < 1 || i > point.Size();
  if (refused) ReportSetUp(texts->classText, QOR_INDEX_OUT_OF_RANGE);
  return refused;
}

bool QorMinimizationMonoVeryRobust::LineRefused(const QorVector &d, const QorVector &base) const {
  bool refused = d.Size() != base.Size();
  if (refused) ReportSetUp(texts->classText, QOR_DIMENSION_CHECK_FAILURE);
  return refused;
}

bool QorMinimizationMonoVeryRobust::BoxRefused(const QorVector &d, const QorVector &base,
                                               const QorVector &lower,
                                               const QorVector &upper) const {
  bool refused =
      d.Size() != base.Size() || lower.Size() != base.Size() || upper.Size() != base.Size();
  if (refused) ReportSetUp(texts->classText, QOR_DIMENSION_CHECK_FAILURE);
  return refused;
}

// The bounds must match the start point, which needs at least one element; a function and a
// start that has not run yet are needed for many variables.
bool QorMinimizationMonoVeryRobust::ManyVariablesRefused(const QorVector &start,
                                                         const QorVector &lower,
                                                         const QorVector &upper) const {
  if (lower.Size() != start.Size() || upper.Size() != start.Size()) {
    QorFatalError("Dimension check failure in variables constrains");
    return true;
  }
  // A single element passes so that the caller can hand it to the component form. An empty start
  // is reported and refused.
  if (start.Size() < 2) {
    if (start.Size() == 0) QorFatalError("TODO numVariables == 1");
    return start.Size() == 0;
  }
  // A many-variable set-up is refused while multiTask is nonzero.
  if (multiTask != 0) {
    QorFatalError("TODO restart");
    return true;
  }
  return false;
}

// Each start coordinate within its bounds, either order of a pair of bounds accepted.
bool QorMinimizationMonoVeryRobust::BoundsRefused(const QorVector &start, const QorVector &lower,
                                                  const QorVector &upper) const {
  for (int i = 1; i <= start.Size(); i++) {
    // Example: lower 3, upper 1 accepts start 2. The negated test on the next line also refuses
    // NaN.
    double low = std::min(lower[i], upper[i]), high = std::max(lower[i], upper[i]);
    if (!(low <= start[i] && start[i] <= high)) {
      QorFatalError("%s x0[%d] = %e out of range Min %e Max %e", classText, i, start[i], low, high);
      return true;
    }
  }
  return false;
}

// Set-up steps

// A QorExceptionHandling from the function stops the object and passes on.
template <class SetUp>
void QorMinimizationMonoVeryRobust::Guarded(SetUp setUp) {
  // Only QorExceptionHandling is caught; it is rethrown after Stop, so the caller still sees it.
  // Other exceptions pass without stopping the object.
  try {
    setUp();
  } catch (QorExceptionHandling &) {
    Stop();
    throw;
  }
}

void QorMinimizationMonoVeryRobust::Stop() {
  QorShowWarning("QorExceptionHandling");
  // qorStop is checked first by operator()(int), so later runs return -2. SetUpGivenStart and
  // SearchFeasibleStart clear it again.
  qorStop = 1;
  exitStatus = -2;
}

void QorMinimizationMonoVeryRobust::SetComponentProblem(int i, const QorVector &point,
                                                        QorMultiFunction f) {
  problemKind = kindComponent;
  vectorFunction = f;
  variableIndex = i;
  // x0 keeps the base point and x is the working point. PointValue writes t into x[variableIndex].
  x0 = point;
  x = point;
}

void QorMinimizationMonoVeryRobust::SetLineProblem(const QorVector &d, const QorVector &base,
                                                   QorMultiFunction f) {
  problemKind = kindDirection;
  vectorFunction = f;
  direction = d;
  x0 = base;
  x = base;
  // The box is emptied so that one from an earlier set-up does not carry over.
  MakeEmpty(&xLower);
  MakeEmpty(&xUpper);
}

void QorMinimizationMonoVeryRobust::SetObjectProblem(
    QorMyMinimizationMonoVeryRobustObject *object) {
  problemKind = kindObject;
  // Only the pointer is stored; the object must outlive the runs.
  problemObject = object;
}

void QorMinimizationMonoVeryRobust::SetUpGivenStart(double start, double value, double low,
                                                    double high) {
  qorStop = 0;
  t0 = start;
  y0 = value;
  // No side value is read at a given start, so it counts as 1e30.
  z0 = 1e30;
  tMin = low;
  tMax = high;
  // The best point starts as the start, so GetSolutionValue is defined before any run.
  tS = start;
  yS = value;
  // InitializeMono needs t0, y0, tMin and tMax, so it comes last.
  InitializeMono();
}

void QorMinimizationMonoVeryRobust::SearchFeasibleStart(double start, double low, double high) {
  qorStop = 0;
  iterations = feasibleIterations = iterationsInCall = 0;
  constructorIterations = constructorFeasibleIterations = 0;
  // tMin and tMax must be ordered before FindFeasibleStart clamps and scans with them.
  if (low > high) std::swap(low, high);
  tMin = low;
  tMax = high;
  double value;
  if (!FindFeasibleStart(start, &value)) {
    // The flag makes later set-ups do nothing, and makes runs return 1, until it is cleared.
    noFeasiblePoint = 1;
    return;
  }
  feasibleIterations++;
  y0 = value;
  tS = t0;
  yS = value;
  // zTrial is the side value PointValue left at the feasible start, which only the object form
  // sets.
  z0 = zTrial;
  // The scalar and object forms have no full point, so xSolution stays empty for them.
  if (problemKind != kindScalar && problemKind != kindObject) xSolution = x;
  InitializeMono();
  // These record the evaluations spent on set-up.
  constructorIterations = iterations;
  constructorFeasibleIterations = feasibleIterations;
}

// The start clamped into the interval, then tMin, then the scan; t0 ends on the feasible
// point found.
bool QorMinimizationMonoVeryRobust::FindFeasibleStart(double start, double *value) {
  // Example: start 7 on [0, 5] gives t0 = 5. In the component form the clamped value also goes
  // into x0.
  t0 = std::min(std::max(start, tMin), tMax);
  if (problemKind == kindComponent) x0[variableIndex] = t0;
  if (Evaluate(t0, value)) return true;
  t0 = tMin;
  if (Evaluate(t0, value)) return true;
  // A zero-width interval has nothing left to scan once tMin has failed.
  if (tMax - tMin == 0) {
    QorShowWarning("tMin == tMax");
    return false;
  }
  // Last resort: scanning scanSteps abscissas across the interval.
  return ScanForFeasibleStart(scanSteps, value);
}

void QorMinimizationMonoVeryRobust::InitializeMono() {
  // The trace and plot switches are cleared, so each set-up turns them off.
  traceOn = subTraceOn = plotOn = 0;
  maxCurvature = -1e30;
  noFeasiblePoint = 0;
  iterationsInCall = 0;
  exitStatus = -1;
  // This is the budget that the run without arguments uses.
  maxFeasibleIterations = 500;
  tolRel = 1e-8;
  tolAbs = 1e-30;
  fToll = qorMinusHuge;
  subdivisionFraction = 0.1;
  // The two weights always sum to 1.
  unfeasibleWeight = 1 - feasibleWeight;
  if (tMin > tMax) std::swap(tMin, tMax);
  PlaceStartingPoints();
  // A zero-width interval or no sub-interval leaves the constructor counts as they were.
  if (tMax == tMin || numIntervals < 1) return;
  constructorIterations = iterations;
  constructorFeasibleIterations = feasibleIterations;
}

// Gives the range of t for which base + t d stays in the box, for each component with nonzero d. A
// negative d swaps which bound limits low and which limits high: d -2, base 1, lower 0, upper 5
// gives high 0.5, low -2. An all-zero d leaves [-1e30, 1e30].
void QorMinimizationMonoVeryRobust::ComputeParameterRange(const QorVector &base, const QorVector &d,
                                                          const QorVector &lower,
                                                          const QorVector &upper, double *low,
                                                          double *high) {
  *low = -1e30;
  *high = 1e30;
  for (int i = 1; i <= d.Size(); i++) {
    if (d[i] < 0) {
      *high = std::min(*high, (lower[i] - base[i]) / d[i]);
      *low = std::max(*low, (upper[i] - base[i]) / d[i]);
    } else if (d[i] > 0) {
      *low = std::max(*low, (lower[i] - base[i]) / d[i]);
      *high = std::min(*high, (upper[i] - base[i]) / d[i]);
    }
  }
}

// Evaluation and bookkeeping

// The function may have re-sized its argument: the point is rebuilt from x0 then.
double QorMinimizationMonoVeryRobust::PointValue(double t) {
  switch (problemKind) {
    case kindScalar:
      return monoFunction(t);
    case kindComponent:
      // If the function re-sized x, it is rebuilt from x0 before t is written.
      if (x.Size() != x0.Size()) x = x0;
      // The guard keeps the write in range when x0 is shorter than variableIndex.
      if (variableIndex <= x.Size()) x[variableIndex] = t;
      return vectorFunction(x);
    case kindDirection:
      BuildPointOnLine(t);
      return vectorFunction(x);
    case kindObject: {
      // The object's value is taken first, then the side value it left, so zTrial belongs to this
      // t.
      double value = (*problemObject)(t);
      zTrial = problemObject->z;
      return value;
    }
    default:
      // kindNone and kindScanning have no function, and give 0.
      return 0.0;
  }
}

void QorMinimizationMonoVeryRobust::BetterPointFound() {
  // x still holds the point of the evaluation that gave the better value, so it is copied now.
  if (problemKind == kindComponent || problemKind == kindDirection) xSolution = x;
}

// x = x0 + t d, kept inside the box when there is one: at the ends of the range rounding
// could otherwise leave it by a unit in the last place.
void QorMinimizationMonoVeryRobust::BuildPointOnLine(double t) {
  if (x.Size() != x0.Size()) x = x0;
  int n = std::min(x.Size(), direction.Size());
  if (n < 1) return;
  // x becomes t d, and the next line adds x0.
  ArrayProduct(n, t, direction.Elements() + 1, x.Elements() + 1);
  ArraySum(n, x.Elements() + 1, x0.Elements() + 1);
  // Only the components that all three vectors share are clamped; an empty box gives 0 and no
  // clamping.
  int boxed = std::min(n, std::min(xLower.Size(), xUpper.Size()));
  for (int i = 1; i <= boxed; i++) {
    if (x[i] < xLower[i])
      x[i] = xLower[i];
    else if (x[i] > xUpper[i])
      x[i] = xUpper[i];
  }
}

// Runs

char QorMinimizationMonoVeryRobust::operator()(int ni) {
  // A stopped object is refused before anything else, even one without a feasible point.
  if (qorStop == 1) {
    QorShowWarning("%s\nObject QorMinimizationMonoVeryRobust used with qorStop == 1", classText);
    return -2;
  }
  if (noFeasiblePoint == 1) return 1;
  // A finished search returns its status at once. SetTollF and SetSubdivisions reset exitStatus to
  // -1 to reopen it.
  if (exitStatus >= 0) return exitStatus;
  exitStatus = -1;
  iterationsInCall = 0;
  // ni is the budget of feasible evaluations for this call only; the count restarts above.
  maxIterationsInCall = ni;
  if (problemKind == kindScanning) {
    QorFatalError("With this object you must use Scanning function");
    return -1;
  }
  if (problemKind == kindNone) return -1;
  try {
    // The same catch as Guarded, so an exception during a run also stops the object.
    return problemKind == kindMany ? UnconstrainedMultiSearch() : MonoSearch();
  } catch (QorExceptionHandling &) {
    Stop();
    throw;
  }
}

// maxFeasibleIterations is 500 after InitializeMono.
char QorMinimizationMonoVeryRobust::operator()() { return (*this)(maxFeasibleIterations); }

double QorMinimizationMonoVeryRobust::Scanning(double, char *ready) {
  if (problemKind != kindScanning) QorFatalError("TODO TYPE");
  // The placeholder always reports ready and returns 15.
  if (ready != nullptr) *ready = 1;
  return 15.0;
}

// Accessors and settings

void QorMinimizationMonoVeryRobust::GetPoints(QorVector *t, QorVector *y) const {
  // numPoints values are copied from the first stored element; for an empty store the pointer is
  // null.
  t->SetFromArray(numPoints, FirstElement(tPoints));
  y->SetFromArray(numPoints, FirstElement(yPoints));
}

void QorMinimizationMonoVeryRobust::GetIntervals(QorVector *left, QorVector *right) const {
  left->SetFromArray(numIntervals, FirstElement(intervalLeft));
  right->SetFromArray(numIntervals, FirstElement(intervalRight));
}

void QorMinimizationMonoVeryRobust::SetTollF(double f) {
  fToll = f;
  exitStatus = -1;
}

void QorMinimizationMonoVeryRobust::SetSubdivisions(int n) {
  // Example: n 4 gives 0.25 of the interval; n 0 or 1 gives 1.0.
  subdivisionFraction = n > 1 ? 1.0 / n : 1.0;
  exitStatus = -1;
}
