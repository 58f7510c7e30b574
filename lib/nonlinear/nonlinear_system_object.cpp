/*
 * Connects the nonlinear-system engine to a caller-owned problem object. The engine's residual and
 * Jacobian hooks call the problem's System and Jacobian. GetSolution and QorPrint read back the
 * engine's own state: x, f, phiW, phiNew and the statistics.
 */
#include "nonlinear/nonlinear_system_object.h"

#include "foundation/messages.h"

QorNonLinearSystemObject::QorNonLinearSystemObject(QorVector &start,
                                                   QorMyNonLinearSystemObject *problemObject)
    : QorNonLinearSystemEngine(start, "QorNonLinearSystemObject class\n"), problem(problemObject) {
  // The Newton call limit is raised only when Initialize(2) returns true.
  if (Initialize(2)) maxNewtonCalls = 100000000;
}

void QorNonLinearSystemObject::EvaluateSystem(QorVector &point, QorVector &values) {
  problem->System(point, values);
}

void QorNonLinearSystemObject::EvaluateJacobian(QorVector &point, QorMatrix &J) {
  problem->Jacobian(point, J);
}

void QorNonLinearSystemObject::GetSolution(QorVector *xSolution, QorVector *fSolution,
                                           double *phiWSolution, double *phiNewSolution) {
  Trace("GetSolution");
  if (xSolution) *xSolution = x;
  if (fSolution) *fSolution = f;
  if (phiWSolution) *phiWSolution = phiW;
  if (phiNewSolution) *phiNewSolution = phiNew;
}

void QorNonLinearSystemObject::QorPrint() {
  // A negative state prints only the error state and skips the start point, statistics and problem
  // print-out.
  if (nlsCalculationState < 0) {
    PrintErrorState();
    return;
  }
  xStart.PrintTitled("Starting point");
  QorWaitKey();
  fStart.PrintTitled("f values in starting point");
  QorWaitKey();
  PrintStatistics();
  PrintSolutionAndState();
  QorPrintMessage("\n\n\n");
  problem->QorPrint();
}
