#include "minimization/minimization_mono.h"

#include <cmath>
#include <limits>
#include <utility>

#include "foundation/exception_handling.h"

namespace {

// The golden-section fractions ((sqrt 5) + 1)/2 - 1 and 1 minus it.
constexpr double goldenLong = 0.6180339887498949;
constexpr double goldenShort = 0.3819660112501051;
// Late in a search the parabolic and golden steps alternate.
constexpr int alternationStart = 16;

const char *const monoClassText = "QorMinimizationMono class\n";
const char *const objectClassText = "QorMinimizationMonoObject class\n";

}  // namespace

// The engine

void QorMinimizationMonoEngine::InitializeSearch(double left, double right, double valueLeft,
                                                 double valueRight, int evaluations) {
  tLeft = left;
  tRight = right;
  fLeft = valueLeft;
  fRight = valueRight;
  iterTotal = evaluations;
  iterInCall = 0;
  EPS = 1e-8;
  tTolAbs = 1e-30;
  fToll = -1.7976931348623153e308;
  // The better end is the best point, the right one on ties.
  if (fRight > fLeft) {
    t1 = tLeft;
    f1 = fLeft;
    t2 = t3 = tRight;
    f2 = f3 = fRight;
  } else {
    t1 = tRight;
    f1 = fRight;
    t2 = t3 = tLeft;
    f2 = f3 = fLeft;
  }
  if (tRight < tLeft) {
    std::swap(tLeft, tRight);
    std::swap(fLeft, fRight);
  }
  // A new set-up starts over: nothing of an earlier problem steers the steps.
  poorSteps = 0;
  golden = lastWasGolden = 0;
  maxParabolicSteps = parabolicSteps = 0;
  guessOn = 0;
  qorStop = 0;
  exitCause = -1;
  searchState = 2;
  ready = true;
}

void QorMinimizationMonoEngine::SetUpSearch(double left, double right, double valueLeft,
                                            double valueRight, int evaluations) {
  InitializeSearch(left, right, valueLeft, valueRight, evaluations);
  bracketOn = 0;
}

void QorMinimizationMonoEngine::SetBracketingStart(double tStart, double fStart, double tNext) {
  if (!ready) {
    QorFatalError("%s Error in Initialization", classText);
    return;
  }
  InitializeSearch(tStart, tStart, fStart, fStart, 0);
  // The ends stay in the caller's order until the value at tNext is known.
  tRight = tNext;
  fRight = fGiven = std::numeric_limits<double>::quiet_NaN();
  bracketOn = 1;
  searchState = 1;
  bracketPhase = 1;
  StopIfRequested();
}

void QorMinimizationMonoEngine::StopIfRequested() {
  if (qorStopAll == 1) qorStop = 1;
}

signed char QorMinimizationMonoEngine::operator()(int maxIter) {
  if (qorStop == 1) {
    QorShowWarning("%sObject %s used with qorStop == 1", classText, className);
    return -1;
  }
  if (!ready) {
    QorFatalError("%s Error in Initialization", classText);
    return -1;
  }
  return QorRunStoppable(&qorStop, [this, maxIter] { return RunSearch(maxIter); });
}

signed char QorMinimizationMonoEngine::RunSearch(int maxIter) {
  maxIterations = maxIter;
  iterInCall = 0;
  if (fToll > f1) return exitCause = 3;
  // A best value that is not a number would never be improved on.
  if (std::isnan(f1)) return exitCause = 0;
  return bracketOn == 1 ? BracketSearch() : MinimumSearch();
}

// Steps that double, downhill from the better end, until a value rises; the usual search then
// goes on in the bracket found.
signed char QorMinimizationMonoEngine::BracketSearch() {
  if (searchState == 1) {
    if (bracketPhase == 1) {
      tAsk = tRight;
      bracketPhase = 2;
      return exitCause = -11;
    }
    // As for an evaluated value: one that is not a number ends the run, and is asked for again.
    if (std::isnan(fGiven)) return exitCause = 0;
    bracketPhase = 1;
    InitializeSearch(tLeft, tRight, fLeft, fGiven, 1);
    iterInCall = 1;
  }
  if (searchState == 2) {
    bracketStep = tRight - tLeft;
    if (fRight > fLeft) bracketStep = -bracketStep;
  }
  for (;;) {
    searchState = 3;
    bracketStep *= 2;
    bool right = bracketStep > 0;
    double &tNear = right ? tRight : tLeft, &fNear = right ? fRight : fLeft;
    double &tFar = right ? tLeft : tRight, &fFar = right ? fLeft : fRight;
    tNew = tNear + bracketStep;
    if (!Evaluate(tNew)) return exitCause;
    if (fNew >= fNear) {
      t1 = tNear;
      f1 = fNear;
      bracketOn = 0;
      tNear = tNew;
      fNear = fNew;
      if (BestPointsLevel()) TakeEndsAsNextBest();
      return MinimumSearch();
    }
    tFar = tNear;
    fFar = fNear;
    tNear = t1 = tNew;
    fNear = f1 = fNew;
    if (fToll >= f1) return exitCause = 3;
    if (iterInCall >= maxIterations) return exitCause = 1;
  }
}

// The worse starting point stays the second and third best point; beside a best point of the
// same value (a tie at the start, bracketed at the first step) the three would look like a
// constant function at the wrong place, so the bracket's ends take their places then.
void QorMinimizationMonoEngine::TakeEndsAsNextBest() {
  bool rightBetter = fRight <= fLeft;
  t2 = rightBetter ? tRight : tLeft;
  f2 = rightBetter ? fRight : fLeft;
  t3 = rightBetter ? tLeft : tRight;
  f3 = rightBetter ? fLeft : fRight;
}

// The stop test comes before every evaluation, the first interior point's too.
signed char QorMinimizationMonoEngine::MinimumSearch() {
  for (;;) {
    exitCause = StopTest();
    if (exitCause >= 0) return exitCause;
    if (searchState == 2) {
      if (!FirstInteriorPoint()) return exitCause;
      continue;
    }
    referenceLength = goldenLong * std::fabs(tRight - tLeft);
    ChooseStep();
    exitCause = TakeStep();
    if (exitCause >= 0) return exitCause;
  }
}

bool QorMinimizationMonoEngine::BestPointsLevel() const { return f3 == f2 && f3 == f1; }

signed char QorMinimizationMonoEngine::StopTest() {
  if ((std::fabs(tLeft) + std::fabs(tRight)) * EPS + tTolAbs >= std::fabs(tRight - tLeft)) return 2;
  if (fToll >= f1) return 3;
  if (iterInCall >= maxIterations) return 1;
  if (searchState <= 2) return -1;
  if (BestPointsLevel()) {
    // The bracket spans the three points, the middle one is the best.
    double t[3] = {t1, t2, t3}, f[3] = {f1, f2, f3};
    for (int i = 0; i < 2; ++i) {
      for (int j = i + 1; j < 3; ++j) {
        if (t[j] < t[i]) {
          std::swap(t[i], t[j]);
          std::swap(f[i], f[j]);
        }
      }
    }
    tLeft = t[0];
    fLeft = f[0];
    tRight = t[2];
    fRight = f[2];
    t1 = t[1];
    return 4;
  }
  return -1;
}

// fNew = the value at t, counted; false when the run must end: a stop request, or a value
// that is not a number (exit cause set).
bool QorMinimizationMonoEngine::Evaluate(double t) {
  fNew = Value(t);
  iterInCall++;
  iterTotal++;
  if (qorStopAll == 1) {
    qorStop = 1;
    exitCause = searchState == 2 ? -1 : 0;
    return false;
  }
  if (std::isnan(fNew)) {
    exitCause = 0;
    return false;
  }
  return true;
}

// The first interior point only joins the three best points; the bracket stays.
bool QorMinimizationMonoEngine::FirstInteriorPoint() {
  bool guessInside = guessOn == 1 && tLeft < tGuess && tGuess < tRight;
  tNew = guessInside ? tGuess : tLeft + goldenShort * (tRight - tLeft);
  if (!Evaluate(tNew)) return false;
  searchState = 3;
  if (fNew < f1) {
    golden = 0;
    t2 = t1;
    f2 = f1;
    t1 = tNew;
    f1 = fNew;
  } else {
    golden = 1;
    if (fNew < f2) {
      t2 = tNew;
      f2 = fNew;
    } else {
      t3 = tNew;
      f3 = fNew;
    }
  }
  return true;
}

// tNew at the vertex of the parabola through the three best points when it is trustworthy,
// else a golden-section step into the larger part of the bracket.
void QorMinimizationMonoEngine::ChooseStep() {
  t21 = t2 - t1;
  t31 = t3 - t1;
  t32 = t3 - t2;
  bool parabolic = false;
  if (t21 != 0 && t31 != 0 && t32 != 0 && golden == 0) {
    f21 = f2 - f1;
    f31 = f3 - f1;
    curvature = (f31 * t21 - f21 * t31) / (t31 * t21 * t32);
    if (curvature > 0) {
      tNew = (t2 + t1 - f21 / (curvature * t21)) / 2;
      if (tNew == t1)
        tNew = std::fabs(t21) <= std::fabs(t31) ? t1 * 1.0000000000001 + 1e-30
                                                : t1 * 0.99999999999999 + 1e-30;
      parabolicAccepted = CheckParabolicPoint();
      parabolic = parabolicAccepted;
    }
  }
  if (!parabolic) {
    golden = 1;
    tNew = t1 <= (tLeft + tRight) / 2 ? t1 + goldenShort * (tRight - t1)
                                      : t1 - goldenShort * (t1 - tLeft);
  }
  lastWasGolden = golden;
}

// Keeps the vertex inside the bracket and at least tol away from its ends and from t1.
bool QorMinimizationMonoEngine::CheckParabolicPoint() {
  double tol =
      (t1 != 0 ? std::fabs(t1) : (std::fabs(tLeft) + std::fabs(tRight)) / 2) * EPS + tTolAbs;
  if (!(tNew >= tLeft - tol && tNew <= tRight + tol)) return false;
  if (tol > std::fabs(tLeft - tNew)) {
    tNew = tLeft + tol;
    if (tNew == tRight) return false;
  } else if (tol > std::fabs(tRight - tNew)) {
    tNew = tRight - tol;
    if (tNew == tLeft) return false;
  }
  if (std::fabs(t1 - tNew) < tol) {
    if (std::fabs(t1 - tRight) <= std::fabs(t1 - tLeft)) {
      tNew = t1 - tol;
      if (tNew == tLeft) return false;
    } else {
      tNew = t1 + tol;
      if (tNew == tRight) return false;
    }
  }
  return true;
}

// Evaluates tNew and updates the bracket and the three best points; -1 to go on.
signed char QorMinimizationMonoEngine::TakeStep() {
  if (!Evaluate(tNew)) return exitCause;
  if (fNew < f1) {
    poorSteps = 0;
    MoveBracketEnd(t1 <= tNew, t1, f1);
    if (maxParabolicSteps != 0) {
      if (lastWasGolden == 0) parabolicSteps++;
      // The limit ends the run before the new point becomes the best.
      if (parabolicSteps >= maxParabolicSteps) return 5;
    }
    t3 = t2;
    f3 = f2;
    t2 = t1;
    f2 = f1;
    t1 = tNew;
    f1 = fNew;
  } else {
    if (lastWasGolden == 0) poorSteps = 2;
    MoveBracketEnd(!(t1 <= tNew), tNew, fNew);
    if (fNew <= f2) {
      t3 = t2;
      f3 = f2;
      t2 = tNew;
      f2 = fNew;
    } else if (fNew <= f3) {
      t3 = tNew;
      f3 = fNew;
    }
  }
  poorSteps = std::fabs(tRight - tLeft) <= 1.001 * referenceLength ? 0 : poorSteps + 1;
  golden = poorSteps > 1;
  if (iterTotal > alternationStart) golden = lastWasGolden == 0;
  return -1;
}

void QorMinimizationMonoEngine::MoveBracketEnd(bool left, double t, double f) {
  if (left) {
    tLeft = t;
    fLeft = f;
  } else {
    tRight = t;
    fRight = f;
  }
}

void QorMinimizationMonoEngine::PrintCounts() const {
  QorPrintMessage("\nNumber of iterations in the last call %d", iterInCall);
  QorPrintMessage("\nTotal number of iterations %d", iterTotal);
}

void QorMinimizationMonoEngine::PrintExitCause() const {
  QorPrintMessage("\n\nCause of exit:");
  switch (exitCause) {
    case 2:
      QorPrintMessage("%s", qorIntervalTestText);
      break;
    case 3:
      QorPrintMessage("\nfSolution <= fToll\n");
      break;
    case 4:
      QorPrintMessage("\nThe Function is constant in the three best points\n");
      break;
    case 5:
      QorPrintMessage("\n\tThe number of parabolic interpolations is equal to %d", parabolicSteps);
      break;
    default:
      QorPrintMessage("%s", QorSharedExitText(exitCause));
  }
}

// QorMinimizationMono

QorMinimizationMono::QorMinimizationMono()
    : QorMinimizationMonoEngine(monoClassText, "QorMinimizationMono") {}

QorMinimizationMono::QorMinimizationMono(double tLeft, double tRight, QorMonoFunction y)
    : QorMinimizationMono() {
  (*this)(tLeft, tRight, y);
}

QorMinimizationMono::QorMinimizationMono(double left, double right, QorMonoFunction f,
                                         double valueLeft, double valueRight)
    : QorMinimizationMono() {
  if (f == nullptr) {
    QorFatalError("%s Error in Initialization", classText);
    return;
  }
  y = f;
  mode = 0;
  SetUpSearch(left, right, valueLeft, valueRight, 0);
}

void QorMinimizationMono::operator()(double left, double right, QorMonoFunction f) {
  ready = false;
  if (f == nullptr) {
    QorFatalError("%s Error in Initialization", classText);
    return;
  }
  y = f;
  mode = 0;
  SetUpEvaluatingEnds(left, right);
}

void QorMinimizationMono::operator()(double left, double right, int i, const QorVector &point,
                                     QorMultiFunction f) {
  ready = false;
  if (f == nullptr || i < 1 || i > point.Size()) {
    QorReportError(classText, QOR_INDEX_OUT_OF_RANGE, qorKindOperator, "()");
    return;
  }
  vectorFunction = f;
  mode = 1;
  index = i;
  x0 = x = point;
  SetUpEvaluatingEnds(left, right);
}

void QorMinimizationMono::operator()(double left, double right, const QorVector &base,
                                     const QorVector &direction, QorMultiFunction f) {
  ready = false;
  if (f == nullptr || base.Size() < 1 || base.Size() != direction.Size()) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "()");
    return;
  }
  vectorFunction = f;
  mode = 2;
  x0 = x = base;
  d = direction;
  SetUpEvaluatingEnds(left, right);
}

void QorMinimizationMono::SetUpEvaluatingEnds(double left, double right) {
  double valueLeft = Value(left);
  double valueRight = Value(right);
  SetUpSearch(left, right, valueLeft, valueRight, 2);
  StopIfRequested();
}

// The function may have re-sized its argument: the point is rebuilt from x0 then.
double QorMinimizationMono::Value(double t) {
  if (mode == 0) return y(t);
  if (x.Size() != x0.Size()) x = x0;
  if (mode == 1) {
    x[index] = t;
  } else {
    for (int i = 1; i <= x.Size(); ++i) x[i] = x0[i] + t * d[i];
  }
  return vectorFunction(x);
}

void QorMinimizationMono::QorPrint() {
  PrintCounts();
  QorPrintMessage("\n\ntLeft = %22.15e\nfLeft = %22.15e", tLeft, fLeft);
  QorPrintMessage("\n\ntRight = %22.15e\nfRight = %22.15e", tRight, fRight);
  QorPrintMessage("\n\ntSolution = %22.15e\nfSolution = %22.15e", t1, f1);
  PrintExitCause();
}

// QorMinimizationMonoObject

QorMinimizationMonoObject::QorMinimizationMonoObject()
    : QorMinimizationMonoEngine(objectClassText, "QorMinimizationMonoObject") {}

void QorMinimizationMonoObject::operator()(double left, double right,
                                           QorMyMinimizationMonoObject *problem) {
  ready = false;
  object = problem;
  if (problem == nullptr) {
    QorFatalError("%s Error in Initialization", classText);
    return;
  }
  qorUnfeasible = 0;
  double valueLeft = object->value(left);
  if (qorUnfeasible == 1) {
    QorFatalError("Unfeasible function in starting left point");
    return;
  }
  qorUnfeasible = 0;
  double valueRight = object->value(right);
  if (qorUnfeasible == 1) valueRight = valueLeft + 1.5 * std::fabs(valueLeft);
  SetUpSearch(left, right, valueLeft, valueRight, 2);
  StopIfRequested();
}

double QorMinimizationMonoObject::Value(double t) {
  qorUnfeasible = 0;
  double value = object->value(t);
  return qorUnfeasible == 1 ? f1 + 1.5 * std::fabs(f1) : value;
}

void QorMinimizationMonoObject::QorPrint() {
  PrintCounts();
  QorPrintMessage("\ntLeft = %22.15e\t\tfLeft = %22.15e", tLeft, fLeft);
  QorPrintMessage("\ntRight = %22.15e\t\tfRight = %22.15e", tRight, fRight);
  QorPrintMessage("\ntSolution = %22.15e\tfSolution = %22.15e", t1, f1);
  PrintExitCause();
  if (object) object->PrintTitled("\nObject printout: ");
}
