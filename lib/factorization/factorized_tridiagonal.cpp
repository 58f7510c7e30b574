/*
 * Factors and solves tridiagonal systems in two ways that share one base: without pivoting, by
 * elimination in place on the three diagonals, and with Gauss elimination using scaled partial
 * pivoting between adjacent rows. The Gauss variant adds a fill vector for the second
 * super-diagonal that exchanges create, a record of the exchanges, and the permutation sign. Data
 * enters through TakeOver, which takes the caller's vectors, or Read, which reads a file; any
 * failure leaves the order 0 so later solves refuse. PrepSolve factors once, on first use,
 * overwriting the diagonals with the factors, and the Solve functions apply Solution to each
 * right-hand side.
 */
#include "factorization/factorized_tridiagonal.h"

#include <cmath>
#include <cstdio>

#include "foundation/file_input.h"

namespace {

// Both classes report with one class text.
const char *const classText = "class QorFactorizedTridiagonalWithoutPivoting\n";

void Report(QorMessage message, const char *operation) {
  QorReportError(classText, message, qorKindFunction, operation);
}

// A singular matrix is a fatal error, not an ordinary report.
void ReportSingular() { QorFatalError("%s Singular matrix", classText); }

}  // namespace

// Set-up

void QorFactorizedTridiagonalBase::Initialize() {
  // Each call takes a new object number; the diagonal vectors are not touched here.
  objectNumber = createdObjects.fetch_add(1, std::memory_order_relaxed) + 1;
  rows = 0;
  factored = 0;
  singular = false;
  permutationSign = 1;
}

bool QorFactorizedTridiagonalBase::TakeOver(QorVector *sub, QorVector *diag, QorVector *super) {
  // The members are emptied first so that no earlier diagonals remain in the object.
  MakeEmpty(&subDiagonal);
  MakeEmpty(&diagonal);
  MakeEmpty(&superDiagonal);
  factored = 0;
  singular = false;
  permutationSign = 1;
  ExchangeStorage(&subDiagonal, sub);
  ExchangeStorage(&diagonal, diag);
  ExchangeStorage(&superDiagonal, super);
  const int n = diagonal.Size();
  // An order left at 0 makes every later solve refuse, so that wrong sizes are never indexed.
  rows = 0;
  // An order below 3 is refused; an order n needs n diagonal and n - 1 off-diagonal elements, for
  // example 4, 3 and 3.
  if (n < 3 || subDiagonal.Size() != n - 1 || superDiagonal.Size() != n - 1) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "Constructor");
    return false;
  }
  rows = n;
  return true;
}

// Row 1 holds (d1, u1), rows 2..n-1 (l, d, u), row n (l, d). Every row holds at least two
// numbers, so an order beyond the byte count of the file cannot be read and is refused before
// anything is allocated.
bool QorFactorizedTridiagonalBase::Read(const char *fileName) {
  Initialize();
  FILE *file = std::fopen(fileName, "r");
  if (file == nullptr) {
    Report(QOR_CANT_OPEN_FILE, "Constructor");
    return false;
  }
  // A negative size means it is unknown, and the bound on n is then skipped.
  const long size = QorFileSize(file);
  int n = 0;
  bool good = QorReadTextInt(file, &n);
  // A failed integer read is caught later, as a read failure.
  if (good && n < 3) {
    std::fclose(file);
    Report(QOR_DIMENSION_CHECK_FAILURE, "Constructor");
    return false;
  }
  // For example, a 100-byte file cannot declare n = 1000, since every row needs at least two
  // numbers.
  good = good && (size < 0 || n <= size);
  QorVector sub, diag, super;
  if (good) {
    ChangeDimensions(n - 1, &sub);
    ChangeDimensions(n, &diag);
    ChangeDimensions(n - 1, &super);
    // Sizes are checked after resizing, so a resize that did not take effect is reported as a read
    // failure.
    good = diag.Size() == n && sub.Size() == n - 1 && super.Size() == n - 1;
  }
  // The l of row i goes to sub[i - 1], and the first and last rows skip their missing ends.
  for (int i = 1; good && i <= n; i++)
    good = (i == 1 || QorReadTextDouble(file, &sub[i - 1])) && QorReadTextDouble(file, &diag[i]) &&
           (i == n || QorReadTextDouble(file, &super[i]));
  std::fclose(file);
  if (!good) {
    Report(QOR_CANT_READ_FILE, "Constructor");
    return false;
  }
  return TakeOver(&sub, &diag, &super);
}

QorFactorizedTridiagonalWithoutPivoting::QorFactorizedTridiagonalWithoutPivoting(QorVector *sub,
                                                                                 QorVector *diag,
                                                                                 QorVector *super) {
  TakeOver(sub, diag, super);
}

QorFactorizedTridiagonalWithoutPivoting::QorFactorizedTridiagonalWithoutPivoting(
    const char *fileName) {
  Read(fileName);
}

void QorFactorizedTridiagonalWithoutPivoting::ReInitialize(QorVector *sub, QorVector *diag,
                                                           QorVector *super) {
  TakeOver(sub, diag, super);
}

QorFactorizedTridiagonalGauss::QorFactorizedTridiagonalGauss(QorVector *sub, QorVector *diag,
                                                             QorVector *super) {
  TakeOver(sub, diag, super);
  // Needs the order that TakeOver set, so it must come after it.
  SetUpFill();
}

QorFactorizedTridiagonalGauss::QorFactorizedTridiagonalGauss(const char *fileName) {
  Read(fileName);
  SetUpFill();
}

void QorFactorizedTridiagonalGauss::ReInitialize(QorVector *sub, QorVector *diag,
                                                 QorVector *super) {
  TakeOver(sub, diag, super);
  SetUpFill();
}

void QorFactorizedTridiagonalGauss::SetUpFill() {
  if (rows == 0) {
    MakeEmpty(&fill);
    MakeEmpty(&pivot);
    return;
  }
  ChangeDimensions(rows - 1, &fill);
  ChangeDimensions(rows, &pivot);
  // A fill or pivot list of the wrong size leaves order 0, so solves refuse.
  if (fill.Size() != rows - 1 || pivot.Size() != rows) rows = 0;
}

// Factoring and solving

bool QorFactorizedTridiagonalBase::PrepSolve() {
  if (rows < 3) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "numRows < 3");
    return false;
  }
  // Factored only once, so a singular result is kept: the failure is reported once and later calls
  // just return false.
  if (!factored) {
    singular = !Factorization();
    factored = 1;
  }
  return !singular;
}

double QorFactorizedTridiagonalBase::Determinant() {
  if (!PrepSolve()) return 0.0;
  // The product of the pivots, negated once for each row exchange; for pivots 2, 3 and 0.5 with
  // one exchange this gives -3.
  double product = diagonal[1];
  for (int i = 2; i <= rows; i++) product *= diagonal[i];
  return permutationSign * product;
}

bool QorFactorizedTridiagonalWithoutPivoting::Factorization() {
  QorVector &l = subDiagonal, &d = diagonal;
  const QorVector &u = superDiagonal;
  for (int i = 1; i < rows; i++) {
    if (d[i] == 0.0) {
      ReportSingular();
      return false;
    }
    // The multiplier replaces l; for d1 = 2, l1 = 4, u1 = 1 and d2 = 5, l1 becomes 2 and d2
    // becomes 3.
    l[i] = l[i] / d[i];
    d[i + 1] = d[i + 1] - u[i] * l[i];
  }
  // The last pivot divides in the solution as well.
  if (d[rows] == 0.0) {
    ReportSingular();
    return false;
  }
  return true;
}

void QorFactorizedTridiagonalWithoutPivoting::Solution(QorVector *bx) const {
  QorVector &x = *bx;
  const QorVector &l = subDiagonal, &d = diagonal, &u = superDiagonal;
  // Forward substitution with the unit lower factor, then back substitution with d and u.
  for (int i = 2; i <= rows; i++) x[i] = x[i] - l[i - 1] * x[i - 1];
  x[rows] = x[rows] / d[rows];
  for (int i = rows - 1; i >= 1; i--) x[i] = (x[i] - u[i] * x[i + 1]) / d[i];
}

bool QorFactorizedTridiagonalGauss::Factorization() {
  QorVector &l = subDiagonal, &d = diagonal, &u = superDiagonal, &f = fill;
  const int n = rows;
  for (int i = 1; i < n; i++) {
    // s1 and s2 are the absolute row sums of rows i and i + 1 over their remaining columns, which
    // scale the two pivot candidates.
    const double s1 = std::fabs(d[i]) + std::fabs(u[i]);
    double s2 = std::fabs(l[i]) + std::fabs(d[i + 1]);
    if (i < n - 1) s2 += std::fabs(u[i + 1]);
    if (s1 == 0.0 || s2 == 0.0) {
      ReportSingular();
      return false;
    }
    pivot[i] = i;
    // Rows i and i + 1 are exchanged when the scaled sub-diagonal is larger; for row i (1, 2) and
    // row i + 1 (4, 1, 1), 1/3 < 4/6, so they swap. The exchanged u[i + 1] lands in f[i], two
    // columns right of the diagonal.
    if (std::fabs(d[i]) / s1 < std::fabs(l[i]) / s2) {
      ExchangeValues(&l[i], &d[i]);
      ExchangeValues(&d[i + 1], &u[i]);
      if (i < n - 1) ExchangeValues(&u[i + 1], &f[i]);
      pivot[i] = i + 1;
      // Kept for the determinant.
      permutationSign = -permutationSign;
    }
    if (d[i] == 0.0) {
      ReportSingular();
      return false;
    }
    l[i] = l[i] / d[i];
    d[i + 1] = d[i + 1] - l[i] * u[i];
    // Fill appears only before the last row, since f has n - 1 elements.
    if (i < n - 1) u[i + 1] = u[i + 1] - l[i] * f[i];
  }
  if (d[n] == 0.0) {
    ReportSingular();
    return false;
  }
  pivot[n] = n;
  return true;
}

// Each exchange is applied just before its elimination step: applying them all first would
// misplace the multipliers whenever two consecutive steps exchange rows.
void QorFactorizedTridiagonalGauss::Solution(QorVector *bx) const {
  QorVector &x = *bx;
  const QorVector &l = subDiagonal, &d = diagonal, &u = superDiagonal, &f = fill;
  const int n = rows;
  for (int i = 1; i < n; i++) {
    if (pivot[i] != i) ExchangeValues(&x[i], &x[i + 1]);
    x[i + 1] = x[i + 1] - l[i] * x[i];
  }
  x[n] = x[n] / d[n];
  // Row n - 1 has no fill term, so it is solved apart from the loop.
  x[n - 1] = (x[n - 1] - u[n - 1] * x[n]) / d[n - 1];
  for (int i = n - 2; i >= 1; i--) x[i] = (x[i] - (f[i] * x[i + 2] + u[i] * x[i + 1])) / d[i];
}

void Solve(QorFactorizedTridiagonalBase &F, const QorVector &b, QorVector *x) {
  if (b.Size() != F.Rows()) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "Solve");
    return;
  }
  if (!F.PrepSolve()) return;
  // The right-hand side is copied into x unless both are the same object, which is then solved in
  // place.
  if (b.GetObjectNumber() != x->GetObjectNumber()) *x = b;
  // A view of another size refuses the copy.
  if (x->Size() == F.Rows()) F.Solution(x);
}

void Solve(QorFactorizedTridiagonalBase &F, QorVector *bx) { Solve(F, *bx, bx); }

void Solve(QorFactorizedTridiagonalBase &F, QorMatrix *BX) {
  if (BX->Rows() != F.Rows()) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "Solve");
    return;
  }
  if (!F.PrepSolve()) return;
  QorVector column;
  // Each column is solved through a vector copy and written back.
  for (int j = 1; j <= BX->Columns(); j++) {
    BX->GetColumn(j, &column);
    F.Solution(&column);
    BX->SetColumn(j, column);
  }
}

void Solve(QorFactorizedTridiagonalBase &F, const QorMatrix &B, QorMatrix *X) {
  if (B.Rows() != F.Rows()) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "Solve");
    return;
  }
  // PrepSolve runs before the copy, so a failed factorization leaves X as it was; when B is X
  // itself, the call below checks it.
  if (B.GetObjectNumber() != X->GetObjectNumber()) {
    if (!F.PrepSolve()) return;
    *X = B;
  }
  Solve(F, X);
}

// Print-out

void QorFactorizedTridiagonalBase::QorPrint() {
  QorPrintMessage("\nQorFactorizedTridiagonal No. %d", objectNumber);
  // After factoring, the diagonals hold the factors, so they are not printed.
  if (factored) {
    QorPrintMessage("\nQorFactorizedTridiagonal");
    return;
  }
  QorPrintMessage("\nRows %d", rows);
  if (rows < 3) return;
  QorPrintMessage("\n                        %22.14e %22.14e", diagonal[1], superDiagonal[1]);
  for (int i = 2; i < rows; i++)
    QorPrintMessage("\n %22.14e %22.14e %22.14e", subDiagonal[i - 1], diagonal[i],
                    superDiagonal[i]);
  QorPrintMessage("\n %22.14e %22.14e", subDiagonal[rows - 1], diagonal[rows]);
}
