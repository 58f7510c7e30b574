// QorMinimizationMonoVeryRobust: the global minimum of a function of one variable t on a
// closed interval where the function may be undefined in places (it sets `qorUnfeasible` to
// 1 there). Every feasible point evaluated is kept; the interval is split into feasible
// sub-intervals, each local minimum seen in the point set is refined with safeguarded
// parabolic steps, and sub-intervals still wide are halved so that hidden minima show up.
//
// The variable t is the argument of a scalar function, one component of a vector, or the
// step along a direction; a further form searches many variables in a box with such searches
// and bounded simplex searches, and a companion class searches on a problem object that also
// leaves a side value at each point. Objects are used in two calls: a set-up (a constructor or the
// call operator with the same arguments) and runs with a budget of feasible evaluations; a run
// continues from the point set of the previous one.
#ifndef ORVANUM_MINIMIZATION_MINIMIZATION_MONO_VERY_ROBUST_H
#define ORVANUM_MINIMIZATION_MINIMIZATION_MONO_VERY_ROBUST_H

#include <memory>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"
#include "minimization/point_set_search.h"
#include "minimization/problem_functions.h"

class QorMatrixSparse;
class QorMinimizationMonoVeryRobustObject;
class QorMinimizationRobust;

// The problem of QorMinimizationMonoVeryRobustObject: a class derived from it gives the value
// at t (and may set `qorUnfeasible` to 1 there) and may leave a side value in z, which the
// minimizer keeps with the point. The defaults print nothing and give 0.
class QorMyMinimizationMonoVeryRobustObject : public QorBaseClass {
 public:
  void QorPrint() override {}
  virtual double operator()(double) { return 0.0; }

  double z = 0.0;
};

class QorMinimizationMonoVeryRobust : public QorPointSetSearch {
 public:
  // Unusable until a set-up operator has run.
  QorMinimizationMonoVeryRobust();
  // Reports an error: the object cannot be copied.
  QorMinimizationMonoVeryRobust(const QorMinimizationMonoVeryRobust &);
  QorMinimizationMonoVeryRobust &operator=(const QorMinimizationMonoVeryRobust &) = delete;
  ~QorMinimizationMonoVeryRobust();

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
  // Many variables in a box, from a feasible start x0 with value f0 (the second form computes
  // it): coordinate searches, bounded simplex searches and searches along the latest move in
  // turn. The bounds are taken over: the caller's vectors receive what the object held. A start
  // point of one element makes the one-variable search on [xLower[1], xUpper[1]].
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
  // A run with the default budget of 500 feasible evaluations (500 per variable in many).
  // In many variables the budget does not end a run, which goes on until a simplex search
  // converges (1) or a value falls below the tolerance (0); only a run that has made a hundred
  // times its budget of evaluations, and at least a hundred default budgets, stops unfinished
  // (-1, explained in the print-out), and a further run goes on from there.
  char operator()();

  // The scanning form's placeholder: *ready = 1 and 15, on other forms after an error report.
  double Scanning(double y, char *ready);

  // The best value and its abscissa (in many variables the best value found).
  double GetSolutionValue() const { return problemKind == kindMany ? fSolution : yS; }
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
  // 1 writes a line to the output file on entry to each search operation, and in many
  // variables subOn above 0 a line for each inner search; set-ups clear both.
  void SetTrace(int on, int subOn = 0) {
    traceOn = on;
    subTraceOn = subOn;
  }
  // 1 makes the searches in many variables write their plot files, and the plots start the
  // plot programs; set-ups clear it.
  void SetPlot(int on) { plotOn = on; }

  // The local minima: in each feasible sub-interval (in order) the points not above their
  // neighbours there, every point of a sub-interval of one or two. Their abscissas and values;
  // with X also their full points as rows (empty for a scalar function).
  void GetSolutions(QorVector *t, QorVector *y);
  void GetSolutions(QorMatrix *X, QorVector *t, QorVector *y);
  void GetSolutions(QorMatrix *X);
  // The stored points k places left and right of the best one: their values, 1e30 for a
  // place outside the point set (whose vector is then left alone), and their full points.
  void GetNeighbours(int k, QorVector *xLeft, double *yLeft, QorVector *xRight, double *yRight);

  // Plot files: the title file "Tiltle.tmp" (title and labels, a line each) and, through the
  // save stream as text, "QorMinimumMonoROB.QOR": the abscissas and the values as two sparse
  // matrices whose row k holds the points of sub-interval k and whose last row the local
  // minima, in the columns of their places in the point set. QorPlotTwo writes the path of
  // best points in many variables (first two coordinates) to "QorMinimumTwoROB.QOR". With the
  // plot switch on, each then runs its plot program.
  void QorPlot(const char *title, const char *xLabel, const char *yLabel);
  void QorPlotTwo(const char *title, const char *x1Label, const char *x2Label);

  // The report of the search: the start, the counts, every sub-interval's points with its
  // local minima starred, the minima, the best point and the status.
  void QorPrint() override;

 private:
  friend class QorMinimizationMonoVeryRobustObject;

  enum ProblemKind {
    kindNone = -1,
    kindScalar = 0,
    kindComponent = 1,
    kindDirection = 2,
    kindScanning = 3,
    kindObject = 4,  // the scalar search on a problem object, with side values
    kindMany = 5
  };
  // What tells the object form from the function form in texts.
  struct Texts {
    const char *name;       // in trace lines
    const char *classText;  // in error reports
  };
  static const Texts functionTexts, objectTexts;
  void UseTexts(const Texts *forms) {
    texts = forms;
    traceClass = forms->name;
  }

  // Checks of the set-up arguments; each reports and returns true on bad input.
  bool FunctionRefused(bool missing) const;
  bool RangeRefused(double start, double low, double high, bool startGiven) const;
  bool ComponentRefused(int i, const QorVector &x) const;
  bool LineRefused(const QorVector &d, const QorVector &x0) const;
  bool BoxRefused(const QorVector &d, const QorVector &x0, const QorVector &xLower,
                  const QorVector &xUpper) const;
  bool ManyVariablesRefused(const QorVector &x0, const QorVector &xLower,
                            const QorVector &xUpper) const;
  bool BoundsRefused(const QorVector &x0, const QorVector &xLower, const QorVector &xUpper) const;

  // Set-up steps.
  template <class SetUp>
  void Guarded(SetUp setUp);
  void SetComponentProblem(int i, const QorVector &x, QorMultiFunction f);
  void SetLineProblem(const QorVector &d, const QorVector &x0, QorMultiFunction f);
  void SetObjectProblem(QorMyMinimizationMonoVeryRobustObject *object);
  void SetUpObject(double start, const double *value, QorMyMinimizationMonoVeryRobustObject *object,
                   double low, double high);
  void SetUpGivenStart(double start, double value, double low, double high);
  void SearchFeasibleStart(double start, double low, double high);
  bool FindFeasibleStart(double start, double *value);
  void InitializeMono();
  static void ComputeParameterRange(const QorVector &x0, const QorVector &d,
                                    const QorVector &xLower, const QorVector &xUpper, double *low,
                                    double *high);

  // The value at t of the problem's kind, feasibility in `qorUnfeasible`; the object form
  // leaves the object's side value in zTrial.
  double PointValue(double t) override;
  // The full point of the component and direction forms goes with the best value.
  void BetterPointFound() override;
  bool LimitDropsPass() const override { return problemKind == kindObject; }
  void BuildPointOnLine(double t);
  void Stop();

  // Results (minimization_mono_very_robust_results.cpp).
  void FullPoint(double t, QorVector *point);
  void MonoPrint();
  void UnconstrainedMultiPrint();
  void PrintStatus(bool many) const;
  void WriteTitleFile(const char *title, const char *xLabel, const char *yLabel) const;
  void WritePlotFile(const char *fileName, const QorMatrixSparse &first,
                     const QorMatrixSparse &second) const;
  void RunPlotProgram(const char *name) const;
  // The object form (minimization_mono_very_robust_object.cpp).
  void SelectBestStored();
  void GetSolutions(QorVector *t, QorVector *y, QorVector *z);

  // Many variables (minimization_mono_very_robust_many.cpp).
  void SetUpMany(QorVector &start, double value, QorMultiFunction f, QorVector &lower,
                 QorVector &upper);
  char UnconstrainedMultiSearch();
  void UnconstrainedMultiStart();
  void UnconstrainedMultiSimplex();
  void UnconstrainedMultiRod();
  void UnconstrainedMultiRob();
  void UnconstrainedMultiRos();
  bool RodSide(int k, double c, double e, bool up, QorVector *w);
  bool RobSide(bool left, int *gains);
  void RobSidesFailed();
  void AcceptRos(double value, const QorVector &point);
  void ReturnToSimplex();
  void RecordBest();
  void SubTrace(const char *format, int k, double f) const;
  void SetDirection(const QorVector &to, const QorVector &from);
  void SortDirection();
  bool Perpendicular();
  bool CoordinateSearch(int k, const QorVector &from, const double *value);
  bool LineSearch(const QorVector &through, const double *value);
  bool RunInner(double *value, QorVector *point);
  void PrepareInner();
  void AddRobustCounts(const QorMinimizationRobust &robust);
  void Abandon();
  // Problem.
  const Texts *texts;
  int problemKind = kindNone;
  QorMonoFunction monoFunction = nullptr;
  QorMultiFunction vectorFunction = nullptr;
  QorMyMinimizationMonoVeryRobustObject *problemObject = nullptr;  // not owned
  int variableIndex = 0;
  QorVector x0;              // base point of the component and direction forms
  QorVector direction;       // direction form
  QorVector x;               // the full point built for the last evaluation
  QorVector xSolution;       // the full point of the best value
  QorVector xLower, xUpper;  // the box of the direction form, empty without one

  char noFeasiblePoint = 0;
  char qorStop = 0;
  int subTraceOn = 0;
  int plotOn = 0;

  // Many variables: the start value and the best value, the path of best values and points,
  // the base of the searches along the latest move and the point before it, the unit vectors
  // of that move and across it, the points of the side searches with their values, |direction|
  // and its ascending order, the steps across, the failure counts, the budget of the simplex
  // searches, the task and the inner one-dimensional search.
  int numVariables = 0;
  double f0 = 0.0, fSolution = 1e30;
  QorVector fHistory;
  QorMatrix xHistory;
  QorVector xBase, xPrev, perpendicular, xTrial, xTrial2, absDirection;
  double fBase = 0.0, fCurrent = 0.0, fLeft = 0.0, fRight = 0.0;
  QorVectorInt directionOrder;
  double moveStep = 0.1, sideStep = 0.0;
  int sideFailures = 0, rosFailures = 0, simplexIterations = 0;
  int multiTask = 0;
  // The evaluations of the last run when the limit that guards against endless searches
  // stopped it, else 0.
  int guardStopEvaluations = 0;
  std::unique_ptr<QorMinimizationMonoVeryRobust> innerSearch;
};

// The very robust one-dimensional search on a problem object: the search of
// QorMinimizationMonoVeryRobust on the object's value, which also keeps the side value z the
// object leaves at each point. The object is not owned and must outlive every call.
class QorMinimizationMonoVeryRobustObject : public QorBaseClass {
 public:
  QorMinimizationMonoVeryRobustObject();
  // Reports an error: the object cannot be copied.
  QorMinimizationMonoVeryRobustObject(const QorMinimizationMonoVeryRobustObject &);
  QorMinimizationMonoVeryRobustObject &operator=(const QorMinimizationMonoVeryRobustObject &) =
      delete;
  // As the set-up operators with the same arguments.
  QorMinimizationMonoVeryRobustObject(double t0, double y0,
                                      QorMyMinimizationMonoVeryRobustObject *object, double tMin,
                                      double tMax);
  QorMinimizationMonoVeryRobustObject(double t0, QorMyMinimizationMonoVeryRobustObject *object,
                                      double tMin, double tMax);
  QorMinimizationMonoVeryRobustObject(QorMyMinimizationMonoVeryRobustObject *object, double tMin,
                                      double tMax);

  // Set-up: y0 given at t0 (no side value is read there: it counts as 1e30), or a feasible
  // start searched from t0 (from the midpoint). The side value of the best point is 1e30 until
  // the search improves on the start. Nothing happens on an object whose earlier set-up found
  // no feasible point until ClearNoFeasiblePoint.
  void operator()(double t0, double y0, QorMyMinimizationMonoVeryRobustObject *object, double tMin,
                  double tMax);
  void operator()(double t0, QorMyMinimizationMonoVeryRobustObject *object, double tMin,
                  double tMax);
  void operator()(QorMyMinimizationMonoVeryRobustObject *object, double tMin, double tMax);

  // A run of 500 feasible evaluations; the status as QorMinimizationMonoVeryRobust's.
  char operator()();

  double GetTSolution() const { return engine.tS; }
  double GetSolutionValue() const { return engine.yS; }
  double GetZSolution() const { return engine.zS; }
  int GetFeasibleIterations() const { return engine.feasibleIterations; }
  int GetIterations() const { return engine.iterations; }
  char GetNoFeasiblePoint() const { return engine.noFeasiblePoint; }
  void ClearNoFeasiblePoint() { engine.noFeasiblePoint = 0; }
  void SetSubdivisions(int n) { engine.SetSubdivisions(n); }
  void GetPoints(QorVector *t, QorVector *y) const { engine.GetPoints(t, y); }
  void GetIntervals(QorVector *left, QorVector *right) const { engine.GetIntervals(left, right); }

  // The local minima as for the function form. With z, the best point is first chosen again
  // among the stored points (the first of equal smallest values), and the side values of the
  // minima are given too.
  void GetSolutions(QorVector *t, QorVector *y) { engine.GetSolutions(t, y); }
  void GetSolutions(QorVector *t, QorVector *y, QorVector *z) { engine.GetSolutions(t, y, z); }

  // 1 makes QorPlot run the plot program after writing the files; set-ups clear it.
  void SetPlot(int on) { engine.SetPlot(on); }
  // As the function form's, the object's own print-out last.
  void QorPlot(const char *title, const char *xLabel, const char *yLabel);
  void QorPrint() override;

 private:
  QorMinimizationMonoVeryRobust engine;
};

#endif
