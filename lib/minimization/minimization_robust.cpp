#include "minimization/minimization_robust.h"

#include <cstdio>

#include "foundation/program_profile.h"

namespace {

const char *const className = "QorMinimizationRobust";
const char *const classText = "QorMinimizationRobust class\n";

const char *const boundsText =
    "The starting point must satisfy variable bounds in QorMinimizationRobust";
const char *const feasibleText = "The starting point must be feasible in QorMinimizationRobust";

// The forms the programs link: A, B and C (see the header), and '6', the older library's form,
// which runs the collapse procedure quietly, penalizes the last violated bound only and five
// times harder, stops on vertex values below 1e-20 with a warning and ends its report with
// the exit cause.
const QorMinimizationRobustForm forms[] = {
    // letter, names, procedure, trace, wait, penalty, sums, cut, test, warns, optnov, limit, line
    {'A', className, classText, false, false, true, 100.0, true, true, 1e-15, false, false, false,
     true},
    {'B', className, classText, true, true, false, 100.0, true, true, 1e-15, false, false, false,
     true},
    {'C', className, classText, true, false, false, 100.0, true, true, 1e-15, false, false, false,
     true},
    {'6', className, classText, true, false, false, 500.0, false, true, 1e-20, true, false, false,
     false},
};

// The form of a letter; null for an unknown letter.
const QorMinimizationRobustForm *FormOf(char letter) {
  for (const QorMinimizationRobustForm &f : forms)
    if (f.letter == letter) return &f;
  return nullptr;
}

// The program's form; 'B' when the profile names none of them.
const QorMinimizationRobustForm &ProgramForm() {
  const QorMinimizationRobustForm *f = FormOf(qorProgramProfile.robustForm);
  return f ? *f : forms[1];
}

}  // namespace

// Construction and set-up

QorMinimizationRobust::QorMinimizationRobust() : QorMinimizationRobustEngine(ProgramForm()) {}

QorMinimizationRobust::QorMinimizationRobust(const QorMinimizationRobust &source)
    : QorMinimizationRobust() {
  QorFatalError("%sCopy-initializer %s", classText, errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
  QorPrintMessage("%d", source.exitCause);
}

QorMinimizationRobust::QorMinimizationRobust(const QorVector &x0, QorMultiFunction f)
    : QorMinimizationRobust() {
  SetUpWithoutBounds(x0, f);
}

QorMinimizationRobust::QorMinimizationRobust(const QorVector &x0, double f0, QorMultiFunction f)
    : QorMinimizationRobust() {
  SetUpWithoutBounds(x0, f0, f);
}

QorMinimizationRobust::QorMinimizationRobust(const QorVector &x0, QorMultiFunction f, QorVector &xL,
                                             QorVector &xU)
    : QorMinimizationRobust() {
  SetUpEvaluatingBounds(x0, f, &xL, &xU, true, " constructor xL xU");
}

QorMinimizationRobust::QorMinimizationRobust(const QorVector &x0, QorMultiFunction f, QorVector *xL,
                                             QorVector *xU)
    : QorMinimizationRobust() {
  SetUpEvaluatingBounds(x0, f, xL, xU, false, " constructor xL xU");
}

QorMinimizationRobust::QorMinimizationRobust(const QorVector &x0, double f0, QorMultiFunction f,
                                             const QorVector &xL, const QorVector &xU)
    : QorMinimizationRobust() {
  SetUpWithBounds(x0, f0, f, &xL, &xU, nullptr, nullptr, " constructor x,f,name,xL,xU");
}

QorMinimizationRobust::QorMinimizationRobust(const QorVector &x0, double f0, QorMultiFunction f,
                                             QorVector *xL, QorVector *xU)
    : QorMinimizationRobust() {
  SetUpWithBounds(x0, f0, f, nullptr, nullptr, xL, xU, " constructor x,f,name,&xL,&xU");
}

QorMinimizationRobust::QorMinimizationRobust(const QorVector &x, double f0, QorMultiFunction f,
                                             int i1, double xL1, double xU1, int i2, double xL2,
                                             double xU2)
    : QorMinimizationRobust() {
  SetUpCoordinates(x, f0, f, i1, xL1, xU1, i2, xL2, xU2);
}

QorMinimizationRobust::QorMinimizationRobust(const QorVector &x, double f0, QorMultiFunction f,
                                             const QorVector &dir1, const QorVector &dir2,
                                             QorVector *xL, QorVector *xU)
    : QorMinimizationRobust() {
  SetUpDirections(x, f0, f, dir1, dir2, xL, xU);
}

void QorMinimizationRobust::operator()(const QorVector &x0, QorMultiFunction f) {
  SetUpWithoutBounds(x0, f);
}

void QorMinimizationRobust::operator()(const QorVector &x0, double f0, QorMultiFunction f) {
  SetUpWithoutBounds(x0, f0, f);
}

void QorMinimizationRobust::operator()(const QorVector &x0, QorMultiFunction f, QorVector &xL,
                                       QorVector &xU) {
  SetUpEvaluatingBounds(x0, f, &xL, &xU, true, " constructor xL xU");
}

void QorMinimizationRobust::operator()(const QorVector &x0, QorMultiFunction f, QorVector *xL,
                                       QorVector *xU) {
  SetUpEvaluatingBounds(x0, f, xL, xU, false, " operator() xL xU");
}

void QorMinimizationRobust::operator()(const QorVector &x0, double f0, QorMultiFunction f,
                                       const QorVector &xL, const QorVector &xU) {
  SetUpWithBounds(x0, f0, f, &xL, &xU, nullptr, nullptr, " operator() x,f,name,xL,xU");
}

void QorMinimizationRobust::operator()(const QorVector &x0, double f0, QorMultiFunction f,
                                       QorVector *xL, QorVector *xU) {
  SetUpWithBounds(x0, f0, f, nullptr, nullptr, xL, xU, " operator x,f,name,&xL,&xU");
}

void QorMinimizationRobust::operator()(const QorVector &x, double f0, QorMultiFunction f, int i1,
                                       double xL1, double xU1, int i2, double xL2, double xU2) {
  SetUpCoordinates(x, f0, f, i1, xL1, xU1, i2, xL2, xU2);
}

void QorMinimizationRobust::operator()(const QorVector &x, double f0, QorMultiFunction f,
                                       const QorVector &dir1, const QorVector &dir2, QorVector *xL,
                                       QorVector *xU) {
  SetUpDirections(x, f0, f, dir1, dir2, xL, xU);
}

// Puts each reversed pair of bounds in order and stops at the first variable of x outside
// its bounds (a NaN lies outside every pair).
bool QorMinimizationRobust::BoundsAccept(QorVector *lower, QorVector *upper, const QorVector &x) {
  for (int i = 1; i <= x.Size(); i++) {
    if ((*upper)[i] < (*lower)[i]) ExchangeValues(&(*lower)[i], &(*upper)[i]);
    if (!((*lower)[i] <= x[i] && x[i] <= (*upper)[i])) return false;
  }
  return true;
}

void QorMinimizationRobust::SetUpWithoutBounds(const QorVector &x, QorMultiFunction f) {
  ResetForSetUp();
  if (!StartAccepted(x, f != nullptr)) return;
  fun = f;
  SetUpUnbounded(x);
}

// The set-ups given the value at x, where f is then not called.
bool QorMinimizationRobust::BeginWithGivenValue(const QorVector &x, double fStartGiven,
                                                QorMultiFunction f) {
  ResetForSetUp();
  if (!StartAccepted(x, f != nullptr)) return false;
  fun = f;
  f0 = fStart = fSolution = fStartGiven;
  Initialize(x);
  evaluationMode = 2;
  return true;
}

void QorMinimizationRobust::SetUpWithoutBounds(const QorVector &x, double fStartGiven,
                                               QorMultiFunction f) {
  if (!BeginWithGivenValue(x, fStartGiven, f)) return;
  SetUnboundedBox(numVariables);
  FinishSetUp();
}

// Bounds to copy are put in order in the caller's vectors and then copied; bounds to take over
// are put in order once they are the object's.
void QorMinimizationRobust::SetUpEvaluatingBounds(const QorVector &x, QorMultiFunction f,
                                                  QorVector *lower, QorVector *upper, bool copy,
                                                  const char *dimensionText) {
  ResetForSetUp();
  if (!StartAccepted(x, f != nullptr)) return;
  int n = x.Size();
  if (!lower || !upper || lower->Size() != n || upper->Size() != n) {
    ReportDimension(dimensionText);
    return;
  }
  fun = f;
  evaluationMode = 2;
  numVariables = n;
  x0 = x;
  bool inside;
  if (copy) {
    inside = BoundsAccept(lower, upper, x0);
    xL = *lower;
    xU = *upper;
  } else {
    if (!TakeBounds(lower, upper, n)) return;
    inside = BoundsAccept(&xL, &xU, x0);
  }
  if (!inside) {
    QorFatalError("%s", boundsText);
    Abandon();
    return;
  }
  if (!EvaluateStart()) return;
  Initialize(x);
  FinishSetUp();
}

// The caller's bounds change places with the object's; a view that cannot change size
// refuses (reported by the vector), which leaves the object without bounds.
bool QorMinimizationRobust::TakeBounds(QorVector *lower, QorVector *upper, int size) {
  ExchangeStorage(&xL, lower);
  ExchangeStorage(&xU, upper);
  if (xL.Size() == size && xU.Size() == size) return true;
  Abandon();
  return false;
}

void QorMinimizationRobust::SetUpWithBounds(const QorVector &x, double fStartGiven,
                                            QorMultiFunction f, const QorVector *lowerCopy,
                                            const QorVector *upperCopy, QorVector *lowerTaken,
                                            QorVector *upperTaken, const char *dimensionText) {
  if (!BeginWithGivenValue(x, fStartGiven, f)) return;
  int n = numVariables;
  const QorVector *lower = lowerCopy ? lowerCopy : lowerTaken;
  const QorVector *upper = upperCopy ? upperCopy : upperTaken;
  if (!lower || !upper || lower->Size() != n || upper->Size() != n) {
    ReportDimension(dimensionText);
    Abandon();
    return;
  }
  if (lowerCopy) {
    xL = *lowerCopy;
    xU = *upperCopy;
  } else if (!TakeBounds(lowerTaken, upperTaken, n)) {
    return;
  }
  if (!BoundsAccept(&xL, &xU, x0)) {
    QorFatalError("%s", boundsText);
    Abandon();
    return;
  }
  FinishSetUp();
}

void QorMinimizationRobust::SetUpCoordinates(const QorVector &x, double fStartGiven,
                                             QorMultiFunction f, int first, double xL1, double xU1,
                                             int second, double xL2, double xU2) {
  ResetForSetUp();
  if (!ObjectiveGiven(f != nullptr)) return;
  if (first < 1 || first > x.Size() || second < 1 || second > x.Size()) {
    QorFatalError("%s%s", classText, errorMessages[QOR_INDEX_OUT_OF_RANGE]);
    return;
  }
  SetBasePoint(x, fStartGiven, f);
  i1 = first;
  i2 = second;
  Initialize(QorVector(2, x[first], x[second]));
  evaluationMode = 0;
  ChangeDimensions(2, &xL);
  ChangeDimensions(2, &xU);
  if (xL.Size() == 2 && xU.Size() == 2) {
    xL[1] = xL1;
    xL[2] = xL2;
    xU[1] = xU1;
    xU[2] = xU2;
  }
  FinishSetUp();
}

// The two-variable set-ups: f, its value at x, and x as the base point the variables move from.
void QorMinimizationRobust::SetBasePoint(const QorVector &x, double fStartGiven,
                                         QorMultiFunction f) {
  f0 = fStart = fSolution = fStartGiven;
  fun = f;
  xBase = x;
  xWork = x;
}

// The steps along the two directions are compared with bounds 1 and 2 of the underlying
// problem at the start and in the expansion, so it needs at least two variables.
void QorMinimizationRobust::SetUpDirections(const QorVector &x, double fStartGiven,
                                            QorMultiFunction f, const QorVector &direction1,
                                            const QorVector &direction2, QorVector *lower,
                                            QorVector *upper) {
  ResetForSetUp();
  if (!ObjectiveGiven(f != nullptr)) return;
  int m = x.Size();
  if (m < 2 || direction1.Size() != m || direction2.Size() != m || !lower || !upper ||
      lower->Size() != m || upper->Size() != m) {
    QorFatalError("%s%s", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return;
  }
  SetBasePoint(x, fStartGiven, f);
  dir1 = direction1;
  dir2 = direction2;
  Initialize(QorVector(2, 0.0, 0.0));
  evaluationMode = 1;
  if (!TakeBounds(lower, upper, m)) return;
  FinishSetUp();
}

void QorMinimizationRobust::Restart(const QorVector &x) {
  if (!RestartAccepted(x)) return;
  qorUnfeasible = 0;
  iterTotal++;
  xTrial = x;
  double value = BoundedValue(xTrial);
  if (qorUnfeasible == 1) {
    QorFatalError("%s", feasibleText);
    return;
  }
  iterFeasible++;
  CommitRestart(x, value);
}

void QorMinimizationRobust::Restart(const QorVector &x, double fStartGiven) {
  if (RestartAccepted(x)) CommitRestart(x, fStartGiven);
}

// Outside the box the start value would be a penalty on a stale best value.
bool QorMinimizationRobust::RestartAccepted(const QorVector &x) {
  if (!ObjectiveGiven(fun != nullptr)) return false;
  if (x.Size() != numVariables) {
    QorFatalError("%s%s", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return false;
  }
  if (evaluationMode == 2 && !BoundsAccept(&xL, &xU, x)) {
    QorFatalError("%s", boundsText);
    return false;
  }
  return true;
}

void QorMinimizationRobust::CommitRestart(const QorVector &x, double value) {
  collapsePhase = 0;
  collapseCount = 0;
  x0 = x;
  xi = x;
  xMin = x;
  iterInCall = 0;
  numVariables = x.Size();
  f0 = fStart = fSolution = value;
  vertex[numVariables + 1] = x;
  fVertex[numVariables + 1] = value;
  exitCause = -1;
  qorStop = 0;
  minimumState = 1;
  traceOn = 0;
}

void QorMinimizationRobust::SetForm(char letter) {
  const QorMinimizationRobustForm *f = FormOf(letter);
  if (f) form = f;
}

// Report, progress file and access

void QorMinimizationRobust::QorPrint() {
  PrintReport();
  if (form->reportClosingLine) QorPrintMessage("\nThe QorMinimizationRobust class has been used");
}

void QorMinimizationRobust::Save(const char *fileName) {
  if (traceOn == 1) QorPrintMessage("\n*** MinMulTask: Save");
  // A second Save replaces the first file instead of leaking it.
  if (progressFile) std::fclose(progressFile);
  progressFile = fileName ? std::fopen(fileName, "w") : nullptr;
  if (progressFile == nullptr) {
    progressOn = 0;
    QorFatalError("%s", errorMessages[QOR_CANT_OPEN_FILE]);
    return;
  }
  progressOn = 1;
  std::fprintf(progressFile, "iter F ");
  for (int i = 1; i <= numVariables; i++) std::fprintf(progressFile, "x[%d] ", i);
  std::fprintf(progressFile, "\n%10d %22.14e ", iterTotal, f0);
  for (int i = 1; i <= xi.Size(); i++) std::fprintf(progressFile, "%22.14e ", xi[i]);
  fPrintBest = f0;
}

void QorMinimizationRobust::SetTollAbsF(double value) {
  tollAbsF = value;
  exitCause = -1;
}
