// The dense stiff solver: set-up, the simplified Newton corrector, the numerical Jacobian in
// contiguous column blocks per thread, the iteration matrix G = I - h l0 J with its Gauss
// factorization, and the reactions to slow or failed corrector iterations.
#include "ode/ode_stiff.h"

#include <algorithm>
#include <cmath>

#include "factorization/factorized.h"
#include "foundation/array_kernels.h"
#include "foundation/messages.h"
#include "foundation/threads.h"
#include "foundation/utilities.h"

namespace {

// 1000 times 2^-52: the relative size of the increment that the Jacobian takes from f.
constexpr double jacobianIncrementScale = 1000 * 2.220446049250313e-16;

}  // namespace

// After the shared set-up, an object that is not in use returns before the Jacobian bookkeeping is
// set, and the numerical Jacobian (kind 2) is chosen again even if an analytical one was set
// before.
void QorOdeStiff::operator()(QorVector &y0, double t0, QorOdeSystemFunction f) {
  Setup(y0, t0, f);
  if (!InUse()) return;
  int n = numVariables;
  // A Jacobian is kept for at most 5n+5 steps, but at most 50 when n < 80: n = 20 gives 105, cut
  // to 50.
  maxStepsBetweenJacobians = 5 * n + 5;
  if (n < 80 && maxStepsBetweenJacobians > 50) maxStepsBetweenJacobians = 50;
  lastJacobianStep = lastFactorizationStep = rateCount = 0;
  jacobianKind = 2;
  ChangeDimensions(n, n, &gauss);
  ChangeDimensions(n, n, &J);
}

void QorOdeStiff::SetAnalyticalJacobian(QorOdeJacobianFunction jacobian) {
  jacobianFunction = jacobian;
  // A null function falls back to the numerical Jacobian.
  jacobianKind = jacobian ? 1 : 2;
}

void QorOdeStiff::FindCorrection() {
  Task("FindCorrection");
  const int q = order;
  const double l0 = l[0][q];
  // The corrector starts from predicted row 0 clipped into the bounds. f at that point is both the
  // first residual and the base point of the forward differences in Jacobian.
  vb = zPredicted[0];
  ClipIntoBounds(&vb);
  CallSystem(vb, t, f);
  if (!RenewJacobian()) return;
  hBeta = l0 * h;
  // A kept factorization is dropped when constantSteps is 0 after a change of step or order,
  // because G depends on hBeta = l0 h.
  if (factorizationCurrent == 1 && constantSteps == 0) factorizationCurrent = 0;
  if (factorizationCurrent == 0) {
    ++numFactorizations;
    lastFactorizationStep = numSteps;
    BuildQorMatrixG();
    factorizationCurrent = 1;
  }
  // First solution: r = G^-1 (h f - zPredicted[1]), taken whole as the correction e.
  Product(h, f, &r);
  r -= zPredicted[1];
  SolveLinearSystem();
  ++numSolutions;
  e = r;
  iteration = 1;
  double dPrevious = 0;
  for (;;) {
    // Converged when the weighted norm of the last increment times l0 is below 1. A norm more than
    // twice the previous one counts as divergence.
    double d = ErrorControl(r) * l0;
    if (d < 1) {
      converged = 1;
      return;
    }
    // At most maxIterations solutions per attempt, each one tested; NaN counts as divergence.
    if (iteration >= maxIterations || std::isnan(d) || (iteration > 1 && d > 2 * dPrevious)) {
      converged = 0;
      return;
    }
    dPrevious = d;
    Product(l0, e, &w);
    w += zPredicted[0];
    // A component of the corrected point past a bound is held on that bound, and e is reset so
    // that z[0] + l0 e equals the bound.
    for (int i = 1; i <= numVariables; ++i) {
      if ((constraintKind & 1) && w[i] < yMin[i]) {
        w[i] = yMin[i];
        e[i] = (yMin[i] - z[0][i]) / l0;
      } else if ((constraintKind & 2) && w[i] > yMax[i]) {
        w[i] = yMax[i];
        e[i] = (yMax[i] - z[0][i]) / l0;
      }
    }
    CorrectorIncrement(w);
    ++iteration;
  }
}

// r = G^-1 (h f(point, t) - zPredicted[1] - e), then e += r.
void QorOdeStiff::CorrectorIncrement(QorVector &point) {
  CallSystem(point, t, f);
  Product(h, f, &r);
  r -= zPredicted[1];
  r -= e;
  SolveLinearSystem();
  ++numSolutions;
  e += r;
}

// A new Jacobian when one is due; false when the integration stops instead (state 10).
bool QorOdeStiff::RenewJacobian() {
  // A Jacobian older than maxStepsBetweenJacobians steps is marked due with state 0.
  if (numSteps >= static_cast<unsigned>(lastJacobianStep + maxStepsBetweenJacobians))
    jacobianState = 0;
  if (jacobianState != 0) return true;
  // The limit stops the run once either count reaches it exactly.
  if (maxJacobians > 0 && (static_cast<unsigned>(maxJacobians) == numAnalyticalJacobians ||
                           static_cast<unsigned>(maxJacobians) == numNumericalJacobians)) {
    calculationState = 10;
    return false;
  }
  lastJacobianStep = numSteps;
  switch (jacobianKind) {
    case 0:
      // Kind 0 computes no Jacobian and leaves the factorization as it is.
      jacobianState = 2;
      return true;
    case 1:
      AnalyticalJacobian();
      ++numAnalyticalJacobians;
      break;
    case 2:
      Jacobian();
      ++numNumericalJacobians;
      break;
    default:
      QorFatalError("Jacobian ??? ");
      calculationState = -5;
      return false;
  }
  jacobianState = 1;
  // A new J makes the old factorization stale, so FindCorrection builds G again.
  factorizationCurrent = 0;
  return true;
}

void QorOdeStiff::Jacobian() {
  Task("Jacobian");
  const int n = numVariables;
  // The increment floor hf scales the weighted norm of f by |h|, 1000 times 2^-52 and n. A value
  // below 1e-10 is replaced by 1.
  double hf = ErrorControl(f) * std::fabs(h) * jacobianIncrementScale * n;
  if (subTaskTrace > 3) {
    QorPrintMessage("\n    *** OdeSubTask: t = %25.14e hf = %25.14e ", t, hf);
    vb.PrintTitled("vb");
    f.PrintTitled("f");
    errorWeightQorVector.PrintTitled("errorWeightQorVector");
  }
  if (hf < 1e-10) hf = 1;
  // The columns are split into contiguous ranges among the threads, the remainder going to the
  // last. Each range writes only its own columns of J and uses its own work entry.
  QorShareEvaluations(&jacobianCost, n, numThreads, QorSplitRule::remainderLast,
                      [&](int thread, int first, int last) {
                        JacobianColumns(jacobianWork[thread], first, last, hf);
                      });
  if (subTaskTrace > 2) {
    QorPrintMessage("\n    *** OdeSubTask: Jacobian");
    J.QorPrint();
  }
  // n evaluations of f are counted whatever the split.
  numSystem += n;
  numSystemForJacobian += n;
}

// Forward differences at vb for columns first..last, with this thread's own copy of the point.
void QorOdeStiff::JacobianColumns(QorOdeJacobianWork &work, int first, int last, double hf) {
  const int n = numVariables;
  work.yWork = vb;
  for (int j = first; j <= last; ++j) {
    const double savedY = vb[j];
    const double weight = errorWeightQorVector[j];
    // Example: y_j = 2 with weight 1e6 and a negligible hf gives d1 = 1.5e-8 * 2 = 3e-8, so the
    // increment is 3e-8 + 0.002 = 0.00200003.
    double d1 = work.relativeIncrement * std::fabs(std::max(1 / weight, savedY));
    double d2 = hf / weight;
    double increment = std::max(std::max(d1, d2), work.tiny) + 0.001 * std::fabs(savedY);
    // When upper bounds are set, a forward step past yMax becomes a backward difference.
    if ((constraintKind & 2) && savedY + increment > yMax[j]) increment = -increment;
    work.yWork[j] = savedY + increment;
    work.system(work.yWork, t, work.f1);
    work.yWork[j] = savedY;
    // f here is the value at vb that FindCorrection computed.
    work.f1 -= f;
    const double inverse = 1 / increment;
    for (int i = 1; i <= n; ++i) J[i][j] = work.f1[i] * inverse;
  }
}

void QorOdeStiff::AnalyticalJacobian() { jacobianFunction(vb, t, J); }

void QorOdeStiff::BuildQorMatrixG() {
  Task("BuildQorMatrixG");
  ChangeDimensions(0, 0, &gauss);
  // G = I - hBeta J, with hBeta set in FindCorrection just before this call.
  G = J;
  G *= -hBeta;
  for (int i = 1; i <= numVariables; ++i) G[i][i] += 1;
  ReplaceQorMatrixWithQorFactorized(&G, &gauss);
}

void QorOdeStiff::SolveLinearSystem() {
  Task("SolveLinearSystem");
  // Only the first solution is timed, and not when the cost is pinned. timeSolve then feeds
  // SolveSeconds in the step control.
  if (solveTimed != 0 || solveCost.Pinned()) {
    Solve(&gauss, &r);
    return;
  }
  double start = QorClockSeconds();
  Solve(&gauss, &r);
  timeSolve = QorClockSeconds() - start;
  solveTimed = 1;
}

void QorOdeStiff::ConvergenceRate() {
  Task("ConvergenceRate");
  const int q = order;
  // A failure in this step restarts the count of moderate mismatches.
  if (errorFailuresInStep > 0 || convergenceFailuresInStep > 0) rateCount = 0;
  if (iteration <= 1) return;
  // How far the corrected derivative row is from the linear model J of the step.
  Difference(zPredicted[0], z[0], &vb);
  // w = J vb row by row as the matrix product forms it, without forking threads once a step.
  for (int i = 1; i <= numVariables; ++i)
    w[i] = ArrayDot(numVariables, J.RowAddress(i), vb.FirstElementAddress());
  // Row 1 of a linear model, z[1] + h J (zPredicted[0] - z[0]), is set against the corrected row
  // 1. a is the 1-norm of their difference and b the 1-norm of the row.
  w *= h;
  w += z[1];
  Difference(zPredicted[1], &w);
  double a = w.Norm1();
  double b = zPredicted[1].Norm1();
  // The Jacobian counts as old after more than 5 steps, and never for kind 0.
  bool jacobianOld = numSteps > static_cast<unsigned>(lastJacobianStep + 5) && jacobianKind != 0;
  // A large mismatch, for example a > 3.1 when b = 1, after more than two iterations halves the
  // next step and lowers an order above 1.
  if (a > 3 * b + 0.1 && iteration > 2) {
    if (jacobianOld) jacobianState = 0;
    hScale = 0.5;
    hInNextStep = 0.5 * h;
    ++numHDecrements;
    hChange = 0;
    if (q > 1) {
      orderChange = 0;
      orderInNextStep = q - 1;
    }
    rateCount = 0;
    convergenceFailuresInStep = 1;
  } else if (a > b + 0.1) {
    // Five moderate mismatches, counted across accepted steps, cut the next step to 0.8 h.
    if (++rateCount == 5) {
      ++numHDecrements;
      hScale = 0.8;
      hChange = 0;
      hInNextStep = 0.8 * h;
      convergenceFailuresInStep = 1;
      rateCount = 0;
    }
    if (jacobianOld && iteration > 2) {
      jacobianState = 0;
      convergenceFailuresInStep = 1;
      rateCount = 0;
    }
  }
}

void QorOdeStiff::WhatToDoInCaseOfConvergenceFailure() {
  Task("WhatToDoInCaseOfConvergenceFailure");
  // The step is cut to 0.1 h in the first 10 steps and to 0.25 h later, but never below hMin.
  hScale = numSteps < 10 ? 0.1 : 0.25;
  if (hScale < hMin / std::fabs(h)) hScale = hMin / std::fabs(h);
  hChange = 0;
  if (order > minOrder) {
    --order;
    orderChange = 0;
  }
  // Each failure wears safety[4] and safety[5] down. Once one of them falls below 0, maxOrder
  // drops to 3 or 4 for the rest of the run.
  safety[4] -= 0.01;
  safety[5] -= 0.02;
  if (safety[4] < 0) {
    safety[4] = 0;
    maxOrder = 3;
    if (order > 3) {
      order = 3;
      orderChange = 0;
    }
  }
  if (safety[5] < 0) {
    safety[5] = 0;
    maxOrder = 4;
    if (order > 4) {
      order = 4;
      orderChange = 0;
    }
  }
  // After step 5, every fifth failure falls back to minOrder and every tenth rebuilds z[1] from f.
  if (numSteps > 5) {
    ++failureCount;
    if (failureCount % 5 == 0 && order != minOrder) {
      order = minOrder;
      orderChange = 0;
    }
    if (failureCount % 10 == 0 && tPrevious != tDerivative) RefreshDerivative();
  }
  if (numSteps > static_cast<unsigned>(lastJacobianStep + 5)) jacobianState = 0;
  ++numHDecrements;
  // With hChange = 0, the next pass of DriverStep rescales z to this step.
  hInNextStep *= hScale;
}
