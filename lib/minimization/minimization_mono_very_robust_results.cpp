// What the very robust one-dimensional minimizer hands back: its local minima, the points next
// to the best one, its report and its plot files.
#include <cstdio>

#include "foundation/messages.h"
#include "foundation/platform.h"
#include "foundation/save.h"
#include "matrix/matrix_sparse.h"
#include "minimization/minimization_mono_very_robust.h"

// Local minima

// The full point of abscissa t, built in x; empty for a scalar problem.
void QorMinimizationMonoVeryRobust::FullPoint(double t, QorVector *point) {
  // x is refilled from x0 only when its size differs; otherwise only coordinate variableIndex is
  // overwritten, and the other coordinates keep what x already held.
  if (problemKind == kindComponent) {
    if (x.Size() != x0.Size()) x = x0;
    x[variableIndex] = t;
  } else if (problemKind == kindDirection) {
    BuildPointOnLine(t);
  } else {
    // For the scalar and object kinds the point is emptied and x is left as it was.
    MakeEmpty(point);
    return;
  }
  *point = x;
}

// Both vectors are emptied and then filled together in the order ForEachLocalMinimum visits the
// minima, so t[k] and y[k] always belong to the same minimum.
void QorMinimizationMonoVeryRobust::GetSolutions(QorVector *t, QorVector *y) {
  MakeEmpty(t);
  MakeEmpty(y);
  ForEachLocalMinimum([&](int j) {
    t->Append(tPoints[j]);
    y->Append(yPoints[j]);
  });
}

void QorMinimizationMonoVeryRobust::GetSolutions(QorMatrix *X, QorVector *t, QorVector *y) {
  GetSolutions(t, y);
  GetSolutions(X);
}

// The matrix stays empty for kinds without full points; otherwise it gets one row per local
// minimum, in the same order as GetSolutions(t, y).
void QorMinimizationMonoVeryRobust::GetSolutions(QorMatrix *X) {
  MakeEmpty(X);
  if (problemKind != kindComponent && problemKind != kindDirection) return;
  QorVector point;
  ForEachLocalMinimum([&](int j) {
    FullPoint(tPoints[j], &point);
    X->InsertRowAtEnd(point);
  });
}

void QorMinimizationMonoVeryRobust::GetNeighbours(int k, QorVector *xLeft, double *yLeft,
                                                  QorVector *xRight, double *yRight) {
  // The neighbours are the stored points k positions either side of the best one: with best = 5
  // and k = 2 they are positions 3 and 7.
  int best = Position(tS);
  auto neighbour = [&](int j, QorVector *point, double *value) {
    // A position outside 1..numPoints gives the value 1e30 and leaves the point as it was.
    if (j < 1 || j > numPoints) {
      *value = 1e30;
      return;
    }
    *value = yPoints[j];
    // The point is resized to x's size for every kind, but it is filled only for kinds with full
    // points.
    ChangeDimensions(x.Size(), point);
    if (problemKind == kindComponent || problemKind == kindDirection) FullPoint(tPoints[j], point);
  };
  neighbour(best - k, xLeft, yLeft);
  neighbour(best + k, xRight, yRight);
}

// The object form's solutions, with side values

// The best point chosen again among the stored ones (the first of equal smallest values), then
// the local minima with their side values.
void QorMinimizationMonoVeryRobust::GetSolutions(QorVector *t, QorVector *y, QorVector *z) {
  // The best point is chosen again before reading, so that tS, yS and zS agree with the stored
  // points returned below.
  SelectBestStored();
  GetSolutions(t, y);
  MakeEmpty(z);
  ForEachLocalMinimum([&](int j) { z->Append(zPoints[j]); });
}

void QorMinimizationMonoVeryRobust::SelectBestStored() {
  // With no stored points the earlier best values stay.
  if (numPoints < 1) return;
  int k = 0;
  // The search starts at yPoints[1] and k counts from zero, hence the + 1 below: a minimum in
  // yPoints[3] gives k = 2.
  yS = ArrayMin(numPoints, yPoints.Elements() + 1, &k);
  tS = tPoints[k + 1];
  zS = zPoints[k + 1];
}

// Print-out

void QorMinimizationMonoVeryRobust::QorPrint() {
  Trace("QorPrint");
  // Nothing is printed when the set-up found no feasible point.
  if (noFeasiblePoint == 1) return;
  switch (problemKind) {
    case kindScalar:
    case kindComponent:
    case kindDirection:
    case kindObject:
      MonoPrint();
      break;
    case kindScanning:
      QorFatalError("TODO print Scanning function");
      break;
    case kindMany:
      UnconstrainedMultiPrint();
      break;
    // Kinds not listed above print nothing.
    default:
      break;
  }
}

void QorMinimizationMonoVeryRobust::MonoPrint() {
  Trace("MonoPrint");
  // For these kinds FullPoint writes each minimum's full point into x itself, so x is overwritten
  // while printing.
  const bool fullPoints = problemKind == kindComponent || problemKind == kindDirection;
  QorPrintMessage("\n\nValues in starting point\n");
  QorPrintMessage("t0 = %22.14e", t0);
  QorPrintMessage("\ny0 = %22.14e", y0);
  if (fullPoints) x0.PrintTitled("\nx values in starting point");
  PrintPointSet();
  int number = 0;
  ForEachLocalMinimum([&](int j) {
    number++;
    // The object kind prints each minimum on one line and returns before any point is built.
    if (problemKind == kindObject) {
      QorPrintMessage("\n\nNo. %d tS: %.14e yS: %.14e", number, tPoints[j], yPoints[j]);
      return;
    }
    QorPrintMessage("\n\nNo. %d\n tS: %.14e\n yS: %.14e", number, tPoints[j], yPoints[j]);
    if (!fullPoints) return;
    FullPoint(tPoints[j], &x);
    x.PrintTitled("\nx values in solution No %d", number);
  });
  QorPrintMessage("\n\nThe best solution is:");
  if (problemKind == kindObject) {
    QorPrintMessage("\ntS: %.14e yS: %.14e", tS, yS);
  } else {
    QorPrintMessage("\n tS: %.14e\n yS: %.14e", tS, yS);
    if (fullPoints) xSolution.PrintTitled("\n\nx values in the best solution");
  }
  PrintStatus(false);
  // The object kind ends with the object's own printout.
  if (problemKind == kindObject) problemObject->PrintTitled("\n\nObject printout: ");
}

void QorMinimizationMonoVeryRobust::UnconstrainedMultiPrint() {
  QorPrintMessage("\n\nValues in starting point\n");
  QorPrintMessage("\nf0 = %22.14e", f0);
  x0.PrintTitled("\nx values in starting point");
  QorPrintMessage("\n\nBoundary values\n");
  xLower.PrintTitled("xLower");
  xUpper.PrintTitled("\nxUpper");
  QorPrintMessage("\n\nNumber of iterations in the last call: %d", iterationsInCall);
  QorPrintMessage("\nTotal number of feasible iterations %d", feasibleIterations);
  QorPrintMessage("\nTotal number of iterations  (feasible and unfeasible): %d", iterations);
  QorPrintMessage("\n\n\nfSolution = %22.14e", fSolution);
  xSolution.PrintTitled("\nx values in solution point");
  PrintStatus(true);
  // A positive count means the last call stopped before converging; a later call goes on from
  // there.
  if (guardStopEvaluations > 0)
    QorPrintMessage(
        "\n\nThe last call was stopped after %d evaluations without converging; a further call "
        "goes on",
        guardStopEvaluations);
}

// The many-variable form never uses the unimodal wording: exitStatus = 2 prints "required
// precision for unimodal function" in the one-dimensional form and plain "required precision" with
// many set.
void QorMinimizationMonoVeryRobust::PrintStatus(bool many) const {
  if (exitStatus < 0)
    QorPrintMessage("\n\nSolution not yet founded with the required precision");
  else if (exitStatus == 0)
    QorPrintMessage("\n\nFounded solution with a value < to setTollF required");
  else if (exitStatus == 1 || many)
    QorPrintMessage("\n\nFounded solutions with the required precision");
  else
    QorPrintMessage("\n\nFounded solutions with the required precision for unimodal function");
}

// Plot files

void QorMinimizationMonoVeryRobust::QorPlot(const char *title, const char *xLabel,
                                            const char *yLabel) {
  if (noFeasiblePoint == 1) return;
  Trace("QorPlot");
  if (problemKind == kindScanning) {
    QorFatalError("TODO plot Scanning function");
    return;
  }
  // The many-variable kind writes its two-variable plot first and then continues to the
  // one-dimensional files below.
  if (problemKind == kindMany) {
    if (plotOn == 1) QorPlotTwo("Bidimensional Minimum", "x1", "x2");
    QorShowWarning("Devo usare return??");
  }
  WriteTitleFile(title, xLabel, yLabel);
  // Row k holds the stored points of interval k in the columns of their positions, and the extra
  // row numIntervals + 1 holds the local minima: an interval with jL = 4 and jR = 7 fills columns
  // 4 to 7 of its row.
  QorMatrixSparse T(numIntervals + 1, numPoints), Y(numIntervals + 1, numPoints);
  for (int k = 1; k <= numIntervals; k++) {
    int jL, jR;
    IntervalEnds(k, &jL, &jR);
    for (int j = jL; j <= jR; j++) {
      T.SetValue(k, j, tPoints[j]);
      Y.SetValue(k, j, yPoints[j]);
    }
  }
  ForEachLocalMinimum([&](int j) {
    T.SetValue(numIntervals + 1, j, tPoints[j]);
    Y.SetValue(numIntervals + 1, j, yPoints[j]);
  });
  // The T matrix is saved before the Y matrix.
  WritePlotFile("QorMinimumMonoROB.QOR", T, Y);
  RunPlotProgram("QorPlotMonoROB.exe");
}

void QorMinimizationMonoVeryRobust::QorPlotTwo(const char *title, const char *x1Label,
                                               const char *x2Label) {
  Trace("QorPlot");
  WriteTitleFile(title, x1Label, x2Label);
  int r = xHistory.Rows();
  // With fewer than two history rows the title file is written but no plot file; columns 1 and 2
  // of xHistory are read, so each row needs at least two variables.
  if (r <= 1) return;
  QorMatrixSparse X1(1, r), X2(1, r);
  for (int k = 1; k <= r; k++) {
    X1.SetValue(1, k, xHistory[k][1]);
    X2.SetValue(1, k, xHistory[k][2]);
  }
  WritePlotFile("QorMinimumTwoROB.QOR", X1, X2);
  RunPlotProgram("QorPlotTwoROB.exe");
}

// The texts are written as they are, never read as a format.
void QorMinimizationMonoVeryRobust::WriteTitleFile(const char *title, const char *xLabel,
                                                   const char *yLabel) const {
  // The file name is fixed and relative to the working directory, so each plot overwrites the
  // previous titles.
  FILE *file = std::fopen("Tiltle.tmp", "w");
  if (file == nullptr) {
    QorFatalError("Impossible to open Tiltle.tmp");
    return;
  }
  for (const char *line : {title, xLabel, yLabel}) {
    // A null text becomes an empty line, so the file always has exactly three lines.
    std::fputs(line ? line : "", file);
    std::fputs("\n", file);
  }
  std::fclose(file);
}

void QorMinimizationMonoVeryRobust::WritePlotFile(const char *fileName,
                                                  const QorMatrixSparse &first,
                                                  const QorMatrixSparse &second) const {
  // End is called after both matrices are written.
  QorSave save(fileName);
  save << first << second;
  save.End();
}

// The plot programs are outside the library: they run only when the plot switch asks for them,
// by their fixed names and never through a shell.
void QorMinimizationMonoVeryRobust::RunPlotProgram(const char *name) const {
  if (plotOn == 1) QorPlatformRunProgram(name);
}
