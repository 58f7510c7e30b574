#include "minimization/minimization_large_sparse_newton.h"

#include <algorithm>
#include <cmath>

#include "foundation/array_kernels.h"
#include "foundation/threads.h"
#include "foundation/vector_results.h"

using qor_vector_results::ResizedTo;

namespace {

const char *const classText = "QorMinimizationLargeSparseNewton class\n";

// Evaluations allowed to each robust search in the plane of two directions.
constexpr int planeSearchLimit = 20;
// The inner solve ends once the preconditioned residual r.z falls below this.
constexpr double innerTolerance = 1e-10;

}  // namespace

void MyMinimizationRobustObject5LargeNewton::SetDirections(const QorVector &u, const QorVector &v,
                                                           const QorVector &base, Function f) {
  this->u = u;
  this->v = v;
  this->base = base;
  this->f = f;
}

void MyMinimizationRobustObject5LargeNewton::PointAt(const QorVector &t, QorVector *x) const {
  const int n = base.Size();
  if (!ResizedTo(n, x)) return;
  ArrayAddScaled(n, base.FirstElementAddress(), t[1], u.FirstElementAddress(),
                 x->FirstElementAddress());
  ArrayAddScaled(n, x->FirstElementAddress(), t[2], v.FirstElementAddress(),
                 x->FirstElementAddress());
}

double MyMinimizationRobustObject5LargeNewton::operator()(QorVector &t) {
  PointAt(t, &trial);
  return f(trial);
}

void MyMinimizationRobustObject5LargeNewton::QorPrint() {
  QorPrintMessage("MyMinimizationRobustObject5LargeNewton object: sub minimization");
}

void QorMinimizationLargeSparseNewton::operator()(QorVector *x0, QorMatrixSparseSymmetricLocked *G,
                                                  Function f) {
  if (f == nullptr || G->Rows() != x0->Size()) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "()");
    return;
  }
  // The thread count the print-out reports, whatever the load.
  threadCount = QorEnabledThreadCount();
  this->f = f;
  // The current point of an earlier run only carries over to a problem of the same size.
  if (x0->Size() != currentPoint.Size()) totalIterations = 0;
  ExchangeStorage(x0, &startPoint);
  startValue = f(startPoint);
  ExchangeStorage(G, &hessian);
  n = startPoint.Size();
  traceOn = 0;
  extrapolationCredit = 1;
}

bool QorMinimizationLargeSparseNewton::operator()() {
  if (traceOn == 1) QorPrintMessage("\n*** LargeSparseNewtonTask: operator()");
  if (f == nullptr) return false;
  MyMinimizationRobustObject5LargeNewton plane;
  if (totalIterations == 0) {
    beforePreviousPoint = startPoint;
    previousPoint = startPoint;
    currentPoint = startPoint;
    currentValue = startValue;
  }
  iterationLimit = 5 * n;
  cgLimit = 10;
  for (iterationIndex = 1; iterationIndex <= iterationLimit; ++iterationIndex)
    if (Iterate(&plane)) break;
  return false;
}

bool QorMinimizationLargeSparseNewton::Iterate(MyMinimizationRobustObject5LargeNewton *plane) {
  cgLimit = std::min(cgLimit + 1, n);
  ++totalIterations;
  hessian.CentralGradientAndHessian(currentPoint, currentValue, f);
  hessian.GetGradient(&gradient);
  NewtonDirection();
  Probe();
  if (!ResizedTo(n, &negativeGradient)) return true;
  ArrayProduct(n, -1.0, gradient.FirstElementAddress(), negativeGradient.FirstElementAddress());
  currentValue = PlaneSearch(plane, currentPoint, &currentPoint);
  if (totalIterations > 2 && extrapolationCredit >= -1) Extrapolate(plane);
  previousPoint = currentPoint;
  return StopTest();
}

void QorMinimizationLargeSparseNewton::FactorTridiagonalPart() {
  bandWork.ReInitialize(n, n, 1);
  ReplaceQorMatrixWithQorFactorized(&bandWork, &preconditioner);
  hessian.GetDiagonal(0, &productAp);
  preconditioner.SetDiagonal(0, productAp);
  if (n < 2) return;
  hessian.GetDiagonal(1, &productAp);
  preconditioner.SetDiagonal(1, productAp);
}

// A curvature p.Hp that is not positive (or not a number) ends the solve: with the steepest
// descent direction -g at the first step, else with the last iterate. So does a growing
// preconditioned residual, with the iterate from before the step.
void QorMinimizationLargeSparseNewton::NewtonDirection() {
  if (!ResizedTo(n, &innerIterate, 0) || !ResizedTo(n, &searchDirection)) return;
  FactorTridiagonalPart();
  residual = gradient;
  Solve(&preconditioner, residual, &preconditionedResidual);
  double *x = innerIterate.FirstElementAddress(), *r = residual.FirstElementAddress();
  double *p = searchDirection.FirstElementAddress();
  ArrayProduct(n, -1.0, preconditionedResidual.FirstElementAddress(), p);
  double rho = ArrayDot(n, r, preconditionedResidual.FirstElementAddress());
  for (cgIterations = 1; cgIterations <= cgLimit; ++cgIterations) {
    newtonDirection = innerIterate;
    Product(hessian, searchDirection, &productAp);
    const double *q = productAp.FirstElementAddress();
    const double pq = ArrayDot(n, p, q);
    if (!(pq > 0)) {
      if (cgIterations == 1) newtonDirection = -residual;
      return;
    }
    const double alpha = rho / pq;
    ArrayAddScaled(n, x, alpha, p, x);
    ArrayAddScaled(n, r, alpha, q, r);
    Solve(&preconditioner, residual, &preconditionedResidual);
    const double *z = preconditionedResidual.FirstElementAddress();
    const double rhoNext = ArrayDot(n, r, z);
    if (std::fabs(rhoNext) < innerTolerance) {
      newtonDirection = innerIterate;
      return;
    }
    if (rho < rhoNext) return;
    // p = -z + beta p, rounded as beta p - z.
    ArrayProduct(n, rhoNext / rho, p);
    ArrayDifference(n, p, z);
    rho = std::fabs(rhoNext);
  }
  newtonDirection = innerIterate;
}

// Steps of 0.1, 0.3 and 1.0 times d from the iteration's start, each taken only when it
// lowers the value strictly and the one before it was taken.
void QorMinimizationLargeSparseNewton::Probe() {
  if (!ResizedTo(n, &trialPoint)) return;
  for (const double step : {0.1, 0.2, 0.7}) {
    ArrayAddScaled(n, currentPoint.FirstElementAddress(), step,
                   newtonDirection.FirstElementAddress(), trialPoint.FirstElementAddress());
    trialValue = f(trialPoint);
    if (!(trialValue < currentValue)) return;
    currentPoint = trialPoint;
    currentValue = trialValue;
  }
}

double QorMinimizationLargeSparseNewton::PlaneSearch(MyMinimizationRobustObject5LargeNewton *plane,
                                                     const QorVector &base, QorVector *x) {
  plane->SetDirections(negativeGradient, newtonDirection, base, f);
  QorMinimizationRobustObject search;
  search(QorVector(2), plane);
  search(planeSearchLimit);
  QorVector t;
  const double value = search.GetSolution(&t);
  plane->PointAt(t, x);
  return value;
}

// y = previous + 1.5 (previous - before previous), then the plane search through y along the
// directions of this iteration's start point.
void QorMinimizationLargeSparseNewton::Extrapolate(MyMinimizationRobustObject5LargeNewton *plane) {
  ArrayDifference(n, previousPoint.FirstElementAddress(), beforePreviousPoint.FirstElementAddress(),
                  trialPoint.FirstElementAddress());
  ArrayAddScaled(n, previousPoint.FirstElementAddress(), 1.5, trialPoint.FirstElementAddress(),
                 trialPoint.FirstElementAddress());
  QorVector y;
  const double fy = PlaneSearch(plane, trialPoint, &y);
  if (currentValue > fy) {
    ExchangeStorage(&y, &currentPoint);
    currentValue = fy;
  } else {
    --extrapolationCredit;
  }
  beforePreviousPoint = previousPoint;
}

// The relative change over two iterations; a value that is not a number also stops.
bool QorMinimizationLargeSparseNewton::StopTest() {
  const double f = currentValue;
  if (totalIterations == 1) {
    olderValue = f;
  } else if (totalIterations == 2) {
    newerValue = f;
  } else {
    if (!(std::fabs(f - olderValue) / (std::fabs(f) + 1e-8) >= 1e-5)) return true;
    olderValue = newerValue;
    newerValue = f;
  }
  return false;
}

double QorMinimizationLargeSparseNewton::GetSolution(QorVector *x) const {
  *x = currentPoint;
  return currentValue;
}

void QorMinimizationLargeSparseNewton::QorPrint() {
  QorPrintMessage("\n============================================");
  QorPrintMessage("\nStarting point");
  QorPrintMessage("\n==============");
  currentPoint.PrintTitled("xOpt");
  QorPrintMessage("\n\nFunction Value %e", currentValue);
  QorPrintMessage("\n============================================");
  QorPrintMessage("\n======================");
  QorPrintMessage("\nNumber of threads: %3d", threadCount);
  QorPrintMessage("\n======================");
}
