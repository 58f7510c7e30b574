#include "minimization/point_set_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/messages.h"

namespace {

// The point buffer grows by this many elements when it is full.
constexpr int pointSpare = 10;
// The scan for a feasible start steps by this fraction of the interval.
constexpr int scanDivisions = 10000;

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

// The vertex t of the parabola through (ti, tm, tj), moved so that the step neither comes too
// close to a point nor stays in the narrower part of the bracket. tol is the resolution at tm.
double SafeguardedVertex(double t, double ti, double tm, double tj, double tol) {
  // A tenth of the gap from each point, or just under the resolution when that is smaller;
  // t is raised first, then lowered.
  auto confined = [tol](double v, double low, double high, double gap) {
    double delta = 0.1 * gap < tol ? 0.965 * tol : 0.1 * gap;
    if (v < low + delta) v = low + delta;
    if (v > high - delta) v = high - delta;
    return v;
  };
  double w1 = tm - ti;
  double w2 = tj - tm;
  if (t > tm) {
    if (w2 <= tol) return tm - 0.05 * w1;
    if (w1 > w2) return tm - 0.1 * w1;
    return confined(t, tm, tj, w2);
  }
  if (w1 <= tol) return tm + 0.5 * w2;
  if (w2 > w1) return tm + 0.1 * w2;
  return confined(t, ti, tm, w1);
}

}  // namespace

// Set-up

void QorPointSetSearch::PlaceStartingPoints() {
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
}

// The start as the only point, and the one sub-interval [tMin, tMax].
void QorPointSetSearch::ResetPointSet() {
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
void QorPointSetSearch::PlaceFromLeftEnd() {
  double value;
  if (!Evaluate(tMax, &value)) {
    FindMax(t0, tMax);
    intervalRight[1] = tMax;
    return;
  }
  Record(tMax, value);
  EvaluateMidpoint();
}

void QorPointSetSearch::PlaceFromRightEnd() {
  double value;
  if (!Evaluate(tMin, &value)) {
    FindMin(tMin, t0);
    intervalLeft[1] = tMin;
    return;
  }
  Record(tMin, value);
  EvaluateMidpoint();
}

void QorPointSetSearch::PlaceFromInside() {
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

void QorPointSetSearch::EvaluateMidpoint() {
  double middle = (tMin + tMax) / 2;
  double value;
  if (Evaluate(middle, &value))
    Record(middle, value);
  else
    FindtCritic(tMin, middle, tMax);
}

double QorPointSetSearch::Resolution(double t) const { return std::fabs(t) * tolRel + tolAbs; }

bool QorPointSetSearch::Evaluate(double t, double *value) {
  qorUnfeasible = 0;
  iterations++;
  *value = PointValue(t);
  return qorUnfeasible != 1;
}

void QorPointSetSearch::CountFeasible(double t, double value) {
  feasibleIterations++;
  iterationsInCall++;
  if (value < yS) {
    tS = t;
    yS = value;
    zS = zTrial;
    BetterPointFound();
  }
}

void QorPointSetSearch::Record(double t, double value) {
  CountFeasible(t, value);
  StorePoint(t, value, zTrial);
}

void QorPointSetSearch::StorePoint(double t, double value, double z) {
  if (!Reserve(&tPoints, numPoints, pointSpare) || !Reserve(&yPoints, numPoints, 1) ||
      !Reserve(&zPoints, numPoints, 1))
    return;
  int p = CountBelow(tPoints, numPoints, t) + 1;
  InsertAt(&tPoints, numPoints, p, t);
  InsertAt(&yPoints, numPoints, p, value);
  InsertAt(&zPoints, numPoints, p, z);
  numPoints++;
}

void QorPointSetSearch::Gather(double t, double value) {
  if (!Reserve(&tNew, numNew, pointSpare) || !Reserve(&yNew, numNew, pointSpare) ||
      !Reserve(&zNew, numNew, pointSpare))
    return;
  numNew++;
  tNew[numNew] = t;
  yNew[numNew] = value;
  zNew[numNew] = zTrial;
}

void QorPointSetSearch::StoreGathered() {
  for (int i = 1; i <= numNew; i++) StorePoint(tNew[i], yNew[i], zNew[i]);
  numNew = 0;
}

// The position of a stored abscissa among the points.
int QorPointSetSearch::Position(double t) const {
  if (numPoints == 0) return 0;
  return std::min(CountBelow(tPoints, numPoints, t) + 1, numPoints);
}

void QorPointSetSearch::IntervalEnds(int k, int *jL, int *jR) const {
  *jL = Position(intervalLeft[k]);
  *jR = Position(intervalRight[k]);
}

bool QorPointSetSearch::IsLocalMinimum(int j, int jL, int jR) const {
  if (jL >= jR - 1) return true;
  double y = yPoints[j];
  if (j == jL) return y <= yPoints[j + 1];
  if (j == jR) return y <= yPoints[j - 1];
  return y <= yPoints[j - 1] && y <= yPoints[j + 1];
}

void QorPointSetSearch::PrintPointSet() const {
  QorPrintMessage("\n\nBoundary values\n");
  QorPrintMessage("tMin = %22.14e", tMin);
  QorPrintMessage("\ntMax = %22.14e", tMax);
  QorPrintMessage("\n\nNumber of iterations in the last call: %d", iterationsInCall);
  QorPrintMessage("\nTotal number of feasible iterations %d", feasibleIterations);
  QorPrintMessage("\nTotal number of iterations  (feasible and unfeasible): %d", iterations);
  QorPrintMessage("\nTotal number of feasible iterations in constructor %d",
                  constructorFeasibleIterations);
  QorPrintMessage("\nTotal number of iterations in constructor %d", constructorIterations);
  QorPrintMessage("\nNumber of feasible intervals %d", numIntervals);
  int solutions = 0;
  for (int k = 1; k <= numIntervals; k++) {
    int jL, jR;
    IntervalEnds(k, &jL, &jR);
    QorPrintMessage("\n\niMin %d iMax %d\n", jL, jR);
    QorPrintMessage("\n     i             t                          y");
    for (int j = jL; j <= jR; j++) {
      QorPrintMessage("\n %5d %25.14e %25.14e", j, tPoints[j], yPoints[j]);
      if (IsLocalMinimum(j, jL, jR)) {
        QorPrintMessage("    **********");
        solutions++;
      }
    }
  }
  QorPrintMessage("\n\nNumber of solutions detected: %d", solutions);
}

// Adds the sub-interval that an unfeasible region splits off: the ends are kept in
// ascending order, so element k of both lists bound sub-interval k.
void QorPointSetSearch::SplitInterval(double right, double left) {
  if (!Reserve(&intervalRight, numIntervals, 1) || !Reserve(&intervalLeft, numIntervals, 1)) return;
  InsertAt(&intervalRight, numIntervals, CountBelow(intervalRight, numIntervals, right) + 1, right);
  InsertAt(&intervalLeft, numIntervals, CountBelow(intervalLeft, numIntervals, left) + 1, left);
  numIntervals++;
}

// One refinement step per scan of the sub-intervals; when none is due, a subdivision pass.
signed char QorPointSetSearch::MonoSearch() {
  Trace("MonoSearch");
  for (;;) {
    exitStatus = -1;
    Trial trial;
    bool restart;
    if (RefinementTrial(&trial))
      restart = TakeStep(trial);
    else
      restart = exitStatus < 0 && SubdivisionPass();
    if (!restart) return exitStatus;
  }
}

// The first step any sub-interval offers; none, or a unimodal stop (exitStatus 2): false.
bool QorPointSetSearch::RefinementTrial(Trial *trial) {
  for (int k = 1; k <= numIntervals && exitStatus < 0; k++) {
    int jL = Position(intervalLeft[k]);
    int jR = Position(intervalRight[k]);
    if (jL < jR - 1) {
      if (LeftEndTrial(jL, trial) || (exitStatus < 0 && RightEndTrial(jR, trial))) return true;
      for (int i = jL; i <= jR - 2 && exitStatus < 0; i++)
        if (TripleTrial(i, trial)) return true;
    } else if (jR == jL + 1 && PairTrial(jL, trial)) {
      return true;
    }
  }
  return false;
}

// An end below its neighbour by more than the relative precision is checked just inside.
bool QorPointSetSearch::LeftEndTrial(int jL, Trial *trial) {
  double t1 = tPoints[jL], y1 = yPoints[jL];
  double t2 = tPoints[jL + 1], y2 = yPoints[jL + 1];
  double tol = Resolution(t1);
  if (!(tol < t2 - t1 && y1 <= y2 && y1 + 1e-8 * (std::fabs(y1) + std::fabs(y2)) < y2))
    return UnimodalStop(y1 <= y2 && yS == y1);
  *trial = {t1 + 0.965 * tol, t1, t2};
  return true;
}

bool QorPointSetSearch::RightEndTrial(int jR, Trial *trial) {
  double t2 = tPoints[jR - 1], y2 = yPoints[jR - 1];
  double t3 = tPoints[jR], y3 = yPoints[jR];
  double tol = Resolution(t3);
  if (!(tol < t3 - t2 && y3 <= y2 && y3 + 1e-8 * (std::fabs(y2) + std::fabs(y3)) < y2))
    return UnimodalStop(y3 <= y2 && yS == y3);
  *trial = {t3 - 0.965 * tol, t2, t3};
  return true;
}

// A middle point strictly below its left neighbour and not above its right one: a step
// towards the vertex of the parabola through the three.
bool QorPointSetSearch::TripleTrial(int i, Trial *trial) {
  double ti = tPoints[i], tm = tPoints[i + 1], tj = tPoints[i + 2];
  double yi = yPoints[i], ym = yPoints[i + 1], yj = yPoints[i + 2];
  double tol = Resolution(tm);
  double w1 = tm - ti, w2 = tj - tm, w13 = tj - ti;
  if (w1 <= tol && w2 <= tol) return UnimodalStop(ym <= yi && ym <= yj && yS == ym);
  double d1 = ym - yi, d2 = yj - ym;
  if (d1 >= 0 || d2 < 0) return false;
  double a = w2 == 0 || w13 == 0 ? 0.0 : (d2 * w1 - d1 * w2) / (w2 * w13);
  if (a <= 0) return false;
  if (w1 != 0 && a / w1 > maxCurvature) maxCurvature = a / w1;
  if (std::fabs(d1) < 1e-8 * (std::fabs(yi) + std::fabs(ym)) &&
      std::fabs(d2) < 1e-8 * (std::fabs(ym) + std::fabs(yj)))
    return UnimodalStop(true);
  double t = ((tm + ti) - d1 / a) / 2;
  if (!(ti < t && t < tj)) return false;
  t = SafeguardedVertex(t, ti, tm, tj, tol);
  *trial = t >= tm ? Trial{t, tm, tj} : Trial{t, ti, tm};
  return true;
}

bool QorPointSetSearch::PairTrial(int jL, Trial *trial) {
  double t1 = tPoints[jL], t2 = tPoints[jL + 1];
  if (!(t2 - t1 > Resolution(t1)))
    return UnimodalStop(yPoints[jL] < yPoints[jL + 1] && yS == yPoints[jL]);
  *trial = {(t1 + t2) / 2, t1, t2};
  return true;
}

// True when the search goes on from the restart point.
bool QorPointSetSearch::TakeStep(const Trial &trial) {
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
bool QorPointSetSearch::SubdivisionPass() {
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
QorPointSetSearch::PassStep QorPointSetSearch::SubdivideGap(int j, double minWidth) {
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
    if (LimitDropsPass() && iterationsInCall >= maxIterationsInCall) {
      numNew = 0;
      exitStatus = -1;
      return PassStep::stop;
    }
  }
  if (yS < fToll || iterationsInCall >= maxIterationsInCall) {
    StoreGathered();
    exitStatus = yS < fToll ? 0 : -1;
    return PassStep::stop;
  }
  return PassStep::next;
}

void QorPointSetSearch::FindMax(double tA, double tB) { tMax = FindEdge("FindMax", tA, tB); }

void QorPointSetSearch::FindMin(double tB, double tA) { tMin = FindEdge("FindMin", tA, tB); }

// The two edges of the unfeasible region around tC become the right end of one sub-interval
// and the left end of the next; tMin and tMax stay as they are.
void QorPointSetSearch::FindtCritic(double tA, double tC, double tB) {
  Trace("FindtCritic");
  double right = FindEdge("FindMax", tA, tC);
  double left = FindEdge("FindMin", tB, tC);
  SplitInterval(right, left);
}

// Closes in on the edge between a feasible and an unfeasible abscissa, a tenth of the gap
// from the unfeasible side each time: fast while the trials are feasible, slow while not.
// Returns the feasible abscissa nearest the edge.
double QorPointSetSearch::FindEdge(const char *name, double feasible, double unfeasible) {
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

void QorPointSetSearch::Trace(const char *name) const {
  if (traceOn == 1) QorPrintMessage("\n*** %s: %s", traceClass, name);
}

// Steps through the interval on a fixed grid from tMin; tMin follows the last unfeasible
// abscissa so that the edge search of the set-up starts next to the feasible point found.
bool QorPointSetSearch::ScanForFeasibleStart(int steps, double *value) {
  double first = tMin;
  double width = tMax - tMin;
  for (int k = 1; k <= steps; k++) {
    tMin = t0;
    t0 = std::min(first + k * width / scanDivisions, tMax);
    if (Evaluate(t0, value)) return true;
  }
  return false;
}

// Where a local minimum that is the best point is resolved, a unimodal function needs no more
// search.
bool QorPointSetSearch::UnimodalStop(bool lowest) {
  if (unimodal != 0 && lowest) exitStatus = 2;
  return false;
}
