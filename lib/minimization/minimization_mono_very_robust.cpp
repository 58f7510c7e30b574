#include "minimization/minimization_mono_very_robust.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/array_kernels.h"
#include "foundation/exception_handling.h"
#include "foundation/machine.h"
#include "foundation/messages.h"

namespace {

const char *const classText = "QorMinimizationMonoVeryRobust class\n";

// The point buffer grows by this many elements when it is full.
constexpr int pointSpare = 10;
// Abscissas tried by the scan for a feasible start.
constexpr int scanSteps = 10000;

void ReportSetUp(const char *text, QorMessage message) {
  QorReportError(text, message, qorKindOperator, "()");
}

const double *FirstElement(const QorVector &v) { return v.Size() > 0 ? v.Elements() + 1 : nullptr; }

// Makes room after the first `used` elements of v, growing it by `spare` elements (values
// kept) when it is full. False after a report of no room; v is then unchanged.
bool Reserve(QorVector *v, int used, int spare) {
  if (used < v->Size()) return true;
  QorVector grown(used + spare);
  if (grown.Size() != used + spare) return false;
  if (used > 0)
    std::memcpy(grown.Elements() + 1, v->Elements() + 1,
                static_cast<size_t>(used) * sizeof(double));
  *v = std::move(grown);
  return true;
}

// Puts value at position p (1-based) of the first `used` elements, moving the later ones up;
// the room must have been reserved.
void InsertAt(QorVector *v, int used, int p, double value) {
  double *elements = v->Elements();
  std::memmove(elements + p + 1, elements + p, static_cast<size_t>(used - p + 1) * sizeof(double));
  elements[p] = value;
}

// How many of the first n elements of the ascending v lie below t.
int CountBelow(const QorVector &v, int n, double t) {
  if (n <= 0) return 0;
  const double *first = v.Elements() + 1;
  return static_cast<int>(std::lower_bound(first, first + n, t) - first);
}

// The safety margin next to a point: a tenth of the gap, or just under the resolution when
// that tenth is smaller.
double Margin(double gap, double tol) {
  double delta = 0.1 * gap;
  return delta < tol ? 0.965 * tol : delta;
}

// t kept at least delta inside (low, high): raised first, then lowered.
double Confined(double t, double low, double high, double delta) {
  if (t < low + delta) t = low + delta;
  if (t > high - delta) t = high - delta;
  return t;
}

// The vertex t of the parabola through (ti, tm, tj), moved so that the step neither comes
// too close to a point nor stays in the narrower part of the bracket.
double SafeguardedVertex(double t, double ti, double tm, double tj, double tol) {
  double w1 = tm - ti;
  double w2 = tj - tm;
  if (t > tm) {
    if (w2 <= tol) return tm - 0.05 * w1;
    if (w1 > w2) return tm - 0.1 * w1;
    return Confined(t, tm, tj, Margin(w2, tol));
  }
  if (w1 <= tol) return tm + 0.5 * w2;
  if (w2 > w1) return tm + 0.1 * w2;
  return Confined(t, ti, tm, Margin(w1, tol));
}

}  // namespace

// Construction

const QorMinimizationMonoVeryRobust::Texts QorMinimizationMonoVeryRobust::functionTexts = {
    "QorMinimizationMonoVeryRobust", classText};
const QorMinimizationMonoVeryRobust::Texts QorMinimizationMonoVeryRobust::objectTexts = {
    "QorMinimizationMonoVeryRobustObject", "QorMinimizationMonoVeryRobustObject class\n"};

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust()
    : texts(&functionTexts), fToll(qorMinusHuge) {}

QorMinimizationMonoVeryRobust::~QorMinimizationMonoVeryRobust() = default;

QorMinimizationMonoVeryRobust::QorMinimizationMonoVeryRobust(const QorMinimizationMonoVeryRobust &)
    : QorMinimizationMonoVeryRobust() {
  QorFatalError("%sCopy-initializer %s", classText, errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
}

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
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) || RangeRefused(start, low, high, true))
    return;
  Guarded([&] {
    problemKind = kindScalar;
    monoFunction = f;
    SetUpGivenStart(start, value, low, high);
  });
}

void QorMinimizationMonoVeryRobust::operator()(double start, QorMonoFunction f, double low,
                                               double high) {
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) ||
      RangeRefused(start, low, high, false))
    return;
  Guarded([&] {
    problemKind = kindScalar;
    monoFunction = f;
    SearchFeasibleStart(start, low, high);
  });
}

void QorMinimizationMonoVeryRobust::operator()(QorMonoFunction f, double low, double high) {
  (*this)((low + high) / 2, f, low, high);
}

void QorMinimizationMonoVeryRobust::operator()(int i, const QorVector &point, double value,
                                               QorMultiFunction f, double low, double high) {
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) || ComponentRefused(i, point) ||
      RangeRefused(point[i], low, high, true))
    return;
  Guarded([&] {
    SetComponentProblem(i, point, f);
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
    SearchFeasibleStart(point[i], low, high);
  });
}

void QorMinimizationMonoVeryRobust::operator()(const QorVector &d, const QorVector &base,
                                               double value, QorMultiFunction f, double low,
                                               double high) {
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) || LineRefused(d, base) ||
      RangeRefused(0.0, low, high, true))
    return;
  Guarded([&] {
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
  if (noFeasiblePoint == 1 || FunctionRefused(f == nullptr) || BoxRefused(d, base, lower, upper))
    return;
  double low, high;
  ComputeParameterRange(base, d, lower, upper, &low, &high);
  if (RangeRefused(0.0, low, high, true)) return;
  Guarded([&] {
    SetLineProblem(d, base, f);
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
  if (ManyVariablesRefused(start, lower, upper)) return;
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
  if (FunctionRefused(f == nullptr) || BoundsRefused(start, lower, upper)) return;
  iterations = feasibleIterations = iterationsInCall = 0;
  qorUnfeasible = 0;
  iterations++;
  double value = 0.0;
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
  zS = 1e30;
}

// Checks of the set-up arguments

bool QorMinimizationMonoVeryRobust::FunctionRefused(bool missing) const {
  if (missing) ReportSetUp(texts->classText, QOR_FUNCTION_NOT_IMPLEMENTED);
  return missing;
}

// A given start must lie in the interval; a start that is searched for is clamped into it,
// so only a NaN among the three is refused.
bool QorMinimizationMonoVeryRobust::RangeRefused(double start, double low, double high,
                                                 bool startGiven) const {
  if (low > high) std::swap(low, high);
  bool refused = startGiven ? !(low <= start && start <= high)
                            : std::isnan(start) || std::isnan(low) || std::isnan(high);
  if (refused)
    QorFatalError("%s t0 %e out of range Min %e Max %e", texts->classText, start, low, high);
  return refused;
}

bool QorMinimizationMonoVeryRobust::ComponentRefused(int i, const QorVector &point) const {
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
  if (start.Size() < 2) {
    if (start.Size() == 0) QorFatalError("TODO numVariables == 1");
    return start.Size() == 0;
  }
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
  try {
    setUp();
  } catch (QorExceptionHandling &) {
    Stop();
    throw;
  }
}

void QorMinimizationMonoVeryRobust::Stop() {
  QorShowWarning("QorExceptionHandling");
  qorStop = 1;
  exitStatus = -2;
}

void QorMinimizationMonoVeryRobust::SetComponentProblem(int i, const QorVector &point,
                                                        QorMultiFunction f) {
  problemKind = kindComponent;
  vectorFunction = f;
  variableIndex = i;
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
  MakeEmpty(&xLower);
  MakeEmpty(&xUpper);
}

void QorMinimizationMonoVeryRobust::SetObjectProblem(
    QorMyMinimizationMonoVeryRobustObject *object) {
  problemKind = kindObject;
  problemObject = object;
}

void QorMinimizationMonoVeryRobust::SetUpGivenStart(double start, double value, double low,
                                                    double high) {
  qorStop = 0;
  t0 = start;
  y0 = value;
  z0 = 1e30;
  tMin = low;
  tMax = high;
  tS = start;
  yS = value;
  InitializeMono();
}

void QorMinimizationMonoVeryRobust::SearchFeasibleStart(double start, double low, double high) {
  qorStop = 0;
  iterations = feasibleIterations = iterationsInCall = 0;
  constructorIterations = constructorFeasibleIterations = 0;
  if (low > high) std::swap(low, high);
  tMin = low;
  tMax = high;
  double value;
  if (!FindFeasibleStart(start, &value)) {
    noFeasiblePoint = 1;
    return;
  }
  feasibleIterations++;
  y0 = value;
  tS = t0;
  yS = value;
  z0 = zTrial;
  if (problemKind != kindScalar && problemKind != kindObject) xSolution = x;
  InitializeMono();
  constructorIterations = iterations;
  constructorFeasibleIterations = feasibleIterations;
}

// The start clamped into the interval, then tMin, then the scan; t0 ends on the feasible
// point found.
bool QorMinimizationMonoVeryRobust::FindFeasibleStart(double start, double *value) {
  t0 = std::min(std::max(start, tMin), tMax);
  if (problemKind == kindComponent) x0[variableIndex] = t0;
  if (Evaluate(t0, value)) return true;
  t0 = tMin;
  if (Evaluate(t0, value)) return true;
  if (tMax - tMin == 0) {
    QorShowWarning("tMin == tMax");
    return false;
  }
  return ScanForFeasibleStart(value);
}

// Steps through the interval on a fixed grid from tMin; tMin follows the last unfeasible
// abscissa so that the edge search of the set-up starts next to the feasible point found.
bool QorMinimizationMonoVeryRobust::ScanForFeasibleStart(double *value) {
  double first = tMin;
  double width = tMax - tMin;
  for (int k = 1; k <= scanSteps; k++) {
    tMin = t0;
    t0 = std::min(first + k * width / scanSteps, tMax);
    if (Evaluate(t0, value)) return true;
  }
  return false;
}

void QorMinimizationMonoVeryRobust::InitializeMono() {
  traceOn = subTraceOn = plotOn = 0;
  maxCurvature = -1e30;
  noFeasiblePoint = 0;
  iterationsInCall = 0;
  exitStatus = -1;
  maxFeasibleIterations = 500;
  tolRel = 1e-8;
  tolAbs = 1e-30;
  fToll = qorMinusHuge;
  subdivisionFraction = 0.1;
  unfeasibleWeight = 1 - feasibleWeight;
  if (tMin > tMax) std::swap(tMin, tMax);
  ResetPointSet();
  if (tMax == tMin) {
    exitStatus = 1;
    return;
  }
  if (numIntervals < 1) return;
  if (t0 == tMin)
    PlaceFromLeftEnd();
  else if (t0 == tMax)
    PlaceFromRightEnd();
  else
    PlaceFromInside();
  constructorIterations = iterations;
  constructorFeasibleIterations = feasibleIterations;
}

// The start as the only point, and the one sub-interval [tMin, tMax].
void QorMinimizationMonoVeryRobust::ResetPointSet() {
  MakeEmpty(&tPoints);
  MakeEmpty(&yPoints);
  MakeEmpty(&zPoints);
  MakeEmpty(&intervalLeft);
  MakeEmpty(&intervalRight);
  numPoints = numIntervals = numNew = 0;
  StorePoint(t0, y0, z0);
  SplitInterval(tMax, tMin);
}

// The first points: from an end, the other end and then the midpoint; from inside, both
// ends. An unfeasible end moves to the feasible abscissa found next to it.
void QorMinimizationMonoVeryRobust::PlaceFromLeftEnd() {
  double value;
  if (!Evaluate(tMax, &value)) {
    FindMax(t0, tMax);
    intervalRight[1] = tMax;
    return;
  }
  Record(tMax, value);
  EvaluateMidpoint();
}

void QorMinimizationMonoVeryRobust::PlaceFromRightEnd() {
  double value;
  if (!Evaluate(tMin, &value)) {
    FindMin(tMin, t0);
    intervalLeft[1] = tMin;
    return;
  }
  Record(tMin, value);
  EvaluateMidpoint();
}

void QorMinimizationMonoVeryRobust::PlaceFromInside() {
  double value;
  if (Evaluate(tMax, &value))
    Record(tMax, value);
  else
    FindMax(t0, tMax);
  intervalRight[1] = tMax;
  if (Evaluate(tMin, &value))
    Record(tMin, value);
  else
    FindMin(tMin, t0);
  intervalLeft[1] = tMin;
}

void QorMinimizationMonoVeryRobust::EvaluateMidpoint() {
  double middle = (tMin + tMax) / 2;
  double value;
  if (Evaluate(middle, &value))
    Record(middle, value);
  else
    FindtCritic(tMin, middle, tMax);
}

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

double QorMinimizationMonoVeryRobust::Resolution(double t) const {
  return std::fabs(t) * tolRel + tolAbs;
}

// The function may have re-sized its argument: the point is rebuilt from x0 then.
double QorMinimizationMonoVeryRobust::MonoValue(double t) {
  switch (problemKind) {
    case kindScalar:
      return monoFunction(t);
    case kindComponent:
      if (x.Size() != x0.Size()) x = x0;
      if (variableIndex <= x.Size()) x[variableIndex] = t;
      return vectorFunction(x);
    case kindDirection:
      BuildPointOnLine(t);
      return vectorFunction(x);
    case kindObject: {
      double value = (*problemObject)(t);
      zTrial = problemObject->z;
      return value;
    }
    default:
      return 0.0;
  }
}

// x = x0 + t d, kept inside the box when there is one: at the ends of the range rounding
// could otherwise leave it by a unit in the last place.
void QorMinimizationMonoVeryRobust::BuildPointOnLine(double t) {
  if (x.Size() != x0.Size()) x = x0;
  int n = std::min(x.Size(), direction.Size());
  if (n < 1) return;
  ArrayProduct(n, t, direction.Elements() + 1, x.Elements() + 1);
  ArraySum(n, x.Elements() + 1, x0.Elements() + 1);
  int boxed = std::min(n, std::min(xLower.Size(), xUpper.Size()));
  for (int i = 1; i <= boxed; i++) {
    if (x[i] < xLower[i])
      x[i] = xLower[i];
    else if (x[i] > xUpper[i])
      x[i] = xUpper[i];
  }
}

bool QorMinimizationMonoVeryRobust::Evaluate(double t, double *value) {
  qorUnfeasible = 0;
  iterations++;
  *value = MonoValue(t);
  return qorUnfeasible != 1;
}

void QorMinimizationMonoVeryRobust::CountFeasible(double t, double value) {
  feasibleIterations++;
  iterationsInCall++;
  if (value < yS) {
    tS = t;
    yS = value;
    zS = zTrial;
    if (problemKind == kindComponent || problemKind == kindDirection) xSolution = x;
  }
}

void QorMinimizationMonoVeryRobust::Record(double t, double value) {
  CountFeasible(t, value);
  StorePoint(t, value, zTrial);
}

void QorMinimizationMonoVeryRobust::StorePoint(double t, double value, double z) {
  if (!Reserve(&tPoints, numPoints, pointSpare) || !Reserve(&yPoints, numPoints, 1) ||
      !Reserve(&zPoints, numPoints, 1))
    return;
  int p = CountBelow(tPoints, numPoints, t) + 1;
  InsertAt(&tPoints, numPoints, p, t);
  InsertAt(&yPoints, numPoints, p, value);
  InsertAt(&zPoints, numPoints, p, z);
  numPoints++;
}

void QorMinimizationMonoVeryRobust::Gather(double t, double value) {
  if (!Reserve(&tNew, numNew, pointSpare) || !Reserve(&yNew, numNew, pointSpare) ||
      !Reserve(&zNew, numNew, pointSpare))
    return;
  numNew++;
  tNew[numNew] = t;
  yNew[numNew] = value;
  zNew[numNew] = zTrial;
}

void QorMinimizationMonoVeryRobust::StoreGathered() {
  for (int i = 1; i <= numNew; i++) StorePoint(tNew[i], yNew[i], zNew[i]);
  numNew = 0;
}

// The position of a stored abscissa among the points.
int QorMinimizationMonoVeryRobust::Position(double t) const {
  if (numPoints == 0) return 0;
  return std::min(CountBelow(tPoints, numPoints, t) + 1, numPoints);
}

// Adds the sub-interval that an unfeasible region splits off: the ends are kept in
// ascending order, so element k of both lists bound sub-interval k.
void QorMinimizationMonoVeryRobust::SplitInterval(double right, double left) {
  if (!Reserve(&intervalRight, numIntervals, 1) || !Reserve(&intervalLeft, numIntervals, 1)) return;
  InsertAt(&intervalRight, numIntervals, CountBelow(intervalRight, numIntervals, right) + 1, right);
  InsertAt(&intervalLeft, numIntervals, CountBelow(intervalLeft, numIntervals, left) + 1, left);
  numIntervals++;
}

// The search

// One refinement step per scan of the sub-intervals; when none is due, a subdivision pass.
char QorMinimizationMonoVeryRobust::MonoSearch() {
  Trace("MonoSearch");
  for (;;) {
    exitStatus = -1;
    Trial trial;
    bool restart = RefinementTrial(&trial) ? TakeStep(trial) : SubdivisionPass();
    if (!restart) return exitStatus;
  }
}

bool QorMinimizationMonoVeryRobust::RefinementTrial(Trial *trial) {
  for (int k = 1; k <= numIntervals; k++) {
    int jL = Position(intervalLeft[k]);
    int jR = Position(intervalRight[k]);
    if (jL < jR - 1) {
      if (LeftEndTrial(jL, trial) || RightEndTrial(jR, trial)) return true;
      for (int i = jL; i <= jR - 2; i++)
        if (TripleTrial(i, trial)) return true;
    } else if (jR == jL + 1 && PairTrial(jL, trial)) {
      return true;
    }
  }
  return false;
}

// An end below its neighbour by more than the relative precision is checked just inside.
bool QorMinimizationMonoVeryRobust::LeftEndTrial(int jL, Trial *trial) const {
  double t1 = tPoints[jL], y1 = yPoints[jL];
  double t2 = tPoints[jL + 1], y2 = yPoints[jL + 1];
  double tol = Resolution(t1);
  if (!(tol < t2 - t1 && y1 <= y2 && y1 + 1e-8 * (std::fabs(y1) + std::fabs(y2)) < y2))
    return false;
  *trial = {t1 + 0.965 * tol, t1, t2};
  return true;
}

bool QorMinimizationMonoVeryRobust::RightEndTrial(int jR, Trial *trial) const {
  double t2 = tPoints[jR - 1], y2 = yPoints[jR - 1];
  double t3 = tPoints[jR], y3 = yPoints[jR];
  double tol = Resolution(t3);
  if (!(tol < t3 - t2 && y3 <= y2 && y3 + 1e-8 * (std::fabs(y2) + std::fabs(y3)) < y2))
    return false;
  *trial = {t3 - 0.965 * tol, t2, t3};
  return true;
}

// A middle point strictly below its left neighbour and not above its right one: a step
// towards the vertex of the parabola through the three.
bool QorMinimizationMonoVeryRobust::TripleTrial(int i, Trial *trial) {
  double ti = tPoints[i], tm = tPoints[i + 1], tj = tPoints[i + 2];
  double yi = yPoints[i], ym = yPoints[i + 1], yj = yPoints[i + 2];
  double tol = Resolution(tm);
  double w1 = tm - ti, w2 = tj - tm, w13 = tj - ti;
  if (w1 <= tol && w2 <= tol) return false;
  double d1 = ym - yi, d2 = yj - ym;
  if (d1 >= 0 || d2 < 0) return false;
  double a = w2 == 0 || w13 == 0 ? 0.0 : (d2 * w1 - d1 * w2) / (w2 * w13);
  if (a <= 0) return false;
  if (w1 != 0 && a / w1 > maxCurvature) maxCurvature = a / w1;
  if (std::fabs(d1) < 1e-8 * (std::fabs(yi) + std::fabs(ym)) &&
      std::fabs(d2) < 1e-8 * (std::fabs(ym) + std::fabs(yj)))
    return false;
  double t = ((tm + ti) - d1 / a) / 2;
  if (!(ti < t && t < tj)) return false;
  t = SafeguardedVertex(t, ti, tm, tj, tol);
  *trial = t >= tm ? Trial{t, tm, tj} : Trial{t, ti, tm};
  return true;
}

bool QorMinimizationMonoVeryRobust::PairTrial(int jL, Trial *trial) const {
  double t1 = tPoints[jL], t2 = tPoints[jL + 1];
  if (!(t2 - t1 > Resolution(t1))) return false;
  *trial = {(t1 + t2) / 2, t1, t2};
  return true;
}

// True when the search goes on from the restart point.
bool QorMinimizationMonoVeryRobust::TakeStep(const Trial &trial) {
  double value;
  if (!Evaluate(trial.t, &value)) {
    FindtCritic(trial.left, trial.t, trial.right);
    return true;
  }
  Record(trial.t, value);
  if (yS < fToll) {
    exitStatus = 0;
    return false;
  }
  if (iterationsInCall < maxIterationsInCall) return true;
  exitStatus = -1;
  return false;
}

// Halves every gap wider than the smallest width; the new points join the set at the end of
// the pass. True when the search goes on from the restart point.
bool QorMinimizationMonoVeryRobust::SubdivisionPass() {
  numNew = 0;
  if (subdivisionFraction == 0.1 && numPoints < 7) subdivisionFraction /= 2;
  double minWidth = (tMax - tMin) * subdivisionFraction;
  for (int k = 1; k <= numIntervals; k++) {
    int jR = Position(intervalRight[k]);
    for (int j = Position(intervalLeft[k]); j < jR; j++) {
      PassStep step = SubdivideGap(j, minWidth);
      if (step != PassStep::next) return step == PassStep::restart;
    }
  }
  if (numNew == 0) {
    exitStatus = 1;
    return false;
  }
  StoreGathered();
  return true;
}

// An unfeasible midpoint splits the sub-interval and drops the points gathered so far.
QorMinimizationMonoVeryRobust::PassStep QorMinimizationMonoVeryRobust::SubdivideGap(
    int j, double minWidth) {
  double tA = tPoints[j], tB = tPoints[j + 1];
  if (tB - tA > minWidth) {
    double middle = (tA + tB) / 2;
    double value;
    if (!Evaluate(middle, &value)) {
      FindtCritic(tA, middle, tB);
      return PassStep::restart;
    }
    CountFeasible(middle, value);
    Gather(middle, value);
  }
  if (yS < fToll || iterationsInCall >= maxIterationsInCall) {
    StoreGathered();
    exitStatus = yS < fToll ? 0 : -1;
    return PassStep::stop;
  }
  return PassStep::next;
}

void QorMinimizationMonoVeryRobust::FindMax(double tA, double tB) {
  tMax = FindEdge("FindMax", tA, tB);
}

void QorMinimizationMonoVeryRobust::FindMin(double tB, double tA) {
  tMin = FindEdge("FindMin", tA, tB);
}

// The two edges of the unfeasible region around tC become the right end of one sub-interval
// and the left end of the next; tMin and tMax stay as they are.
void QorMinimizationMonoVeryRobust::FindtCritic(double tA, double tC, double tB) {
  Trace("FindtCritic");
  double right = FindEdge("FindMax", tA, tC);
  double left = FindEdge("FindMin", tB, tC);
  SplitInterval(right, left);
}

// Closes in on the edge between a feasible and an unfeasible abscissa, a tenth of the gap
// from the unfeasible side each time: fast while the trials are feasible, slow while not.
// Returns the feasible abscissa nearest the edge.
double QorMinimizationMonoVeryRobust::FindEdge(const char *name, double feasible,
                                               double unfeasible) {
  Trace(name);
  double edge = feasible;
  for (;;) {
    double t = feasibleWeight * feasible + unfeasibleWeight * unfeasible;
    if (t == feasible || t == unfeasible) break;
    if (std::fabs(unfeasible - feasible) <= 0.1 * Resolution(t) ||
        feasibleIterations >= maxFeasibleIterations)
      break;
    double value;
    if (Evaluate(t, &value)) {
      feasible = edge = t;
      Record(t, value);
    } else {
      unfeasible = t;
    }
  }
  return edge;
}

void QorMinimizationMonoVeryRobust::Trace(const char *name) const {
  if (traceOn == 1) QorPrintMessage("\n*** %s: %s", texts->name, name);
}

// Runs

char QorMinimizationMonoVeryRobust::operator()(int ni) {
  if (qorStop == 1) {
    QorShowWarning("%s\nObject QorMinimizationMonoVeryRobust used with qorStop == 1", classText);
    return -2;
  }
  if (noFeasiblePoint == 1) return 1;
  if (exitStatus >= 0) return exitStatus;
  exitStatus = -1;
  iterationsInCall = 0;
  maxIterationsInCall = ni;
  if (problemKind == kindScanning) {
    QorFatalError("With this object you must use Scanning function");
    return -1;
  }
  if (problemKind == kindNone) return -1;
  try {
    return problemKind == kindMany ? UnconstrainedMultiSearch() : MonoSearch();
  } catch (QorExceptionHandling &) {
    Stop();
    throw;
  }
}

char QorMinimizationMonoVeryRobust::operator()() { return (*this)(maxFeasibleIterations); }

double QorMinimizationMonoVeryRobust::Scanning(double, char *ready) {
  if (problemKind != kindScanning) {
    QorFatalError("TODO TYPE");
    return 0.0;
  }
  *ready = 1;
  return 15.0;
}

// Accessors and settings

void QorMinimizationMonoVeryRobust::GetPoints(QorVector *t, QorVector *y) const {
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
  subdivisionFraction = n > 1 ? 1.0 / n : 1.0;
  exitStatus = -1;
}
