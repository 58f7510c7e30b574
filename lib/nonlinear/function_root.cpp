#include "nonlinear/function_root.h"

#include <cmath>
#include <utility>

#include "foundation/exception_handling.h"
#include "foundation/utilities.h"
#include "minimization/parabolic_step.h"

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
    exitCause = -2;
    return;
  }
  double valueLeft = f(left);
  double valueRight = f(right);
  SetUp(left, right, f, valueLeft, valueRight);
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
  if (!contrary) {
    QorShowWarning("%s \nThe function values have to be of contrary sign", rootClassText);
    exitCause = -2;
    return;
  }
  if (std::fabs(yRight) <= std::fabs(yLeft)) {
    tSolution = tRight;
    ySolution = yRight;
  } else {
    tSolution = tLeft;
    ySolution = yLeft;
  }
  if (tRight < tLeft) {
    std::swap(tLeft, tRight);
    std::swap(yLeft, yRight);
  }
  bisection = 0;
  poorReductions = 0;
  RestartTable(2);
  qorStop = 0;
  exitCause = -1;
}

signed char QorFunctionRoot::operator()(int maxIter) {
  if (exitCause == -2) return -2;
  if (qorStop == 1) {
    QorShowWarning("%s\nObject QorFunctionRoot used with qorStop == 1", rootClassText);
    return -1;
  }
  return QorRunStoppable(&qorStop, [this, maxIter] { return RootSearch(maxIter); });
}

signed char QorFunctionRoot::RootSearch(int maxIter) {
  maxIterations = maxIter;
  if (maxIterations < 1) return exitCause = 0;
  iterationsThisCall = 0;
  for (;;) {
    if (qorStopAll == 1) {
      qorStop = 1;
      return exitCause = -1;
    }
    exitCause = StopTest();
    if (exitCause >= 0) return exitCause;
    if (bisection == 0 && ExtrapolatedPoint()) {
      tTable[tableSize] = tTable[4] = tNew;
      if (!EvaluateNewPoint()) return exitCause = 0;
      yTable[tableSize] = yTable[4] = yNew;
      if (tableSize < 5) tableSize++;
    } else {
      if (bisection == 0) {
        tNew = Secant();
        if (!CheckNewPoint()) tNew = Midpoint();
      } else {
        tNew = Midpoint();
        poorReductions = 0;
      }
      if (!EvaluateNewPoint()) return exitCause = 0;
      RestartTable(3);
    }
    UpdateBracket();
  }
}

signed char QorFunctionRoot::StopTest() const {
  if ((std::fabs(tLeft) + std::fabs(tRight)) * EPS + tTolAbs >= std::fabs(tRight - tLeft)) return 2;
  if (std::fabs(ySolution) <= yTollAbs) return 3;
  if (iterationsThisCall >= maxIterations) return 1;
  return -1;
}

// Keeps tNew inside the bracket and at least c away from its ends; a point that is not a
// number is refused.
bool QorFunctionRoot::CheckNewPoint() {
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
  return tLeft - (tRight - tLeft) * yLeft / (yRight - yLeft);
}

double QorFunctionRoot::Midpoint() const { return tLeft + (tRight - tLeft) * 0.5; }

// The secant over a table of the two ends, else the rational extrapolation of t(y) to y = 0
// over the table sorted by |y|; false when it fails or the point is refused.
bool QorFunctionRoot::ExtrapolatedPoint() {
  if (tableSize == 2) {
    tNew = Secant();
  } else {
    SortTableByValue();
    if (!BulSto0(tableSize, yTable, tTable, extrapolated, differences)) return false;
    tNew = extrapolated[tableSize - 1];
  }
  return CheckNewPoint();
}

void QorFunctionRoot::SortTableByValue() {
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
  double replaced = std::fabs(replaceLeft ? yLeft : yRight);
  bool noBetter = previousBisection == 0 ? std::fabs(ySolution) <= std::fabs(yNew)
                                         : replaced <= std::fabs(yNew);
  if (!noBetter && std::fabs(yNew) < 0.1 * replaced) poorReductions = 0;
  if (replaceLeft) {
    tLeft = tNew;
    yLeft = yNew;
  } else {
    tRight = tNew;
    yRight = yNew;
  }
  if (noBetter) {
    RestartTable(2);
    poorReductions = 2;
  }
  if (std::fabs(yRight) <= std::fabs(yLeft)) {
    tSolution = tRight;
    ySolution = yRight;
  } else {
    tSolution = tLeft;
    ySolution = yLeft;
  }
  if (std::fabs(tRight - tLeft) <= 0.5 * 1.001 * oldWidth)
    poorReductions = 0;
  else
    poorReductions++;
  bisection = poorReductions > 1;
  // Late in a search bisection and interpolation alternate.
  if (totalIterations > 16) bisection = previousBisection == 0;
}

void QorFunctionRoot::QorPrint() {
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
constexpr int scanSteps = 10000;

}  // namespace

QorFunctionRootRobust::QorFunctionRootRobust() = default;

QorFunctionRootRobust::QorFunctionRootRobust(double start, QorMonoFunction f, double lower,
                                             double upper) {
  y = f;
  t0 = start;
  tMin = lower;
  tMax = upper;
  if (tMax < tMin) std::swap(tMin, tMax);
  if (f == nullptr) {
    ReportNoFunction(robustClassText);
    return;
  }
  // Checked before y is called: the function need not be defined outside the region.
  if (!(t0 >= tMin && t0 <= tMax)) {
    QorFatalError("%s t0 %e out of range Min %e Max %e", robustClassText, t0, tMin, tMax);
    return;
  }
  if (!FindFeasibleStart()) return;
  int startEvaluations = iterations;
  tS = t0;
  yS = y0;
  Initialize();
  iterations += startEvaluations;
  iterationsInConstructor += startEvaluations;
  feasibleIterations++;
  feasibleIterationsInConstructor++;
  ready = true;
}

void QorFunctionRootRobust::Trace(const char *operation) const {
  if (traceSwitch == 1) QorPrintMessage("\n*** QorFunctionRootRobust: %s", operation);
}

// |y(t)| into *value; false where y marks itself undefined.
bool QorFunctionRootRobust::Evaluate(double t, double *value) {
  qorUnfeasible = 0;
  *value = std::fabs(y(t));
  iterations++;
  tTrial = t;
  yTrial = *value;
  return qorUnfeasible != 1;
}

void QorFunctionRootRobust::CountFeasible(double t, double value) {
  feasibleIterations++;
  iterationsInCall++;
  if (value < yS) {
    tS = t;
    yS = value;
  }
}

void QorFunctionRootRobust::InsertPoint(double t, double value) {
  int position = tPoints.InsertSortedWithSpare(numPoints, t);
  yPoints.InsertElement(position, value);
  numPoints++;
}

void QorFunctionRootRobust::AddPoint(double t, double value) {
  CountFeasible(t, value);
  InsertPoint(t, value);
}

// An undefined start moves to tMin, and from there forward until y is defined; tMin follows
// the last undefined point.
bool QorFunctionRootRobust::FindFeasibleStart() {
  if (Evaluate(t0, &y0)) return true;
  t0 = tMin;
  if (Evaluate(t0, &y0)) return true;
  if (tMax == tMin) {
    QorShowWarning("tMin == tMax");
    return false;
  }
  double step = (tMax - tMin) / scanSteps;
  for (int k = 1; k < scanSteps; ++k) {
    tMin = t0;
    t0 += step;
    if (Evaluate(t0, &y0)) return true;
  }
  QorShowWarning("No feasible region has been located");
  return false;
}

void QorFunctionRootRobust::Initialize() {
  traceSwitch = 0;
  tolRel = 1e-13;
  tolAbs = 1e-30;
  tollY = -1e-30;
  iterationsInCall = iterations = feasibleIterations = 0;
  iterationsInConstructor = feasibleIterationsInConstructor = 0;
  subdivisionFraction = 0.1 * 0.1;
  numIntervals = 1;
  exitStatus = -1;
  maxFeasibleIterations = 500;
  unimodal = 0;
  unfeasibleWeight = 1 - feasibleWeight;
  MakeEmpty(&tPoints);
  MakeEmpty(&yPoints);
  MakeEmpty(&intervalLeft);
  MakeEmpty(&intervalRight);
  numPoints = 0;
  InsertPoint(t0, y0);
  intervalLeft.Append(tMin);
  intervalRight.Append(tMax);
  if (tMax == tMin) {
    exitStatus = 1;
  } else if (t0 == tMin || t0 == tMax) {
    InitializeFromEnd(t0 == tMin);
  } else {
    double value;
    if (Evaluate(tMax, &value))
      AddPoint(tMax, value);
    else
      FindMax(t0, tMax);
    intervalRight[1] = tMax;
    if (Evaluate(tMin, &value))
      AddPoint(tMin, value);
    else
      FindMin(tMin, t0);
    intervalLeft[1] = tMin;
  }
  iterationsInConstructor = iterations;
  feasibleIterationsInConstructor = feasibleIterations;
}

// The start is an end: the other end, then the middle when that end is defined; else the
// edge of the undefined region next to the other end.
void QorFunctionRootRobust::InitializeFromEnd(bool startIsLeft) {
  double other = startIsLeft ? tMax : tMin, value;
  if (Evaluate(other, &value)) {
    AddPoint(other, value);
    EvaluateMidpoint();
  } else if (startIsLeft) {
    FindMax(t0, tMax);
    intervalRight[1] = tMax;
  } else {
    FindMin(tMin, t0);
    intervalLeft[1] = tMin;
  }
}

void QorFunctionRootRobust::EvaluateMidpoint() {
  double middle = (tMin + tMax) / 2, value;
  if (Evaluate(middle, &value))
    AddPoint(middle, value);
  else
    FindtCritic(tMin, middle, tMax);
}

void QorFunctionRootRobust::FindMax(double a, double b) { tMax = FindEdge("FindMax", a, b); }

void QorFunctionRootRobust::FindMin(double a, double b) { tMin = FindEdge("FindMin", b, a); }

// Closes in on the edge between a defined and an undefined abscissa, a tenth of the gap from
// the undefined side each time, and returns the defined abscissa nearest the edge.
double QorFunctionRootRobust::FindEdge(const char *name, double feasible, double unfeasible) {
  Trace(name);
  double edge = feasible;
  for (;;) {
    double t = feasibleWeight * feasible + unfeasibleWeight * unfeasible;
    if (t == feasible || t == unfeasible ||
        0.1 * (std::fabs(t) * tolRel + tolAbs) >= std::fabs(unfeasible - feasible) ||
        feasibleIterations >= maxFeasibleIterations)
      break;
    double value;
    if (Evaluate(t, &value)) {
      feasible = edge = t;
      AddPoint(t, value);
    } else {
      unfeasible = t;
    }
  }
  return edge;
}

// The edges of the undefined region around tC become the right end of one interval and the
// left end of the next; tMin and tMax stay as they are.
void QorFunctionRootRobust::FindtCritic(double tA, double tC, double tB) {
  Trace("FindtCritic");
  intervalRight.InsertSorted(FindEdge("FindMax", tA, tC));
  intervalLeft.InsertSorted(FindEdge("FindMin", tB, tC));
  numIntervals++;
}

signed char QorFunctionRootRobust::operator()(int ni) {
  if (!ready) {
    ReportNoFunction(robustClassText);
    return -1;
  }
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

// The position in tPoints of an interval end: one more than the points below it.
int QorFunctionRootRobust::PositionOf(double t) const {
  return tPoints.SearchSorted(numPoints, t) + 1;
}

// Phase 1 takes the first refinement step any interval offers and starts again; phase 2,
// when none does, halves every gap wider than a fraction of the region.
signed char QorFunctionRootRobust::MonoSearch() {
  Trace("MonoSearch");
  for (;;) {
    exitStatus = -1;
    bool finished = false;
    bool stepped = false;
    for (int i = 1; i <= numIntervals && !stepped; ++i) {
      int p = PositionOf(intervalLeft[i]), q = PositionOf(intervalRight[i]);
      double t, tA, tB;
      if (!IntervalStep(p, q, &t, &tA, &tB)) {
        if (exitStatus >= 0) return exitStatus;
        continue;
      }
      stepped = true;
      TakeStep(t, tA, tB, &finished);
    }
    if (!stepped) Subdivide(&finished);
    if (finished) return exitStatus;
  }
}

// The step interval p..q offers, and the defined points on either side of it. Without one,
// false; a unimodal stop also sets the status.
bool QorFunctionRootRobust::IntervalStep(int p, int q, double *t, double *tA, double *tB) {
  if (p == q - 1) {
    *tA = tPoints[p];
    *tB = tPoints[q];
    return PairStep(p, t);
  }
  if (p > q - 1) return false;
  if (EndStep(p, q, t, tA, tB)) return true;
  if (exitStatus >= 0) return false;
  for (int k = p; k <= q - 2; ++k) {
    if (TripleStep(k, t)) {
      bool right = *t >= tPoints[k + 1];
      *tA = tPoints[right ? k + 1 : k];
      *tB = tPoints[right ? k + 2 : k + 1];
      return true;
    }
    if (exitStatus >= 0) return false;
  }
  return false;
}

// A step just inside an end of the interval whose value is clearly below its neighbour's.
bool QorFunctionRootRobust::EndStep(int p, int q, double *t, double *tA, double *tB) {
  t1 = tPoints[p];
  y1 = yPoints[p];
  t2 = tPoints[p + 1];
  y2 = yPoints[p + 1];
  double r = std::fabs(t1) * tolRel + tolAbs;
  if (unimodal && y1 <= y2 && yS == y1) {
    exitStatus = 2;
    return false;
  }
  if (r < t2 - t1 && y1 <= y2 && y1 + 1e-8 * (std::fabs(y1) + std::fabs(y2)) < y2) {
    *t = t1 + 0.965 * r;
    *tA = t1;
    *tB = t2;
    return true;
  }
  t2 = tPoints[q - 1];
  y2 = yPoints[q - 1];
  t3 = tPoints[q];
  y3 = yPoints[q];
  r = std::fabs(t3) * tolRel + tolAbs;
  if (unimodal && y3 <= y2 && yS == y3) {
    exitStatus = 2;
    return false;
  }
  if (r < t3 - t2 && y3 <= y2 && y3 + 1e-8 * (std::fabs(y2) + std::fabs(y3)) < y2) {
    *t = t3 - 0.965 * r;
    *tA = t2;
    *tB = t3;
    return true;
  }
  return false;
}

// A safeguarded parabolic step in the triple k, k+1, k+2 whose middle point is lowest.
bool QorFunctionRootRobust::TripleStep(int k, double *t) {
  int m = k + 1;
  double tk = tPoints[k], tm = tPoints[m], tk2 = tPoints[k + 2];
  double yk = yPoints[k], ym = yPoints[m], yk2 = yPoints[k + 2];
  double r = std::fabs(tm) * tolRel + tolAbs;
  w1 = tm - tk;
  w2 = tk2 - tm;
  double w13 = tk2 - tk;
  bool lowest = ym <= yk && ym <= yk2 && yS == ym;
  if (w1 <= r && w2 <= r) {
    if (unimodal && lowest) exitStatus = 2;
    return false;
  }
  d1 = ym - yk;
  d2 = yk2 - ym;
  if (!(d1 < 0 && d2 >= 0)) return false;
  a = (w2 == 0 || w13 == 0) ? 0 : (w1 * d2 - w2 * d1) / (w2 * w13);
  if (!(a > 0)) return false;
  if (std::fabs(d1) < 1e-8 * (std::fabs(yk) + std::fabs(ym)) &&
      std::fabs(d2) < 1e-8 * (std::fabs(yk2) + std::fabs(ym))) {
    if (unimodal) exitStatus = 2;
    return false;
  }
  double vertex = ((tk + tm) - d1 / a) / 2;
  if (!(tk < vertex && vertex < tk2)) return false;
  vertex = QorSafeguardedVertex(vertex, tk, tm, tk2, r);
  *t = vertex;
  return true;
}

// The midpoint of an interval of two points wider than the resolution.
bool QorFunctionRootRobust::PairStep(int p, double *t) {
  t1 = tPoints[p];
  y1 = yPoints[p];
  t2 = tPoints[p + 1];
  y2 = yPoints[p + 1];
  if (unimodal && y1 < y2 && yS == y1) {
    exitStatus = 2;
    return false;
  }
  if (!(t2 - t1 > std::fabs(t1) * tolRel + tolAbs)) return false;
  *t = (t1 + t2) / 2;
  return true;
}

// Evaluates a step between the defined tA and tB: an undefined point splits their interval.
void QorFunctionRootRobust::TakeStep(double t, double tA, double tB, bool *finished) {
  double value;
  if (!Evaluate(t, &value)) {
    FindtCritic(tA, t, tB);
    return;
  }
  AddPoint(t, value);
  *finished = StopsAfterPoint();
}

bool QorFunctionRootRobust::StopsAfterPoint() {
  if (yS < tollY) {
    exitStatus = 0;
    return true;
  }
  if (iterationsInCall >= maxIterationsInCall) {
    exitStatus = -1;
    return true;
  }
  return false;
}

// One pass over the gaps of every interval, collecting the midpoints of the wide ones; an
// undefined midpoint splits its interval and drops the pass. Nothing left to halve: status 1.
void QorFunctionRootRobust::Subdivide(bool *finished) {
  MakeEmpty(&tNew);
  MakeEmpty(&yNew);
  if (subdivisionFraction == 0.1 && numPoints < 7) subdivisionFraction /= 2;
  double minimumWidth = (tMax - tMin) * subdivisionFraction;
  for (int i = 1; i <= numIntervals; ++i) {
    int p = PositionOf(intervalLeft[i]), q = PositionOf(intervalRight[i]);
    for (int k = p; k < q; ++k) {
      double left = tPoints[k], right = tPoints[k + 1];
      if (right - left > minimumWidth) {
        double middle = (left + right) / 2, value;
        if (!Evaluate(middle, &value)) {
          FindtCritic(left, middle, right);
          return;
        }
        CountFeasible(middle, value);
        tNew.Append(middle);
        yNew.Append(value);
      }
      if (StopsAfterPoint()) {
        InsertCollected();
        *finished = true;
        return;
      }
    }
  }
  if (tNew.Size() == 0) {
    exitStatus = 1;
    *finished = true;
    return;
  }
  InsertCollected();
}

void QorFunctionRootRobust::InsertCollected() {
  for (int k = 1; k <= tNew.Size(); ++k) InsertPoint(tNew[k], yNew[k]);
}

// A local minimum of |y| among the points p..q of one interval.
bool QorFunctionRootRobust::IsLocalMinimum(int k, int p, int q) const {
  if (q - p < 2) return true;
  if (k == p) return yPoints[p] <= yPoints[p + 1];
  if (k == q) return yPoints[q] <= yPoints[q - 1];
  return yPoints[k] <= yPoints[k - 1] && yPoints[k] <= yPoints[k + 1];
}

void QorFunctionRootRobust::QorPrint() {
  Trace("QorPrint");
  if (ready) {
    QorPrintMessage("\n\nValues in starting point\n");
    QorPrintMessage("t0 = %22.14e", t0);
    QorPrintMessage("\ny0 = %22.14e", y0);
    QorPrintMessage("\n\nBoundary values\n");
    QorPrintMessage("tMin = %22.14e", tMin);
    QorPrintMessage("\ntMax = %22.14e", tMax);
    QorPrintMessage("\n\nNumber of iterations in the last call: %d", iterationsInCall);
    QorPrintMessage("\nTotal number of feasible iterations %d", feasibleIterations);
    QorPrintMessage("\nTotal number of iterations  (feasible and unfeasible): %d", iterations);
    QorPrintMessage("\nTotal number of feasible iterations in constructor %d",
                    feasibleIterationsInConstructor);
    QorPrintMessage("\nTotal number of iterations in constructor %d", iterationsInConstructor);
    QorPrintMessage("\nNumber of feasible intervals %d", numIntervals);
    int solutions = 0;
    for (int i = 1; i <= numIntervals; ++i) {
      int p = PositionOf(intervalLeft[i]), q = PositionOf(intervalRight[i]);
      QorPrintMessage("\n\niMin %d iMax %d\n", p, q);
      QorPrintMessage("\n     i             t                          y");
      for (int k = p; k <= q; ++k) {
        QorPrintMessage("\n %5d %25.14e %25.14e", k, tPoints[k], yPoints[k]);
        if (IsLocalMinimum(k, p, q)) {
          QorPrintMessage("    **********");
          solutions++;
        }
      }
    }
    QorPrintMessage("\n\nNumber of solutions detected: %d", solutions);
    solutions = 0;
    for (int i = 1; i <= numIntervals; ++i) {
      int p = PositionOf(intervalLeft[i]), q = PositionOf(intervalRight[i]);
      for (int k = p; k <= q; ++k)
        if (IsLocalMinimum(k, p, q))
          QorPrintMessage("\n\nNo. %d\n tS: %.14e\n yS: %.14e", ++solutions, tPoints[k],
                          yPoints[k]);
    }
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
