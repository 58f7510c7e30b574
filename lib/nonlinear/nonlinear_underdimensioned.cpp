/*
 * Solves systems with more variables than equations by holding the unlisted variables fixed and
 * solving the square system in the listed ones. Set-up checks the index list, then splits the
 * indices into dependent and independent lists. Each solve loads the adapter with the point and
 * both lists, and packs the dependent values into a reduced vector. It then runs
 * QorNonLinearSystemObject on that vector and scatters the result back into the point. For every
 * evaluation, the adapter's System rebuilds a full vector from base and overwrites only the solved
 * entries.
 */
#include "nonlinear/nonlinear_underdimensioned.h"

#include "foundation/messages.h"

namespace {

const char *const classText = "QorNonLinearUnderdimensionedSystem class\n";

}  // namespace

// The adapter

void QorNonLinearSystemObjectForUnderdimensioned::Take(const QorVector &x, QorSystemFunction f,
                                                       const QorVectorInt &dependent,
                                                       const QorVectorInt &independent) {
  xFull = x;
  base = x;
  system = f;
  dependentVariables = dependent;
  independentVariables = independent;
  numSolved = dependent.Size();
  numFixed = independent.Size();
}

void QorNonLinearSystemObjectForUnderdimensioned::System(QorVector &xr, QorVector &f) {
  QorVector full(base);
  // Only dependent entries change. For example, with dependentVariables {3, 1}, xr[1] goes to
  // full[3] and xr[2] goes to full[1].
  for (int i = 1; i <= numSolved; ++i) full[dependentVariables[i]] = xr[i];
  system(full, f);
#pragma omp critical(QorUnderdimensionedLastPoint)
  xFull = full;
}

void QorNonLinearSystemObjectForUnderdimensioned::QorPrint() {
  QorPrintMessage("\nObject Print for Underdimensioned Problem");
  dependentVariables.PrintTitled("dependentVariables");
  independentVariables.PrintTitled("independentVariables");
  // Before any Take there is neither a system nor a point to evaluate, so only the index lists are
  // printed.
  if (!system || xFull.Size() == 0) return;
  QorVector residuals(numSolved);
  system(xFull, residuals);
  xFull.PrintTitled("x Solution");
  residuals.PrintTitled("Residuals");
}

// The solver

void QorNonLinearUnderdimensionedSystem::operator()(QorVector &x0, QorVectorInt &variables,
                                                    QorSystemFunction f) {
  const int n = x0.Size(), m = variables.Size();
  // seen detects duplicate indices here, and it is kept afterwards as marker, the mask of
  // dependent variables.
  QorVector seen(n);
  // Each listed index must name a variable, once: the adapter writes through them.
  bool valid = f != nullptr && m >= 1 && m <= n;
  for (int i = 1; valid && i <= m; ++i) {
    const int k = variables[i];
    valid = k >= 1 && k <= n && seen[k] == 0.;
    if (valid) seen[k] = 1.;
  }
  if (!valid) {
    QorFatalError("%s%s", classText, errorMessages[QOR_INDEX_OUT_OF_RANGE]);
    numVariables = 0;
    return;
  }
  x = x0;
  numVariables = n;
  numSolved = m;
  numFixed = n - m;
  dependentList = variables;
  marker = seen;
  ChangeDimensions(numFixed, &independentList);
  // Collects the unmarked indices in ascending order. For example, n = 4 with variables {2, 4}
  // gives independentList {1, 3}.
  for (int k = 1, j = 0; k <= n; ++k)
    if (marker[k] == 0.) independentList[++j] = k;
  system = f;
}

signed char QorNonLinearUnderdimensionedSystem::operator()(QorVector &point) {
  if (numVariables == 0 || point.Size() != numVariables) {
    QorFatalError(
        "%s%s", classText,
        errorMessages[numVariables == 0 ? QOR_INDEX_OUT_OF_RANGE : QOR_DIMENSION_CHECK_FAILURE]);
    return -3;
  }
  adapter.Take(point, system, dependentList, independentList);
  QorVector xr(numSolved);
  for (int i = 1; i <= numSolved; ++i) xr[i] = point[dependentList[i]];
  QorNonLinearSystemObject solver(xr, &adapter);
  signed char state = solver(10000);
  solver.GetSolution(&xr, nullptr);
  // Empty when the square solver refused its set-up.
  if (xr.Size() == numSolved)
    for (int i = 1; i <= numSolved; ++i) point[dependentList[i]] = xr[i];
  return state;
}

void QorNonLinearUnderdimensionedSystem::QorPrint() {
  adapter.PrintTitled("QorNonLinearSystemObjectForUnderdimensioned");
}
