// The solver's state texts, statistics print-out and the two step-print outputs.
#include <cmath>

#include "foundation/messages.h"
#include "ode/ode_stiff.h"

namespace {

const char *const odeClass = "QorOde class\n";

// Maps stop and error states to messages. State 11 is handled by the caller because its text
// includes the threshold. Any other state gives null, which prints nothing.
const char *StateText(int state) {
  switch (state) {
    case 10:
      return "\nIntegration Stopped Before Recalculating Jacobian";
    case 12:
      return "\nThe maximum number of steps was taken before reaching tOut";
    case -2:
      return "\nToo much accuracy requested";
    case -3:
      return "\nIllegal value of tOut";
    case -4:
      return "\nRepeated error test failure";
    case -5:
      return "\nRepeated convergence test failure";
    case -6:
      return "\nh is equal to hMin";
    case -7:
      return "\nYou must use tCritic";
    case -8:
      return "\ntCritic is behind t0-tOut";
    case -9:
      return "\nIllegal constraints";
    case -10:
      return "\nIt is not possible to reuse the QorOde object\nIntegration was stopped with "
             "Exception Handling";
    case -11:
      return "\nThe ode has been deinitialized wihtout reinizilization";
    case -12:
      return "\nYou can not overshoot tCritic";
    default:
      return nullptr;
  }
}

const char *FactorizationText(int type) {
  // Indexed by factorizationType, 0..15; a value outside that range prints an empty name.
  static const char *const texts[] = {
      "Gauss with dense matrix",
      "Gauss with sparse matrix",
      "Gauss with band matrix",
      "Gauss with dense matrix",
      "Gauss with band matrix",
      "Gauss with Blocks matrix",
      "Gauss with Tridiagonal Blocks matrix",
      "Gauss with Four Blocks (Diagonal-Diagonal-Diagonal-TriDiagonal) matrices",
      "Gauss with Four Blocks (Diagonal-Diagonal-Diagonal-Diagonal) matrces",
      "Gauss with Four Blocks (Diagonal-Diagonal-Diagonal-Band) matrices",
      "Gauss with Four Blocks (Tridiagonal_Sparse_Sparse_Dense)) matrices",
      "Gauss with Four Blocks (Band_Sparse_Sparse_Dense)) matrices",
      "Gauss with Diagonal Block and Sparse Locked Linear Matrix First Typology",
      "Gauss with Diagonal Block and Sparse Locked Linear Matrix Second Typology",
      "Gauss with Diagonal Block and Sparse Locked Linear Matrix Third Typology",
      "Gauss with Diagonal Block and Sparse Locked Linear Matrix Fouth Typology"};
  return type >= 0 && type <= 15 ? texts[type] : "";
}

FILE *OpenStepPrintFile(const char *fileName, const char *operation) {
  // A null name skips fopen, and the error is reported with an empty file name.
  FILE *file = fileName ? std::fopen(fileName, "w") : nullptr;
  if (!file)
    QorReportFileError(odeClass, QOR_CANT_OPEN_FILE, fileName ? fileName : "", qorKindFunction,
                       operation);
  return file;
}

// The dump of one named matrix of the Jacobian.
void DumpMatrix(QorBaseClass &matrix, const char *name) { matrix.PrintTitled("%s", name); }

}  // namespace

void QorOdeMultiValue::ShowCalculationState() {
  // State 11 needs the threshold value in its message, so it is handled before the table.
  if (calculationState == 11) {
    QorShowWarning("\nIntegration Stopped When Sum Abs y1 is less than %e", sumY1Threshold);
    return;
  }
  const char *text = StateText(calculationState);
  if (text) QorShowWarning("%s", text);
}

int QorOdeMultiValue::GetComponentWithLargestError() {
  // When the object is not in use, the component found by the last call is returned.
  if (!InUse()) return largestErrorComponent;
  const QorVector &difference = z[order + 1];
  double largest = 0;
  for (int i = 1; i <= numVariables; ++i) {
    // Compares the weighted magnitudes of the difference column; ties keep the lower index. For
    // example, weights {1e6, 1e4} with differences {1e-9, 1e-6} give 1e-3 against 1e-2, so
    // component 2 is chosen. If every magnitude is zero, the previous result stands.
    double x = std::fabs(errorWeightQorVector[i] * difference[i]);
    if (x > largest) {
      largest = x;
      largestErrorComponent = i;
    }
  }
  return largestErrorComponent;
}

QorVector QorOdeMultiValue::GetEstimatedErrors() {
  if (!InUse()) return QorVector();
  const QorVector &difference = z[order + 1];
  // Each error is |difference x order!|. For example, at order 3 the factor is 6.
  for (int i = 1; i <= numVariables; ++i) w[i] = std::fabs(difference[i] * errorFactor[order]);
  return w;
}

void QorOdeMultiValue::QorPrint() {
  if (calculationState <= 0) {
    ShowCalculationState();
    return;
  }
  QorPrintMessage("\n***** Start point *****\n t0 = %e", t0);
  y0.PrintTitled("y at start point");
  QorWaitKey();
  QorPrintMessage("\n***** Output point *****\n tOut = %e", tOut);
  y.PrintTitled("y in the output point");
  QorWaitKey();
  QorPrintMessage("\n***** Next Mesh point *****\n t = %e", t);
  z[0].PrintTitled("y in the next mesh point");
  QorWaitKey();
  QorPrintMessage("\nNumber of steps %u", numSteps);
  QorPrintMessage("\nTotal number of system evaluations %u", numSystem);
  // Evaluations for the solution are the total minus those spent on numerical Jacobians.
  QorPrintMessage("\nNumber of system evaluations for system solution %u",
                  numSystem - numSystemForJacobian);
  QorPrintMessage("\nNumber of system evaluations for numerical Jacobian %u", numSystemForJacobian);
  QorPrintMessage("\nNumber of analytical Jacobian evaluations %u", numAnalyticalJacobians);
  QorPrintMessage("\nNumber of numerical Jacobian evaluations %u", numNumericalJacobians);
  QorPrintMessage("\nNumber of factorizations %u", numFactorizations);
  // The factorization type is shown only if at least one factorization was done.
  if (numFactorizations != 0)
    QorPrintMessage("\nFactorization type: %s", FactorizationText(factorizationType));
  QorPrintMessage("\nNumber of linear system solutions %u", numSolutions);
  QorPrintMessage("\nNumber of convergence failures %u", numConvergenceFailures);
  QorPrintMessage("\nNumber of convergence successes %u", numConvergenceSuccesses);
  QorPrintMessage("\nNumber of error test failures %u", numErrorFailures);
  QorPrintMessage("\nNumber of error test successes %u", numErrorSuccesses);
  QorPrintMessage("\nNumber of h decrements %u", numHDecrements);
  QorPrintMessage("\nNumber of h increments %u", numHIncrements);
  QorPrintMessage("\nNumber of h and order constant %u", numHAndOrderConstant);
  QorPrintMessage("\nOrder used in the last step %d", order);
  QorPrintMessage("\nOrder in the next step %d", orderInNextStep);
  QorPrintMessage("\nMaximum order used %d", maxOrderUsed);
  QorPrintMessage("\nValue of h used in the last step %e", h);
  QorPrintMessage("\nValue of h in next step %e", hInNextStep);
  QorPrintMessage("\nMaximum value of h %e", hMaxUsed);
  QorPrintMessage("\nMinimum value of h %e", hMinUsed);
  QorPrintMessage("\nCalculation State %d", calculationState);
  QorPrintMessage("\nComponent With Largest Error %d", GetComponentWithLargestError());
  QorWaitKey();
  GetEstimatedErrors().PrintTitled("Estimated Errors");
  if (calculationState == 10) {
    QorShowWarning("\nIntegration Stopped Before Recalculating Jacobian");
  } else if (calculationState == 11) {
    QorShowWarning("\nIntegration Stopped When Sum Abs y1 is less than %e\n", sumY1Threshold);
    QorVector derivative = z[1] / hInNextStep;
    derivative.PrintTitled("y' in mesh point");
  }
}

void QorOdeMultiValue::SetStepPrint(char mode, const char *fileName,
                                    const QorVectorInt &components) {
  // Mode 1 prints the listed components and mode 2 prints all of them. Mode 3 is set only by
  // SetStepPrintFunction.
  if (!InUse() || (mode != 1 && mode != 2)) {
    QorReportError(odeClass, QOR_OUT_OF_SCOPE, qorKindFunction, "SetStepPrint");
    return;
  }
  // Component indices matter, and are checked, only in mode 1.
  for (int k = 1; mode == 1 && k <= components.Size(); ++k) {
    if (components[k] < 1 || components[k] > numVariables) {
      QorReportError(odeClass, QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SetStepPrint");
      return;
    }
  }
  // The new file is opened before the old one is closed, so a failed open keeps the previous
  // output.
  FILE *file = OpenStepPrintFile(fileName, "SetStepPrint");
  if (!file) return;
  if (printFile1) std::fclose(printFile1);
  printFile1 = file;
  printMode1 = mode;
  printComponents = components;
}

void QorOdeMultiValue::SetStepPrintFunction(QorOdeStepPrintFunction function) {
  // A callback replaces file output; a null function turns the first output off.
  if (printFile1) std::fclose(printFile1);
  printFile1 = nullptr;
  stepPrintFunction = function;
  printMode1 = function ? 3 : 0;
}

void QorOdeMultiValue::SetStepStatisticsPrint(char mode, const char *fileName, double printStart,
                                              double printEnd) {
  // printMode2 controls the detail: 1 gives one statistics line per step, 2 adds the estimated
  // errors, 3 adds the mesh point, and 4 or more gives a Jacobian dump.
  if (!InUse() || mode < 1) {
    QorReportError(odeClass, QOR_OUT_OF_SCOPE, qorKindFunction, "SetStepStatisticsPrint");
    return;
  }
  FILE *file = OpenStepPrintFile(fileName, "SetStepStatisticsPrint");
  if (!file) return;
  if (printFile2) std::fclose(printFile2);
  printFile2 = file;
  printMode2 = mode;
  this->printStart = printStart;
  this->printEnd = printEnd;
}

void QorOdeMultiValue::CloseStepPrints() {
  if (printFile1) std::fclose(printFile1);
  if (printFile2) std::fclose(printFile2);
  printFile1 = printFile2 = nullptr;
  printMode1 = printMode2 = 0;
  stepPrintFunction = nullptr;
}

void QorOdeMultiValue::StepPrints() {
  // Mode 3 passes the mesh point and t to the user's callback instead of writing a file.
  if (printMode1 == 3) {
    stepPrintFunction(z[0], t);
  } else if (printMode1 != 0) {
    std::fprintf(printFile1, "\n%e ", t);
    if (printMode1 == 2) {
      for (int i = 1; i <= numVariables; ++i) std::fprintf(printFile1, "%e ", z[0][i]);
    } else {
      for (int k = 1; k <= printComponents.Size(); ++k)
        std::fprintf(printFile1, "%e ", z[0][printComponents[k]]);
    }
  }
  if (printMode2 == 0) return;
  // passed means t lies strictly beyond printStart in the integration direction. When printEnd
  // equals printStart, every step prints and the range never closes the file.
  bool passed = direction == 0 ? t > printStart : t < printStart;
  if (printEnd == printStart || passed) {
    // JacobianDump closes the file, so these modes write a single dump at the first step that
    // qualifies.
    if (printMode2 >= 4) {
      JacobianDump();
      return;
    }
    StepStatisticsLine();
  }
  bool ended = direction == 0 ? t > printEnd : t < printEnd;
  // For example, going forward with printStart 1 and printEnd 2, lines are written for every step
  // with t > 1. This includes the first step past 2, after which the file is closed.
  if (printEnd != printStart && ended) {
    std::fclose(printFile2);
    printFile2 = nullptr;
    printMode2 = 0;
  }
}

void QorOdeMultiValue::StepStatisticsLine() {
  int component = GetComponentWithLargestError();
  QorVector errors = GetEstimatedErrors();
  std::fprintf(printFile2, "\n%e ", t);
  std::fprintf(printFile2, " %e ", hLast);
  std::fprintf(printFile2, " %d", order);
  std::fprintf(printFile2, " %d", component);
  // component is 0 while no weighted error has been found above zero, so no error is indexed.
  std::fprintf(printFile2, " %e", component > 0 ? errors[component] : 0.0);
  if (printMode2 < 2) return;
  std::fprintf(printFile2, "\n");
  for (int i = 1; i <= numVariables; ++i) std::fprintf(printFile2, "%11.3e ", errors[i]);
  if (printMode2 < 3) return;
  std::fprintf(printFile2, "\n");
  for (int i = 1; i <= numVariables; ++i) std::fprintf(printFile2, "%e ", z[0][i]);
  std::fprintf(printFile2, "\n");
}

void QorOdeMultiValue::JacobianDump() {
  FILE *saved = qorOutputFile;
  // QorPrintMessage and PrintTitled write through the global qorOutputFile, which is pointed at
  // printFile2 for the dump and then restored.
  qorOutputFile = printFile2;
  QorPrintMessage("\nt: %e \n\n", t);
  switch (factorizationType) {
    case 0:
      QorPrintMessage("Gauss with dense matrix");
      DumpMatrix(J, "J");
      break;
    case 1:
      QorPrintMessage("Gauss with sparse matrix");
      DumpMatrix(JS, "JS");
      break;
    case 4:
      QorPrintMessage("Gauss with band matrix");
      DumpMatrix(JB, "JB");
      break;
    case 5:
      QorPrintMessage("Gauss with Blocks matrix");
      break;
    case 6:
      QorPrintMessage("Gauss with Tridiagonal Blocks matrix");
      DumpMatrix(Tm, "Tm");
      break;
    case 7:
      QorPrintMessage("Gauss with Four Blocks (Diagonal-Diagonal-Diagonal-TriDiagonal) matrices");
      DumpMatrix(A11, "A11");
      DumpMatrix(A12, "A12");
      DumpMatrix(A21, "A21");
      DumpMatrix(T22, "T22");
      break;
    case 8:
      QorPrintMessage("Gauss with Four Blocks (Diagonal-Diagonal-Diagonal-Diagonal) matrices");
      DumpMatrix(A11, "A11");
      DumpMatrix(A12, "A12");
      DumpMatrix(A21, "A21");
      DumpMatrix(A22, "A22");
      break;
    case 9:
      QorPrintMessage("Gauss with Four Blocks (Diagonal-Diagonal-Diagonal-Band) matrices");
      DumpMatrix(A11, "A11");
      DumpMatrix(A12, "A12");
      DumpMatrix(A21, "A21");
      DumpMatrix(B22, "B22");
      break;
    case 10:
      QorPrintMessage("Gauss with Four Blocks (Tridiagonal_Sparse_sparse_Dense) matrices");
      DumpMatrix(T11, "T11");
      DumpMatrix(S12, "S12");
      DumpMatrix(S21, "S21");
      DumpMatrix(D22, "D22");
      break;
    case 11:
      QorPrintMessage("Gauss with Four Blocks (Band_Sparse_sparse_Dense) matrices");
      DumpMatrix(B11, "B11");
      DumpMatrix(S12, "S12");
      DumpMatrix(S21, "S21");
      DumpMatrix(D22, "D22");
      break;
    default:
      QorPrintMessage("TODO");
      break;
  }
  qorOutputFile = saved;
  // Only one dump is written: the file is closed and the mode is cleared.
  std::fclose(printFile2);
  printFile2 = nullptr;
  printMode2 = 0;
}
