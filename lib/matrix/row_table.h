// Row tables, the storage of the dense matrix classes. Internal to the library.
#ifndef ORVANUM_MATRIX_ROW_TABLE_H
#define ORVANUM_MATRIX_ROW_TABLE_H

#include "foundation/vector_results.h"
#include "foundation/vector_storage.h"

// Row tables, the storage of the dense matrix classes (which hand it to each other without
// copying): entry 0 of the table points at a block of rows x columns + 1 doubles, element 0
// cleared, and entry i is placed so that entry i [j] is element (i, j).
namespace qor_row_table {

// The block size rows x columns + 1 is an int.
constexpr long long maxElements = INT_MAX - 1;

// Row pointers in natural order; a factorization may have permuted them.
inline void NaturalOrder(double **table, int rows, int columns) {
  for (int i = 1; i <= rows; ++i) table[i] = table[0] + static_cast<size_t>(i - 1) * columns;
}

// A table of rows + 1 pointers and a block of `count` doubles at table[0], element 0 cleared, the
// other pointers not set; null after a report of "No room in heap" under the operation's name.
// A count of 0 is refused.
inline double **NewTable(int rows, long long count, const char *classText, const char *operation) {
  double **table = nullptr;
  double *block = nullptr;
  if (count >= 1) {
    table = static_cast<double **>(std::malloc((static_cast<size_t>(rows) + 1) * sizeof(double *)));
    block = static_cast<double *>(std::malloc(static_cast<size_t>(count) * sizeof(double)));
  }
  if (table == nullptr || block == nullptr) {
    std::free(table);
    std::free(block);
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, operation);
    return nullptr;
  }
  block[0] = 0.0;
  table[0] = block;
  return table;
}

// Storage for rows x columns (both >= 1), rows in natural order; null after a report of
// "No room in heap" under the operation's name.
inline double **New(int rows, int columns, const char *classText, const char *operation) {
  long long count = static_cast<long long>(rows) * columns;
  double **table = NewTable(rows, count <= maxElements ? count + 1 : 0, classText, operation);
  if (table) NaturalOrder(table, rows, columns);
  return table;
}

inline void Free(double **table) {
  if (table == nullptr) return;
  std::free(table[0]);
  std::free(table);
}

using qor_vector_results::ResizedTo;
using qor_vector_results::Temporary;

// Checked access to the rows, columns and diagonals of a table of the given shape. Diagonal k
// holds the elements (i, i + k) for k >= 0 and (i - k, i) for k < 0. A failed check is reported
// under classText and changes nothing; the setters tell whether they wrote.
struct Access {
  double **table;
  int rows;
  int columns;
  const char *classText;

  // A diagonal exists only in a square table, for 1 - rows <= k <= columns - 1.
  bool DiagonalFits(int k, const char *operation) const {
    if (rows != columns) {
      QorFatalError("%sNo Square QorMatrix in %s", classText, operation);
      return false;
    }
    if (k < 1 - rows || k > columns - 1) {
      ReportIndex(operation);
      return false;
    }
    return true;
  }
  double &DiagonalElement(int k, int i) const { return k >= 0 ? table[i][i + k] : table[i - k][i]; }

  void GetRow(int i, QorVector *v) const {
    if (!RowFits(i, "GetRow")) return;
    if (ResizedTo(columns, v))
      qor_vector_storage::CopyElements(v->FirstElementAddress(), table[i] + 1, columns);
  }
  void GetColumn(int j, QorVector *v) const {
    if (!ColumnFits(j, "GetColumn") || !ResizedTo(rows, v)) return;
    for (int i = 1; i <= rows; ++i) (*v)[i] = table[i][j];
  }
  void GetDiagonal(int k, QorVector *v) const {
    if (!DiagonalFits(k, "GetDiagonal")) return;
    int n = rows - std::abs(k);
    if (!ResizedTo(n, v)) return;
    for (int i = 1; i <= n; ++i) (*v)[i] = DiagonalElement(k, i);
  }
  QorVector Row(int i) const {
    return Temporary([&](QorVector *v) { GetRow(i, v); });
  }
  QorVector Column(int j) const {
    return Temporary([&](QorVector *v) { GetColumn(j, v); });
  }
  QorVector Diagonal(int k) const {
    return Temporary([&](QorVector *v) { GetDiagonal(k, v); });
  }

  bool SetRow(int i, const QorVector &v) const {
    if (!RowFits(i, "SetRow", v.Size() == columns)) return false;
    qor_vector_storage::CopyElements(table[i] + 1, v.FirstElementAddress(), columns);
    return true;
  }
  bool SetRow(int i, double x) const {
    if (!RowFits(i, "SetRow")) return false;
    std::fill(table[i] + 1, table[i] + columns + 1, x);
    return true;
  }
  bool SetColumn(int j, const QorVector &v) const {
    if (!ColumnFits(j, "SetColumn", v.Size() == rows)) return false;
    for (int i = 1; i <= rows; ++i) table[i][j] = v[i];
    return true;
  }
  bool SetColumn(int j, double x) const {
    if (!ColumnFits(j, "SetColumn")) return false;
    for (int i = 1; i <= rows; ++i) table[i][j] = x;
    return true;
  }
  bool SetDiagonal(int k, const QorVector &v) const {
    if (!DiagonalFits(k, "SetDiagonal")) return false;
    int n = rows - std::abs(k);
    if (v.Size() != n) {
      ReportIndex("SetDiagonal");
      return false;
    }
    for (int i = 1; i <= n; ++i) DiagonalElement(k, i) = v[i];
    return true;
  }

 private:
  void ReportIndex(const char *operation) const {
    QorReportError(classText, QOR_INDEX_OUT_OF_RANGE, qorKindFunction, operation);
  }
  // `sizeFits` is the caller's check of a vector's size against the row or column.
  bool RowFits(int i, const char *operation, bool sizeFits = true) const {
    if (qor_vector_storage::StretchFits(1, i, rows) && sizeFits) return true;
    ReportIndex(operation);
    return false;
  }
  bool ColumnFits(int j, const char *operation, bool sizeFits = true) const {
    if (qor_vector_storage::StretchFits(1, j, columns) && sizeFits) return true;
    ReportIndex(operation);
    return false;
  }
};

}  // namespace qor_row_table

#endif
