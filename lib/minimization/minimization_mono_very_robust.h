// QorMinimizationMonoVeryRobust: the global minimum of a function of one variable t on a
// closed interval where the function may be undefined in places (it sets `qorUnfeasible` to
// 1 there). Every feasible point evaluated is kept; the interval is split into feasible
// sub-intervals, each local minimum seen in the point set is refined with safeguarded
// parabolic steps, and sub-intervals still wide are halved so that hidden minima show up.
//
// The variable t is the argument of a scalar function, one component of a vector, or the
// step along a direction. Objects are used in two calls: a set-up (a constructor or the call
// operator with the same arguments) and runs with a budget of feasible evaluations; a run
// continues from the point set of the previous one.
#ifndef ORVANUM_MINIMIZATION_MINIMIZATION_MONO_VERY_ROBUST_H
#define ORVANUM_MINIMIZATION_MINIMIZATION_MONO_VERY_ROBUST_H

#include "foundation/vector.h"
#include "minimization/point_set_search.h"
#include "minimization/problem_functions.h"

class QorMinimizationMonoVeryRobust : public QorPointSetSearch {
 public:
  // Unusable until a set-up operator has run.
  QorMinimizationMonoVeryRobust();
  // Reports an error: the object cannot be copied.
  QorMinimizationMonoVeryRobust(const QorMinimizationMonoVeryRobust &);
  QorMinimizationMonoVeryRobust &operator=(const QorMinimizationMonoVeryRobust &) = delete;

  // Every constructor below does what the set-up operator with the same arguments does.
  // Forms with y0 take y0 as the value at the start (which must lie in the interval); forms
  // without it search a feasible start from the one given, clamped into the interval.
  QorMinimizationMonoVeryRobust(double t0, double y0, QorMonoFunction f, double tMin, double tMax);
  QorMinimizationMonoVeryRobust(double t0, QorMonoFunction f, double tMin, double tMax);
  QorMinimizationMonoVeryRobust(QorMonoFunction f, double tMin, double tMax);
  QorMinimizationMonoVeryRobust(int i, const QorVector &x, double y0, QorMultiFunction f,
                                double tMin, double tMax);
  QorMinimizationMonoVeryRobust(int i, const QorVector &x, QorMultiFunction f, double tMin,
                                double tMax);
  QorMinimizationMonoVeryRobust(const QorVector &d, const QorVector &x0, double y0,
                                QorMultiFunction f, double tMin, double tMax);
  QorMinimizationMonoVeryRobust(const QorVector &d, const QorVector &x0, QorMultiFunction f,
                                double tMin, double tMax);
  QorMinimizationMonoVeryRobust(const QorVector &d, const QorVector &x0, double y0,
                                QorMultiFunction f, const QorVector &xLower,
                                const QorVector &xUpper);
  QorMinimizationMonoVeryRobust(const QorVector &d, const QorVector &x0, QorMultiFunction f,
                                const QorVector &xLower, const QorVector &xUpper);
  QorMinimizationMonoVeryRobust(double t0, double y0, double tMin, double tMax);
  QorMinimizationMonoVeryRobust(QorVector &x0, double f0, QorMultiFunction f, QorVector &xLower,
                                QorVector &xUpper);
  QorMinimizationMonoVeryRobust(QorVector &x0, QorMultiFunction f, QorVector &xLower,
                                QorVector &xUpper);

  // Set-up. A set-up does nothing on an object whose earlier set-up found no feasible point.
  // A set-up that reports an error leaves the object as it was. The constructors and the
  // forms without y0 count evaluations from 0; the set-up operators with y0 add to the counts.
  // The scalar function f on [tMin, tMax].
  void operator()(double t0, double y0, QorMonoFunction f, double tMin, double tMax);
  void operator()(double t0, QorMonoFunction f, double tMin, double tMax);
  // The start is the midpoint of the interval.
  void operator()(QorMonoFunction f, double tMin, double tMax);
  // Component i of x varies over [tMin, tMax]; t0 is x[i].
  void operator()(int i, const QorVector &x, double y0, QorMultiFunction f, double tMin,
                  double tMax);
  void operator()(int i, const QorVector &x, QorMultiFunction f, double tMin, double tMax);
  // The point x0 + t d; the start is t = 0, y0 the value at x0.
  void operator()(const QorVector &d, const QorVector &x0, double y0, QorMultiFunction f,
                  double tMin, double tMax);
  void operator()(const QorVector &d, const QorVector &x0, QorMultiFunction f, double tMin,
                  double tMax);
  // The same along d with t limited by the box [xLower, xUpper].
  void operator()(const QorVector &d, const QorVector &x0, double y0, QorMultiFunction f,
                  const QorVector &xLower, const QorVector &xUpper);
  void operator()(const QorVector &d, const QorVector &x0, QorMultiFunction f,
                  const QorVector &xLower, const QorVector &xUpper);
  // Scanning by the caller: not available; the data are kept and an error is reported.
  void operator()(double t0, double y0, double tMin, double tMax);
  // Many variables in a box: a start point of one element makes the one-variable search on
  // [xLower[1], xUpper[1]]; the search in more variables is not available and reported.
  void operator()(QorVector &x0, double f0, QorMultiFunction f, QorVector &xLower,
                  QorVector &xUpper);
  void operator()(QorVector &x0, QorMultiFunction f, QorVector &xLower, QorVector &xUpper);

  // Runs the search for ni more feasible evaluations (the edge searches after an unfeasible
  // trial may add a few) and returns the exit status:
  // -1 not finished, 0 a value below the tolerance set by SetTollF, 1 every sub-interval
  // resolved; -2 when stopped by a QorExceptionHandling, which passes on to the caller and
  // makes later runs refuse until the next set-up. A finished search returns its status
  // without work; an object without feasible point returns 1.
  char operator()(int ni);
  // A run with the default budget of 500 feasible evaluations.
  char operator()();

  // The scanning form's placeholder: *ready = 1 and 15; other forms report an error.
  double Scanning(double y, char *ready);

  double GetSolutionValue() const { return yS; }
  double GetTSolution() const { return tS; }
  // The full point of the best value (empty for a scalar function).
  void GetSolution(QorVector *x) const { *x = xSolution; }
  int GetIterations() const { return iterations; }
  int GetFeasibleIterations() const { return feasibleIterations; }
  char GetNoFeasiblePoint() const { return noFeasiblePoint; }
  // The stored feasible points in ascending order of t, and the ends of the feasible
  // sub-intervals in ascending order.
  void GetPoints(QorVector *t, QorVector *y) const;
  void GetIntervals(QorVector *left, QorVector *right) const;

  // Both reopen a finished search. The run stops at once on a value below f.
  void SetTollF(double f);
  // Sub-intervals narrower than 1/n of the interval are no longer halved (n <= 1: 1).
  void SetSubdivisions(int n);
  // 1 writes a line to the output file on entry to each search operation; set-ups clear it.
  void SetTrace(int on) { traceOn = on; }

  void QorPrint() override;

 private:
  enum ProblemKind {
    kindNone = -1,
    kindScalar = 0,
    kindComponent = 1,
    kindDirection = 2,
    kindScanning = 3
  };
  // Checks of the set-up arguments; each reports and returns true on bad input.
  bool FunctionRefused(bool missing) const;
  bool RangeRefused(double start, double low, double high, bool startGiven) const;
  bool ComponentRefused(int i, const QorVector &x) const;
  bool LineRefused(const QorVector &d, const QorVector &x0) const;
  bool BoxRefused(const QorVector &d, const QorVector &x0, const QorVector &xLower,
                  const QorVector &xUpper) const;
  bool ManyVariablesRefused(const QorVector &x0, const QorVector &xLower,
                            const QorVector &xUpper) const;

  // Set-up steps.
  template <class SetUp>
  void Guarded(SetUp setUp);
  void SetComponentProblem(int i, const QorVector &x, QorMultiFunction f);
  void SetLineProblem(const QorVector &d, const QorVector &x0, QorMultiFunction f);
  void SetUpGivenStart(double start, double value, double low, double high);
  void SearchFeasibleStart(double start, double low, double high);
  bool FindFeasibleStart(double start, double *value);
  void InitializeMono();
  static void ComputeParameterRange(const QorVector &x0, const QorVector &d,
                                    const QorVector &xLower, const QorVector &xUpper, double *low,
                                    double *high);

  // The value at t of the problem's kind, feasibility in `qorUnfeasible`.
  double PointValue(double t) override;
  // The full point goes with the best value.
  void BetterPointFound() override;
  void BuildPointOnLine(double t);
  void Stop();

  // Problem.
  int problemKind = kindNone;
  QorMonoFunction monoFunction = nullptr;
  QorMultiFunction vectorFunction = nullptr;
  int variableIndex = 0;
  QorVector x0;              // base point of the component and direction forms
  QorVector direction;       // direction form
  QorVector x;               // the full point built for the last evaluation
  QorVector xSolution;       // the full point of the best value
  QorVector xLower, xUpper;  // the box of the direction form, empty without one

  char noFeasiblePoint = 0;
  char qorStop = 0;
};

#endif
