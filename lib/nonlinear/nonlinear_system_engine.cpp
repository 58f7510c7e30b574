/*
 * Implements the solver engine for f(x) = 0. The call operator evaluates the start point once,
 * runs NonLinearSolve through SolveGuarded, then restarts from the result while the largest
 * residual keeps falling tenfold. NonLinearSolve is a state machine: before every step it
 * recomputes the error weights and dispatches on nlsMethod. Each method builds a trial point xi1,
 * evaluates it and hands it to AcceptTrial, which moves x, f, dx and the phi values to the trial
 * when a merit value falls, then tests convergence. Methods hand over control by setting
 * nlsMethod, and nlsCalculationState carries the outcome: 1 while iterating, 2 to 8 for a kind of
 * solution, negative for a failure.
 */
#include "nonlinear/nonlinear_system_engine.h"

#include <algorithm>
#include <cmath>

#include "foundation/array_kernels.h"
#include "foundation/exception_handling.h"
#include "foundation/messages.h"
#include "foundation/threads.h"

namespace {

// ScaleTypical multiplies |x_i| by this; for example x_i = 2 gives dxTypical_i ≈ 2.38e-5.
constexpr double typicalScale = 1.192092895507813e-5;
// The least weight Weights leaves; ControlObjectiveFunctions reports 7 instead of 6 exactly when
// the smallest weight sits on it.
constexpr double weightFloor = 1e-8;
constexpr double weightCeiling = 1e30;
// A largest |f_i| above this turns a solution into state 7 and makes the print-out add the
// dubious-solution line.
constexpr double residualLimit = 0.001;
// A largest residual at or below this counts as exact: the call operator returns 2 without
// restarting, and the restart loop stops.
constexpr double exactResidual = 1e-14;

}  // namespace

// The numerical Jacobian

void JacobianWorker::NumericalJacobianColumns(int jFirst, int jLast, const QorVector &x,
                                              const QorVector &dxTypical, const QorVector &f,
                                              QorMatrix *J) {
  // A thread given no columns has nothing to do.
  if (jFirst > jLast) return;
  const int n = x.Size();
  // Each worker has its own xh, fh and step fields; threads share x, f and dxTypical only for
  // reading, and each worker writes only columns jFirst..jLast.
  ChangeDimensions(n, &fh);
  hMin = 1e-8;
  sqrtEps = std::sqrt(2.220446049250313e-16);
  for (int j = jFirst; j <= jLast; ++j) {
    absX = std::fabs(x[j]);
    absDx = std::fabs(dxTypical[j]);
    // Example: x_j = 1000 and dxTypical_j = 0.0119 give h ≈ 1.49e-8 × 1000 = 1.49e-5; x_j = 0 and
    // dxTypical_j = 1 give 1.49e-8, which stays above hMin.
    h = sqrtEps * std::max(absX, absDx);
    if (h < hMin) h = hMin;
    // xh is copied from x for every column, so only component j differs from x.
    xh = x;
    xh[j] += h;
    system->EvaluateSystem(xh, fh);
    // fh becomes f(x + h e_j) − f, and column j is that difference divided by h.
    fh -= f;
    invH = 1. / h;
    for (int i = 1; i <= n; ++i) (*J)[i][j] = fh[i] * invH;
  }
}

void QorNonLinearSystemEngine::NumericalJacobian() {
  Trace("NumericalJacobian");
  const int n = numVariables;
  // QorShareEvaluations splits the column indices 1..n among the workers according to the measured
  // cost in jacobianCost; the lambda maps a thread index to its own worker.
  QorShareEvaluations(&jacobianCost, n, numThreads, QorSplitRule::remainderLast,
                      [&](int thread, int first, int last) {
                        workers[thread].NumericalJacobianColumns(first, last, x, dxTypical, f,
                                                                 &jacobian);
                      });
  // One evaluation per column is counted; f at x itself is not evaluated again, since the forward
  // differences reuse the current f.
  callsThisCall += n;
  callsTotal += n;
  if (traceLevel > 2) jacobian.PrintTitled("Jacobian");
}

// Set-up

QorNonLinearSystemEngine::QorNonLinearSystemEngine(const QorVector &start, const char *text)
    : classText(text), x0(start) {}

QorNonLinearSystemEngine::~QorNonLinearSystemEngine() = default;

bool QorNonLinearSystemEngine::Initialize(int minimumN) {
  numVariables = x0.Size();
  // Too few variables leave state -3, which the call operator only reports, never calling the
  // system.
  if (numVariables < minimumN) {
    QorFatalError("%s N must be >= 2", classText);
    numVariables = 0;
    nlsCalculationState = -3;
    return false;
  }
  const int n = numVariables;
  x = x0;
  dxTypical = x;
  // xStart keeps the start as given, before Controlxi clamps x into the bounds; dxTypical only
  // gets its size here and ScaleTypical rewrites it below.
  xStart = dxTypical;
  Controlxi();
  normX = x.Norm2();
  for (QorVector *v :
       {&f0, &f, &xi1, &fi1, &dx, &dxi1, &xOld, &fOld, &g, &weights, &errorWeights, &work, &work2})
    ChangeDimensions(n, v);
  ChangeDimensions(n, n, &jacobian);
  ScaleTypical();
  // callsTotal = 1 is what makes the first call operator evaluate f0 at x; that first evaluation
  // is the one already counted.
  callsTotal = callsThisCall = 1;
  quasiNewtonCount = newtonCount = gradientCount = gradientSinceReinit = 0;
  callsGradientSearch = callsMonoSearch = 0;
  analyticalJacobianCount = numericalJacobianCount = 0;
  gaussCount = lqCount = solutionCount = reinitializeCount = 0;
  ResetIteration();
  nlsCalculationState = 0;
  maxNewtonCalls = 100000;
  excludedMethod = 0;
  // ControlNewton multiplies by this to turn the norm of the weighted correction into a measure
  // independent of N.
  invSqrtN = 1. / std::sqrt(static_cast<double>(n));

  // The thread count the solver reports and keeps workers for, whatever the load; each
  // Jacobian's team is decided from its measured cost.
  numThreads = QorEnabledThreadCount();
  jacobianCost.Reset();
  // One worker per thread, each pointing back at this engine so that it can call EvaluateSystem.
  workers = std::make_unique<JacobianWorker[]>(numThreads);
  for (int t = 0; t < numThreads; ++t) workers[t].system = this;
  return true;
}

void QorNonLinearSystemEngine::ResetIteration() {
  maxCallsThisCall = 10000;
  const double rootN = std::sqrt(static_cast<double>(numVariables));
  // These tolerances grow with √N; for N = 4 they are 2e-25.
  tolPhiNewAbs = tolPhiW = tolStart = 1e-25 * rootN;
  tolPhiNewRel = 1.192092895507813e-7;
  nlsMethod = NEWTON;
  // LQ is abandoned, so the next Newton step tries the Gauss factorization first again.
  if (useLQ) MakeEmpty(&lq);
  useLQ = 0;
  singular = 0;
  restartRequest = stopped = restartImpossible = jacobianSupplied = 0;
  largeResidualsUnreported = 0;
  // Trace, weightsFixed, jacobianSupplied and restartImpossible are cleared here, so these
  // settings do not survive the restarts the call operator makes.
  traceSwitch = traceLevel = 0;
  weightsFixed = 0;
}

void QorNonLinearSystemEngine::ScaleTypical() {
  // Example: x_i = 2 gives 2.38e-5, x_i = -2 the same, and x_i = 0 gives 1.
  for (int i = 1; i <= numVariables; ++i)
    dxTypical[i] = x[i] == 0. ? 1. : std::fabs(x[i] * typicalScale);
}

void QorNonLinearSystemEngine::SetBounds(int kind, const QorVector &lower, const QorVector &upper) {
  // Bit 1 of kind requires lower to have N entries and bit 2 requires upper to have them; a kind
  // outside 0..3 or a wrong size is reported and the previous bounds stay.
  const bool lowerFits = !(kind & 1) || lower.Size() == numVariables;
  const bool upperFits = !(kind & 2) || upper.Size() == numVariables;
  if (kind < 0 || kind > 3 || !lowerFits || !upperFits) {
    QorFatalError("%s%s", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return;
  }
  boundsKind = kind;
  xMin = lower;
  xMax = upper;
  // The current x is clamped into the new bounds at once, and its norm is kept in step with it.
  Controlxi();
  normX = x.Norm2();
}

void QorNonLinearSystemEngine::SetTolerances(int kind, double absolute, double relative,
                                             const QorVector &absoluteVector,
                                             const QorVector &relativeVector) {
  // Same bit scheme as SetBounds; the values only take effect in ErrorWeightQorVector at the start
  // of the next step.
  const bool absoluteFits = !(kind & 1) || absoluteVector.Size() == numVariables;
  const bool relativeFits = !(kind & 2) || relativeVector.Size() == numVariables;
  if (kind < 0 || kind > 3 || !absoluteFits || !relativeFits) {
    QorFatalError("%swrong value of Tollerance", classText);
    return;
  }
  toleranceKind = kind;
  tolAbs = absolute;
  tolRel = relative;
  tolAbsVector = absoluteVector;
  tolRelVector = relativeVector;
}

// The call operator

signed char QorNonLinearSystemEngine::operator()(int maxCalls) {
  // A failed set-up or a stopped solver only reports: the user's system is not called again.
  if (nlsCalculationState < 0) {
    // After a failure every further call returns the same negative state.
    PrintErrorState();
    return static_cast<signed char>(nlsCalculationState);
  }
  // Only the very first call evaluates the start; phiW here is the plain norm of f compared with
  // tolStart, and a start already below it ends as 6 with no iteration.
  if (callsTotal == 1) {
    EvaluateSystem(x, f0);
    f = f0;
    fStart = f;
    phiW = f.Norm2();
    if (phiW < tolStart) {
      nlsCalculationState = 6;
      return 6;
    }
  }
  SolveGuarded(maxCalls);
  // A failure, a stop, the evaluation limit or the limit of Newton applications is returned
  // as it stands, whatever the residuals: a restart would hide it and exceed the caller's limit.
  if (nlsCalculationState < 0 || nlsCalculationState == 1 || nlsCalculationState == 8)
    return static_cast<signed char>(nlsCalculationState);
  // A residual that is not a number ends the call as -1.
  double m = LargestResidual();
  if (std::isnan(m)) {
    nlsCalculationState = -1;
    return -1;
  }
  if (ResidualState() != 7 && m <= exactResidual) {
    nlsCalculationState = 2;
    return 2;
  }
  // Restarts from the solution while each lowers the largest residual tenfold; bounded, since
  // a finite residual cannot fall tenfold more than a few hundred times.
  for (;;) {
    // Restart keeps all counters and totals but resets x0, the tolerances, the method and the
    // flags, and sets the state back to 0.
    Restart(x);
    SolveGuarded(10000);
    if (nlsCalculationState < 0) return static_cast<signed char>(nlsCalculationState);
    // A restart that spends its 10000 evaluations without converging counts as a failure.
    if (nlsCalculationState == 1) {
      nlsCalculationState = -1;
      return -1;
    }
    double mNew = LargestResidual();
    if (std::isnan(mNew)) {
      nlsCalculationState = -1;
      return -1;
    }
    // Example: m = 1e-6 and mNew = 5e-8 goes on, since 5e-8 < 1e-7; a following 2e-8 is not below
    // 5e-9, so the loop stops.
    if (mNew <= exactResidual || !(mNew < 0.1 * m)) break;
    m = mNew;
  }
  // The sequence ends as a solution; only residuals above the limit make it dubious, not a 7
  // that unbalanced weights left at a point whose residuals are small.
  nlsCalculationState = LargestResidual() > residualLimit ? 7 : 2;
  largeResidualsUnreported = nlsCalculationState == 7;
  return static_cast<signed char>(nlsCalculationState);
}

signed char QorNonLinearSystemEngine::SolveGuarded(int maxCalls) {
  Trace("operator ()");
  if (nlsCalculationState < 0) {
    PrintErrorState();
    return static_cast<signed char>(nlsCalculationState);
  }
  try {
    // An exception from the user's system marks the engine stopped with -2 and is rethrown, so
    // later calls only report.
    return NonLinearSolve(maxCalls);
  } catch (QorExceptionHandling &) {
    QorShowWarning("QorExceptionHandling");
    stopped = 1;
    nlsCalculationState = -2;
    throw;
  }
}

void QorNonLinearSystemEngine::Restart(const QorVector &point) {
  Trace("Restart");
  x0 = point;
  x = point;
  dxTypical = x;
  Controlxi();
  normX = x.Norm2();
  ScaleTypical();
  callsThisCall = 1;
  ResetIteration();
  nlsCalculationState = 0;
}

int QorNonLinearSystemEngine::ResidualState() const {
  // A residual above the limit reports 7; otherwise the current state stands.
  return LargestResidual() > residualLimit ? 7 : nlsCalculationState;
}

double QorNonLinearSystemEngine::LargestResidual() const {
  double m = 0;
  for (int i = 1; i <= f.Size(); ++i) {
    // Returns the NaN itself so that callers can test it with isnan.
    if (std::isnan(f[i])) return f[i];
    m = std::max(m, std::fabs(f[i]));
  }
  return m;
}

void QorNonLinearSystemEngine::CountedEvaluation(QorVector &point, QorVector &values) {
  EvaluateSystem(point, values);
  ++callsThisCall;
  ++callsTotal;
}

// The state machine

signed char QorNonLinearSystemEngine::NonLinearSolve(int maxCalls) {
  Trace("NonLinearSolve");
  // maxCalls bounds only this call; callsThisCall starts again from 0.
  maxCallsThisCall = maxCalls;
  callsThisCall = 0;
  // A fresh or restarted engine, or a restart request, enters state 1; any other finished state is
  // returned unchanged without another step.
  if (nlsCalculationState == 0 || restartRequest == 1) {
    nlsCalculationState = 1;
    restartRequest = 0;
  } else if (nlsCalculationState != 1) {
    return static_cast<signed char>(nlsCalculationState);
  }
  // A negative limit leaves state 1 and takes no step.
  if (maxCalls < 0) return 1;
  do {
    if (qorStopAll == 1) {
      QorShowWarning("The program has been stopped");
      nlsCalculationState = -2;
      stopped = 1;
      return -2;
    }
    // The error weights depend on |x_i|, so they are recomputed from the current x before every
    // step.
    if (!ErrorWeightQorVector()) {
      nlsCalculationState = -1;
      return -1;
    }
    bool ends = false;
    switch (nlsMethod) {
      case NEWTON:
        ends = Newton();
        break;
      case QUASI_NEWTON:
        ends = QuasiNewton();
        break;
      case MONODIMENSIONAL_FIRST:
        ends = MonodimensionalFirst();
        break;
      case MONODIMENSIONAL_SECOND:
        ends = MonodimensionalSecond();
        break;
      default:
        ends = Gradient();
        break;
    }
    if (ends) return static_cast<signed char>(nlsCalculationState);
  } while (callsThisCall <= maxCallsThisCall);
  return 1;
}

void QorNonLinearSystemEngine::EvaluateTrial() { CountedEvaluation(xi1, fi1); }

void QorNonLinearSystemEngine::StepAlong(const QorVector &direction, double lambda, int *counter) {
  for (int i = 1; i <= numVariables; ++i) xi1[i] = x[i] + lambda * direction[i];
  Controlxi1();
  EvaluateTrial();
  ++*counter;
}

void QorNonLinearSystemEngine::TakeTrialIfLower() {
  // Only a strictly lower phiW replaces the current point.
  if (phiWxi1 < phiW) {
    x = xi1;
    f = fi1;
    phiW = phiWxi1;
    normX = x.Norm2();
  }
}

bool QorNonLinearSystemEngine::Excluded(char method) {
  // Method codes: 1 the first line search, 2 the second, 3 the gradient search; Newton and
  // quasi-Newton cannot be excluded.
  if (excludedMethod != method) return false;
  nlsCalculationState = -5;
  return true;
}

bool QorNonLinearSystemEngine::Newton() {
  Trace("NEWTON");
  if (newtonCount >= maxNewtonCalls) {
    // Reaching maxNewtonCalls ends the run with state 8.
    nlsCalculationState = 8;
    return true;
  }
  ++newtonCount;
  // xOld and fOld keep the point before this step for the next quasi-Newton update.
  xOld = x;
  fOld = f;
  if (!jacobianSupplied) GetJacobianOfSystem();
  jacobianSupplied = 0;
  NewtonPrevision();
  // The weights come from the rows of the current Jacobian unless fixed, and phiW is recomputed
  // with them so that it compares with phiWxi1.
  if (!weightsFixed) Weights();
  phiW = WeightedHalfSquare(f, false);
  if (singular) phiLQ = WeightedHalfSquare(f, true);
  Sum(x, dx, &xi1);
  double c = ControlNewton();
  bool hit = Controlxi1Newton();
  EvaluateTrial();
  PhiNewInxi1();
  PhiWInxi1();
  // A correction whose weighted size is below 0.01 counts as converged, but never with a singular
  // Jacobian; the trial is kept only if its phiW is lower.
  if (c < 0.01 && !singular) {
    TakeTrialIfLower();
    nlsCalculationState = 2;
    return true;
  }
  // The factor 0.9999 requires a decrease of at least 0.01%.
  int accepted = AcceptTrial(0.9999);
  if (accepted < 0) return true;
  if (accepted > 0) {
    if (!singular) nlsMethod = QUASI_NEWTON;
    return false;
  }
  // A rejected full step that was clipped at a bound goes to the gradient search; otherwise the
  // search along dx begins.
  nlsMethod = hit ? GRADIENT : MONODIMENSIONAL_FIRST;
  return false;
}

bool QorNonLinearSystemEngine::QuasiNewton() {
  Trace("QUASI_NEWTON");
  ++quasiNewtonCount;
  QuasiNewtonPrevision();
  Sum(x, dx, &xi1);
  double c = ControlNewton();
  Controlxi1Newton();
  EvaluateTrial();
  PhiNewInxi1();
  PhiWInxi1();
  // A converged quasi-Newton correction with a singular Jacobian is checked again by a Newton step
  // with a newly evaluated Jacobian; otherwise it ends as 3.
  if (c < 0.01) {
    if (singular) {
      nlsMethod = NEWTON;
      return false;
    }
    TakeTrialIfLower();
    nlsCalculationState = 3;
    return true;
  }
  // Set before acceptance, so the next update uses the step from this point to whichever point
  // AcceptTrial leaves.
  xOld = x;
  fOld = f;
  int accepted = AcceptTrial(0.9999);
  if (accepted < 0) return true;
  // A rejected quasi-Newton step falls back to Newton.
  if (accepted == 0) nlsMethod = NEWTON;
  return false;
}

bool QorNonLinearSystemEngine::MonodimensionalFirst() {
  Trace("MONODIMENSIONAL_FIRST");
  if (Excluded(1)) return true;
  // lambdaNew and lambda2 hold phiW and phiNewxi1 of the full step here, so the second trial can
  // restore them.
  lambdaNew = phiW;
  lambda2 = phiNewxi1;
  // With a zero Newton correction at the full step, the ratio would give λ = 1 and repeat that
  // step, so the gradient search is taken instead.
  if (phiNewxi1 == 0.) {
    nlsMethod = GRADIENT;
    return false;
  }
  for (int trial = 1; trial <= 2; ++trial) {
    if (trial == 1) {
      // Example: phiNew = 1 and phiNewxi1 = 3 give λ = 0.25; phiNewxi1 = 20 gives 0.048, raised to
      // 0.1 just below.
      lambda1 = phiNew / (phiNew + phiNewxi1);
    } else {
      phiW = lambdaNew;
      phiNewxi1 = lambda2;
      lambda1 = phiW / (phiWxi1 + phiW);
    }
    if (lambda1 < 0.1) lambda1 = 0.1;
    // phiLambda2 keeps phiW of the previous trial point for the cubic fit of
    // MonodimensionalSecond.
    phiLambda2 = phiWxi1;
    StepAlong(dx, lambda1, &callsMonoSearch);
    if (trial == 1) {
      PhiNewInxi1();
      phiLambda1 = phiNewxi1;
    } else {
      PhiWInxi1();
      phiLambda1 = phiWxi1;
    }
    int accepted = AcceptTrial(0.9999);
    if (accepted < 0) return true;
    if (accepted > 0) {
      nlsMethod = QUASI_NEWTON;
      return false;
    }
  }
  nlsMethod = MONODIMENSIONAL_SECOND;
  return false;
}

bool QorNonLinearSystemEngine::MonodimensionalSecond() {
  Trace("MONODIMENSIONAL_SECOND");
  if (Excluded(2)) return true;
  lambda2 = 1.;
  // Doubling phiNewxi1 keeps the phiNew test from accepting while phiNew is positive, so only phiW
  // (or phiLQ) decides in these passes.
  phiNewxi1 = 2. * phiNew;
  for (int pass = 1; pass <= 3; ++pass) {
    const double phi0 = phiW, l1 = lambda1, l2 = lambda2, p1 = phiLambda1, p2 = phiLambda2;
    // a1 and a2 fit the model φ(λ) = φ0 − 2φ0λ + bλ² + aλ³ through (l1, p1) and (l2, p2); each
    // equals a·l + b.
    const double a1 = (p1 - phi0 + 2. * l1 * phi0) / (l1 * l1);
    const double a2 = (p2 - phi0 + 2. * l2 * phi0) / (l2 * l2);
    const double a = (a1 - a2) / (l1 - l2);
    const double b = (l1 * a2 - l2 * a1) / (l1 - l2);
    // d is the discriminant of φ′(λ) = 0, that is 3aλ² + 2bλ − 2φ0 = 0; a negative one is taken as
    // 0.
    double d = b * b + 6. * a * phi0;
    if (d < 0.) d = 0.;
    double lambda;
    // Without a cubic term, half of l1; for b ≥ 0 the root is written as 2φ0/(√d + b) to avoid
    // subtracting nearly equal numbers.
    if (a == 0.)
      lambda = l1 / 2.;
    else if (b == 0. && d == 0.)
      lambda = 0.1 * lambdaNew;
    else if (b < 0.)
      lambda = (std::sqrt(d) - b) / (3. * a);
    else
      lambda = 6. * a * phi0 / (3. * a * (std::sqrt(d) + b));
    // The new λ stays within 10% to 50% of the last one; for l1 = 0.25 that is 0.025 to 0.125.
    if (lambda < 0.1 * l1) lambda = 0.1 * l1;
    if (lambda > 0.5 * l1) lambda = 0.5 * l1;
    lambdaNew = lambda;
    // The last trial becomes the second point of the next fit.
    lambda2 = l1;
    phiLambda2 = p1;
    lambda1 = lambda;
    StepAlong(dx, lambda, &callsMonoSearch);
    PhiWInxi1();
    phiLambda1 = phiWxi1;
    int accepted = AcceptTrial(1.);
    if (accepted < 0) return true;
    if (accepted > 0) {
      // The descent goes on from the accepted point as after three rejected passes.
      nlsMethod = GRADIENT;
      return false;
    }
  }
  nlsMethod = GRADIENT;
  return false;
}

bool QorNonLinearSystemEngine::Gradient() {
  Trace("GRADIENT");
  if (Excluded(3)) return true;
  if (restartImpossible) {
    nlsCalculationState = -4;
    return true;
  }
  ++gradientCount;
  ++gradientSinceReinit;
  // The fourth gradient search since the last re-initialization re-initializes instead; once four
  // re-initializations have been made, the run fails with -1.
  if (gradientSinceReinit >= 4) {
    if (reinitializeCount >= 4) {
      nlsCalculationState = -1;
      return true;
    }
    ReInitialize();
    return false;
  }
  // work holds −w_i² f_i, so g is the descent direction of the weighted half-square through the
  // Jacobian.
  for (int i = 1; i <= numVariables; ++i) work[i] = -(weights[i] * weights[i] * f[i]);
  TProduct(jacobian, work, &g);
  Product(jacobian, g, &work);
  normGradient = g.Norm2();
  double v = work.Norm2();
  if (v == 0.) v = 1.;
  // Example: ‖g‖ = 3 and ‖Jg‖ = 6 give λ = 0.25.
  double lambda = (normGradient / v) * (normGradient / v);
  // A zero gradient takes no step; the state machine comes back here, and the pass counts toward
  // the fourth.
  if (normGradient == 0.) return false;
  // Example: normX = 10 and ‖g‖ = 2 raise λ to at least 0.005.
  if (lambda < 0.001 * normX / normGradient) {
    lambda = 0.001 * normX / normGradient;
    lambdaNew = lambda;
  }
  int passes = 1;
  if (GradientWalk(lambda, &passes)) return true;
  return CoordinateProbes(&passes);
}

bool QorNonLinearSystemEngine::GradientWalk(double lambda, int *passes) {
  // The walk doubles its step while it is accepted; the evaluation limit also ends it.
  do {
    StepAlong(g, lambda, &callsGradientSearch);
    PhiWInxi1();
    // 1.1·phiNew keeps the phiNew test from accepting while phiNew is positive, so acceptance
    // rests on phiW, or phiLQ when singular.
    phiNewxi1 = 1.1 * phiNew;
    int accepted = AcceptTrial(1.);
    if (accepted < 0) return true;
    if (accepted == 0) return false;
    // passes counts accepted steps plus one; CoordinateProbes fails the run while it stays 1.
    ++*passes;
    lambda *= 2.;
  } while (callsThisCall <= maxCallsThisCall);
  return false;
}

bool QorNonLinearSystemEngine::CoordinateProbes(int *passes) {
  const int n = numVariables;
  int im = 1;
  const double m = g.MaxAbs(&im);
  // With a zero component, every component except the largest becomes 0.1 of the largest, and an
  // all-zero g becomes all ones.
  if (g.MinAbs() == 0.) {
    for (int i = 1; i <= n; ++i)
      if (m == 0.)
        g[i] = 1.;
      else if (i != im)
        g[i] = 0.1 * m;
  }
  // Every third gradient search since re-initialization probes with all components equal.
  if (gradientSinceReinit % 3 == 0) g = 1.;
  for (int c = 1; c <= n; ++c) {
    g.MaxAbs(&im);
    // The probe step is 0.001 of the larger of |x_i| and its typical size, e.g. 0.01 for x_i = 10.
    double lambda = 0.001 * std::max(std::fabs(x[im]), std::fabs(dxTypical[im]));
    // Zeroing the chosen component makes the next MaxAbs pick another coordinate.
    g[im] = 0.;
    xi1 = x;
    int acceptedProbes = 0;
    // At most 20 probes per coordinate: an accepted probe doubles the step, the first rejection
    // reverses its sign, and a later rejection ends the coordinate.
    for (int j = 1; j <= 20; ++j) {
      xi1[im] += lambda;
      Controlxi1();
      EvaluateTrial();
      ++callsGradientSearch;
      PhiWInxi1();
      phiNewxi1 = 1.1 * phiNew;
      int accepted = AcceptTrial(1.);
      if (accepted < 0) return true;
      if (accepted > 0) {
        ++acceptedProbes;
        lambda *= 2.;
      } else if (j == 1) {
        lambda = -lambda;
      } else {
        break;
      }
    }
    // Any accepted probe counts as progress; before the third gradient search since
    // re-initialization, control returns to Newton at once.
    if (acceptedProbes > 0) {
      *passes = 2;
      if (gradientSinceReinit < 3) {
        nlsMethod = NEWTON;
        return false;
      }
    }
  }
  // Neither the walk nor any probe moved x, so the run fails and the best values are printed.
  if (*passes == 1) {
    nlsCalculationState = -1;
    PrintErrorState();
    return true;
  }
  nlsMethod = NEWTON;
  return false;
}

// Acceptance and convergence

int QorNonLinearSystemEngine::AcceptTrial(double factor) {
  if (!ControlPrevision(factor)) return 0;
  // Convergence is tested only after an accepted trial.
  return ControlObjectiveFunctions() ? -1 : 1;
}

bool QorNonLinearSystemEngine::ControlPrevision(double factor) {
  Trace("ControlPrevision");
  // Accepts when phiW falls by the factor, or the Newton correction does without a singular
  // Jacobian, or the LQ-restricted half-square does with one.
  bool accept = phiWxi1 <= factor * phiW || (!singular && phiNewxi1 <= factor * phiNew) ||
                (singular && phiLQxi1 <= factor * phiLQ);
  if (!accept) return false;
  x = xi1;
  f = fi1;
  // dx becomes the trial's correction, so the next search or update starts from it.
  dx = dxi1;
  phiW = phiWxi1;
  phiNew = phiNewxi1;
  if (singular) phiLQ = phiLQxi1;
  normX = x.Norm2();
  return true;
}

double QorNonLinearSystemEngine::ControlNewton() {
  Trace("ControlNewton");
  // Each component of the correction is scaled by its error weight; a correction of 1e-8 with
  // weight 1e4 contributes 1e-4.
  for (int i = 1; i <= numVariables; ++i) work2[i] = dx[i] * errorWeights[i];
  return work2.Norm2() * invSqrtN;
}

bool QorNonLinearSystemEngine::ControlObjectiveFunctions() {
  Trace("ControlObjectiveFunctions");
  // State 5 needs a Newton correction small against normX or absolute, and never with a singular
  // Jacobian.
  if ((phiNew < normX * tolPhiNewRel || phiNew < tolPhiNewAbs) && !singular)
    nlsCalculationState = 5;
  // A phiW below tolPhiW overrides with 6, or 7 when a weight sits on the floor.
  if (phiW < tolPhiW) nlsCalculationState = weights.Min() == weightFloor ? 7 : 6;
  return nlsCalculationState != 1;
}

// Step operations

void QorNonLinearSystemEngine::NewtonPrevision() {
  Trace("NewtonPrevision");
  // dx = −f is the right side of J·dx = −f.
  dx = f;
  dx *= -1.;
  ++solutionCount;
  if (useLQ == 0) {
    gauss = jacobian;
    Solve(&gauss, &dx);
    ++gaussCount;
    // A singular or ill-conditioned Gauss factorization switches to LQ for the rest of the run,
    // until a restart or re-initialization resets useLQ.
    if (IsSingular(gauss) || ConditionNumber(gauss) >= 1e16) useLQ = 1;
    if (useLQ == 1) {
      MakeEmpty(&gauss);
      // The Gauss solve overwrote dx, so the right side is rebuilt for the LQ solve.
      dx = f;
      dx *= -1.;
    }
  }
  SolveCorrection(useLQ == 1);
}

void QorNonLinearSystemEngine::SwitchToLQ() {
  // diagonalL keeps the diagonal of L, whose zero entries mark the rows WeightedHalfSquare skips
  // when independentOnly is set.
  lq = jacobian;
  Solve(&lq, &dx);
  ++lqCount;
  lq.GetDiagonal(&diagonalL);
  singular = IsSingular(lq);
  if (ConditionNumber(lq) >= 1e16) singular = 1;
}

void QorNonLinearSystemEngine::SolveCorrection(bool factorAgain) {
  if (useLQ == 1) {
    if (factorAgain)
      SwitchToLQ();
    else
      Solve(&lq, &dx);
  }
  phiNew = dx.Norm2();
  // Example: normX = 3 and ‖dx‖ = 8 divide dx by 2, leaving a norm of 4.
  if (phiNew > normX + 1.) {
    dx /= phiNew / (normX + 1.);
    phiNew = dx.Norm2();
  }
}

void QorNonLinearSystemEngine::QuasiNewtonPrevision() {
  Trace("QuasiNewtonPrevision");
  // xOld becomes the step s = x − xOld, and fOld below becomes y = f − fOld.
  xOld *= -1.;
  xOld += x;
  normStep = xOld.Norm2();
  // Steps shorter than 0.0001·‖x‖ skip the update and reuse the existing factorization.
  bool update = normStep >= 0.0001 * normX;
  if (update) {
    fOld *= -1.;
    fOld += f;
    Product(jacobian, xOld, &work);
    work *= -1.;
    // work = y − J·s, the secant residual from which the rank-one update of the Jacobian is built.
    work += fOld;
    SumRankOne(work, xOld, normStep * normStep, &jacobian);
    xOld = x;
    fOld = f;
  }
  dx = f;
  dx *= -1.;
  ++solutionCount;
  if (update && useLQ == 0) {
    ++gaussCount;
    gauss = jacobian;
  }
  // Without an update, gauss still holds the factorization from before.
  if (useLQ == 0) Solve(&gauss, &dx);
  SolveCorrection(update);
}

void QorNonLinearSystemEngine::PhiNewInxi1() {
  Trace("PhiNewInxi1");
  // The correction at the trial point is solved with the current factorization, without a new
  // Jacobian.
  dxi1 = fi1;
  dxi1 *= -1.;
  if (useLQ == 1)
    Solve(&lq, &dxi1);
  else
    Solve(&gauss, &dxi1);
  ++solutionCount;
  phiNewxi1 = dxi1.Norm2();
}

void QorNonLinearSystemEngine::PhiWInxi1() {
  Trace("PhiWInxi1");
  phiWxi1 = WeightedHalfSquare(fi1, false);
  if (singular) phiLQxi1 = WeightedHalfSquare(fi1, true);
}

double QorNonLinearSystemEngine::WeightedHalfSquare(const QorVector &values,
                                                    bool independentOnly) const {
  double sum = 0;
  for (int i = 1; i <= numVariables; ++i) {
    // With independentOnly, rows whose L diagonal is zero do not count.
    if (independentOnly && diagonalL[i] == 0.) continue;
    double wf = weights[i] * values[i];
    // Example: weights (1, 0.5) and values (2, 4) give 0.5·(4 + 4) = 4.
    sum += wf * wf;
  }
  return 0.5 * sum;
}

bool QorNonLinearSystemEngine::ErrorWeightQorVector() {
  Trace("ErrorWeightQorVector");
  if (toleranceKind < 0 || toleranceKind > 3) {
    QorFatalError("%swrong value of Tollerance", classText);
    return false;
  }
  for (int i = 1; i <= numVariables; ++i) {
    // Kind 2 or 3 takes the relative tolerance per variable; odd kinds take the absolute tolerance
    // per variable.
    double r = toleranceKind >= 2 ? tolRelVector[i] : tolRel;
    double a = (toleranceKind & 1) ? tolAbsVector[i] : tolAbs;
    // |x_i|: a weight taken with the sign of x could be negative or divide by zero.
    double denominator = r * std::fabs(x[i]) + a;
    if (denominator == 0.) {
      QorFatalError("%swrong value of Tollerance", classText);
      return false;
    }
    // Example: r = 1e-6, a = 0 and x_i = 100 give a weight of 1e4; a zero denominator is reported
    // and ends the run with -1.
    errorWeights[i] = 1. / denominator;
  }
  return true;
}

void QorNonLinearSystemEngine::Weights() {
  Trace("Weights");
  const int n = numVariables;
  // Each weight starts as the norm of the Jacobian's row i.
  for (int i = 1; i <= n; ++i) weights[i] = SqrtSumSqr(n, jacobian.RowAddress(i));
  const double largest = weights.Max();
  // Row norms above 1e30 are capped.
  if (largest > weightCeiling)
    for (int i = 1; i <= n; ++i) weights[i] = std::min(weights[i], weightCeiling);
  // An all-zero Jacobian gives every equation weight 1.
  if (largest == 0.) {
    weights = 1.;
    return;
  }
  double m = weights.Min();
  if (m == 0.) m = 1.;
  for (int i = 1; i <= n; ++i) {
    // Each row is scaled to the smallest nonzero row norm: norms (2, 4, 8) give weights (1, 0.5,
    // 0.25), and a zero row gets 1.
    weights[i] = weights[i] == 0. ? 1. : m / weights[i];
    if (weights[i] < weightFloor) weights[i] = weightFloor;
  }
}

void QorNonLinearSystemEngine::Controlxi() {
  Trace("Controlxi");
  for (int i = 1; i <= x.Size() && boundsKind != 0; ++i) {
    // Clamps x itself; trial points are reflected instead by Controlxi1.
    if ((boundsKind & 1) && x[i] < xMin[i]) x[i] = xMin[i];
    if ((boundsKind & 2) && x[i] > xMax[i]) x[i] = xMax[i];
  }
}

void QorNonLinearSystemEngine::Controlxi1() {
  Trace("Controlxi1");
  for (int i = 1; i <= numVariables && boundsKind != 0; ++i) {
    double &t = xi1[i];
    if (boundsKind == 1) {
      // A trial below a lower bound is reflected back across it: xMin = 0 and t = -0.3 give 0.3.
      if (t < xMin[i]) t = 2. * xMin[i] - t;
    } else if (boundsKind == 2) {
      if (t > xMax[i]) t = 2. * xMax[i] - t;
    } else {
      if (t < xMin[i]) {
        t = 2. * xMin[i] - t;
        // If reflection overshoots the other bound, the trial sits on the bound crossed: with [0,
        // 0.2], t = -0.3 becomes 0.
        if (t > xMax[i]) t = xMin[i];
      }
      if (t > xMax[i]) {
        t = 2. * xMax[i] - t;
        if (t < xMin[i]) t = xMax[i];
      }
    }
  }
}

bool QorNonLinearSystemEngine::Controlxi1Newton() {
  Trace("Controlxi1Newton");
  bool hit = false;
  for (int i = 1; i <= numVariables && boundsKind != 0; ++i) {
    // Touching a bound also counts as a hit, which sends a rejected Newton step to the gradient
    // search.
    if ((boundsKind & 1) && xi1[i] <= xMin[i]) {
      xi1[i] = xMin[i];
      hit = true;
    }
    if ((boundsKind & 2) && xi1[i] >= xMax[i]) {
      xi1[i] = xMax[i];
      hit = true;
    }
  }
  return hit;
}

void QorNonLinearSystemEngine::ReInitialize() {
  Trace("ReInitialize");
  ++reinitializeCount;
  bool zeros = false;
  // The first re-initialization replaces zero start components by 1; if it changed any, the signs
  // stay.
  if (reinitializeCount == 1)
    for (int i = 1; i <= numVariables; ++i)
      if (x0[i] == 0.) {
        x0[i] = 1.;
        zeros = true;
      }
  if (!zeros)
    for (int i = 1; i <= numVariables; ++i)
      if (reinitializeCount % 2 == 1 || i % 2 == 1) x0[i] = -x0[i];
  x = x0;
  Controlxi();
  normX = x.Norm2();
  // The new f is counted here; the Jacobian is rebuilt by the Newton step that follows.
  CountedEvaluation(x, f0);
  f = f0;
  gradientSinceReinit = 0;
  nlsMethod = NEWTON;
  if (useLQ) MakeEmpty(&lq);
  useLQ = 0;
  singular = 0;
  weightsFixed = 0;
  restartRequest = stopped = restartImpossible = jacobianSupplied = 0;
  maxNewtonCalls = 100000;
  excludedMethod = 0;
}

void QorNonLinearSystemEngine::GetJacobianOfSystem() {
  Trace("GetJacobian");
  if (jacobianKind == 1) {
    ++analyticalJacobianCount;
    EvaluateJacobian(x, jacobian);
  } else {
    ++numericalJacobianCount;
    NumericalJacobian();
  }
}

// Print-out

const char *QorNonLinearSystemEngine::StateText(int state) {
  // Indexed directly by states 0 through 8.
  static const char *const texts[] = {
      "\nStart conditions",
      "\nThe maximum number of functions calls has been performed",
      "\nThe Newton correction has reached the required precision",
      "\nThe Quasi Newton correction has reached the required precision",
      "\nThe Gradient has reached the required precision",
      "\nThe Objective function phiNew has reached the required precision",
      "\nThe Objective function phiW has reached the required precision",
      "\nThe Objective function phiNew has reached the required precision,\nBUT THE SOLUTION "
      "IS DUBIOUS,\nsince the functions' residuals are highly unbalanced.",
      "\nThe search has been stopped \nbecause the number of Newton calls has reached its "
      "maximum value"};
  static const char *const failures[] = {
      "\nIt has been impossible to reach the solution", "\nThe search has been stopped",
      "\nThe object is not initialized",
      "\nIt has been impossible to reach the solution in Restart",
      "\nComputation stopped for bad convergence"};
  if (state >= 0 && state <= 8) return texts[state];
  // -1 maps to the first failure text and -5 to the fifth.
  if (state >= -5 && state < 0) return failures[-state - 1];
  return nullptr;
}

void QorNonLinearSystemEngine::Trace(const char *task) const {
  if (traceSwitch == 1) QorPrintMessage("\n*** NLSTask: %s", task);
}

void QorNonLinearSystemEngine::PrintStatistics() {
  QorPrintMessage("\nNumber of system evaluations in this call %d", callsThisCall);
  QorPrintMessage("\nTotal number of system evaluations %d", callsTotal);
  QorPrintMessage("\nNumber of system evaluations in monodimensional search %d", callsMonoSearch);
  QorPrintMessage("\nNumber of system evaluations for monodimensional gradient search %d",
                  callsGradientSearch);
  QorPrintMessage("\nNumber of system evaluations for numerical Jacobian %d",
                  numericalJacobianCount * numVariables);
  QorPrintMessage("\nNumber of Newton method applications %d", newtonCount);
  QorPrintMessage("\nNumber of Quasi Newton method applications %d", quasiNewtonCount);
  QorPrintMessage("\nNumber of analytical Jacobian evaluations %d", analyticalJacobianCount);
  QorPrintMessage("\nNumber of numerical Jacobian evaluations %d", numericalJacobianCount);
  QorPrintMessage("\nNumber of Gradient searches %d", gradientCount);
  QorPrintMessage("\nNumber of Gauss factorizations %d", gaussCount);
  QorPrintMessage("\nNumber of LQ factorizations %d", lqCount);
  QorPrintMessage("\nNumber of linear system solutions %d", solutionCount);
  QorWaitKey();
}

void QorNonLinearSystemEngine::PrintSolutionAndState() {
  x.PrintTitled("x Solution");
  QorWaitKey();
  f.PrintTitled("f Solution");
  QorWaitKey();
  weights.PrintTitled("Weights in PH");
  QorWaitKey();
  QorPrintMessage("\n\nnlsCalculationState %d", nlsCalculationState);
  const char *text = StateText(nlsCalculationState);
  if (!text) {
    QorFatalError("%s Wrong value of nlsCalculationState", classText);
    return;
  }
  QorPrintMessage("%s", text);
  double m = LargestResidual();
  // Also true for a NaN residual; the line is skipped only when state 7 was already set and its
  // line printed.
  if (!(m <= residualLimit) && (nlsCalculationState != 7 || largeResidualsUnreported)) {
    QorPrintMessage("\nTHE SOLUTION IS DUBIOUS\nsince some functions' residuals are large: %e", m);
    nlsCalculationState = 7;
    largeResidualsUnreported = 0;
  }
  QorWaitKey();
}

void QorNonLinearSystemEngine::PrintErrorState() {
  Trace("QorPrintErrorState");
  QorPrintMessage("%s", classText);
  const char *text = StateText(nlsCalculationState);
  // Only failures show a warning, and only -1 prints the best point reached.
  if (nlsCalculationState < 0 && text) QorShowWarning("%s", text);
  if (nlsCalculationState == -1) {
    x.PrintTitled("x Best Values");
    QorWaitKey();
    f.PrintTitled("f Best Values");
    QorWaitKey();
    weights.PrintTitled("Weights in PH");
    QorWaitKey();
  }
  QorPrintMessage("\n");
}
