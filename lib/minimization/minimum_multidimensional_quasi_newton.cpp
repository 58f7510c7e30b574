// The quasi-Newton method: B, an approximation of the Hessian, is held as a Gill-Murray
// factorization factored in place and updated on its factors; steps go along the solution of
// B d = -g, doubled while they improve, then a quadratic and a cubic search along d; the true
// or a difference Hessian replaces B when the updates go wrong.

#include <cmath>
#include <utility>

#include "foundation/machine.h"
#include "minimization/minimum_multidimensional.h"

namespace {

const char *const quasiNewtonTaskNames[] = {
    "QUASI_NEWTON_INITIALIZE", "QUASI_NEWTON_UPDATE",   "QUASI_NEWTON", "NEWTON",
    "MONODIMENSIONAL_FIRST",   "MONODIMENSIONAL_SECOND"};

// The difference steps: sqrt(2^-52) for first derivatives, (2^-52)^(1/3) for second ones, and
// the square root of the smallest normalized double for a step that would be 0.
constexpr double forwardStep = 1.4901161193847656e-8;
constexpr double centralStep = 6.055454452393343e-6;
constexpr double zeroStep = 1.4916681462400413e-154;
// |gs| and |ys| at or below it give no update.
constexpr double smallestProduct = 1e-20;
// Limits of the step scale.
constexpr double smallestScale = 1e-80;
constexpr double largestScale = 1000;
constexpr int doublingTrials = 10;
constexpr int restarts = 5;
constexpr int maxGradientEvaluations = 20000;

// The larger of a and b, b when a is not a number.
double AtLeast(double a, double b) { return a > b ? a : b; }

}  // namespace

// Set-ups

QorMinimizationQuasiNewton::QorMinimizationQuasiNewton()
    : QorMinimumMultidimensional("QorMinimizationQuasiNewton") {}

QorMinimizationQuasiNewton::QorMinimizationQuasiNewton(QorVector x0, QorMultiFunction f)
    : QorMinimizationQuasiNewton() {
  SetUp(x0, f, nullptr, nullptr);
}

QorMinimizationQuasiNewton::QorMinimizationQuasiNewton(QorVector x0, QorMultiFunction f,
                                                       QorGradientFunction gradient)
    : QorMinimizationQuasiNewton() {
  SetUp(x0, f, gradient, nullptr);
}

QorMinimizationQuasiNewton::QorMinimizationQuasiNewton(QorVector x0, QorMultiFunction f,
                                                       QorGradientFunction gradient,
                                                       QorHessianFunction hessian)
    : QorMinimizationQuasiNewton() {
  SetUp(x0, f, gradient, hessian);
}

void QorMinimizationQuasiNewton::operator()(QorVector x0, QorMultiFunction f) {
  SetUp(x0, f, nullptr, nullptr);
}

void QorMinimizationQuasiNewton::operator()(QorVector x0, QorMultiFunction f,
                                            QorGradientFunction gradient) {
  SetUp(x0, f, gradient, nullptr);
}

void QorMinimizationQuasiNewton::operator()(QorVector x0, QorMultiFunction f,
                                            QorGradientFunction gradient,
                                            QorHessianFunction hessian) {
  SetUp(x0, f, gradient, hessian);
}

void QorMinimizationQuasiNewton::SetUp(QorVector &x0, QorMultiFunction function,
                                       QorGradientFunction gradientFunctionIn,
                                       QorHessianFunction hessianFunctionIn) {
  xMin = std::move(x0);
  xStart = xMin;
  ClearCounters();
  f = function;
  fSolution = fStart = Evaluate(xMin);
  numVariables = xMin.Size();
  derivativeKind = gradientFunctionIn == nullptr ? 0 : hessianFunctionIn == nullptr ? 1 : 2;
  gradientFunction = gradientFunctionIn;
  hessianFunction = derivativeKind == 2 ? hessianFunctionIn : nullptr;
  // A simplex of an earlier problem is dropped.
  vertex.clear();
  fVertex.clear();
  quasiNewtonTask = QUASI_NEWTON_INITIALIZE;
  restartCount = 0;
  quasiNewtonMode = 1;
  methodsUsed = 1;
  traceOn = subTaskTraceOn = 0;
  if (!InitializeQuasiNewton()) {
    // Under an error mode that returns, the object stays without a function: runs are refused.
    f = nullptr;
    return;
  }
  maxNewtonCalls = 100000;
}

bool QorMinimizationQuasiNewton::InitializeQuasiNewton() {
  Trace("InitializeQuasiNewton");
  const int n = numVariables;
  if (n <= 1) {
    QorFatalError("%s N must be >= 2", classText);
    return false;
  }
  ChangeDimensions(n, &gradient);
  ChangeDimensions(n, &direction);
  if (derivativeKind != 2) {
    ChangeDimensions(n, &hStep);
    ChangeDimensions(n, &fPlus);
  }
  ChangeDimensions(n, n, &factorization);
  ChangeDimensions(n, &xTypical);
  xTypical = 1.0;
  fTypical = std::fabs(1.192e-7 * fSolution);
  if (fTypical == 0) fTypical = 1.0488088481701515e-19;
  gradientRequest = 1;
  GRAD_TOL = 1.192e-6;
  static const double newtonTolerance = std::sqrt(1.192e-7);
  NEW_TOL = newtonTolerance;
  exitCause = -1;
  qorStop = 0;
  fToll = -QOR_BIG;
  return true;
}

// The run

signed char QorMinimizationQuasiNewton::MinimumSolve(int maxIter) {
  Trace("MinimumSolve");
  return quasiNewtonMode == 1 ? QuasiNewtonMethod(maxIter) : SimplexMethod(maxIter);
}

signed char QorMinimizationQuasiNewton::QuasiNewtonMethod(int maxIter) {
  Trace("QuasiNewtonMethod");
  if (exitCause == 0) return 0;
  maxIterations = maxIter;
  if (iterTotal != 1 && fToll > fSolution) return exitCause = 3;
  if (maxIterations < 1) maxIterations = 100000;
  iterInCall = 0;
  // A current value that is not a number is never improved on.
  if (std::isnan(fSolution)) return exitCause = 0;
  for (;;) {
    if (qorStopAll == 1) {
      qorStop = 1;
      return exitCause = 51;
    }
    exitCause = ControlQorMinimum();
    if (exitCause >= 0) return exitCause;
    if (QuasiNewtonSubTask()) return exitCause;
    if (iterInCall > maxIterations) return exitCause = 1;
  }
}

bool QorMinimizationQuasiNewton::QuasiNewtonSubTask() {
  SubTaskTrace(quasiNewtonTaskNames[quasiNewtonTask]);
  switch (quasiNewtonTask) {
    case QUASI_NEWTON_INITIALIZE:
      return QuasiNewtonInitialize();
    case QUASI_NEWTON_UPDATE:
      return QuasiNewtonUpdate();
    case QUASI_NEWTON:
      return QuasiNewtonStep();
    case NEWTON:
      return Newton();
    case MONODIMENSIONAL_FIRST:
      MonodimensionalFirst();
      return false;
    default:
      return MonodimensionalSecond();
  }
}

// B = I and the steepest descent, unless the gradient test is met at the start.
bool QorMinimizationQuasiNewton::QuasiNewtonInitialize() {
  const int n = numVariables;
  ChangeDimensions(n, n, &factorization);
  gradientRequest = 1;
  GetGradient();
  for (int i = 1; i <= n; ++i) factorization(i, i) = 1.0;
  if (ControlGradient() == 2) {
    exitCause = iterTotal >= 2 * n ? 2 : 6;
    return true;
  }
  gradientRequest = 0;
  updateCount = 0;
  NextDirection();
  return false;
}

// d solves B d = -g and is scaled by FindAlfa; a vanishing scale calls for the Hessian.
void QorMinimizationQuasiNewton::NextDirection() {
  Negation(gradient, &xWork);
  Solve(&factorization, xWork, &direction);
  alfa = FindAlfa();
  if (alfa < smallestScale) {
    quasiNewtonTask = NEWTON;
    return;
  }
  direction *= alfa;
  quasiNewtonTask = QUASI_NEWTON;
}

// Adopts the trial point and updates B by BFGS on its factors.
bool QorMinimizationQuasiNewton::QuasiNewtonUpdate() {
  updateCount++;
  Difference(xTrial, xPrevious, &deltaX);
  gs = Dot(gradientPrevious, deltaX);
  if (std::fabs(gs) <= smallestProduct) return NextIsNewton();
  xMin = xTrial;
  fSolution = fTrial;
  gradientRequest = 1;
  GetGradient();
  gradientRequest = 0;
  if (ControlGradient() == 2) return NextIsNewton();
  Difference(gradient, gradientPrevious, &deltaG);
  ys = Dot(deltaG, deltaX);
  if (std::fabs(ys) <= smallestProduct) return NextIsNewton();
  // deltaX = alfa B^-1 (-gradientPrevious), so this is B - (B s)(B s)'/(s'B s) + y y'/(y's).
  RankTwoUpdate(&factorization, 1 / ys, deltaG, alfa / gs, gradientPrevious);
  Negation(gradient, &xWork);
  Solve(&factorization, xWork, &direction);
  alfa = FindAlfa();
  if (alfa > largestScale) {
    if (factorization.GetDefinitenessFlag() == 1) {
      exitCause = 4;
      return true;
    }
    return NextIsNewton();
  }
  if (alfa < smallestScale) return NextIsNewton();
  direction *= alfa;
  quasiNewtonTask = QUASI_NEWTON;
  return false;
}

bool QorMinimizationQuasiNewton::NextIsNewton() {
  quasiNewtonTask = NEWTON;
  return false;
}

// Trials at x + d, x + 3d, x + 7d, ... while they improve, at most ten.
bool QorMinimizationQuasiNewton::QuasiNewtonStep() {
  xPrevious = xMin;
  gradientPrevious = gradient;
  slope = Dot(gradient, direction);
  for (trialCount = 1; trialCount <= doublingTrials;) {
    Sum(xMin, direction, &xTrial);
    fTrial = Evaluate(xTrial);
    if (!(fTrial < fSolution)) break;
    xMin = xTrial;
    fSolution = fTrial;
    direction *= 2.0;
    trialCount++;
  }
  if (trialCount == 1) {
    if (alfa < smallestScale) {
      exitCause = 5;
      return true;
    }
    quasiNewtonTask = MONODIMENSIONAL_FIRST;
    return false;
  }
  alfa *= std::ldexp(1.0, trialCount - 1) - 1;
  xTrial = xMin;
  fTrial = fSolution;
  quasiNewtonTask = updateCount < numVariables + 5 ? QUASI_NEWTON_UPDATE : QUASI_NEWTON_INITIALIZE;
  return false;
}

bool QorMinimizationQuasiNewton::Newton() {
  const int n = numVariables;
  ChangeDimensions(n, n, &factorization, 1);
  if (hessianEvaluations >= maxNewtonCalls) {
    exitCause = -4;
    return true;
  }
  GetHessian();
  Negation(gradient, &xWork);
  Solve(&factorization, xWork, &direction);
  factorizations++;
  Sum(xMin, direction, &xTrial);
  fTrial = Evaluate(xTrial);
  if (fTrial >= fSolution) {
    double fRefined = fTrial;
    optnov(xTrial, fTrial, xMin, fSolution, f, &xWork, &fRefined);
    iterInCall += optnov.GetEvaluations();
    iterTotal += optnov.GetEvaluations();
    if (fRefined < fSolution) {
      // QUASI_NEWTON starts again from x and d: the refined point only shows that d leads
      // somewhere better.
      fTrial = fRefined;
      xTrial = xWork;
      quasiNewtonTask = QUASI_NEWTON;
      return false;
    }
  }
  if (factorization.GetDefinitenessFlag() != 1) {
    factorization.GetNegativeCurvatureDirection(&direction);
  } else if (ControlGradient() == 2) {
    exitCause = 2;
    return true;
  }
  if (ControlQuasiNewton() == 4) {
    exitCause = 4;
    return true;
  }
  alfa = FindAlfa();
  if (alfa > largestScale && factorization.GetDefinitenessFlag() == 1) {
    exitCause = 4;
    return true;
  }
  if (alfa == 0) {
    exitCause = 54;
    return true;
  }
  // d goes unscaled; alfa keeps the value of FindAlfa.
  quasiNewtonTask = QUASI_NEWTON;
  return false;
}

// The minimum of the parabola through f0, the slope at 0 and the value at 1, at least 0.1.
void QorMinimizationQuasiNewton::MonodimensionalFirst() {
  const double c = fTrial - fSolution - slope;
  lambda = c == 0 ? 0.5 : -0.5 * slope / c;
  lambda = AtLeast(lambda, 0.1);
  Product(lambda, direction, &xWork);
  Sum(xMin, xWork, &xTrial);
  fLambdaPrevious = fTrial;
  fTrial = fLambda = Evaluate(xTrial);
  if (fTrial < fSolution) {
    AcceptLineSearch();
  } else {
    quasiNewtonTask = MONODIMENSIONAL_SECOND;
  }
}

void QorMinimizationQuasiNewton::AcceptLineSearch() {
  alfa *= lambda;
  quasiNewtonTask = updateCount < numVariables + 5 ? QUASI_NEWTON_UPDATE : QUASI_NEWTON_INITIALIZE;
}

bool QorMinimizationQuasiNewton::MonodimensionalSecond() {
  if (CubicBacktracking()) {
    AcceptLineSearch();
    return false;
  }
  const int n = numVariables;
  if (iterInCall < 2 * n + 10) {
    quasiNewtonTask = NEWTON;
    return false;
  }
  if (ControlGradient() == 2) {
    exitCause = 2;
    return true;
  }
  if (restartCount < restarts) {
    quasiNewtonTask = restartCount == restarts - 1 ? NEWTON : QUASI_NEWTON_INITIALIZE;
    restartCount++;
    return false;
  }
  return SwitchToSimplex();
}

// The minimum of the cubic through f0, the slope at 0 and the last two values, kept within
// 0.1 and 0.5 of the last lambda; at most five trials.
bool QorMinimizationQuasiNewton::CubicBacktracking() {
  const double f0 = fSolution;
  lambdaPrevious = 1;
  for (int trial = 1; trial <= 5; ++trial) {
    if (lambda == 0 || lambdaPrevious == 0) return false;
    const double r1 = fLambda - f0 - lambda * slope;
    const double r2 = fLambdaPrevious - f0 - lambdaPrevious * slope;
    const double A = r1 / (lambda * lambda);
    const double B = r2 / (lambdaPrevious * lambdaPrevious);
    const double e = lambda - lambdaPrevious;
    if (e == 0) return false;
    const double a = (A - B) / e;
    const double b = (lambda * B - lambdaPrevious * A) / e;
    const double disc = AtLeast(b * b - 3 * a * slope, 0);
    if (a == 0 || (b == 0 && disc == 0)) return false;
    lambdaNew = b < 0 ? (std::sqrt(disc) - b) / (3 * a) : -slope / (b + std::sqrt(disc));
    lambdaNew = AtLeast(lambdaNew, 0.1 * lambda);
    if (lambdaNew > 0.5 * lambda) lambdaNew = 0.5 * lambda;
    lambdaPrevious = lambda;
    fLambdaPrevious = fLambda;
    lambda = lambdaNew;
    Product(lambda, direction, &xWork);
    Sum(xMin, xWork, &xTrial);
    fTrial = fLambda = Evaluate(xTrial);
    if (fTrial < fSolution) return true;
  }
  return false;
}

// The simplex method goes on from x with what remains of the budget.
bool QorMinimizationQuasiNewton::SwitchToSimplex() {
  // Five restarts failed without a single update. The gradient test failed just before, so
  // the point is not known to be a solution: the run ends on a problem, not on the test.
  if (updateCount == 0) {
    exitCause = 0;
    return true;
  }
  quasiNewtonMode = 0;
  MakeEmpty(&gradient);
  MakeEmpty(&direction);
  MakeEmpty(&factorization);
  MakeEmpty(&xTypical);
  xBase = xMin;
  reinitCount = 0;
  fBase = Evaluate(xBase);
  AllocateSimplex();
  qorStop = 0;
  InitializeSimplex();
  const int remaining = maxIterations - iterInCall;
  exitCause = -1;
  xTolRel = 1.1920928955078125e-6;
  xTolAbs = 0;
  methodsUsed = 3;
  fToll = -QOR_BIG;
  exitCause = SimplexMethod(remaining);
  return true;
}

// Tests

signed char QorMinimizationQuasiNewton::ControlQorMinimum() {
  Trace("ControlQorMinimum");
  if (iterInCall >= maxIterations) return 1;
  if (fToll > fSolution) return 3;
  if (gradientEvaluations >= maxGradientEvaluations) return 0;
  return -1;
}

// The largest relative gradient component, scaled by the typical sizes of x and f.
signed char QorMinimizationQuasiNewton::ControlGradient() {
  Trace("ControlGradient");
  GetGradient();
  const double D = AtLeast(AtLeast(std::fabs(fSolution), std::fabs(fTypical)), 1.0);
  double T = 0;
  for (int i = 1; i <= numVariables; ++i) {
    const double size = AtLeast(std::fabs(xMin[i]), std::fabs(xTypical[i]));
    const double t = std::fabs(gradient[i] * size / D);
    // A component that is not a number never passes.
    if (std::isnan(t)) return -1;
    T = AtLeast(t, T);
  }
  return T < GRAD_TOL ? 2 : -1;
}

// The largest relative step component; a negative x_i is measured against its typical size.
signed char QorMinimizationQuasiNewton::ControlQuasiNewton() {
  Trace("ControlQuasiNewton");
  double T = 0;
  for (int i = 1; i <= numVariables; ++i) {
    const double m = AtLeast(xMin[i], xTypical[i]);
    const double t = std::fabs(direction[i] / m);
    if (std::isnan(t)) return -1;
    T = AtLeast(t, T);
  }
  return T < NEW_TOL ? 4 : -1;
}

// A scale of d that keeps the step small against x where d is large against x.
double QorMinimizationQuasiNewton::FindAlfa() {
  Trace("FindAlfa");
  constexpr double tinyDirection = 1e-100;
  constexpr double twoTo26 = 67108864.0;
  bool everyXZero = true, everyXNonZeroAndDTiny = true, formed = false;
  double a = 0;
  for (int i = 1; i <= numVariables; ++i) {
    const double x = xMin[i], d = direction[i];
    if (x == 0) {
      everyXNonZeroAndDTiny = false;
      continue;
    }
    everyXZero = false;
    if (std::fabs(d) < tinyDirection) continue;
    everyXNonZeroAndDTiny = false;
    const double ratio = std::fabs(x / d);
    if (!formed || ratio < a) a = ratio;
    formed = true;
  }
  if (everyXZero) return 1;
  if (everyXNonZeroAndDTiny) return 0;
  if (!formed) return 1;
  if (a > twoTo26) return a / twoTo26;
  if (a <= 0.5) return a / 2;
  return 1;
}

// Derivatives at xMin

void QorMinimizationQuasiNewton::StepH(double eta) {
  Trace("StepH");
  for (int i = 1; i <= numVariables; ++i) {
    double h = eta * AtLeast(std::fabs(xMin[i]), std::fabs(xTypical[i]));
    if (xMin[i] < 0) h = -h;
    hStep[i] = h == 0 ? zeroStep : h;
  }
}

void QorMinimizationQuasiNewton::GetGradient() {
  Trace("GetGradient");
  if (gradientRequest == 0) return;
  if (derivativeKind == 0) {
    GradientForward();
    return;
  }
  gradientEvaluations++;
  gradientFunction(xMin, gradient);
}

void QorMinimizationQuasiNewton::GradientForward() {
  Trace("GradientForward");
  StepH(forwardStep);
  xWork = xMin;
  for (int i = 1; i <= numVariables; ++i) {
    xWork[i] = xMin[i] + hStep[i];
    gradient[i] = (Evaluate(xWork) - fSolution) / hStep[i];
    xWork[i] = xMin[i];
  }
}

void QorMinimizationQuasiNewton::GetHessian() {
  Trace("GetHessian");
  const int n = numVariables;
  hessianEvaluations++;
  if (derivativeKind == 2) {
    MakeEmpty(&factorization);
    ChangeDimensions(n, n, &hessian);
    hessianFunction(xMin, hessian);
    ReplaceQorMatrixWithQorFactorized(&hessian, &factorization);
    return;
  }
  ChangeDimensions(n, n, &factorization, 1);
  if (derivativeKind == 0) {
    GradientAndHessianFirst();
    GradientAndHessianSecond();
    return;
  }
  if (gradientRequest == 1) GetGradient();
  Hessian();
}

// Central differences: the gradient and the diagonal of the Hessian.
void QorMinimizationQuasiNewton::GradientAndHessianFirst() {
  Trace("GradientAndHessianFirst");
  StepH(centralStep);
  xWork = xMin;
  for (int i = 1; i <= numVariables; ++i) {
    const double h = hStep[i];
    xWork[i] = xMin[i] + h;
    fPlus[i] = Evaluate(xWork);
    xWork[i] = xMin[i] - h;
    const double fMinus = Evaluate(xWork);
    xWork[i] = xMin[i];
    gradient[i] = (fPlus[i] - fMinus) / (2 * h);
    factorization(i, i) = (fPlus[i] + fMinus - 2 * fSolution) / (h * h);
  }
}

// The off-diagonal elements from the values at x + h_i + h_j.
void QorMinimizationQuasiNewton::GradientAndHessianSecond() {
  Trace("GradientAndHessianSecond");
  for (int i = 1; i <= numVariables; ++i) {
    for (int j = 1; j < i; ++j) {
      xWork = xMin;
      xWork[j] = xMin[j] + hStep[j];
      xWork[i] = xMin[i] + hStep[i];
      factorization(i, j) =
          ((Evaluate(xWork) - fPlus[i]) - (fPlus[j] - fSolution)) / (hStep[j] * hStep[i]);
    }
  }
}

// Forward differences of the user's gradient, column by column; the upper part averages with
// the column already set.
void QorMinimizationQuasiNewton::Hessian() {
  Trace("Hessian");
  const int n = numVariables;
  StepH(forwardStep);
  for (int j = 1; j <= n; ++j) {
    xWork = xMin;
    xWork[j] = xMin[j] + hStep[j];
    gradientFunction(xWork, fPlus);
    for (int i = j; i <= n; ++i) factorization(i, j) = (fPlus[i] - gradient[i]) / hStep[j];
    for (int i = 1; i < j; ++i) {
      factorization(j, i) = 0.5 * ((fPlus[i] - gradient[i]) / hStep[j] + factorization(j, i));
    }
  }
  gradientEvaluations += n;
}
