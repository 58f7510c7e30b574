#include "minimization/minimization_robust_engine.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

#include "foundation/array_kernels.h"
#include "foundation/exception_handling.h"
#include "foundation/platform.h"
#include "minimization/minimization_robust_object.h"

namespace {

constexpr double unfeasibleValue = 1e30;
constexpr double unbounded = 1e30;
constexpr int defaultIterations = 100000000;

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

QorMinimizationRobustEngine::QorMinimizationRobustEngine(
    const QorMinimizationRobustForm &robustForm)
    : form(&robustForm) {}

QorMinimizationRobustEngine::~QorMinimizationRobustEngine() {
  Trace("Destructor");
  ReleasePolytope();
  fun = nullptr;
  object = nullptr;
  // The progress file would otherwise stay open until the program ends; its content is whole.
  if (progressFile) std::fclose(progressFile);
}

void QorMinimizationRobustEngine::Trace(const char *operation) {
  if (traceOn == 1) QorPrintMessage("\n*** QorMinimizationRobust: %s", operation);
}

// Without an objective an object is not set up and refuses to run.
bool QorMinimizationRobustEngine::ObjectiveGiven(bool given) {
  if (!given) QorFatalError("%s Error in Initialization", form->classText);
  return given;
}

void QorMinimizationRobustEngine::ReportDimension(const char *operation) {
  QorFatalError("%s%s%s", form->classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE], operation);
}

// What every set-up does first: the previous polytope goes, the object counts from zero.
void QorMinimizationRobustEngine::ResetForSetUp() {
  Abandon();
  collapsePhase = 0;
  collapseCount = 0;
  iterTotal = 0;
  iterFeasible = 0;
  fToll = -1e30;
}

void QorMinimizationRobustEngine::ReleasePolytope() {
  vertex.reset();
  numVertices = 0;
}

// A set-up that failed leaves an object that refuses to run until it is set up again.
void QorMinimizationRobustEngine::Abandon() {
  ReleasePolytope();
  fun = nullptr;
  object = nullptr;
}

// An empty start point would leave the polytope without a dimension to divide by.
bool QorMinimizationRobustEngine::StartAccepted(const QorVector &x, bool objectiveGiven) {
  if (!ObjectiveGiven(objectiveGiven)) return false;
  if (x.Size() < 1) {
    QorFatalError("%s%s", form->classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return false;
  }
  return true;
}

// The value at x0 for the set-ups that compute it; the bounds, mode and n are in place.
bool QorMinimizationRobustEngine::EvaluateStart() {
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
    QorFatalError("The starting point must be feasible in %s", form->className);
    Abandon();
    return false;
  }
  iterFeasible++;
  f0 = fStart = fSolution = value;
  return true;
}

void QorMinimizationRobustEngine::SetUnboundedBox(int n) {
  ChangeDimensions(n, &xL);
  ChangeDimensions(n, &xU);
  xL = -unbounded;
  xU = unbounded;
}

void QorMinimizationRobustEngine::Initialize(const QorVector &x) {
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
void QorMinimizationRobustEngine::AllocatePolytope(int n) {
  vertex.reset(new (std::nothrow) QorVector[static_cast<size_t>(n) + 2]);
  if (!vertex) {
    QorReportError(form->classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, "Initialize");
    return;
  }
  for (int i = 1; i <= n; i++) ChangeDimensions(n, &vertex[i]);
  QorVector *work[] = {&xCollapse, &xReflection, &xExpansion, &xOpposite, &xWorst, &dx, &xStep};
  for (QorVector *v : work) ChangeDimensions(n, v);
  ChangeDimensions(n + 1, &fSorted);
  ChangeDimensions(n + 1, &iSorted);
}

bool QorMinimizationRobustEngine::StorageReady() const {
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

void QorMinimizationRobustEngine::FinishSetUp() {
  if (!StorageReady()) Abandon();
}

void QorMinimizationRobustEngine::SetUpUnbounded(const QorVector &x) {
  evaluationMode = 2;
  numVariables = x.Size();
  SetUnboundedBox(numVariables);
  x0 = x;
  if (!EvaluateStart()) return;
  Initialize(x);
  FinishSetUp();
}

// Values of points

double QorMinimizationRobustEngine::BoundedValue(QorVector &x) {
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

double QorMinimizationRobustEngine::Objective(QorVector &x) {
  return object ? (*object)(x) : fun(x);
}

// Outside the box the objective is not called: the point gets the best value plus a penalty,
// and it counts as no evaluation. A lower bound is tested before the upper one, which matters
// where only the last violation counts.
double QorMinimizationRobustEngine::BoundedValueInBox(QorVector &x) {
  if (x.Size() != numVariables) {
    QorFatalError("x.Size() %d != numVariables %d", x.Size(), numVariables);
    return 0.0;
  }
  double penalty = 0.0;
  bool violated = false;
  double factor = form->penaltyFactor;
  for (int i = 1; i <= numVariables; i++) {
    if (xL[i] > x[i]) {
      double term = factor * (xL[i] - x[i]) / (std::fabs(xL[i]) + 1e-10);
      penalty = form->penaltySums ? penalty + term : term;
      violated = true;
    }
    if (xU[i] < x[i]) {
      double term = factor * (x[i] - xU[i]) / (std::fabs(xU[i]) + 1e-10);
      penalty = form->penaltySums ? penalty + term : term;
      violated = true;
    }
  }
  if (!violated) return Objective(x);
  iterTotal--;
  iterFeasible--;
  iterInCall--;
  return penalty + fSolution;
}

// Modes 0 and 1: the last violated bound among the first `count` variables of `point` gives
// the start value plus ten times its violation; inside the bounds f is called at xWork.
double QorMinimizationRobustEngine::ValueOfWork(const QorVector &point, int count) {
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
  return violated ? value : Objective(xWork);
}

double QorMinimizationRobustEngine::Evaluate(QorVector &x) {
  qorUnfeasible = 0;
  iterTotal++;
  double value = BoundedValue(x);
  if (qorUnfeasible == 1) return unfeasibleValue;
  iterFeasible++;
  iterInCall++;
  return value;
}

// The run

signed char QorMinimizationRobustEngine::operator()(int maxIterationsInCall) {
  maxIterations = maxIterationsInCall > 0 ? maxIterationsInCall : defaultIterations;
  iterInCall = 0;
  Trace("operator()");
  if (qorStop == 1) {
    exitCause = -2;
    QorShowWarning("%s\nObject %s used with qorStop == 1", form->classText, form->className);
    return -2;
  }
  if (!ObjectiveGiven(fun != nullptr || object != nullptr)) return exitCause;
  try {
    return MinimumSolve();
  } catch (QorExceptionHandling &) {
    QorShowWarning("QorExceptionHandling");
    qorStop = 1;
    exitCause = -2;
    throw;
  }
}

signed char QorMinimizationRobustEngine::MinimumSolve() {
  Trace("MinimumSolve");
  for (;;) {
    if (iterInCall >= maxIterations) {
      exitCause = 1;
      if (form->limitEndsSearch) minimumState = 0;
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

signed char QorMinimizationRobustEngine::FinishedSearch() {
  if (form->waitWhenFinished) {
    std::printf("\neeeeeeeeeeeeeee %d", exitCause);
    QorPlatformWaitKey();
  }
  return exitCause;
}

// The start polytope: vertex i steps from xi along variable i, vertex n+1 is xi itself.
void QorMinimizationRobustEngine::Start() {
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
bool QorMinimizationRobustEngine::StartStepsAccepted() {
  if (h.Size() != numVariables || xi.Size() != numVariables) {
    QorFatalError("h xi Size() != numVariables");
    return false;
  }
  for (int i = 1; i <= numVariables; i++) {
    h[i] = 0.1 * std::fabs(xi[i]) + 0.01;
    if (xU[i] == xL[i]) {
      QorFatalError("%sWrong Bound on variable %d %s", form->classText, i,
                    errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
      return false;
    }
  }
  return true;
}

// A step beyond the upper bound is cut at the bound (h then keeps the shorter forward step) or
// taken back from the start, else a hundredth of it forward; an infeasible trial is retried
// one step back, else one step forward, else a hundredth of a step back.
double QorMinimizationRobustEngine::StartVertexValue(int i) {
  xTrial = xi;
  xTrial[i] = xTrial[i] + h[i];
  if (xU[i] < xTrial[i]) {
    if (form->startCutsAtBound) {
      xTrial[i] = xU[i];
      h[i] = xTrial[i] - xi[i];
    } else {
      xTrial[i] = xi[i] - h[i];
      if (xL[i] > xTrial[i]) xTrial[i] = xi[i] + 0.01 * h[i];
    }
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

void QorMinimizationRobustEngine::Rank() {
  SortVertexValues();
  fSolution = fVertex[iSorted[1]];
  xMin = vertex[iSorted[1]];
  WriteProgress();
}

// The heap sort's order of equal values decides which vertex counts as the worst.
void QorMinimizationRobustEngine::SortVertexValues() {
  fSorted = fVertex;
  for (int k = 1; k <= numVertices; k++) iSorted[k] = k;
  ArraySort(numVertices, First(fSorted), &iSorted[1]);
}

void QorMinimizationRobustEngine::WriteProgress() {
  if (progressOn != 1 || !(fPrintBest > fSolution) || progressFile == nullptr) return;
  fPrintBest = fSolution;
  std::fprintf(progressFile, "\n%10d %22.14e ", iterTotal, fSolution);
  for (int i = 1; i <= xMin.Size(); i++) std::fprintf(progressFile, "%22.14e ", xMin[i]);
}

void QorMinimizationRobustEngine::StopBelowTolerance() {
  if (fToll > fSolution) {
    exitCause = 3;
    minimumState = 0;
  }
}

// One polytope step: the worst vertex is replaced by a reflected, expanded, inserted or
// contracted point, or a collapsed polytope is handled.
void QorMinimizationRobustEngine::Action() {
  Trace(form->optnovTraces ? "SimplexAction" : "Action");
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
    if (form->collapseProcedure) {
      Collapse(tol);
    } else {
      exitCause = 4;
      minimumState = 0;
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

bool QorMinimizationRobustEngine::StopsOnTests() {
  if (fSolution > 0 && LargestVertexValue() < form->vertexTest &&
      iterTotal > 2 * numVariables + 100) {
    if (form->vertexTestWarns)
      QorShowWarning("Robust %d %d %e", collapsePhase, iterTotal, fSolution);
    if (form->optnovTraces) Trace("Optnov");
    exitCause = 2;
    minimumState = 0;
    return true;
  }
  StopBelowTolerance();
  return minimumState == 0;
}

double QorMinimizationRobustEngine::LargestVertexValue() const {
  double largest = fVertex[1];
  for (int i = 2; i <= fVertex.Size(); i++)
    if (fVertex[i] > largest) largest = fVertex[i];
  return largest;
}

// The centroid of the n best vertices, summed in the order of their ranking.
void QorMinimizationRobustEngine::Baricenter() {
  Trace("Baricenter");
  int n = numVariables;
  xCentroid = vertex[iSorted[1]];
  for (int k = 2; k <= n; k++) ArraySum(n, First(xCentroid), First(vertex[iSorted[k]]));
  ArrayDivision(n, First(xCentroid), static_cast<double>(n));
  KeepCentroidInside();
}

// The reflected point is not moved into the box: outside it, it is penalized.
void QorMinimizationRobustEngine::Reflect() {
  Trace("Reflection");
  ArraySum(numVariables, First(xCentroid), First(dx), First(xReflection));
  fReflection = Evaluate(xReflection);
}

// The expanded point is moved onto the bounds before it is evaluated; a tie keeps it.
void QorMinimizationRobustEngine::Expand() {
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
void QorMinimizationRobustEngine::Contract() {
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
void QorMinimizationRobustEngine::Collapse(double tol) {
  if (form->collapseTrace) Trace("Collapsed");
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

bool QorMinimizationRobustEngine::BestMovedAndImproved(double tol) {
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
void QorMinimizationRobustEngine::Halve() {
  int n = numVariables;
  fCollapse = fSolution;
  if (form->optnovTraces) Trace("Optnov");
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
void QorMinimizationRobustEngine::Perturb() {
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
void QorMinimizationRobustEngine::RestartPolytope() {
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
bool QorMinimizationRobustEngine::HasBoxOnVariables() const { return evaluationMode != 1; }

bool QorMinimizationRobustEngine::InsideInCoordinate(const QorVector &v, int i) const {
  return xL[i] <= v[i] && v[i] <= xU[i];
}

void QorMinimizationRobustEngine::ClampToBox(QorVector *p, int i) {
  if ((*p)[i] < xL[i])
    (*p)[i] = xL[i];
  else if ((*p)[i] > xU[i])
    (*p)[i] = xU[i];
}

void QorMinimizationRobustEngine::KeepSegmentPointInside(QorVector *p, const QorVector &a,
                                                         const QorVector &b) {
  if (!HasBoxOnVariables()) return;
  for (int i = 1; i <= numVariables; i++)
    if (InsideInCoordinate(a, i) && InsideInCoordinate(b, i)) ClampToBox(p, i);
}

void QorMinimizationRobustEngine::KeepCentroidInside() {
  if (!HasBoxOnVariables()) return;
  int n = numVariables;
  for (int i = 1; i <= n; i++) {
    bool inside = true;
    for (int k = 1; k <= n && inside; k++) inside = InsideInCoordinate(vertex[iSorted[k]], i);
    if (inside) ClampToBox(&xCentroid, i);
  }
}

// Report and access

void QorMinimizationRobustEngine::PrintReport() {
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
}

double QorMinimizationRobustEngine::GetSolution(QorVector *x) {
  if (x) *x = xMin;
  return fSolution;
}
