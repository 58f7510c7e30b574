/*
 * Holds the engine shared by the two minimizers: the guarded run call, the counted evaluation of
 * f, the trace switches and the print-out, plus the set-up of the simplex-only class. A set-up
 * stores f, evaluates the start point and builds the simplex. Each operator() call then passes
 * through QorRunStoppable to MinimumSolve. The base MinimumSolve runs SimplexMethod; the
 * quasi-Newton class overrides it. A failed set-up leaves f null, so every later run is refused.
 * Results and exit texts come from xMin/fSolution in quasi-Newton mode and from xBest/fBest
 * otherwise.
 */
#include "minimization/minimum_multidimensional.h"

#include <utility>

#include "foundation/exception_handling.h"
#include "foundation/machine.h"

// The engine

QorMinimumMultidimensional::~QorMinimumMultidimensional() { Trace("Destructor"); }

void QorMinimumMultidimensional::Trace(const char *operation) const {
  if (traceOn == 1) QorPrintMessage("\n*** MinMulTask: %s", operation);
}

void QorMinimumMultidimensional::SubTaskTrace(const char *subTask) const {
  if (subTaskTraceOn >= 1) QorPrintMessage("\n    *** MinMulSubTask: %s", subTask);
}

// Every evaluation of f is one iteration in both the call count and the total; the iteration
// limits of a run are checked against these counts.
double QorMinimumMultidimensional::Evaluate(QorVector &x) {
  const double value = f(x);
  iterInCall++;
  iterTotal++;
  return value;
}

// Clearing qorStop here lets a new set-up revive an object that was stopped earlier.
void QorMinimumMultidimensional::ClearCounters() {
  iterInCall = iterTotal = 0;
  gradientEvaluations = hessianEvaluations = factorizations = 0;
  qorStop = 0;
}

signed char QorMinimumMultidimensional::operator()(int maxIter) {
  // A null f means there was no set-up, or the set-up failed; the call returns -1 and leaves
  // exitCause unchanged.
  if (f == nullptr) {
    QorFatalError("%sWrong reinitailization", classText);
    return -1;
  }
  Trace("operator()");
  // A stopped object is not resumed: exitCause becomes -2 and every call returns -1 until a set-up
  // clears qorStop.
  if (qorStop == 1) {
    exitCause = -2;
    QorShowWarning("%s\nObject %s used with qorStop == 1", classText, className);
    return -1;
  }
  try {
    return QorRunStoppable(&qorStop, [this, maxIter] { return Run(maxIter); });
  } catch (QorExceptionHandling &) {
    // An exception leaving the run marks the object as stopped (-2) and is rethrown to the caller.
    exitCause = -2;
    throw;
  }
}

signed char QorMinimumMultidimensional::Run(int maxIter) { return MinimumSolve(maxIter); }

signed char QorMinimumMultidimensional::MinimumSolve(int maxIter) {
  Trace("MinimumSolve");
  return SimplexMethod(maxIter);
}

double QorMinimumMultidimensional::GetQorMinimumF() {
  Trace("GetQorMinimumF");
  // After a switch from quasi-Newton, quasiNewtonMode is 0, so the simplex result xBest/fBest is
  // reported.
  return quasiNewtonMode == 1 ? fSolution : fBest;
}

void QorMinimumMultidimensional::QorPrint() {
  const char *const rule = "\n============================================";
  QorPrintMessage("%s", rule);
  QorPrintMessage("\nStarting point");
  QorPrintMessage("\n==============");
  xStart.PrintTitled("xStart");
  QorPrintMessage("\n\nFunction Value %e", fStart);
  QorPrintMessage("%s", rule);
  QorPrintMessage("\nSolution point");
  QorPrintMessage("\n==============");
  if (quasiNewtonMode == 1) {
    xMin.PrintTitled("xMin");
  } else {
    xBest.PrintTitled("xMin");
  }
  QorPrintMessage("\n\nFunction QorMinimum Value %e", quasiNewtonMode == 1 ? fSolution : fBest);
  QorPrintMessage("%s", rule);
  QorPrintMessage("\nNumber of iterations in the last call %d", iterInCall);
  QorPrintMessage("\nTotal number of iterations %d", iterTotal);
  if (PrintsDerivativeCounts()) {
    QorPrintMessage("\nNumber of gradient evaluations %d", gradientEvaluations);
    QorPrintMessage("\nNumber of Hessian evaluations %d", hessianEvaluations);
    QorPrintMessage("\nNumber of factorizations %d", factorizations);
  }
  QorPrintMessage("\n\nCause of exit:");
  PrintExitCause();
  // 1 means quasi-Newton only and 2 simplex only; any other value, such as 3 after a switch, means
  // both.
  if (methodsUsed == 1) {
    QorPrintMessage("\nThe Quasi Newton method has been used");
  } else if (methodsUsed == 2) {
    QorPrintMessage("\nThe Simplex method has been used");
  } else {
    QorPrintMessage("\nThe Quasi Newton and Simplex methods have been used");
  }
}

// The texts of the causes depend on the method in use when printing.
void QorMinimumMultidimensional::PrintExitCause() const {
  // A negative cause prints the shared text first; in quasi-Newton mode, -4, -2 and -1 then add
  // their own line in the switch below.
  if (exitCause < 0) QorPrintMessage("%s", QorSharedExitText(exitCause));
  if (exitCause == 0 || exitCause == 1) {
    QorPrintMessage("%s", QorSharedExitText(exitCause));
    return;
  }
  if (exitCause == 3) {
    QorPrintMessage("\nfSolution <= fToll\n");
    return;
  }
  // In simplex mode only causes 2 and 4 have their own text; 5, 6, 51, 54 and 57 print nothing
  // here.
  if (quasiNewtonMode == 0) {
    if (exitCause == 2) QorPrintMessage("\nnormDx <= xTolAbs + xTolRel*normXopt\n");
    if (exitCause == 4) QorPrintMessage("\nThe function is constant in all vertices of simplex");
    return;
  }
  switch (exitCause) {
    case -4:
      QorPrintMessage(
          "\nThe search has been stopped \nbecause the number of Newton calls has reached its "
          "maximum value");
      break;
    case -2:
      QorShowWarning("\nThe search has been stopped");
      break;
    case -1:
      QorShowWarning("\nIt has been impossible to reach the solution");
      break;
    case 2:
      QorPrintMessage("\nGradient < GRAD_TOL\n");
      break;
    case 6:
      QorPrintMessage("\nUncertain Solution with Gradient < GRAD_TOL\n");
      QorPrintMessage("%s", QorSharedExitText(0));
      break;
    case 51:
    case 54:
      QorPrintMessage("%s", QorSharedExitText(0));
      break;
    default:
      break;
  }
}

// QorMinimizationSimplex

QorMinimizationSimplex::QorMinimizationSimplex()
    : QorMinimumMultidimensional("QorMinimizationSimplex") {
  quasiNewtonMode = 0;
  methodsUsed = 2;
}

QorMinimizationSimplex::QorMinimizationSimplex(QorVector x0, QorMultiFunction f)
    : QorMinimizationSimplex() {
  (*this)(std::move(x0), f);
}

void QorMinimizationSimplex::operator()(QorVector x0, QorMultiFunction function) {
  xBase = std::move(x0);
  xMin = xBase;
  xStart = xMin;
  ClearCounters();
  f = function;
  reinitCount = 0;
  // x0 is evaluated before the dimension check, so even a rejected set-up counts one iteration.
  fBase = fSolution = fStart = Evaluate(xBase);
  numVariables = xBase.Size();
  if (numVariables <= 1) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "numVariables <= 1");
    // Under an error mode that returns, the object stays without a function: runs are refused.
    f = nullptr;
    return;
  }
  AllocateSimplex();
  // With fToll at -QOR_BIG, the value test for cause 3 cannot trigger until fToll is raised.
  xTolRel = 1.192e-6;
  xTolAbs = 0;
  quasiNewtonMode = 0;
  methodsUsed = 2;
  exitCause = -1;
  fToll = -QOR_BIG;
  traceOn = subTaskTraceOn = 0;
  // Runs last, after the tolerances and traces are reset; per its declaration it evaluates the n
  // further vertices of the start simplex.
  InitializeSimplex();
}
