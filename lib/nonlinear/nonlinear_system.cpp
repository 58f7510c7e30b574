/*
 * Solves f(x) = 0 for a square system: with two or more unknowns the engine runs, and with one,
 * SolveOneEquation runs the bracketed root finder and then, if that fails, the robust one. The
 * root finders take a plain function of t, so currentSystem ties OneDimensionalValue to this
 * object for the length of the search. OneDimensionalValue writes t into x[1] and the residual
 * into f[1]. After the search, both are set to the reported point.
 */
#include "nonlinear/nonlinear_system.h"

#include <cmath>

#include "foundation/exception_handling.h"
#include "foundation/messages.h"
#include "nonlinear/function_root.h"

namespace {

// The system whose one equation the root finders are solving on this thread: they take a
// function of one variable without context.
thread_local QorNonLinearSystem *currentSystem = nullptr;

// Restores the previous current system however the search ends.
class CurrentSystem {
 public:
  // Saving the previous pointer lets a solve nested inside another system's function restore the
  // outer one.
  explicit CurrentSystem(QorNonLinearSystem *system) : previous(currentSystem) {
    currentSystem = system;
  }
  ~CurrentSystem() { currentSystem = previous; }
  CurrentSystem(const CurrentSystem &) = delete;
  CurrentSystem &operator=(const CurrentSystem &) = delete;

 private:
  QorNonLinearSystem *previous;
};

}  // namespace

QorNonLinearSystem::QorNonLinearSystem(QorVector &start, QorSystemFunction f)
    : QorNonLinearSystemEngine(start, "QorNonLinearSystem class\n"), system(f) {
  Initialize(1);
}

void QorNonLinearSystem::SetJacobian(QorSystemJacobianFunction jacobian) {
  jacobianFunction = jacobian;
  SetJacobianKind(jacobian ? 1 : 0);
}

void QorNonLinearSystem::EvaluateSystem(QorVector &point, QorVector &values) {
  system(point, values);
}

void QorNonLinearSystem::EvaluateJacobian(QorVector &point, QorMatrix &J) {
  jacobianFunction(point, J);
}

signed char QorNonLinearSystem::operator()(int maxCalls) {
  if (numVariables != 1) return QorNonLinearSystemEngine::operator()(maxCalls);
  // A thrown error marks the object stopped with state -2 before it goes on to the caller.
  try {
    return SolveOneEquation();
  } catch (QorExceptionHandling &) {
    stopped = 1;
    nlsCalculationState = -2;
    throw;
  }
}

double QorNonLinearSystem::OneDimensionalValue(double t) {
  QorNonLinearSystem &s = *currentSystem;
  // Valid only while a CurrentSystem is alive. The whole system is evaluated and its first
  // component returned.
  s.x[1] = t;
  s.system(s.x, s.f);
  return s.f[1];
}

signed char QorNonLinearSystem::SolveOneEquation() {
  if (xMin.Size() != 1 || xMax.Size() != 1) {
    // Without one-dimensional bounds, a bracket centred on x0 is made: x0 = 3 gives halfWidth 7
    // and [-4, 10]. The bounds stay for later calls.
    double halfWidth = 2. * std::fabs(x0[1]) + 1.;
    ChangeDimensions(1, &xMin);
    ChangeDimensions(1, &xMax);
    xMin[1] = x0[1] - halfWidth;
    xMax[1] = x0[1] + halfWidth;
  }
  CurrentSystem current(this);
  QorFunctionRoot root(xMin[1], xMax[1], OneDimensionalValue);
  // At most 100 evaluations beyond the two at the ends, and the count includes those two. Limit
  // exit 1 is accepted here and left to the residual test below.
  signed char result = root(100);
  callsThisCall = root.GetTotalIterations();
  if (result >= 1) {
    x[1] = root.GetTSolution();
    f[1] = root.GetYSolution();
    nlsCalculationState = 5;
  } else {
    // Reached on -2 (no sign change), -1, or 0 (a value that is not a number); robust(0) uses its
    // default limit.
    QorFunctionRootRobust robust(x0[1], OneDimensionalValue, xMin[1], xMax[1]);
    result = robust(0);
    x[1] = robust.GetTS();
    f[1] = robust.GetYS();
    // Only the feasible evaluations of the robust search are added.
    callsThisCall += robust.GetFeasibleIterations();
    nlsCalculationState = result < 0 ? -1 : 5;
  }
  // The robust search ends at the smallest |f| it found, which is no root when it is large.
  if (nlsCalculationState == 5 && !(std::fabs(f[1]) <= 0.001)) nlsCalculationState = -1;
  // A residual that is not a number also fails the test above, giving -1.
  return static_cast<signed char>(nlsCalculationState);
}

void QorNonLinearSystem::QorPrint() {
  if (nlsCalculationState < 0) {
    PrintErrorState();
    return;
  }
  if (numVariables == 1) {
    PrintOneEquation();
    return;
  }
  xStart.PrintTitled("x values in starting point");
  fStart.PrintTitled("f values in starting point");
  QorWaitKey();
  PrintStatistics();
  PrintSolutionAndState();
}

void QorNonLinearSystem::PrintOneEquation() {
  QorPrintMessage("\nMono dimensional problem solved as multi dimensional\n");
  xStart.PrintTitled("Starting point");
  QorPrintMessage("\n\nBoundary values\n");
  QorPrintMessage("tMin = %22.14e", xMin[1]);
  QorPrintMessage("\ntMax = %22.14e", xMax[1]);
  QorWaitKey();
  QorPrintMessage("\n\nNumber of Iterations %d\n", callsThisCall);
  x.PrintTitled("x Solution");
  QorWaitKey();
  f.PrintTitled("f Solution");
  QorWaitKey();
  QorPrintMessage("\n\nnlsCalculationState %d", nlsCalculationState);
}
