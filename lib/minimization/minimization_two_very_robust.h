// QorMinimizationTwoVeryRobust: the minimum of f(x1, x2) in a box where f may be undefined at
// some points (it sets `qorUnfeasible` there), by two nested very robust one-dimensional
// searches on problem objects: an outer search over one variable whose value at t is the
// result of an inner search over the other with that variable at t. The inner search hands
// the place of its minimum back as the outer point's side value, so the outer best point gives
// both coordinates. Without given variables both nestings run and the better result stays.
#ifndef ORVANUM_MINIMIZATION_MINIMIZATION_TWO_VERY_ROBUST_H
#define ORVANUM_MINIMIZATION_MINIMIZATION_TWO_VERY_ROBUST_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "minimization/minimization_mono_very_robust.h"
#include "minimization/problem_functions.h"

// The inner function: f with coordinate j at t, the other coordinate i as the outer search set
// it, on its own copy of the point.
class QorMyMinimizationTwoMonoRobustIntern : public QorMyMinimizationMonoVeryRobustObject {
 public:
  void QorPrint() override;
  double operator()(double t) override;
  void Initialize(int j, int i, const QorVector *p, QorMultiFunction f);
  void SetOuter(double t) { x[i] = t; }

 private:
  QorMultiFunction function = nullptr;
  int j = 0;
  int i = 0;
  QorVector x;
};

// The outer function: at t, the inner search over [tMin, tMax]; its best value, with the place
// of that value as the side value. Where no inner point is feasible, t is unfeasible.
class QorMyMinimizationTwoMonoRobustExtern : public QorMyMinimizationMonoVeryRobustObject {
 public:
  QorMyMinimizationTwoMonoRobustExtern(int j, int i, const QorVector *p, QorMultiFunction f,
                                       double tMin, double tMax);
  QorMyMinimizationTwoMonoRobustExtern(const QorMyMinimizationTwoMonoRobustExtern &) = delete;
  QorMyMinimizationTwoMonoRobustExtern &operator=(const QorMyMinimizationTwoMonoRobustExtern &) =
      delete;
  void QorPrint() override;
  double operator()(double t) override;
  // 1 plus the evaluations of every inner search so far.
  int TotalIterations() const { return totalIterations; }
  int TotalFeasibleIterations() const { return totalFeasibleIterations; }

 private:
  double tMin, tMax;
  QorMyMinimizationTwoMonoRobustIntern intern;
  QorMinimizationMonoVeryRobustObject innerSearch;
  int totalFeasibleIterations = 1;
  int totalIterations = 1;
};

class QorMinimizationTwoVeryRobust : public QorBaseClass {
 public:
  QorMinimizationTwoVeryRobust() = default;
  // Reports an error: the object cannot be copied.
  QorMinimizationTwoVeryRobust(const QorMinimizationTwoVeryRobust &);
  QorMinimizationTwoVeryRobust &operator=(const QorMinimizationTwoVeryRobust &) = delete;
  // As the set-up operators with the same arguments.
  QorMinimizationTwoVeryRobust(const QorVector &x0, int i, int j, double f0, QorMultiFunction f,
                               const QorVector &xMin, const QorVector &xMax);
  QorMinimizationTwoVeryRobust(const QorVector &x0, double f0, QorMultiFunction f,
                               const QorVector &xMin, const QorVector &xMax);

  // Set-up: the start x0 of two elements with its value f0 (f is not called there), the
  // bounds (each pair put in order, x0 within them), and the outer variable i and the inner j;
  // without them both nestings run. A set-up that reports an error leaves the object as it was;
  // after the first, the problem keeps its two variables.
  void operator()(const QorVector &x0, int i, int j, double f0, QorMultiFunction f,
                  const QorVector &xMin, const QorVector &xMax);
  void operator()(const QorVector &x0, double f0, QorMultiFunction f, const QorVector &xMin,
                  const QorVector &xMax);
  // Runs the nested searches and returns 1 when they improved on the start value, else -1
  // (a later run searches again); an improved solution is kept and returned at once.
  char operator()();

  double GetSolution(QorVector *x) const {
    *x = xSolution;
    return fSolution;
  }
  int GetIterations() const { return totalIterations; }
  int GetFeasibleIterations() const { return totalFeasibleIterations; }

  // 1 writes a trace line at the start of the report.
  void SetTrace(int on) { traceOn = on; }
  // Each outer search halves no sub-interval narrower than 1/n of its interval (0: its own
  // default).
  void SetSubdivisions(int n) { numSubdivisions = n; }
  // 1 makes each outer search write its plot files and run its plot program.
  void SetPlot(int on) { plotOn = on; }

  void QorPrint() override;

 private:
  // The result of one nesting.
  struct Outer {
    double value, t, z;
  };
  bool SetUpRefused(const QorVector &x0, int i, int j, QorMultiFunction f, const QorVector &xMin,
                    const QorVector &xMax) const;
  bool IndicesRefused(int i, int j) const;
  void SetUp(const QorVector &x0, int i, int j, double f0, QorMultiFunction f,
             const QorVector &xMin, const QorVector &xMax);
  Outer Search(int outer, int inner, double start, bool print, int *iterationsDone,
               int *feasibleDone);

  int numVariables = 0;
  int totalIterations = 0;
  int totalFeasibleIterations = 0;
  int j = 0;
  int i = 0;
  int traceOn = 0;
  int numSubdivisions = 0;
  int plotOn = 0;
  signed char status = -1;
  double f0 = 0.0;
  double fSolution = 0.0;
  QorVector x0;
  QorVector xSolution;
  QorVector xMin, xMax;
  QorMultiFunction function = nullptr;
};

#endif
