// Restructuring and resampling of QorMatrix. Rows lie one after the other in one block, so whole
// runs of rows move with one copy; an operation that changes the shape fills a new matrix aside
// and exchanges its storage in.
#include <algorithm>
#include <climits>

#include "foundation/vector_int.h"
#include "matrix/matrix.h"

namespace {

const char *const classText = "QorMatrix class\n";

void Report(QorMessage message, const char *operation) {
  QorReportError(classText, message, qorKindFunction, operation);
}

bool InRange(int i, int n) { return i >= 1 && i <= n; }

bool AllInRange(const QorVectorInt &list, int n) {
  for (int k = 1; k <= list.Size(); ++k)
    if (!InRange(list[k], n)) return false;
  return true;
}

// Where row i of A starts; i may be rows + 1, one past the last row.
double *RowStart(QorMatrix *A, int i) {
  return A->FirstElementAddress() + static_cast<size_t>(i - 1) * A->Columns();
}

// Rows first..last of A into B from row `to` on; A and B have the same number of columns.
void CopyRows(const QorMatrix &A, int first, int last, QorMatrix *B, int to) {
  if (first > last) return;
  std::copy_n(A.RowAddress(first), static_cast<size_t>(last - first + 1) * A.Columns(),
              B->RowAddress(to));
}

// Columns first..last of every row of A into B from column `to` on; same number of rows.
void CopyColumns(const QorMatrix &A, int first, int last, QorMatrix *B, int to) {
  if (first > last) return;
  for (int i = 1; i <= A.Rows(); ++i)
    std::copy_n(A.RowAddress(i) + first - 1, last - first + 1, B->RowAddress(i) + to - 1);
}

// fill(&B) on a new rows x columns matrix B (not cleared), then B's storage exchanged into A.
// Below 1 row or column A becomes empty. Storage that cannot be had is reported and leaves A
// as it was.
template <class Fill>
void Rebuild(QorMatrix *A, long long rows, long long columns, Fill fill) {
  if (rows > INT_MAX || columns > INT_MAX) {
    Report(QOR_NO_ROOM_IN_HEAP, "Initialize");
    return;
  }
  QorMatrix result('*', static_cast<int>(rows), static_cast<int>(columns));
  bool empty = rows < 1 || columns < 1;
  if (!empty && result.Rows() != rows) return;
  if (!empty) fill(&result);
  ExchangeStorage(A, &result);
}

// The equal-entry check of RemoveRows and RemoveColumns, on a sorted copy of the list.
bool SortedWithoutRepeats(const QorVectorInt &list, QorVectorInt *sorted) {
  *sorted = list;
  Sort(sorted);
  for (int k = 2; k <= sorted->Size(); ++k)
    if ((*sorted)[k] == (*sorted)[k - 1]) {
      QorFatalError("%sThe elements in QorVectorInt must be different%sDeleteElements", classText,
                    qorKindFunction);
      return false;
    }
  return true;
}

// The indices 1..n that are not in the ascending list `removed`, in order, through keep(index).
template <class Keep>
void ForEachKept(int n, const QorVectorInt &removed, Keep keep) {
  int next = 1;
  for (int i = 1; i <= n; ++i) {
    while (next <= removed.Size() && removed[next] < i) ++next;
    if (next <= removed.Size() && removed[next] == i) continue;
    keep(i);
  }
}

int CountInRange(const QorVectorInt &list, int n) {
  int count = 0;
  for (int k = 1; k <= list.Size(); ++k) count += InRange(list[k], n);
  return count;
}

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

void QorMatrix::SwapRows(int i, int k) {
  if (!InRange(i, rows) || !InRange(k, rows) || i == k) return;
  std::swap_ranges(rowTable[i] + 1, rowTable[i] + 1 + columns, rowTable[k] + 1);
}

void QorMatrix::SwapColumns(int j, int k) {
  if (!InRange(j, columns) || !InRange(k, columns) || j == k) return;
  for (int i = 1; i <= rows; ++i) ExchangeValues(&rowTable[i][j], &rowTable[i][k]);
}

// `from` is checked as a row to read, `to` as a row to write, before anything moves.
void QorMatrix::MoveRow(int from, int to) {
  if (!InRange(from, rows)) {
    Report(QOR_INDEX_OUT_OF_RANGE, "GetRow");
    return;
  }
  if (from == to) return;
  if (!InRange(to, rows)) {
    Report(QOR_INDEX_OUT_OF_RANGE, "SetRow");
    return;
  }
  if (to < from)
    std::rotate(RowStart(this, to), RowStart(this, from), RowStart(this, from + 1));
  else
    std::rotate(RowStart(this, from), RowStart(this, from + 1), RowStart(this, to + 1));
}

void QorMatrix::MoveColumn(int from, int to) {
  if (!InRange(from, columns)) {
    Report(QOR_INDEX_OUT_OF_RANGE, "GetColumn");
    return;
  }
  if (from == to) return;
  if (!InRange(to, columns)) {
    Report(QOR_INDEX_OUT_OF_RANGE, "SetColumn");
    return;
  }
  for (int i = 1; i <= rows; ++i) {
    double *row = rowTable[i];
    if (to < from)
      std::rotate(row + to, row + from, row + from + 1);
    else
      std::rotate(row + from, row + from + 1, row + to + 1);
  }
}

// Reordering and reversing

void TransposeInPlace(QorMatrix *A) {
  const int m = A->Rows(), n = A->Columns();
  if (m == n) {
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) ExchangeValues(&(*A)[i][j], &(*A)[j][i]);
    return;
  }
  Rebuild(A, n, m, [&](QorMatrix *T) {
    for (int i = 1; i <= m; ++i) {
      const double *row = (*A)[i];
      for (int j = 1; j <= n; ++j) (*T)[j][i] = row[j];
    }
  });
}

void AntiTranspose(QorMatrix *A) {
  const int n = A->Rows();
  if (A->Columns() != n) {
    QorFatalError("%s", "AntiTranspose only square matrices");
    return;
  }
  for (int i = 1; i < n; ++i)
    for (int j = 1; i + j <= n; ++j) ExchangeValues(&(*A)[i][j], &(*A)[n + 1 - j][n + 1 - i]);
}

void ReverseRowOrder(QorMatrix *A) {
  const int m = A->Rows();
  for (int i = 1; i <= m / 2; ++i) A->SwapRows(i, m + 1 - i);
}

void ReverseColumnOrder(QorMatrix *A) {
  for (int i = 1; i <= A->Rows(); ++i)
    std::reverse(A->RowAddress(i), A->RowAddress(i) + A->Columns());
}

void ReverseRanking(QorMatrix *A) {
  QorVector elements;
  A->UseMatrixAsVector(&elements);
  ReverseRanking(&elements);
}

void ReorderRows(QorMatrix *A, const QorVectorInt &order) {
  const int m = A->Rows();
  if (order.Size() != m) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "ReorderRows");
    return;
  }
  if (!AllInRange(order, m)) {
    Report(QOR_INDEX_OUT_OF_RANGE, "GetRow");
    return;
  }
  Rebuild(A, m, A->Columns(), [&](QorMatrix *R) {
    for (int i = 1; i <= m; ++i) CopyRows(*A, order[i], order[i], R, i);
  });
}

void ReorderColumns(QorMatrix *A, const QorVectorInt &order) {
  const int n = A->Columns();
  if (order.Size() != n) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "ReorderColumns");
    return;
  }
  if (!AllInRange(order, n)) {
    Report(QOR_INDEX_OUT_OF_RANGE, "GetColumn");
    return;
  }
  Rebuild(A, A->Rows(), n, [&](QorMatrix *R) {
    for (int i = 1; i <= A->Rows(); ++i)
      for (int j = 1; j <= n; ++j) (*R)[i][j] = (*A)[i][order[j]];
  });
}

void ReorderByRowsAndColumns(QorMatrix *A, const QorVectorInt &rowOrder,
                             const QorVectorInt &columnOrder) {
  const int m = rowOrder.Size(), n = columnOrder.Size();
  if (m > A->Rows() || n > A->Columns()) {
    QorFatalError("%s", "Check dimensions in ReorderByRowsAndColumns");
    return;
  }
  if (!AllInRange(rowOrder, A->Rows()) || !AllInRange(columnOrder, A->Columns())) {
    Report(QOR_INDEX_OUT_OF_RANGE, "ReorderByRowsAndColumns");
    return;
  }
  Rebuild(A, m, n, [&](QorMatrix *R) {
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= n; ++j) (*R)[i][j] = (*A)[rowOrder[i]][columnOrder[j]];
  });
}

// Inserting and appending

void QorMatrix::InsertRow(int i, const QorVector &v) {
  const int n = v.Size();
  if (rows == 0) {
    int at = std::max(i, 1);
    Rebuild(this, at, n, [&](QorMatrix *R) {
      R->SetAllElements(0.0);
      std::copy_n(v.FirstElementAddress(), n, R->RowAddress(at));
    });
    return;
  }
  if (n != columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "InsertRow");
    return;
  }
  const int at = std::clamp(i, 1, rows + 1);
  Rebuild(this, rows + 1, columns, [&](QorMatrix *R) {
    CopyRows(*this, 1, at - 1, R, 1);
    std::copy_n(v.FirstElementAddress(), n, R->RowAddress(at));
    CopyRows(*this, at, rows, R, at + 1);
  });
}

void QorMatrix::InsertRow(int i, double x) {
  if (rows == 0) return;
  const int at = std::clamp(i, 1, rows + 1);
  Rebuild(this, rows + 1, columns, [&](QorMatrix *R) {
    CopyRows(*this, 1, at - 1, R, 1);
    std::fill_n(R->RowAddress(at), columns, x);
    CopyRows(*this, at, rows, R, at + 1);
  });
}

void QorMatrix::InsertRowAtEnd(const QorVector &v) { InsertRow(rows + 1, v); }

void QorMatrix::InsertRowAtEnd(double x) { InsertRow(rows + 1, x); }

void QorMatrix::InsertColumn(int j, const QorVector &v) {
  const int m = v.Size();
  if (rows == 0) {
    int at = std::max(j, 1);
    Rebuild(this, m, at, [&](QorMatrix *R) {
      R->SetAllElements(0.0);
      for (int i = 1; i <= m; ++i) (*R)[i][at] = v[i];
    });
    return;
  }
  if (m != rows) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "InsertColumn");
    return;
  }
  const int at = std::clamp(j, 1, columns + 1);
  Rebuild(this, rows, columns + 1, [&](QorMatrix *R) {
    CopyColumns(*this, 1, at - 1, R, 1);
    for (int i = 1; i <= m; ++i) (*R)[i][at] = v[i];
    CopyColumns(*this, at, columns, R, at + 1);
  });
}

void QorMatrix::InsertColumn(int j, double x) {
  if (rows == 0) return;
  const int at = std::clamp(j, 1, columns + 1);
  Rebuild(this, rows, columns + 1, [&](QorMatrix *R) {
    CopyColumns(*this, 1, at - 1, R, 1);
    R->SetColumn(at, x);
    CopyColumns(*this, at, columns, R, at + 1);
  });
}

void QorMatrix::InsertColumnAtEnd(const QorVector &v) { InsertColumn(columns + 1, v); }

void QorMatrix::InsertColumnAtEnd(double x) { InsertColumn(columns + 1, x); }

// B may be this matrix: its rows are read from the old storage.
void QorMatrix::AppendRowsFromMatrix(const QorVectorInt &list, const QorMatrix &B) {
  if ((rows != 0 && B.columns != columns) || !AllInRange(list, B.rows)) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "AppendRowsFromMatrix");
    return;
  }
  const int n = list.Size();
  if (n == 0) return;
  Rebuild(this, static_cast<long long>(rows) + n, B.columns, [&](QorMatrix *R) {
    CopyRows(*this, 1, rows, R, 1);
    for (int k = 1; k <= n; ++k) CopyRows(B, list[k], list[k], R, rows + k);
  });
}

// Removing

void QorMatrix::RemoveRow(int i) {
  if (!InRange(i, rows)) return;
  Rebuild(this, rows - 1, columns, [&](QorMatrix *R) {
    CopyRows(*this, 1, i - 1, R, 1);
    CopyRows(*this, i + 1, rows, R, i);
  });
}

void QorMatrix::RemoveColumn(int j) {
  if (!InRange(j, columns)) return;
  Rebuild(this, rows, columns - 1, [&](QorMatrix *R) {
    CopyColumns(*this, 1, j - 1, R, 1);
    CopyColumns(*this, j + 1, columns, R, j);
  });
}

// One pass over the kept rows gives what removing the listed rows one by one, from the highest
// down, gives.
void QorMatrix::RemoveRows(const QorVectorInt &list) {
  QorVectorInt removed;
  if (!SortedWithoutRepeats(list, &removed)) return;
  const int count = CountInRange(removed, rows);
  if (count == 0) return;
  Rebuild(this, rows - count, columns, [&](QorMatrix *R) {
    int to = 0;
    ForEachKept(rows, removed, [&](int i) { CopyRows(*this, i, i, R, ++to); });
  });
}

void QorMatrix::RemoveColumns(const QorVectorInt &list) {
  QorVectorInt removed;
  if (!SortedWithoutRepeats(list, &removed)) return;
  const int count = CountInRange(removed, columns);
  if (count == 0) return;
  Rebuild(this, rows, columns - count, [&](QorMatrix *R) {
    int to = 0;
    ForEachKept(columns, removed, [&](int j) { CopyColumns(*this, j, j, R, ++to); });
  });
}

// Resampling

// The interpolation reads rows and columns k and k + 1, so a matrix with a single row or
// column is refused before anything is built.
void QorMatrix::Stretch(int newRows, int newColumns) {
  if (newRows < 2 || newColumns < 2 || rows < 2 || columns < 2) {
    QorFatalError("%s", "Stretch requires n > 2");
    return;
  }
  if (newRows == rows && newColumns == columns) return;
  Rebuild(this, newRows, newColumns, [&](QorMatrix *P) { Resample(*this, P); });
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
