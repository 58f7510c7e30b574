// QorMinimizationLargeSparseNewton: minimization of a smooth function of many variables whose
// Hessian has a known sparsity pattern. Each outer iteration estimates the gradient and the
// Hessian on the pattern by central differences, takes a truncated Newton direction from
// conjugate gradients preconditioned with the tridiagonal part of the Hessian, probes three
// growing steps along it, refines the point by a robust simplex search in the plane of the
// negative gradient and the direction, and from the third iteration on tries an extrapolated
// point too.
#ifndef ORVANUM_MINIMIZATION_MINIMIZATION_LARGE_SPARSE_NEWTON_H
#define ORVANUM_MINIMIZATION_MINIMIZATION_LARGE_SPARSE_NEWTON_H

#include "factorization/factorized_symmetric_band.h"
#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "matrix/matrix_symmetric_band.h"
#include "minimization/minimization_robust_object.h"
#include "sparse/matrix_sparse_symmetric_locked.h"

// The two-variable sub-problem: t -> f(base + t[1] u + t[2] v).
class MyMinimizationRobustObject5LargeNewton : public QorMyMinimizationRobustObject {
 public:
  using Function = double (*)(QorVector &);

  // Copies the three vectors, which must have one size, and keeps f.
  void SetDirections(const QorVector &u, const QorVector &v, const QorVector &base, Function f);
  // base + t[1] u + t[2] v, summed in that order.
  void PointAt(const QorVector &t, QorVector *x) const;
  double operator()(QorVector &t) override;
  void QorPrint() override;

 private:
  QorVector u, v, base, trial;
  Function f = nullptr;
};

class QorMinimizationLargeSparseNewton : public QorBaseClass {
 public:
  using Function = double (*)(QorVector &);

  QorMinimizationLargeSparseNewton() = default;
  QorMinimizationLargeSparseNewton(const QorMinimizationLargeSparseNewton &) = delete;
  QorMinimizationLargeSparseNewton &operator=(const QorMinimizationLargeSparseNewton &) = delete;

  // The set-up: takes the start point and the Hessian pattern over by exchange (the caller gets
  // back what the minimizer held) and evaluates f at x0. A pattern of another order than x0, or
  // no function, is refused and nothing is exchanged. A minimizer that has run continues from
  // its current point, unless the number of variables changes: then it starts anew.
  void operator()(QorVector *x0, QorMatrixSparseSymmetricLocked *G, Function f);
  // Outer iterations until the relative change of the value over two iterations falls below
  // 1e-5, or 5 n of them. Always false: the result is the current point.
  bool operator()();

  void SetTrace(int on) { traceOn = on; }
  // The current point and its value.
  double GetSolution(QorVector *x) const;
  int TotalIterations() const { return totalIterations; }
  void QorPrint() override;

 private:
  // One outer iteration; true when the stop test is met.
  bool Iterate(MyMinimizationRobustObject5LargeNewton *plane);
  // d from H d = -g by at most cgLimit preconditioned conjugate gradient steps.
  void NewtonDirection();
  void FactorTridiagonalPart();
  void Probe();
  // The best point of a robust search of at most 20 evaluations in the plane through base; its
  // value is returned, the point goes to *x.
  double PlaneSearch(MyMinimizationRobustObject5LargeNewton *plane, const QorVector &base,
                     QorVector *x);
  void Extrapolate(MyMinimizationRobustObject5LargeNewton *plane);
  bool StopTest();

  int n = 0;
  int threadCount = 0;
  int traceOn = 0;
  int cgIterations = 0;
  int cgLimit = 0;
  int iterationIndex = 0;
  int totalIterations = 0;
  int iterationLimit = 0;
  int extrapolationCredit = 1;
  Function f = nullptr;
  QorMatrixSparseSymmetricLocked hessian;
  QorFactorizedSymmetricBand preconditioner;
  QorMatrixSymmetricBand bandWork;
  QorVector previousPoint;
  QorVector beforePreviousPoint;
  QorVector trialPoint;
  QorVector currentPoint;
  QorVector startPoint;
  double trialValue = 0.0;
  double currentValue = 0.0;
  double olderValue = 0.0;
  double newerValue = 0.0;
  double startValue = 0.0;
  QorVector newtonDirection;
  QorVector innerIterate, residual, searchDirection, productAp, preconditionedResidual;
  QorVector gradient, negativeGradient;
};

#endif
