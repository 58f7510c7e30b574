/*
 * Computes L D L^T of a symmetric matrix plus a non-negative diagonal correction recorded in
 * corrections. The full factorization raises small pivots to delta, and rank-one updates raise
 * them to tolerance, which these constructors set to updateTolerance. A factor holding a value
 * that is not finite is refused: by a returned sentence after a factorization, and by a fatal
 * report and a stale mark after an update. The largest correction then picks the unit vector that
 * a solve with L^T turns into a direction of negative curvature.
 */
#include "factorization/factorized_gill_murray.h"

#include <cmath>

#include "factorization/symmetric_factor_steps.h"
#include "foundation/array_kernels.h"
#include "foundation/messages.h"

namespace {

// Nothing bounds the elements of L, so the raised pivots of a strongly indefinite matrix can
// drive them beyond the range of doubles; such a factor is refused rather than solved with.
const char *const overflowText = "The corrected matrix cannot be factored";

}  // namespace

QorFactorizedGillMurray::QorFactorizedGillMurray() { tolerance = updateTolerance; }

QorFactorizedGillMurray::QorFactorizedGillMurray(const QorMatrixSymmetric &A)
    : QorFactorizedSymmetricBase(A) {
  tolerance = updateTolerance;
}

QorFactorizedGillMurray &QorFactorizedGillMurray::operator=(const QorFactorizedGillMurray &F) {
  QorFatalError("\n%sViene usata una assegnazione %s\n con QorFactorized N. %d", classText, "",
                F.GetObjectNumber());
  return *this;
}

QorFactorizedGillMurray &QorFactorizedGillMurray::operator=(const QorMatrixSymmetric &A) {
  SetQorMatrixSymmetric(A);
  return *this;
}

const char *QorFactorizedGillMurray::Factorization() {
  const int n = rows;
  ChangeDimensions(n, &corrections);
  if (corrections.Size() != n) return nullptr;
  double largest = 0.0;
  for (int i = 1; i <= n; ++i) largest = std::fmax(largest, std::fabs(factor[i][i]));
  // Example: a diagonal of 4, -9 and 1 gives largest 9 and delta 0.09, so a pivot computed as -2
  // becomes 0.09 and records a correction of 2.09.
  double delta = 0.01 * largest;
  if (delta == 0.0) delta = 0.001;
  // Stays 1 when no pivot was raised; any raised pivot sets -1, the flag
  // GetNegativeCurvatureDirection reports.
  char result = 1;
  double *e = corrections.Elements();
  qor_symmetric_steps::SquareRootFactor(factor, n, [&](int i, double *c) {
    if (*c <= delta) {
      e[i] = delta - *c;
      *c = delta;
      result = -1;
    }
    return true;
  });
  qor_symmetric_steps::ToUnitLower(factor, n);
  definitenessFlag = result;
  return FiniteFactor();
}

const char *QorFactorizedGillMurray::FiniteFactor() const {
  const double *block = factor[0];
  // Any inf or NaN among the elements 1 to size - 1 read from factor[0] refuses the factor.
  for (int k = 1; k < size; ++k)
    if (!std::isfinite(block[k])) return overflowText;
  return nullptr;
}

void QorFactorizedGillMurray::Solution(double *x) {
  qor_symmetric_steps::UnitLowerSolve(factor, rows, rows - 1, x);
}

void QorFactorizedGillMurray::ChangeFactorization(double alpha, double *v) {
  const int n = rows;
  if (corrections.Size() != n) ChangeDimensions(n, &corrections);
  // Works like the factorization's raising but against the fixed tolerance: a pivot that falls to
  // 1e-25 becomes tolerance, and the difference is recorded.
  qor_symmetric_steps::RankOneFactorUpdate(factor, n, alpha, v, [this](int j, double *d) {
    if (*d <= tolerance) {
      definitenessFlag = -1;
      corrections[j] = tolerance - *d;
      *d = tolerance;
    }
    return true;
  });
  if (const char *sentence = FiniteFactor()) {
    QorFatalError("%s %s", classText, sentence);
    MarkFactorStale(sentence);
  }
}

char QorFactorizedGillMurray::GetNegativeCurvatureDirection(QorVector *d) {
  // When PrepSolve fails, the flag is returned before d is resized.
  if (!PrepSolve()) return definitenessFlag;
  const int n = rows;
  ChangeDimensions(n, d);
  if (definitenessFlag == 1 || d->Size() != n) return definitenessFlag;
  int k = 0;
  double largest = 0.0;
  for (int i = 1; i <= n; ++i) {
    // The strict > keeps the first of several equal largest corrections; if no correction is
    // positive, k stays 0.
    if (corrections[i] > largest) {
      largest = corrections[i];
      k = i;
    }
  }
  if (k == 0) return definitenessFlag;
  double *x = d->Elements();
  x[k] = 1.0;
  // This is back-substitution with L^T, whose element (i, j) is factor[j][i]. For k = 2 of n = 3
  // it gives x3 = 0, x2 = 1 and x1 = -factor[2][1].
  for (int i = n; i >= 1; --i) {
    double sum = 0.0;
    for (int j = i + 1; j <= n; ++j) sum += factor[j][i] * x[j];
    x[i] -= sum;
  }
  return definitenessFlag;
}
