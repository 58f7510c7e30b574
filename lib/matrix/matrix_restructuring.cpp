// Restructuring and resampling of QorMatrix. The restructuring shared with QorMatrixInt lives
// in the row-table template; the resampling is this class's own.
#include <algorithm>
#include <climits>

#include "foundation/vector_int.h"
#include "matrix/matrix.h"
#include "matrix/row_table_restructuring.h"

namespace {

constexpr const char *classText = "QorMatrix class\n";

constexpr QorRowTableRestructuring<QorMatrix> restructuring(classText);

// A new position p maps to the old position g = (p - 1) h + 1.000001, whose integer part k is
// the cell and the rest w its weight. A resampling more than a million times finer would put
// the last position past the last cell; it stays in that cell.
struct OldPosition {
  int k;
  double w;
};

OldPosition OldPositionOf(int p, double h, int n) {
  double g = (p - 1) * h + 1.000001;
  int k = std::min(static_cast<int>(g), n - 1);
  return {k, g - k};
}

double Linear(double a, double b, double w) { return (1 - w) * a + w * b; }

double Bilinear(double a, double b, double c, double d, double s, double t) {
  return 0.25 *
         ((a + b + c + d) + t * (d + b - a - c) + s * (d + c - a - b) + s * t * (d + a - b - c));
}

// P = A resampled; both have at least two rows and two columns.
void Resample(const QorMatrix &A, QorMatrix *P) {
  const int m = A.Rows(), n = A.Columns(), M = P->Rows(), N = P->Columns();
  const double hr = static_cast<double>(m - 1) / (M - 1);
  const double hc = static_cast<double>(n - 1) / (N - 1);
  QorMatrix &B = *P;
  B[1][1] = A[1][1];
  B[1][N] = A[1][n];
  B[M][1] = A[m][1];
  B[M][N] = A[m][n];
  for (int i = 2; i < M; ++i) {
    OldPosition r = OldPositionOf(i, hr, m);
    B[i][1] = Linear(A[r.k][1], A[r.k + 1][1], r.w);
    B[i][N] = Linear(A[r.k][n], A[r.k + 1][n], r.w);
  }
  for (int j = 2; j < N; ++j) {
    OldPosition c = OldPositionOf(j, hc, n);
    B[1][j] = Linear(A[1][c.k], A[1][c.k + 1], c.w);
    B[M][j] = Linear(A[m][c.k], A[m][c.k + 1], c.w);
  }
  for (int i = 2; i < M; ++i) {
    OldPosition r = OldPositionOf(i, hr, m);
    const double *upper = A[r.k], *lower = A[r.k + 1];
    for (int j = 2; j < N; ++j) {
      OldPosition c = OldPositionOf(j, hc, n);
      B[i][j] = Bilinear(upper[c.k], upper[c.k + 1], lower[c.k], lower[c.k + 1], 2 * r.w - 1,
                         2 * c.w - 1);
    }
  }
}

// The checks StretchRows and StretchColumns share: `count` (columns or rows of A) abscissas in
// xOld, and equal first and last abscissas in xOld and xNew.
bool StretchAbscissasFit(const QorVector &xOld, int count, const QorVector &xNew,
                         const char *operation) {
  const int n = xOld.Size(), m = xNew.Size();
  if (n != count || n < 1 || m < 1) {
    QorFatalError("%s%s%s", errorMessages[QOR_DIMENSION_CHECK_FAILURE], qorKindFunction, operation);
    return false;
  }
  if (xNew[1] != xOld[1] || xNew[m] != xOld[n]) {
    QorFatalError("%s: xOld and xNew exteme values must be equal", operation);
    return false;
  }
  return true;
}

// Each row (or column) of A resampled into a new matrix, which is then exchanged into B. A
// failure of the vector Stretch (reported by it) stops at the first line and leaves B alone.
void StretchLines(const QorVector &xOld, const QorMatrix &A, const QorVector &xNew, QorMatrix *B,
                  double blend, bool rows) {
  const int lines = rows ? A.Rows() : A.Columns();
  const int m = xNew.Size();
  QorMatrix result('*', rows ? lines : m, rows ? m : lines);
  if (result.Rows() == 0) return;
  QorVector y, z;
  for (int i = 1; i <= lines; ++i) {
    if (rows)
      A.GetRow(i, &y);
    else
      A.GetColumn(i, &y);
    MakeEmpty(&z);
    Stretch(xOld, y, xNew, &z, blend);
    if (z.Size() != m) return;
    if (rows)
      result.SetRow(i, z);
    else
      result.SetColumn(i, z);
  }
  ExchangeStorage(B, &result);
}

}  // namespace

// Exchanging and moving

void QorMatrix::SwapRows(int i, int k) { restructuring.SwapRows(this, i, k); }

void QorMatrix::SwapColumns(int j, int k) { restructuring.SwapColumns(this, j, k); }

void QorMatrix::MoveRow(int from, int to) { restructuring.MoveRow(this, from, to); }

void QorMatrix::MoveColumn(int from, int to) { restructuring.MoveColumn(this, from, to); }

// Reordering and reversing

void TransposeInPlace(QorMatrix *A) { restructuring.TransposeInPlace(A); }

void AntiTranspose(QorMatrix *A) { restructuring.AntiTranspose(A); }

void ReverseRowOrder(QorMatrix *A) { restructuring.ReverseRowOrder(A); }

void ReverseColumnOrder(QorMatrix *A) { restructuring.ReverseColumnOrder(A); }

void ReverseRanking(QorMatrix *A) { restructuring.ReverseRanking(A); }

void ReorderRows(QorMatrix *A, const QorVectorInt &order) { restructuring.ReorderRows(A, order); }

void ReorderColumns(QorMatrix *A, const QorVectorInt &order) {
  restructuring.ReorderColumns(A, order);
}

void ReorderByRowsAndColumns(QorMatrix *A, const QorVectorInt &rowOrder,
                             const QorVectorInt &columnOrder) {
  const int m = rowOrder.Size(), n = columnOrder.Size();
  if (m > A->Rows() || n > A->Columns()) {
    QorFatalError("%s", "Check dimensions in ReorderByRowsAndColumns");
    return;
  }
  if (!restructuring.AllInRange(rowOrder, A->Rows()) ||
      !restructuring.AllInRange(columnOrder, A->Columns())) {
    restructuring.Report(QOR_INDEX_OUT_OF_RANGE, "ReorderByRowsAndColumns");
    return;
  }
  restructuring.Rebuild(A, m, n, [&](QorMatrix *R) {
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= n; ++j) (*R)[i][j] = (*A)[rowOrder[i]][columnOrder[j]];
  });
}

// Inserting and appending

void QorMatrix::InsertRow(int i, const QorVector &v) { restructuring.InsertRow(this, i, v); }

void QorMatrix::InsertRow(int i, double x) { restructuring.InsertRow(this, i, x); }

void QorMatrix::InsertRowAtEnd(const QorVector &v) { InsertRow(rows + 1, v); }

void QorMatrix::InsertRowAtEnd(double x) { InsertRow(rows + 1, x); }

void QorMatrix::InsertColumn(int j, const QorVector &v) { restructuring.InsertColumn(this, j, v); }

void QorMatrix::InsertColumn(int j, double x) { restructuring.InsertColumn(this, j, x); }

void QorMatrix::InsertColumnAtEnd(const QorVector &v) { InsertColumn(columns + 1, v); }

void QorMatrix::InsertColumnAtEnd(double x) { InsertColumn(columns + 1, x); }

void QorMatrix::AppendRowsFromMatrix(const QorVectorInt &list, const QorMatrix &B) {
  restructuring.AppendRowsFromMatrix(this, list, B);
}

QorMatrix operator&&(const QorMatrix &A, const QorMatrix &B) { return restructuring.Stacked(A, B); }

QorMatrix operator||(const QorMatrix &A, const QorMatrix &B) {
  return restructuring.SideBySide(A, B);
}

// Removing

void QorMatrix::RemoveRow(int i) { restructuring.RemoveRow(this, i); }

void QorMatrix::RemoveColumn(int j) { restructuring.RemoveColumn(this, j); }

void QorMatrix::RemoveRows(const QorVectorInt &list) { restructuring.RemoveRows(this, list); }

void QorMatrix::RemoveColumns(const QorVectorInt &list) { restructuring.RemoveColumns(this, list); }

// Resampling

// The interpolation reads rows and columns k and k + 1, so a matrix with a single row or
// column is refused before anything is built.
void QorMatrix::Stretch(int newRows, int newColumns) {
  if (newRows < 2 || newColumns < 2 || rows < 2 || columns < 2) {
    QorFatalError("%s", "Stretch requires n > 2");
    return;
  }
  if (newRows == rows && newColumns == columns) return;
  restructuring.Rebuild(this, newRows, newColumns, [&](QorMatrix *P) { Resample(*this, P); });
}

void StretchRows(const QorVector &xOld, const QorMatrix &A, const QorVector &xNew, QorMatrix *B,
                 double blend) {
  if (StretchAbscissasFit(xOld, A.Columns(), xNew, "StretchRows"))
    StretchLines(xOld, A, xNew, B, blend, true);
}

void StretchColumns(const QorVector &xOld, const QorMatrix &A, const QorVector &xNew, QorMatrix *B,
                    double blend) {
  if (StretchAbscissasFit(xOld, A.Rows(), xNew, "StretchColumns"))
    StretchLines(xOld, A, xNew, B, blend, false);
}
