// The engine's set-up, tolerances, error weights, outer integration loop and interpolation at
// the output point.
#include <cmath>
#include <utility>

#include "foundation/exception_handling.h"
#include "foundation/machine.h"
#include "foundation/messages.h"
#include "foundation/threads.h"
#include "foundation/utilities.h"
#include "ode/ode_stiff.h"

namespace {

const char *const odeClass = "QorOde class\n";
constexpr double eps52 = 2.220446049250313e-16;

}  // namespace

// Defaulted: the run state is set later by Setup.
QorOdeMultiValue::QorOdeMultiValue() = default;

QorOdeMultiValue::~QorOdeMultiValue() {
  Task("destructor");
  // Run storage and open step-print files are released only while the object is in use.
  if (InUse()) ReleaseRunStorage();
}

void QorOdeMultiValue::Task(const char *name) {
  if (taskTrace == 1) QorPrintMessage("\n*** OdeTask: %s", name);
}

void QorOdeMultiValue::CallSystem(QorVector &point, double at, QorVector &result) {
  system(point, at, result);
  // Every system evaluation made through this wrapper is counted in numSystem.
  ++numSystem;
}

void QorOdeMultiValue::Setup(QorVector &y0, double t0, QorOdeSystemFunction f) {
  // Calling Setup again deinitializes the previous run first. Coefficients are built only if
  // Initialize left the object in use, so an empty y0 or null f leaves it unset.
  if (InUse()) Deinitialize();
  Initialize(y0, t0, f);
  if (InUse()) InitializeCoefficients();
}

void QorOdeMultiValue::Initialize(QorVector &y0, double t0, QorOdeSystemFunction f) {
  // Refused before any member is touched.
  if (y0.Size() == 0 || f == nullptr) {
    QorFatalError("\n%s numVariables = 0", odeClass);
    return;
  }
  this->t0 = t = tPrevious = tDerivative = t0;
  this->y0 = y0;
  numVariables = y0.Size();
  // Turns the weighted 2-norm in ErrorControl into a root-mean-square. For example, N = 4 gives
  // 0.5.
  invSqrtN = 1 / std::sqrt(static_cast<double>(numVariables));
  hMin = hLast = hInNextStep = hArray = h0 = 0;
  hMax = QOR_BIG;
  hMaxUsed = 0;
  hMinUsed = QOR_BIG;
  maxSteps = 500000;
  hScale = 0;
  largestErrorComponent = 0;
  hGrowthMax = 1000;
  numSteps = numSystem = numSystemForJacobian = 0;
  numNumericalJacobians = numAnalyticalJacobians = numFactorizations = numSolutions = 0;
  numHIncrements = numHDecrements = numConvergenceFailures = numConvergenceSuccesses = 0;
  numErrorFailures = numErrorSuccesses = numHAndOrderConstant = keepCount = failureCount = 0;

  calculationState = 1;
  factorizationCurrent = 0;
  hChange = orderChange = 1;
  jacobianState = 0;
  errorTestPassed = converged = 1;
  constraintKind = 0;
  factorizationType = 0;
  order = orderInNextStep = 1;
  forcedOrderMode = 0;
  forcedCount = 0;
  constantSteps = 0;
  system = f;

  for (QorVector *v : {&y, &this->f, &e, &r, &w, &vb, &errorWeightQorVector, &weighted})
    ChangeDimensions(numVariables, v);
  printMode1 = printMode2 = 0;
  printFile1 = printFile2 = nullptr;
  stepPrintFunction = nullptr;

  // This single timed evaluation fills f with y'(t0), which seeds z[1] on the first step, and it
  // also gives the first sample of the Jacobian cost.
  double start = QorClockSeconds();
  system(this->y0, t0, this->f);
  timeSystem = QorClockSeconds() - start;
  solveTimed = 0;
  slowCount = 0;
  subTaskTrace = taskTrace = 0;
  timeSolve = 0;
  maxJacobians = stopOnSumY1 = 0;

  jacobianCost.Reset();
  jacobianCost.Record(timeSystem, 1);
  // The thread count the solver reports and keeps work space for, whatever the load; each
  // Jacobian's team is decided from its measured cost.
  numThreads = QorEnabledThreadCount();
  jacobianWork.clear();
  jacobianWork.reserve(numThreads);
  // One work entry per enabled thread, each sized to N and holding the system function.
  for (int k = 0; k < numThreads; ++k) jacobianWork.emplace_back(numVariables, f);
}

void QorOdeMultiValue::InitializeCoefficients() {
  maxOrder = 5;
  minOrder = 1;
  maxOrderUsed = 1;
  maxIterations = 4;
  safetyDown = 0.05;
  safetyUp = 0.25;
  for (double &s : safety) s = 0.8;
  for (int j = 0; j <= 7; ++j) {
    ChangeDimensions(numVariables, &z[j]);
    ChangeDimensions(numVariables, &zPredicted[j]);
  }
  // c_j(q): the coefficient of x^j in the product over i = 1..q of (x + i), by
  // c_j(q) = q c_j(q-1) + c_(j-1)(q-1); l_j(q) = c_j(q) / (q! (1 + 1/2 + ... + 1/q)).
  double c[6][6] = {};
  // q = 1: the product is x + 1, so both coefficients are 1.
  c[0][1] = c[1][1] = 1;
  double factorial = 1, harmonic = 1;
  for (int q = 2; q <= 5; ++q) {
    factorial *= q;
    c[0][q] = factorial;
    c[q][q] = 1;
    // For q = 2: c[1][2] = 2 * c[1][1] + c[0][1] = 3, which gives the coefficients {2, 3, 1} of
    // x^2 + 3x + 2.
    for (int j = 1; j < q; ++j) c[j][q] = q * c[j][q - 1] + c[j - 1][q - 1];
  }
  for (int j = 0; j <= 5; ++j) ChangeDimensions(5, &l[j]);
  for (int j = 0; j <= 1; ++j) l[j][1] = c[j][1];
  factorial = 1;
  for (int q = 2; q <= 5; ++q) {
    factorial *= q;
    harmonic += 1.0 / q;
    // For q = 2: factorial 2 and harmonic 1.5 give l = {2/3, 1, 1/3}. Because c_1(q) = q! (1 + ...
    // + 1/q), l_1(q) is 1 for every q.
    for (int j = 0; j <= q; ++j) l[j][q] = c[j][q] / (factorial * harmonic);
  }
  // errorFactor[k] is k!, used by GetEstimatedErrors to scale the difference column of the current
  // order.
  const double factors[6] = {1, 1, 2, 6, 24, 120};
  for (int k = 0; k < 6; ++k) errorFactor[k] = factors[k];
}

void QorOdeMultiValue::ReleaseRunStorage() {
  jacobianWork.clear();
  jacobianWork.shrink_to_fit();
  for (int j = 0; j < 15; ++j) {
    MakeEmpty(&z[j]);
    MakeEmpty(&zPredicted[j]);
    MakeEmpty(&l[j]);
  }
  CloseStepPrints();
}

void QorOdeMultiValue::Deinitialize() {
  Task("Deinitialize");
  if (!InUse()) return;
  ReleaseRunStorage();
  // Tolerances return to their scalar defaults, and state -11 makes operator() refuse to integrate
  // until Setup is called again.
  odeTollerance = 0;
  tollAbs = 1e-10;
  numVariables = 0;
  system = nullptr;
  tollRel = 1e-6;
  calculationState = -11;
  t0 = 0;
}

bool QorOdeMultiValue::ErrorWeightQorVector(const QorVector &v) {
  Task("ErrorWeightQorVector");
  // odeTollerance is a two-bit mode. Bit 1 selects per-component absolute tolerances and bit 2
  // selects per-component relative ones, so 3 uses both vectors.
  if (odeTollerance < 0 || odeTollerance > 3) {
    QorFatalError("%swrong value of odeTollerance", odeClass);
    return false;
  }
  for (int i = 1; i <= numVariables; ++i) {
    // The magnitude of v: a signed v_i near -tollAbs / tollRel would make the weight explode.
    double magnitude = std::fabs(v[i]);
    double absolute = (odeTollerance & 1) ? tollAbsVector[i] : tollAbs;
    double relative = (odeTollerance & 2) ? tollRelVector[i] : tollRel;
    // The weight is 1 / (rel |v_i| + abs). For example, rel 1e-6, abs 1e-10 and v_i = 100 give x =
    // 1.0001e-4, so the weight is about 9999.
    double x = relative * magnitude + absolute;
    // With the nonnegative tolerances that the setters accept, this happens when the absolute part
    // is zero and either v_i or the relative part is zero.
    if (x == 0) {
      QorFatalError("%sNumerical Problems.\nTry with Improve Float Consistency", odeClass);
      return false;
    }
    errorWeightQorVector[i] = 1 / x;
  }
  return true;
}

double QorOdeMultiValue::ErrorControl(const QorVector &v) {
  Task("ErrorControl");
  for (int i = 1; i <= numVariables; ++i) weighted[i] = errorWeightQorVector[i] * v[i];
  // Root-mean-square of the weighted vector: 1 means the error equals the tolerance on average.
  return weighted.Norm2() * invSqrtN;
}

void QorOdeMultiValue::RescaleTollerance() {
  Task("RescaleTollerance");
  // Frees the per-component vectors and goes back to the scalar defaults.
  if (odeTollerance & 1) MakeEmpty(&tollAbsVector);
  if (odeTollerance & 2) MakeEmpty(&tollRelVector);
  odeTollerance = 0;
  tollAbs = 1e-10;
  tollRel = 1e-6;
}

void QorOdeMultiValue::Fail(int state) {
  calculationState = state;
  ShowCalculationState();
  // The caller receives a zero vector on any failure.
  y = 0.0;
}

QorVector QorOdeMultiValue::operator()(double tOut) {
  Task("operator ()");
  this->tOut = tOut;
  // These states cannot be resumed. Returns y resized to numVariables, which is 0 after
  // Deinitialize.
  if (calculationState == -10 || calculationState == -11) {
    ShowCalculationState();
    ChangeDimensions(numVariables, &y);
    return y;
  }
  if (!InUse()) return QorVector();
  if (calculationState == 1) {
    // A first call with tOut equal to t0 returns y0 without integrating, and the state stays 1.
    if (tOut == t0) return y0;
    SetDirection();
  } else {
    ControlDirection();
  }
  if (calculationState == -3) {
    ShowCalculationState();
    y = 0.0;
    return y;
  }
  try {
    QorOdeSolve();
  } catch (QorExceptionHandling &) {
    Deinitialize();
    QorShowWarning("The Program has been stopped for QorExceptionHandling");
    y.PrintTitled("y");
    QorWaitKey();
    calculationState = -10;
    throw;
  }
  return y;
}

void QorOdeMultiValue::SetDirection() {
  Task("SetDirection");
  if (tOut == t0) {
    QorFatalError("\n%s t0 == tOut", odeClass);
    calculationState = -3;
    return;
  }
  // direction 0 integrates forward (tOut > t0) and 1 integrates backward.
  direction = tOut > t0 ? 0 : 1;
}

void QorOdeMultiValue::ControlDirection() {
  Task("ControlDirection");
  // Later calls are compared with t0, not t. For example, after a forward start from t0 = 0, tOut
  // = -1 fails with -3.
  if ((t0 < tOut && direction == 1) || (t0 > tOut && direction == 0)) Fail(-3);
}

void QorOdeMultiValue::QorOdeSolve() {
  Task("QorOdeSolve");
  // A non-positive state left by an earlier call is reported again, and y is zeroed.
  if (calculationState <= 0) {
    Fail(calculationState);
    return;
  }
  if (!StartOrContinue()) return;
  for (unsigned step = 0; step < maxSteps; ++step) {
    if (qorStopAll == 1) {
      QorShowWarning("Integration Aborted");
      calculationState = -10;
      return;
    }
    if (!ErrorWeightQorVector(z[0])) {
      Fail(-2);
      return;
    }
    // Above 1, the tolerances ask for more than double precision resolves at the scale of z[0].
    // One retry with the default tolerances follows, and state -2 results if even that is too
    // strict.
    accuracyCheck = ErrorControl(z[0]) * eps52;
    if (accuracyCheck > 1) {
      RescaleTollerance();
      ErrorWeightQorVector(z[0]);
      accuracyCheck = ErrorControl(z[0]) * eps52;
      if (accuracyCheck > 1) {
        Fail(-2);
        return;
      }
    }
    tPrevious = t;
    DriverStep();
    // States of 10 and above are stops requested inside the step. The answer is the mesh point,
    // and tOut is moved to t.
    if (calculationState >= 10) {
      y = z[0];
      tOut = t;
      return;
    }
    ++numSteps;
    if (subTaskTrace >= 1)
      QorPrintMessage("\n    *** OdeSubTask: orderInNextStep %d hInNextStep %e", orderInNextStep,
                      hInNextStep);
    if (order > maxOrderUsed) maxOrderUsed = order;
    // A failed step zeroes y and puts t back to where the step started.
    if (calculationState < 1) {
      y = 0.0;
      t = tPrevious;
      return;
    }
    if (h > hMaxUsed) hMaxUsed = h;
    if (h < hMinUsed) hMinUsed = h;
    if (t == tOut) {
      y = z[0];
      return;
    }
    // The step passed tOut, so the answer comes from the polynomial of the last step.
    if (direction == 0 ? t > tOut : t < tOut) {
      Interpolation();
      return;
    }
  }
  // maxSteps steps ran without reaching tOut. State 12 is reported and y is left as it was.
  calculationState = 12;
  ShowCalculationState();
}

// The first call starts the multi-value array; a later one checks the bounds and answers a
// point inside the last step by interpolation. False when nothing is left to integrate.
bool QorOdeMultiValue::StartOrContinue() {
  if (calculationState == 1) {
    if (h0 == 0) {
      if (!InitialStepSize()) {
        Fail(-2);
        return false;
      }
    } else {
      // A user-given h0 keeps its size but takes the sign of the integration direction.
      h0 = direction == 0 ? std::fabs(h0) : -std::fabs(h0);
    }
    calculationState = 2;
    // Starts the array at order 1: z[0] = y0 and z[1] = h0 y'(t0).
    z[0] = y0;
    Product(h0, f, &z[1]);
    hInNextStep = hArray = hLast = h0;
    return true;
  }
  // On continuation, the current mesh point must still satisfy any bounds that were set.
  for (int i = 1; i <= numVariables; ++i) {
    if (((constraintKind & 1) && z[0][i] < yMin[i]) ||
        ((constraintKind & 2) && z[0][i] > yMax[i])) {
      Fail(-9);
      return false;
    }
  }
  if (direction == 0 ? tOut < t : tOut > t) {
    // tOut behind t is answered only inside the last step. For example, going forward with t = 1
    // and hLast = 0.1, tOut = 0.95 is interpolated and tOut = 0.8 fails with -3.
    if (direction == 0 ? t - hLast > tOut : t - hLast < tOut)
      Fail(-3);
    else
      Interpolation();
    return false;
  }
  return true;
}

void QorOdeMultiValue::Interpolation() {
  Task("Interpolation");
  // y = sum of s^j z[j] for j = 0..order. For example, t = 1, hArray = 0.1 and tOut = 0.95 give s
  // = -0.5, so y = z0 - 0.5 z1 + 0.25 z2 and so on.
  double s = (tOut - t) / hArray;
  y = z[0];
  if (s != 0) {
    double power = 1;
    for (int j = 1; j <= order; ++j) {
      power *= s;
      double *target = y.Elements();
      const double *row = z[j].Elements();
      for (int i = 1; i <= numVariables; ++i) target[i] += power * row[i];
    }
  }
  // The interpolated point is clamped into any bounds that were set.
  ClipIntoBounds(&y);
}

void QorOdeMultiValue::ClipIntoBounds(QorVector *v) {
  if (constraintKind == 0) return;
  for (int i = 1; i <= numVariables; ++i) {
    if ((constraintKind & 1) && (*v)[i] < yMin[i]) (*v)[i] = yMin[i];
    if ((constraintKind & 2) && (*v)[i] > yMax[i]) (*v)[i] = yMax[i];
  }
}

QorVector QorOdeMultiValue::GetYInMeshPoint() { return z[0]; }

QorVector QorOdeMultiValue::GetY1InMeshPoint() {
  // z is scaled to hArray, the step that built it; the step planned next may differ. Before
  // the first step y' is f(y0, t0).
  if (hArray == 0) return f;
  Division(z[1], hArray, &w);
  return w;
}

void QorOdeMultiValue::SetMinimumConstraints(QorVector *yMin) {
  if (yMin->Size() != numVariables || numVariables == 0) {
    QorReportError(odeClass, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "SetMinimumConstraints");
    return;
  }
  ExchangeStorage(yMin, &this->yMin);
  // Bit 1 of constraintKind enables the lower bounds, both in the continuation check and in
  // clipping.
  constraintKind |= 1;
}

void QorOdeMultiValue::SetMaximumConstraints(QorVector *yMax) {
  if (yMax->Size() != numVariables || numVariables == 0) {
    QorReportError(odeClass, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "SetMaximumConstraints");
    return;
  }
  ExchangeStorage(yMax, &this->yMax);
  // Bit 2 of constraintKind enables the upper bounds.
  constraintKind |= 2;
}

namespace {

// Rejects NaN, infinities and negative values; zero is accepted.
bool ValidTolerance(double x) { return std::isfinite(x) && x >= 0; }

bool ValidTolerances(const QorVector &v, int n) {
  // The length must equal the current numVariables, so the vector forms depend on the set-up that
  // was made.
  if (v.Size() != n) return false;
  for (int i = 1; i <= n; ++i)
    if (!ValidTolerance(v[i])) return false;
  return true;
}

}  // namespace

// Reports invalid tolerances; true when they are refused.
bool QorOdeMultiValue::RefuseTolerances(bool valid) {
  if (!valid) QorFatalError("%swrong value of odeTollerance", odeClass);
  return !valid;
}

void QorOdeMultiValue::SetTolerances(double tollAbs, double tollRel) {
  if (RefuseTolerances(ValidTolerance(tollAbs) && ValidTolerance(tollRel))) return;
  this->tollAbs = tollAbs;
  this->tollRel = tollRel;
  // Each setter records which of its arguments are vectors in odeTollerance: 0 scalar and scalar,
  // 1 vector abs, 2 vector rel, 3 both.
  odeTollerance = 0;
}

void QorOdeMultiValue::SetTolerances(const QorVector &tollAbs, double tollRel) {
  if (RefuseTolerances(ValidTolerances(tollAbs, numVariables) && ValidTolerance(tollRel))) return;
  tollAbsVector = tollAbs;
  this->tollRel = tollRel;
  odeTollerance = 1;
}

void QorOdeMultiValue::SetTolerances(double tollAbs, const QorVector &tollRel) {
  if (RefuseTolerances(ValidTolerance(tollAbs) && ValidTolerances(tollRel, numVariables))) return;
  this->tollAbs = tollAbs;
  tollRelVector = tollRel;
  odeTollerance = 2;
}

void QorOdeMultiValue::SetTolerances(const QorVector &tollAbs, const QorVector &tollRel) {
  if (RefuseTolerances(ValidTolerances(tollAbs, numVariables) &&
                       ValidTolerances(tollRel, numVariables)))
    return;
  tollAbsVector = tollAbs;
  tollRelVector = tollRel;
  odeTollerance = 3;
}

void QorOdeMultiValue::SetStepLimits(double hMin, double hMax) {
  // Written as a negation so that NaN limits are also rejected.
  if (!(hMin >= 0 && hMax > 0 && hMin <= hMax)) {
    QorReportError(odeClass, QOR_OUT_OF_SCOPE, qorKindFunction, "SetStepLimits");
    return;
  }
  this->hMin = hMin;
  this->hMax = hMax;
}

void QorOdeMultiValue::SetStopOnSumY1(double threshold) {
  // Turns on the stop that ShowCalculationState reports as state 11, when the sum of |y'| falls
  // below the threshold.
  stopOnSumY1 = 1;
  sumY1Threshold = threshold;
}

void QorOdeMultiValue::SetTrace(int taskTrace, int subTaskTrace) {
  this->taskTrace = taskTrace;
  this->subTaskTrace = subTaskTrace;
}
