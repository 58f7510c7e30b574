// QorIntegralGauss: the integral of f(t) over an interval by adaptive bisection with the
// 15-point Gauss-Kronrod rule and its embedded 7-point Gauss rule. A subinterval is accepted
// when the two rules agree well enough, else both halves are integrated in turn, the left
// first. The 15 values of a subinterval are computed in parallel where the measured cost of f
// pays for a region (never when `qorParallel` is 0), each by one thread, and summed on the
// calling thread in node order, so the result does not depend on the number of threads; f must
// then be safe to call concurrently.
#ifndef ORVANUM_MINIMIZATION_INTEGRAL_GAUSS_H
#define ORVANUM_MINIMIZATION_INTEGRAL_GAUSS_H

#include "foundation/base_class.h"
#include "foundation/threads.h"
#include "foundation/vector.h"
#include "minimization/problem_functions.h"

class QorIntegralGauss : public QorBaseClass {
 public:
  // maxFunctionCalls bounds the evaluations of all calls together (negative: 100000).
  QorIntegralGauss(QorMonoFunction f, int maxFunctionCalls);

  // The integral over the interval with ends a and b in either order (a > b gives the integral
  // over [b, a], not its negative). The same interval again returns the stored value. The
  // tolerance of a call includes the magnitudes of all the subintervals accepted before, on
  // this object.
  double operator()(double a, double b);

  void QorPrint() override;

  double GetIntegral() const { return integral; }
  int GetFunctionCalls() const { return functionCalls; }
  int GetThreads() const { return threads; }
  // The cost of one evaluation of f, which decides whether the nodes are shared among threads;
  // pinned for runs that must not depend on the machine's load.
  QorEvaluationCost &EvaluationCost() { return cost; }

 private:
  double Integrate(double a, double b);
  void EvaluateNodes();

  double tA = 0, tB = 0;
  double width = 0;
  double hMin = 1e-50;
  double tolAbs = 1e-50;
  double tolRel;
  double integral = 0;
  double sumAbs = 0;  // |K| of every subinterval accepted so far
  int functionCalls = 0;
  int maxFunctionCalls;
  int threads = 1;
  QorMonoFunction f;
  QorVector nodes, values;
  QorEvaluationCost cost;
};

#endif
