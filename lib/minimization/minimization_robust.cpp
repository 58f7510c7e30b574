#include "minimization/minimization_robust.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

#include "foundation/array_kernels.h"
#include "foundation/exception_handling.h"
#include "foundation/platform.h"
#include "foundation/program_profile.h"

namespace {

const char *const classText = "QorMinimizationRobust class\n";
constexpr double unfeasibleValue = 1e30;
constexpr double unbounded = 1e30;
constexpr int defaultIterations = 100000000;

const char *const boundsText =
    "The starting point must satisfy variable bounds in QorMinimizationRobust";
const char *const feasibleText = "The starting point must be feasible in QorMinimizationRobust";

void ReportDimension(const char *operation) {
  QorFatalError("%s%s%s", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE], operation);
}

void ReportNotSetUp() { QorFatalError("%s Error in Initialization", classText); }

// Without a function an object is not set up and refuses to run.
bool FunctionGiven(QorMultiFunction f) {
  if (f != nullptr) return true;
  ReportNotSetUp();
  return false;
}

double *First(QorVector &v) { return v.Elements() + 1; }

const char *ExitText(signed char cause) {
  switch (cause) {
    case 2:
      return "\nSatisfied test on dx\n";
    case 3:
      return "\nfSolution <= fToll\n";
    case 4:
      return "\nSatisfied test on the function values for simplex vertices";
    default:
      return cause < 2 ? QorSharedExitText(cause) : "";
  }
}

}  // namespace

// Construction and set-up

QorMinimizationRobust::QorMinimizationRobust() : robustForm(qorProgramProfile.robustForm) {}

QorMinimizationRobust::QorMinimizationRobust(const QorMinimizationRobust &source)
    : QorMinimizationRobust() {
  QorFatalError("%sCopy-initializer %s", classText, errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
  QorPrintMessage("%d", source.exitCause);
}

QorMinimizationRobust::~QorMinimizationRobust() {
  Trace("Destructor");
  ReleasePolytope();
  fun = nullptr;
  // The progress file would otherwise stay open until the program ends; its content is whole.
  if (progressFile) std::fclose(progressFile);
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

void QorMinimizationRobust::Trace(const char *operation) {
  if (traceOn == 1) QorPrintMessage("\n*** QorMinimizationRobust: %s", operation);
}

// What every set-up does first: the previous polytope goes, the object counts from zero.
void QorMinimizationRobust::ResetForSetUp() {
  ReleasePolytope();
  fun = nullptr;
  collapsePhase = 0;
  collapseCount = 0;
  iterTotal = 0;
  iterFeasible = 0;
  fToll = -1e30;
}

void QorMinimizationRobust::ReleasePolytope() {
  vertex.reset();
  numVertices = 0;
}

// A set-up that failed leaves an object that refuses to run until it is set up again.
void QorMinimizationRobust::Abandon() {
  ReleasePolytope();
  fun = nullptr;
}

// An empty start point would leave the polytope without a dimension to divide by.
bool QorMinimizationRobust::StartAccepted(const QorVector &x, QorMultiFunction f) {
  if (!FunctionGiven(f)) return false;
  if (x.Size() < 1) {
    QorFatalError("%s%s", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return false;
  }
  return true;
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

// The value at x0 for the set-ups that compute it; the bounds, mode and n are in place.
bool QorMinimizationRobust::EvaluateStart() {
  int n = numVariables;
  if (x0.Size() != n || xL.Size() != n || xU.Size() != n) {
    Abandon();
    return false;
  }
  qorUnfeasible = 0;
  iterTotal++;
  double value;
  try {
    value = BoundedValue(x0);
  } catch (...) {
    Abandon();
    throw;
  }
  if (qorUnfeasible == 1) {
    QorFatalError("%s", feasibleText);
    Abandon();
    return false;
  }
  iterFeasible++;
  f0 = fStart = fSolution = value;
  return true;
}

void QorMinimizationRobust::SetUnboundedBox(int n) {
  ChangeDimensions(n, &xL);
  ChangeDimensions(n, &xU);
  xL = -unbounded;
  xU = unbounded;
}

void QorMinimizationRobust::Initialize(const QorVector &x) {
  qorUnfeasible = 0;
  fToll = -1e30;
  qorStop = 0;
  x0 = x;
  xi = x;
  xMin = x;
  xTrial = x;
  iterInCall = 0;
  int n = numVariables = x.Size();
  numVertices = n + 1;
  AllocatePolytope(n);
  ChangeDimensions(n + 1, &fVertex);
  ChangeDimensions(n, &xCentroid);
  if (vertex) {
    vertex[0] = x;
    vertex[n + 1] = x;
  }
  if (fVertex.Size() == n + 1) fVertex[n + 1] = f0;
  ChangeDimensions(n, &h);
  tollRelX = 1e-13;
  tollAbsX = 1e-25;
  tollRelF = 1e-13;
  tollAbsF = 1e-25;
  exitCause = -1;
  minimumState = 1;
  traceOn = 0;
  progressOn = 0;
  if (progressFile) std::fclose(progressFile);
  progressFile = nullptr;
  fPrintBest = 1e30;
}

// The vertices and the work vectors get their storage once, so that no step of the search
// allocates; a failure has been reported by the vector and is found by StorageReady.
void QorMinimizationRobust::AllocatePolytope(int n) {
  vertex.reset(new (std::nothrow) QorVector[static_cast<size_t>(n) + 2]);
  if (!vertex) {
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, "Initialize");
    return;
  }
  for (int i = 1; i <= n; i++) ChangeDimensions(n, &vertex[i]);
  QorVector *work[] = {&xCollapse, &xReflection, &xExpansion, &xOpposite, &xWorst, &dx, &xStep};
  for (QorVector *v : work) ChangeDimensions(n, v);
  ChangeDimensions(n + 1, &fSorted);
  ChangeDimensions(n + 1, &iSorted);
}

bool QorMinimizationRobust::StorageReady() const {
  int n = numVariables;
  if (!vertex) return false;
  for (int i = 0; i <= n + 1; i++)
    if (vertex[i].Size() != n) return false;
  const QorVector *sizeN[] = {&x0,     &xi,        &xTrial,      &xMin,       &xCollapse,
                              &h,      &xCentroid, &xReflection, &xExpansion, &xOpposite,
                              &xWorst, &dx,        &xStep};
  for (const QorVector *v : sizeN)
    if (v->Size() != n) return false;
  int boxSize = evaluationMode == 1 ? xBase.Size() : n;
  bool workReady = evaluationMode == 2 || xWork.Size() == xBase.Size();
  return fVertex.Size() == n + 1 && fSorted.Size() == n + 1 && iSorted.Size() == n + 1 &&
         xL.Size() == boxSize && xU.Size() == boxSize && workReady;
}

void QorMinimizationRobust::FinishSetUp() {
  if (!StorageReady()) Abandon();
}

void QorMinimizationRobust::SetUpWithoutBounds(const QorVector &x, QorMultiFunction f) {
  ResetForSetUp();
  if (!StartAccepted(x, f)) return;
  fun = f;
  evaluationMode = 2;
  numVariables = x.Size();
  SetUnboundedBox(numVariables);
  x0 = x;
  if (!EvaluateStart()) return;
  Initialize(x);
  FinishSetUp();
}

// The set-ups given the value at x, where f is then not called.
bool QorMinimizationRobust::BeginWithGivenValue(const QorVector &x, double fStartGiven,
                                                QorMultiFunction f) {
  ResetForSetUp();
  if (!StartAccepted(x, f)) return false;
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
  if (!StartAccepted(x, f)) return;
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
  if (!FunctionGiven(f)) return;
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
  if (!FunctionGiven(f)) return;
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
  if (!FunctionGiven(fun)) return false;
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

// Values of points

double QorMinimizationRobust::BoundedValue(QorVector &x) {
  qorUnfeasible = 0;
  switch (evaluationMode) {
    case 2:
      return BoundedValueInBox(x);
    case 0:
      xWork = xBase;
      xWork[i1] = x[1];
      xWork[i2] = x[2];
      return ValueOfWork(x, numVariables);
    case 1:
      for (int i = 1; i <= xWork.Size(); i++) xWork[i] = xBase[i] + x[1] * dir1[i] + x[2] * dir2[i];
      return ValueOfWork(xWork, xWork.Size());
    default:
      return 0.0;
  }
}

// Outside the box f is not called: the point gets the best value plus a penalty that grows
// with every violation, and it counts as no evaluation.
double QorMinimizationRobust::BoundedValueInBox(QorVector &x) {
  if (x.Size() != numVariables) {
    QorFatalError("x.Size() %d != numVariables %d", x.Size(), numVariables);
    return 0.0;
  }
  double penalty = 0.0;
  bool violated = false;
  for (int i = 1; i <= numVariables; i++) {
    if (xL[i] > x[i]) {
      penalty += 100.0 * (xL[i] - x[i]) / (std::fabs(xL[i]) + 1e-10);
      violated = true;
    }
    if (xU[i] < x[i]) {
      penalty += 100.0 * (x[i] - xU[i]) / (std::fabs(xU[i]) + 1e-10);
      violated = true;
    }
  }
  if (!violated) return fun(x);
  iterTotal--;
  iterFeasible--;
  iterInCall--;
  return penalty + fSolution;
}

// Modes 0 and 1: the last violated bound among the first `count` variables of `point` gives
// the start value plus ten times its violation; inside the bounds f is called at xWork.
double QorMinimizationRobust::ValueOfWork(const QorVector &point, int count) {
  bool violated = false;
  double value = 0.0;
  for (int i = 1; i <= count; i++) {
    if (xL[i] > point[i]) {
      value = 10.0 * (xL[i] - point[i]) + fStart;
      violated = true;
    }
    if (xU[i] < point[i]) {
      value = 10.0 * (point[i] - xU[i]) + fStart;
      violated = true;
    }
  }
  return violated ? value : fun(xWork);
}

double QorMinimizationRobust::Evaluate(QorVector &x) {
  qorUnfeasible = 0;
  iterTotal++;
  double value = BoundedValue(x);
  if (qorUnfeasible == 1) return unfeasibleValue;
  iterFeasible++;
  iterInCall++;
  return value;
}

// The run

signed char QorMinimizationRobust::operator()(int maxIterationsInCall) {
  maxIterations = maxIterationsInCall > 0 ? maxIterationsInCall : defaultIterations;
  iterInCall = 0;
  Trace("operator()");
  if (qorStop == 1) {
    exitCause = -2;
    QorShowWarning("%s\nObject QorMinimizationRobust used with qorStop == 1", classText);
    return -2;
  }
  if (!FunctionGiven(fun)) return exitCause;
  try {
    return MinimumSolve();
  } catch (QorExceptionHandling &) {
    QorShowWarning("QorExceptionHandling");
    qorStop = 1;
    exitCause = -2;
    throw;
  }
}

signed char QorMinimizationRobust::MinimumSolve() {
  Trace("MinimumSolve");
  for (;;) {
    if (iterInCall >= maxIterations) {
      exitCause = 1;
      return 1;
    }
    if (minimumState == 1)
      Start();
    else if (minimumState == 2)
      Action();
    else
      return FinishedSearch();
  }
}

signed char QorMinimizationRobust::FinishedSearch() {
  if (robustForm == 'A') {
    std::printf("\neeeeeeeeeeeeeee %d", exitCause);
    QorPlatformWaitKey();
  }
  return exitCause;
}

void QorMinimizationRobust::SetForm(char form) {
  if (form == 'A' || form == 'B' || form == 'C') robustForm = form;
}

// The start polytope: vertex i steps from xi along variable i, vertex n+1 is xi itself.
void QorMinimizationRobust::Start() {
  Trace("Start");
  if (!StartStepsAccepted()) {
    minimumState = 0;
    return;
  }
  for (int i = 1; i <= numVariables; i++) {
    fVertex[i] = StartVertexValue(i);
    vertex[i] = xTrial;
  }
  Rank();
  StopBelowTolerance();
  if (minimumState != 0) minimumState = 2;
}

// A refused start ends the search: nothing would change on the next try.
bool QorMinimizationRobust::StartStepsAccepted() {
  if (h.Size() != numVariables || xi.Size() != numVariables) {
    QorFatalError("h xi Size() != numVariables");
    return false;
  }
  for (int i = 1; i <= numVariables; i++) {
    h[i] = 0.1 * std::fabs(xi[i]) + 0.01;
    if (xU[i] == xL[i]) {
      QorFatalError("%sWrong Bound on variable %d %s", classText, i,
                    errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
      return false;
    }
  }
  return true;
}

// The step is cut at the upper bound; an infeasible trial is retried one step back, else one
// step forward, else a hundredth of a step back. h keeps the forward step.
double QorMinimizationRobust::StartVertexValue(int i) {
  xTrial = xi;
  xTrial[i] = xTrial[i] + h[i];
  if (xU[i] < xTrial[i]) {
    xTrial[i] = xU[i];
    h[i] = xTrial[i] - xi[i];
  }
  double value = Evaluate(xTrial);
  if (qorUnfeasible != 1) return value;
  xTrial[i] = xi[i] - h[i];
  if (xL[i] > xTrial[i]) {
    xTrial[i] = xi[i] + h[i];
    if (xU[i] < xTrial[i]) xTrial[i] = xi[i] - 0.01 * h[i];
  }
  return Evaluate(xTrial);
}

void QorMinimizationRobust::Rank() {
  SortVertexValues();
  fSolution = fVertex[iSorted[1]];
  xMin = vertex[iSorted[1]];
  WriteProgress();
}

// The heap sort's order of equal values decides which vertex counts as the worst.
void QorMinimizationRobust::SortVertexValues() {
  fSorted = fVertex;
  for (int k = 1; k <= numVertices; k++) iSorted[k] = k;
  ArraySort(numVertices, First(fSorted), &iSorted[1]);
}

void QorMinimizationRobust::WriteProgress() {
  if (progressOn != 1 || !(fPrintBest > fSolution) || progressFile == nullptr) return;
  fPrintBest = fSolution;
  std::fprintf(progressFile, "\n%10d %22.14e ", iterTotal, fSolution);
  for (int i = 1; i <= xMin.Size(); i++) std::fprintf(progressFile, "%22.14e ", xMin[i]);
}

void QorMinimizationRobust::StopBelowTolerance() {
  if (fToll > fSolution) {
    exitCause = 3;
    minimumState = 0;
  }
}

// One polytope step: the worst vertex is replaced by a reflected, expanded, inserted or
// contracted point, or a collapsed polytope is handled.
void QorMinimizationRobust::Action() {
  Trace("Action");
  if (StopsOnTests()) return;
  int n = numVariables;
  int worst = iSorted[n + 1];
  xWorst = vertex[worst];
  fWorst = fVertex[worst];
  fSecondWorst = fVertex[iSorted[n]];
  Baricenter();
  ArrayDifference(n, First(xCentroid), First(xWorst), First(dx));
  dxNorm = SqrtSumSqr(n, First(dx)) / n;
  centroidNorm = SqrtSumSqr(n, First(xCentroid));
  double tol = tollRelX * centroidNorm + tollAbsX;
  if (tol >= dxNorm) {
    if (robustForm == 'A') {
      exitCause = 4;
      minimumState = 0;
    } else {
      Collapse(tol);
    }
    return;
  }
  Reflect();
  if (fVertex[iSorted[1]] > fReflection) {
    Expand();
  } else if (fSecondWorst > fReflection) {
    Trace("Insertion");
    vertex[worst] = xReflection;
    fVertex[worst] = fReflection;
  } else {
    Contract();
  }
  Rank();
  StopBelowTolerance();
}

bool QorMinimizationRobust::StopsOnTests() {
  if (fSolution > 0 && LargestVertexValue() < 1e-15 && iterTotal > 2 * numVariables + 100) {
    exitCause = 2;
    minimumState = 0;
    return true;
  }
  StopBelowTolerance();
  return minimumState == 0;
}

double QorMinimizationRobust::LargestVertexValue() const {
  double largest = fVertex[1];
  for (int i = 2; i <= fVertex.Size(); i++)
    if (fVertex[i] > largest) largest = fVertex[i];
  return largest;
}

// The centroid of the n best vertices, summed in the order of their ranking.
void QorMinimizationRobust::Baricenter() {
  Trace("Baricenter");
  int n = numVariables;
  xCentroid = vertex[iSorted[1]];
  for (int k = 2; k <= n; k++) ArraySum(n, First(xCentroid), First(vertex[iSorted[k]]));
  ArrayDivision(n, First(xCentroid), static_cast<double>(n));
  KeepCentroidInside();
}

// The reflected point is not moved into the box: outside it, it is penalized.
void QorMinimizationRobust::Reflect() {
  Trace("Reflection");
  ArraySum(numVariables, First(xCentroid), First(dx), First(xReflection));
  fReflection = Evaluate(xReflection);
}

// The expanded point is moved onto the bounds before it is evaluated; a tie keeps it.
void QorMinimizationRobust::Expand() {
  int n = numVariables;
  ArrayProduct(n, 2.0, First(dx), First(xStep));
  ArraySum(n, First(xCentroid), First(xStep), First(xExpansion));
  Trace("Expansion");
  for (int i = 1; i <= n; i++)
    if (xL[i] > xExpansion[i]) xExpansion[i] = xL[i];
  for (int i = 1; i <= n; i++)
    if (xU[i] < xExpansion[i]) xExpansion[i] = xU[i];
  fExpansion = Evaluate(xExpansion);
  int worst = iSorted[n + 1];
  if (fReflection < fExpansion) {
    vertex[worst] = xReflection;
    fVertex[worst] = fReflection;
  } else {
    vertex[worst] = xExpansion;
    fVertex[worst] = fExpansion;
  }
}

// The contracted point replaces the worst vertex whatever its value.
void QorMinimizationRobust::Contract() {
  int n = numVariables;
  QorVector &worst = vertex[iSorted[n + 1]];
  ArrayProduct(n, 0.5, First(dx), First(xStep));
  if (fWorst > fReflection) {
    Trace("Forward Contraction");
    ArraySum(n, First(xCentroid), First(xStep), First(worst));
  } else {
    Trace("Backward Contraction");
    ArrayDifference(n, First(xCentroid), First(xStep), First(worst));
    KeepSegmentPointInside(&worst, xCentroid, xWorst);
  }
  fVertex[iSorted[n + 1]] = Evaluate(worst);
}

// The collapse procedure

// Halving, then perturbation, then a new polytope around the best point; the search ends
// when a collapse finds the best point neither moved nor improved in the later phases.
void QorMinimizationRobust::Collapse(double tol) {
  if (robustForm == 'B') Trace("Collapsed");
  // Saturates: a count that wrapped to 0 would divide the restart step by zero.
  if (collapseCount < SCHAR_MAX) collapseCount++;
  fSpread = std::fabs(fSolution - fVertex[iSorted[numVariables]]);
  if (collapsePhase == 0) {
    xCollapse = xMin;
    Halve();
  } else if (BestMovedAndImproved(tol)) {
    Halve();
  } else if (collapsePhase == 1) {
    Perturb();
  } else if (tollRelF * std::fabs(fSolution) + tollAbsF > fSpread || collapsePhase > 2) {
    exitCause = 4;
    minimumState = 0;
  } else {
    RestartPolytope();
  }
}

bool QorMinimizationRobust::BestMovedAndImproved(double tol) {
  int n = numVariables;
  double k = collapsePhase == 1 ? 10.0 : 100.0;
  ArrayDifference(n, First(xMin), First(xCollapse), First(xStep));
  dxNorm = SqrtSumSqr(n, First(xStep)) / n;
  bool moved = dxNorm > k * tol;
  bool improved = fCollapse - 1.0001 * std::fabs(fSolution) > fSolution;
  return moved && improved;
}

// The second-worst vertex moves halfway to the best one, or to the mirror point beyond the
// best one when that is better. The ranking stays as it was.
void QorMinimizationRobust::Halve() {
  int n = numVariables;
  fCollapse = fSolution;
  QorVector &best = vertex[iSorted[1]];
  QorVector &second = vertex[iSorted[n]];
  ArrayDifference(n, First(second), First(best), First(xStep));
  ArrayProduct(n, 0.5, First(xStep));
  ArraySum(n, First(best), First(xStep), First(xTrial));
  KeepSegmentPointInside(&xTrial, best, second);
  second = xTrial;
  fVertex[iSorted[n]] = Evaluate(second);
  ArrayDifference(n, First(best), First(xStep), First(xOpposite));
  fOpposite = Evaluate(xOpposite);
  if (fVertex[iSorted[n]] > fOpposite) {
    second = xOpposite;
    fVertex[iSorted[n]] = fOpposite;
  }
  collapsePhase = 1;
}

// The two worst vertices become copies of the best one, each stretched by 1 + 0.01 c in
// every other variable.
void QorMinimizationRobust::Perturb() {
  int n = numVariables;
  double factor = 1 + 0.01 * collapseCount;
  QorVector &best = vertex[iSorted[1]];
  QorVector &second = vertex[iSorted[n]];
  QorVector &worst = vertex[iSorted[n + 1]];
  for (int i = 1; i <= n; i++) {
    if (i % 2 == 0) {
      second[i] = factor * best[i];
      worst[i] = best[i];
    } else {
      second[i] = best[i];
      worst[i] = factor * best[i];
    }
  }
  fVertex[iSorted[n]] = Evaluate(second);
  fVertex[iSorted[n + 1]] = Evaluate(worst);
  SortVertexValues();
  fSolution = fVertex[iSorted[1]];
  xMin = vertex[iSorted[1]];
  StopBelowTolerance();
  if (minimumState == 0) return;
  WriteProgress();
  collapsePhase = 2;
}

// A new small polytope around the best point, stepping back where the forward step is
// infeasible.
void QorMinimizationRobust::RestartPolytope() {
  int n = numVariables;
  collapsePhase++;
  double s = 0.01 / collapseCount;
  vertex[n + 1] = xMin;
  fVertex[n + 1] = fSolution;
  for (int i = 1; i <= n; i++) {
    h[i] = (std::fabs(xMin[i]) + 1) * s;
    xTrial = xMin;
    xTrial[i] = xTrial[i] + h[i];
    double value = Evaluate(xTrial);
    if (qorUnfeasible == 1) {
      xTrial[i] = xMin[i] - h[i];
      value = Evaluate(xTrial);
    }
    vertex[i] = xTrial;
    fVertex[i] = value;
  }
  Rank();
  StopBelowTolerance();
}

// A centroid of points of the box, and a point between two points of the box, lie in the box
// in exact arithmetic; rounding must not carry them out of it, where the centroid would push
// the reflection out and a point would be penalized instead of evaluated. The search
// variables have a box in modes 0 and 2 only.
bool QorMinimizationRobust::HasBoxOnVariables() const { return evaluationMode != 1; }

bool QorMinimizationRobust::InsideInCoordinate(const QorVector &v, int i) const {
  return xL[i] <= v[i] && v[i] <= xU[i];
}

void QorMinimizationRobust::ClampToBox(QorVector *p, int i) {
  if ((*p)[i] < xL[i])
    (*p)[i] = xL[i];
  else if ((*p)[i] > xU[i])
    (*p)[i] = xU[i];
}

void QorMinimizationRobust::KeepSegmentPointInside(QorVector *p, const QorVector &a,
                                                   const QorVector &b) {
  if (!HasBoxOnVariables()) return;
  for (int i = 1; i <= numVariables; i++)
    if (InsideInCoordinate(a, i) && InsideInCoordinate(b, i)) ClampToBox(p, i);
}

void QorMinimizationRobust::KeepCentroidInside() {
  if (!HasBoxOnVariables()) return;
  int n = numVariables;
  for (int i = 1; i <= n; i++) {
    bool inside = true;
    for (int k = 1; k <= n && inside; k++) inside = InsideInCoordinate(vertex[iSorted[k]], i);
    if (inside) ClampToBox(&xCentroid, i);
  }
}

// Report, progress file and access

void QorMinimizationRobust::QorPrint() {
  QorPrintMessage("\nStarting Point");
  x0.PrintTitled("x0");
  QorPrintMessage("\nObjective Function value in starting point %.14e", fStart);
  QorPrintMessage("\n\nNumber of iterations in the last call %d", iterInCall);
  QorPrintMessage("\nTotal number of iterations (feasible and unfeasible) %d", iterTotal);
  QorPrintMessage("\nTotal number of feasible iterations %d", iterFeasible);
  QorPrintMessage("\n\nFunction QorMinimum Value %.14e", fSolution);
  xMin.PrintTitled("xMin QorVector");
  fVertex.PrintTitled("Function values in all final vertices");
  QorPrintMessage("\n\nCause of exit:");
  QorPrintMessage("%s", ExitText(exitCause));
  if (exitCause == -3) QorPrintMessage("\nUnfeasible points\n");
  QorPrintMessage("\nThe QorMinimizationRobust class has been used");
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

double QorMinimizationRobust::GetSolution(QorVector *x) {
  if (x) *x = xMin;
  return fSolution;
}

void QorMinimizationRobust::SetTollAbsF(double value) {
  tollAbsF = value;
  exitCause = -1;
}
