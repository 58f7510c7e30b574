// The search that the very robust one-dimensional minimizer and the robust root search share:
// the least value of a function of one variable t on [tMin, tMax] where the function may be
// undefined in places (it sets `qorUnfeasible` to 1 there). Every feasible point evaluated is
// kept in one sorted set; the interval is split into feasible sub-intervals at the undefined
// points, each local minimum seen in the set is refined by safeguarded parabolic steps, and
// sub-intervals still wide are halved so that hidden minima show up. What differs between the
// two solvers is the value a point gets and what else a point carries: a side value that the
// value's evaluation may leave, kept with the point, and whatever a better point brings along.
#ifndef ORVANUM_MINIMIZATION_POINT_SET_SEARCH_H
#define ORVANUM_MINIMIZATION_POINT_SET_SEARCH_H

#include "foundation/base_class.h"
#include "foundation/vector.h"

class QorPointSetSearch : public QorBaseClass {
 protected:
  // traceClass names the solver in the trace lines.
  explicit QorPointSetSearch(const char *traceClass) : traceClass(traceClass) {}
  QorPointSetSearch(const QorPointSetSearch &) = default;
  QorPointSetSearch &operator=(const QorPointSetSearch &) = default;
  ~QorPointSetSearch() = default;

  // The value the search minimizes at t; feasibility is read from `qorUnfeasible` after it.
  // It may leave a side value of the point in zTrial, which the search keeps with the point.
  virtual double PointValue(double t) = 0;
  // Called when (t, value) has become the best point.
  virtual void BetterPointFound() {}
  // Whether a run limit met right after a midpoint of a subdivision pass ends the run at once,
  // leaving the points gathered in that pass out of the set (the best point keeps what they
  // brought).
  virtual bool LimitDropsPass() const { return false; }

  // Steps through the interval from tMin in `steps` equal parts until a feasible point, which
  // becomes t0 with its value; tMin follows the last undefined abscissa. False when none is.
  bool ScanForFeasibleStart(int steps, double *value);
  // The start (t0, y0) as the only point of the one sub-interval [tMin, tMax], then the first
  // points: from an end, the other end and the midpoint; from inside, both ends.
  void PlaceStartingPoints();

  // Runs the search until the stop value, the end of the work or the call's budget; returns
  // exitStatus: -1 budget spent, 0 a value below fToll, 1 every sub-interval resolved, 2 the
  // unimodal stop.
  signed char MonoSearch();

  // Evaluation and bookkeeping.
  bool Evaluate(double t, double *value);
  void CountFeasible(double t, double value);
  void Record(double t, double value);
  void Trace(const char *name) const;
  // The position of a stored abscissa among the points.
  int Position(double t) const;
  // The positions of the first and last points of sub-interval k.
  void IntervalEnds(int k, int *jL, int *jR) const;
  // Point j of the sub-interval jL..jR is not above its neighbours there (an end has one); in
  // a sub-interval of one or two points every point is. Equal neighbours therefore both count.
  bool IsLocalMinimum(int j, int jL, int jR) const;
  // visit(j) for the position of every local minimum, sub-interval by sub-interval.
  template <class Visit>
  void ForEachLocalMinimum(Visit visit) const {
    for (int k = 1; k <= numIntervals; k++) {
      int jL, jR;
      IntervalEnds(k, &jL, &jR);
      for (int j = jL; j <= jR; j++)
        if (IsLocalMinimum(j, jL, jR)) visit(j);
    }
  }
  // The part of the report the solvers share: the interval, the counts and every
  // sub-interval's points with its local minima starred, then their number.
  void PrintPointSet() const;

  // The interval, the start and the best point.
  double t0 = 0.0, y0 = 0.0;
  double tMin = 0.0, tMax = 0.0;
  double tS = 0.0, yS = 1e30;
  // Side values: of the start, of the best point and of the last evaluation.
  double z0 = 1e30, zS = 1e30, zTrial = 0.0;

  // Feasible points, ascending in t: the first numPoints elements of the buffer tPoints are
  // in use; yPoints and zPoints hold their values and side values.
  QorVector tPoints, yPoints, zPoints;
  int numPoints = 0;
  // Feasible sub-intervals k = 1..numIntervals, both ends stored points.
  QorVector intervalLeft, intervalRight;
  int numIntervals = 0;
  // Points gathered by one subdivision pass: the first numNew elements.
  QorVector tNew, yNew, zNew;
  int numNew = 0;

  // Resolution |t| tolRel + tolAbs at abscissa t, stop value, weights of the edge searches,
  // smallest width halved (fraction of the interval), largest parabola coefficient met.
  double tolRel = 1e-8, tolAbs = 1e-30;
  double fToll = 0.0;
  double feasibleWeight = 0.1, unfeasibleWeight = 0.9;
  double subdivisionFraction = 0.1;
  double maxCurvature = -1e30;

  // Counts of evaluations: all, feasible, feasible in this run, and those of the set-up.
  int iterations = 0;
  int feasibleIterations = 0;
  int iterationsInCall = 0;
  int constructorIterations = 0;
  int constructorFeasibleIterations = 0;
  int maxIterationsInCall = 0;
  int maxFeasibleIterations = 500;

  signed char exitStatus = -1;
  // Non-zero: a local minimum resolved to the resolution that is the best point ends the
  // search (status 2).
  char unimodal = 0;
  int traceOn = 0;
  // Names the solver in the trace lines.
  const char *traceClass;

 private:
  // A trial abscissa with the two feasible points around it.
  struct Trial {
    double t, left, right;
  };
  // What a subdivision pass does after one gap.
  enum class PassStep { next, restart, stop };

  void ResetPointSet();
  void PlaceFromLeftEnd();
  void PlaceFromRightEnd();
  void PlaceFromInside();
  void EvaluateMidpoint();
  void StorePoint(double t, double value, double z);
  void Gather(double t, double value);
  void StoreGathered();
  void SplitInterval(double right, double left);
  double Resolution(double t) const;

  bool RefinementTrial(Trial *trial);
  bool LeftEndTrial(int jL, Trial *trial);
  bool RightEndTrial(int jR, Trial *trial);
  bool TripleTrial(int i, Trial *trial);
  bool PairTrial(int jL, Trial *trial);
  bool UnimodalStop(bool lowest);
  bool TakeStep(const Trial &trial);
  bool SubdivisionPass();
  PassStep SubdivideGap(int j, double minWidth);
  void FindMax(double tA, double tB);
  void FindMin(double tB, double tA);
  void FindtCritic(double tA, double tC, double tB);
  double FindEdge(const char *name, double feasible, double unfeasible);
};

#endif
