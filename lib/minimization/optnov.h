// Coordinate refinement: QorOptnov improves a new point of a function of n variables by
// minimizing along each coordinate alone, within 0.3 times that coordinate's change from an
// old point on either side of the new value. The coordinates go in increasing order of their
// change, each search starting from the point refined so far. The quasi-Newton minimizer
// calls it when a Newton point is no better than the current point.
#ifndef ORVANUM_MINIMIZATION_OPTNOV_H
#define ORVANUM_MINIMIZATION_OPTNOV_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "minimization/minimization_mono.h"
#include "minimization/problem_functions.h"

// f along coordinate k of x: the value at t is f(x) with x[k] = t.
class QorMyMinimizationMonoOptnov : public QorMyMinimizationMonoObject {
 public:
  void QorPrint() override;
  double value(double t) override;

  int k = 0;
  QorVector x;
  QorMultiFunction f = nullptr;
};

class QorOptnov : public QorBaseClass {
 public:
  // Refines xNew into *xOut and *fOut (its value as the last search found it); returns 0. fNew
  // and fOld are not used. Each coordinate costs two evaluations for the ends of its bracket
  // and at most 100 more.
  int operator()(QorVector &xNew, double fNew, QorVector &xOld, double fOld, QorMultiFunction f,
                 QorVector *xOut, double *fOut);

  // The evaluations of f in the last call.
  int GetEvaluations() const { return evaluations; }

  void QorPrint() override {}

 private:
  int n = 0;
  int evaluations = 0;
  QorMyMinimizationMonoOptnov oneDimensional;
  QorMinimizationMonoObject search;
  QorVector change, lower, upper;
  QorVectorInt order;
};

#endif
