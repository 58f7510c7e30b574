// Roots of one equation y(t) = 0.
//
// QorFunctionRoot keeps a bracket [tLeft, tRight] whose ends have values of contrary sign and
// takes each new point by rational extrapolation of t as a function of y to y = 0 over up to
// five points, by the secant through the ends, or by bisection when the bracket shrinks too
// slowly.
//
// QorFunctionRootRobust looks for the roots on [tMin, tMax] when y may be undefined in places
// (it sets `qorUnfeasible` to 1 there): it minimizes |y| without derivatives, keeps every
// feasible point in one sorted list, splits the region into feasible intervals at the
// undefined points, refines the local minima of |y| by parabolic steps and halves the wide
// gaps. Every local minimum of |y| in the list is reported as a solution.
//
// Both are used in two calls: a set-up (a constructor or the call operator with the same
// arguments) and runs with a limit of evaluations; a run continues from where the last ended.
#ifndef ORVANUM_NONLINEAR_FUNCTION_ROOT_H
#define ORVANUM_NONLINEAR_FUNCTION_ROOT_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "minimization/point_set_search.h"
#include "minimization/problem_functions.h"

class QorFunctionRoot : public QorBaseClass {
 public:
  // No function: a run is refused until a set-up.
  QorFunctionRoot();
  // y is evaluated at both ends (two evaluations counted).
  QorFunctionRoot(double tLeft, double tRight, QorMonoFunction y);
  // The values at the ends are given; nothing is evaluated.
  QorFunctionRoot(double tLeft, double tRight, QorMonoFunction y, double yLeft, double yRight);

  void operator()(double tLeft, double tRight, QorMonoFunction y);
  void operator()(double tLeft, double tRight, QorMonoFunction y, double yLeft, double yRight);

  // At most maxIterations evaluations, then the exit cause: -2 the ends have no contrary
  // signs (until a new set-up), -1 stopped, 0 no iterations allowed or a value that is not a
  // number, 1 the limit (a further call continues), 2 the bracket is small enough, 3 |y| at
  // the best end is at most yTollAbs.
  signed char operator()(int maxIterations);

  void QorPrint() override;

  double GetTSolution() const { return tSolution; }
  double GetYSolution() const { return ySolution; }
  double GetTLeft() const { return tLeft; }
  double GetTRight() const { return tRight; }
  int GetIterationsThisCall() const { return iterationsThisCall; }
  int GetTotalIterations() const { return totalIterations; }

 private:
  void SetUp(double left, double right, QorMonoFunction f, double valueLeft, double valueRight);
  void InitializeRoot();
  void TakeBetterEnd();
  signed char RootSearch(int maxIter);
  signed char StopTest() const;
  bool CheckNewPoint();
  double Secant() const;
  double Midpoint() const;
  bool ExtrapolatedPoint();
  void SortTableByValue();
  bool EvaluateNewPoint();
  void RestartTable(int size);
  void UpdateBracket();

  signed char exitCause = -2;
  char qorStop = 0;
  double tLeft = 0, yLeft = 0, tRight = 0, yRight = 0;
  double tNew = 0, yNew = 0;
  double tSolution = 0, ySolution = 0;
  // Extrapolation points (y_i, t_i); slot 5 is written by a full table and never read.
  double yTable[6] = {}, tTable[6] = {};
  double extrapolated[6] = {}, differences[6] = {};
  double tTolAbs = 1e-30, EPS = 1e-14, yTollAbs = 1e-30;
  QorMonoFunction y = nullptr;
  int iterationsThisCall = 0, totalIterations = 0, maxIterations = 0;
  int tableSize = 2;
  int bisection = 0, previousBisection = 0;
  int poorReductions = 0;  // steps in a row whose bracket did not halve
};

class QorFunctionRootRobust : public QorPointSetSearch {
 public:
  // No points: a run is refused until a set-up.
  QorFunctionRootRobust();
  // Starts at t0 (inside [tMin, tMax]); when y is undefined there, from the first feasible
  // point of a scan from tMin.
  QorFunctionRootRobust(double t0, QorMonoFunction y, double tMin, double tMax);

  // At most ni feasible evaluations (ni <= 0: maxFeasibleIterations), then the status: -1 not
  // finished (a further call continues), 0 a best |y| below tollY, 1 every feasible interval
  // resolved, 2 the unimodal stop. A finished search returns its status without work.
  signed char operator()(int ni);

  void QorPrint() override;

  double GetTS() const { return tS; }
  double GetYS() const { return yS; }
  double GetTMin() const { return tMin; }
  double GetTMax() const { return tMax; }
  int GetFeasibleIterations() const { return feasibleIterations; }
  int GetIterations() const { return iterations; }
  int GetNumIntervals() const { return numIntervals; }
  int GetNumPoints() const { return numPoints; }
  // The feasible points, ascending in t, and their |y|.
  double GetT(int k) const { return tPoints[k]; }
  double GetY(int k) const { return yPoints[k]; }

  // Settings kept until the next set-up, which restores the defaults: a best |y| below tollY
  // ends the search (status 0); unimodal allows the unimodal stop; 1 writes trace lines.
  void SetTollY(double tollY) { fToll = tollY; }
  void SetUnimodal(char on) { unimodal = on; }
  void SetTrace(int on) { traceOn = on; }

 protected:
  // |y(t)|: the search minimizes it.
  double PointValue(double t) override;

 private:
  bool FindFeasibleStart();
  void Initialize();

  char qorStop = 0;
  bool ready = false;  // a set-up found a feasible region
  QorMonoFunction y = nullptr;
};

#endif
