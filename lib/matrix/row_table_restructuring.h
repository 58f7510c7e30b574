// Restructuring of the dense matrix classes (QorMatrix, QorMatrixInt). Rows lie one after the
// other in one block, so whole runs of rows move with one copy; an operation that changes the
// shape fills a new matrix aside and exchanges its storage in, so the number stays and an
// argument that is the matrix itself is read whole first. Internal to the library.
#ifndef ORVANUM_MATRIX_ROW_TABLE_RESTRUCTURING_H
#define ORVANUM_MATRIX_ROW_TABLE_RESTRUCTURING_H

#include <algorithm>
#include <climits>
#include <utility>

#include "matrix/row_table.h"

// The operations over the public interface of a dense matrix class; `classText` heads the
// reports.
template <class Matrix>
class QorRowTableRestructuring {
 public:
  using T = std::remove_pointer_t<decltype(std::declval<Matrix &>().FirstElementAddress())>;
  using Vector = qor_row_table::VectorOf<T>;

  constexpr explicit QorRowTableRestructuring(const char *classText) : classText(classText) {}

  // Exchanging and moving

  // Nothing happens when an index lies outside the matrix.
  static void SwapRows(Matrix *A, int i, int k) {
    if (!InRange(i, A->Rows()) || !InRange(k, A->Rows()) || i == k) return;
    std::swap_ranges(A->RowAddress(i), A->RowAddress(i) + A->Columns(), A->RowAddress(k));
  }
  static void SwapColumns(Matrix *A, int j, int k) {
    if (!InRange(j, A->Columns()) || !InRange(k, A->Columns()) || j == k) return;
    for (int i = 1; i <= A->Rows(); ++i) ExchangeValues(&(*A)[i][j], &(*A)[i][k]);
  }
  // `from` is checked as a row to read, `to` as a row to write, before anything moves.
  void MoveRow(Matrix *A, int from, int to) const {
    if (!MoveFits(from, to, A->Rows(), "GetRow", "SetRow")) return;
    if (to < from)
      std::rotate(RowStart(A, to), RowStart(A, from), RowStart(A, from + 1));
    else
      std::rotate(RowStart(A, from), RowStart(A, from + 1), RowStart(A, to + 1));
  }
  void MoveColumn(Matrix *A, int from, int to) const {
    if (!MoveFits(from, to, A->Columns(), "GetColumn", "SetColumn")) return;
    for (int i = 1; i <= A->Rows(); ++i) {
      T *row = (*A)[i];
      if (to < from)
        std::rotate(row + to, row + from, row + from + 1);
      else
        std::rotate(row + from, row + from + 1, row + to + 1);
    }
  }

  // Reordering and reversing

  void TransposeInPlace(Matrix *A) const {
    const int m = A->Rows(), n = A->Columns();
    if (m == n) {
      for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) ExchangeValues(&(*A)[i][j], &(*A)[j][i]);
      return;
    }
    Rebuild(A, n, m, [&](Matrix *R) {
      for (int i = 1; i <= m; ++i) {
        const T *row = (*A)[i];
        for (int j = 1; j <= n; ++j) (*R)[j][i] = row[j];
      }
    });
  }
  // The transpose about the anti-diagonal; square matrices only.
  static void AntiTranspose(Matrix *A) {
    const int n = A->Rows();
    if (A->Columns() != n) {
      QorFatalError("%s", "AntiTranspose only square matrices");
      return;
    }
    for (int i = 1; i < n; ++i)
      for (int j = 1; i + j <= n; ++j) ExchangeValues(&(*A)[i][j], &(*A)[n + 1 - j][n + 1 - i]);
  }
  static void ReverseRowOrder(Matrix *A) {
    const int m = A->Rows();
    for (int i = 1; i <= m / 2; ++i) SwapRows(A, i, m + 1 - i);
  }
  static void ReverseColumnOrder(Matrix *A) {
    for (int i = 1; i <= A->Rows(); ++i)
      std::reverse(A->RowAddress(i), A->RowAddress(i) + A->Columns());
  }
  // The vector ReverseRanking on all elements taken in row order.
  static void ReverseRanking(Matrix *A) {
    Vector elements;
    A->UseMatrixAsVector(&elements);
    ::ReverseRanking(&elements);
  }
  // New row i = old row order[i]; order holds one valid row index per row, repeats allowed.
  void ReorderRows(Matrix *A, const QorVectorInt &order) const {
    const int m = A->Rows();
    if (!OrderFits(order, m, "ReorderRows", "GetRow")) return;
    Rebuild(A, m, A->Columns(), [&](Matrix *R) {
      for (int i = 1; i <= m; ++i) CopyRows(*A, order[i], order[i], R, i);
    });
  }
  void ReorderColumns(Matrix *A, const QorVectorInt &order) const {
    const int n = A->Columns();
    if (!OrderFits(order, n, "ReorderColumns", "GetColumn")) return;
    Rebuild(A, A->Rows(), n, [&](Matrix *R) {
      for (int i = 1; i <= A->Rows(); ++i)
        for (int j = 1; j <= n; ++j) (*R)[i][j] = (*A)[i][order[j]];
    });
  }

  // Inserting and appending

  // v becomes a new row: first for i <= 1, last for i > rows, otherwise before the old row i.
  // An empty matrix becomes a zero matrix of i rows (at least 1) whose row i is v.
  void InsertRow(Matrix *A, int i, const Vector &v) const {
    const int n = v.Size(), rows = A->Rows();
    if (rows == 0) {
      int at = std::max(i, 1);
      Rebuild(A, at, n, [&](Matrix *R) {
        R->SetAllElements(T());
        std::copy_n(qor_row_table::FirstOf(v), n, R->RowAddress(at));
      });
      return;
    }
    if (n != A->Columns()) {
      Report(QOR_DIMENSION_CHECK_FAILURE, "InsertRow");
      return;
    }
    const int at = std::clamp(i, 1, rows + 1);
    Rebuild(A, rows + 1, n, [&](Matrix *R) {
      CopyRows(*A, 1, at - 1, R, 1);
      std::copy_n(qor_row_table::FirstOf(v), n, R->RowAddress(at));
      CopyRows(*A, at, rows, R, at + 1);
    });
  }
  // A row of x at the same positions; an empty matrix stays empty.
  void InsertRow(Matrix *A, int i, T x) const {
    const int rows = A->Rows(), columns = A->Columns();
    if (rows == 0) return;
    const int at = std::clamp(i, 1, rows + 1);
    Rebuild(A, rows + 1, columns, [&](Matrix *R) {
      CopyRows(*A, 1, at - 1, R, 1);
      std::fill_n(R->RowAddress(at), columns, x);
      CopyRows(*A, at, rows, R, at + 1);
    });
  }
  // The same for columns: j < 1 is taken as 1, j > columns as columns + 1.
  void InsertColumn(Matrix *A, int j, const Vector &v) const {
    const int m = v.Size(), columns = A->Columns();
    if (A->Rows() == 0) {
      int at = std::max(j, 1);
      Rebuild(A, m, at, [&](Matrix *R) {
        R->SetAllElements(T());
        for (int i = 1; i <= m; ++i) (*R)[i][at] = v[i];
      });
      return;
    }
    if (m != A->Rows()) {
      Report(QOR_DIMENSION_CHECK_FAILURE, "InsertColumn");
      return;
    }
    const int at = std::clamp(j, 1, columns + 1);
    Rebuild(A, m, columns + 1, [&](Matrix *R) {
      CopyColumns(*A, 1, at - 1, R, 1);
      for (int i = 1; i <= m; ++i) (*R)[i][at] = v[i];
      CopyColumns(*A, at, columns, R, at + 1);
    });
  }
  void InsertColumn(Matrix *A, int j, T x) const {
    const int columns = A->Columns();
    if (A->Rows() == 0) return;
    const int at = std::clamp(j, 1, columns + 1);
    Rebuild(A, A->Rows(), columns + 1, [&](Matrix *R) {
      CopyColumns(*A, 1, at - 1, R, 1);
      R->SetColumn(at, x);
      CopyColumns(*A, at, columns, R, at + 1);
    });
  }
  // Rows list[1], list[2], ... of B appended in that order; B may be A.
  void AppendRowsFromMatrix(Matrix *A, const QorVectorInt &list, const Matrix &B) const {
    const int rows = A->Rows();
    if ((rows != 0 && B.Columns() != A->Columns()) || !AllInRange(list, B.Rows())) {
      Report(QOR_DIMENSION_CHECK_FAILURE, "AppendRowsFromMatrix");
      return;
    }
    const int n = list.Size();
    if (n == 0) return;
    Rebuild(A, static_cast<long long>(rows) + n, B.Columns(), [&](Matrix *R) {
      CopyRows(*A, 1, rows, R, 1);
      for (int k = 1; k <= n; ++k) CopyRows(B, list[k], list[k], R, rows + k);
    });
  }

  // Removing: nothing outside the matrix; removing the last row or column leaves the empty
  // matrix.

  void RemoveRow(Matrix *A, int i) const {
    const int rows = A->Rows();
    if (!InRange(i, rows)) return;
    Rebuild(A, rows - 1, A->Columns(), [&](Matrix *R) {
      CopyRows(*A, 1, i - 1, R, 1);
      CopyRows(*A, i + 1, rows, R, i);
    });
  }
  void RemoveColumn(Matrix *A, int j) const {
    const int columns = A->Columns();
    if (!InRange(j, columns)) return;
    Rebuild(A, A->Rows(), columns - 1, [&](Matrix *R) {
      CopyColumns(*A, 1, j - 1, R, 1);
      CopyColumns(*A, j + 1, columns, R, j);
    });
  }
  // One pass over the kept rows gives what removing the listed rows one by one, from the
  // highest down, gives; entries outside the matrix are skipped, equal entries refused.
  void RemoveRows(Matrix *A, const QorVectorInt &list) const {
    QorVectorInt removed;
    if (!SortedWithoutRepeats(list, &removed)) return;
    const int rows = A->Rows(), count = CountInRange(removed, rows);
    if (count == 0) return;
    Rebuild(A, rows - count, A->Columns(), [&](Matrix *R) {
      int to = 0;
      ForEachKept(rows, removed, [&](int i) { CopyRows(*A, i, i, R, ++to); });
    });
  }
  void RemoveColumns(Matrix *A, const QorVectorInt &list) const {
    QorVectorInt removed;
    if (!SortedWithoutRepeats(list, &removed)) return;
    const int columns = A->Columns(), count = CountInRange(removed, columns);
    if (count == 0) return;
    Rebuild(A, A->Rows(), columns - count, [&](Matrix *R) {
      int to = 0;
      ForEachKept(columns, removed, [&](int j) { CopyColumns(*A, j, j, R, ++to); });
    });
  }

  // Concatenation into a temporary: the rows of A followed by those of B (`&&`); in each row,
  // the row of A followed by that of B (`||`).
  Matrix Stacked(const Matrix &A, const Matrix &B) const {
    return Temporary([&](Matrix *C) {
      if (A.Columns() != B.Columns()) {
        QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "&&");
        return;
      }
      if (!ResizedTo(C, static_cast<long long>(A.Rows()) + B.Rows(), A.Columns())) return;
      CopyRows(A, 1, A.Rows(), C, 1);
      CopyRows(B, 1, B.Rows(), C, A.Rows() + 1);
    });
  }
  Matrix SideBySide(const Matrix &A, const Matrix &B) const {
    return Temporary([&](Matrix *C) {
      if (A.Rows() != B.Rows()) {
        QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "||");
        return;
      }
      if (!ResizedTo(C, A.Rows(), static_cast<long long>(A.Columns()) + B.Columns())) return;
      CopyColumns(A, 1, A.Columns(), C, 1);
      CopyColumns(B, 1, B.Columns(), C, A.Columns() + 1);
    });
  }

  // fill(&R) on a new rows x columns matrix R (not cleared), then R's storage exchanged into A.
  // Below 1 row or column A becomes empty. Storage that cannot be had is reported and leaves A
  // as it was.
  template <class Fill>
  void Rebuild(Matrix *A, long long rows, long long columns, Fill fill) const {
    if (rows > INT_MAX || columns > INT_MAX) {
      Report(QOR_NO_ROOM_IN_HEAP, "Initialize");
      return;
    }
    Matrix result('*', static_cast<int>(rows), static_cast<int>(columns));
    bool empty = rows < 1 || columns < 1;
    if (!empty && result.Rows() != rows) return;
    if (!empty) fill(&result);
    ExchangeStorage(A, &result);
  }

  static bool InRange(int i, int n) { return i >= 1 && i <= n; }
  static bool AllInRange(const QorVectorInt &list, int n) {
    for (int k = 1; k <= list.Size(); ++k)
      if (!InRange(list[k], n)) return false;
    return true;
  }
  void Report(QorMessage message, const char *operation) const {
    QorReportError(classText, message, qorKindFunction, operation);
  }

 private:
  // Where row i of A starts; i may be rows + 1, one past the last row.
  static T *RowStart(Matrix *A, int i) {
    return A->FirstElementAddress() + static_cast<size_t>(i - 1) * A->Columns();
  }
  // Rows first..last of A into B from row `to` on; A and B have the same number of columns.
  static void CopyRows(const Matrix &A, int first, int last, Matrix *B, int to) {
    if (first > last) return;
    std::copy_n(A.RowAddress(first), static_cast<size_t>(last - first + 1) * A.Columns(),
                B->RowAddress(to));
  }
  // Columns first..last of every row of A into B from column `to` on; same number of rows.
  static void CopyColumns(const Matrix &A, int first, int last, Matrix *B, int to) {
    if (first > last) return;
    for (int i = 1; i <= A.Rows(); ++i)
      std::copy_n(A.RowAddress(i) + first - 1, last - first + 1, B->RowAddress(i) + to - 1);
  }
  // C (a new result) re-sized to rows x columns, not cleared; false when that leaves it empty.
  bool ResizedTo(Matrix *C, long long rows, long long columns) const {
    if (rows > INT_MAX || columns > INT_MAX) {
      Report(QOR_NO_ROOM_IN_HEAP, "Initialize");
      return false;
    }
    ChangeDimensions(static_cast<int>(rows), static_cast<int>(columns), C, 1);
    return C->Rows() > 0 && C->Rows() == rows && C->Columns() == columns;
  }
  template <class Fill>
  static Matrix Temporary(Fill fill) {
    Matrix result('*', 0, 0);
    fill(&result);
    result.MarkTemporary();
    return result;
  }
  bool MoveFits(int from, int to, int n, const char *read, const char *write) const {
    if (!InRange(from, n)) {
      Report(QOR_INDEX_OUT_OF_RANGE, read);
      return false;
    }
    if (from != to && !InRange(to, n)) {
      Report(QOR_INDEX_OUT_OF_RANGE, write);
      return false;
    }
    return from != to;
  }
  bool OrderFits(const QorVectorInt &order, int n, const char *operation,
                 const char *access) const {
    if (order.Size() != n) {
      Report(QOR_DIMENSION_CHECK_FAILURE, operation);
      return false;
    }
    if (!AllInRange(order, n)) {
      Report(QOR_INDEX_OUT_OF_RANGE, access);
      return false;
    }
    return true;
  }
  // The equal-entry check of RemoveRows and RemoveColumns, on a sorted copy of the list.
  bool SortedWithoutRepeats(const QorVectorInt &list, QorVectorInt *sorted) const {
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
  // The indices 1..n that are not in the ascending list `removed`, in order, through keep.
  template <class Keep>
  static void ForEachKept(int n, const QorVectorInt &removed, Keep keep) {
    int next = 1;
    for (int i = 1; i <= n; ++i) {
      while (next <= removed.Size() && removed[next] < i) ++next;
      if (next <= removed.Size() && removed[next] == i) continue;
      keep(i);
    }
  }
  static int CountInRange(const QorVectorInt &list, int n) {
    int count = 0;
    for (int k = 1; k <= list.Size(); ++k) count += InRange(list[k], n);
    return count;
  }

  const char *classText;
};

#endif
