/*
 * Implements QorMatrix by forwarding nearly every member to one QorRowTableStorage object, which
 * does the allocation, the index and size checks and the file handling. Elements live in rowTable,
 * indexed from 1. Every constructor, including those that read a file, first lets the storage set
 * the matrix up, so even a failed read starts from an initialized matrix. The only local logic is
 * the row-column-value reader, SetDiagonal with a scalar and the print-out.
 */
#include "matrix/matrix.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/file_input.h"
#include "foundation/save.h"
#include "foundation/vector_storage.h"
#include "matrix/row_table.h"

using qor_vector_storage::StretchFits;

namespace {

constexpr const char *classText = "QorMatrix class\n";

constexpr QorRowTableStorage<QorMatrix> storage(classText, "QorMatrix");

using qor_row_table::ReadStatus;
using Content = qor_row_table::FileContent<double>;

// The dimensions, then row, column and value triples up to the end of the file; elements not
// named stay 0.
ReadStatus ReadRowColumnValue(FILE *file, const char *, Content *content) {
  int rows, columns;
  // The text holds rows and columns, then any number of row, column, value triples.
  if (!QorReadTextInt(file, &rows) || !QorReadTextInt(file, &columns))
    return ReadStatus::noDimensions;
  ReadStatus status = qor_row_table::Allocate(rows, columns, classText, content);
  if (status != ReadStatus::ok) return status;
  // Allocation may leave no table; otherwise the whole block from table[0] is cleared, so elements
  // the file never names read 0.
  if (content->table)
    std::memset(
        content->table[0], 0,
        (static_cast<size_t>(qor_row_table::ElementCount(rows, columns)) + 1) * sizeof(double));
  while (!QorAtEndOfText(file)) {
    int i, j;
    double value;
    // A partial triple discards everything read and reports the file unreadable; a repeated (i, j)
    // keeps the last value.
    if (!QorReadTextInt(file, &i) || !QorReadTextInt(file, &j) || !QorReadTextDouble(file, &value))
      return qor_row_table::Discard(content, ReadStatus::unreadable);
    // An index outside the dimensions just read discards the whole content.
    if (!StretchFits(1, i, content->rows) || !StretchFits(1, j, content->columns))
      return qor_row_table::Discard(content, ReadStatus::outOfRange);
    content->table[i][j] = value;
  }
  return ReadStatus::ok;
}

}  // namespace

// Storage

void QorMatrix::Resize(int newRows, int newColumns) { storage.Resize(this, newRows, newColumns); }

void ChangeDimensions(int rows, int columns, QorMatrix *A, char noZero) {
  storage.ChangeDimensions(A, rows, columns, noZero);
}

void MakeEmpty(QorMatrix *A) { storage.Release(A); }

void ExchangeStorage(QorMatrix *A, QorMatrix *B) { storage.Exchange(A, B); }

void QorMatrix::Initialize(int newRows, int newColumns) {
  storage.Initialize(this, newRows, newColumns);
}

void QorMatrix::Clear() { storage.Clear(this); }

// Construction

QorMatrix::QorMatrix() { storage.Initialize(this, 0, 0); }

QorMatrix::QorMatrix(int rows, int columns) { storage.InitializeZeroed(this, rows, columns); }

// The char tag selects Initialize, where the untagged form uses InitializeZeroed.
QorMatrix::QorMatrix(char, int rows, int columns) { storage.Initialize(this, rows, columns); }

void QorMatrix::InitializeFromList(int newRows, int newColumns, const double *values, int count) {
  storage.InitializeFromList(this, newRows, newColumns, values, count);
}

QorMatrix::QorMatrix(int rows, int columns, const double *values) {
  storage.InitializeWith(this, rows, columns, values);
}

QorMatrix::QorMatrix(const char *fileName) {
  storage.Initialize(this, 0, 0);
  storage.ReadFile(this, fileName, false, true);
}

QorMatrix::QorMatrix(const char *fileName, char) {
  storage.Initialize(this, 0, 0);
  // The char tag after the name selects the row-column-value reader above.
  storage.ReadFile(this, fileName, false, ReadRowColumnValue, true);
}

QorMatrix::QorMatrix(char, const char *fileName) {
  storage.Initialize(this, 0, 0);
  // The leading char tag sets the same flag that Save(char, fileName) passes on, the one Write
  // receives as binary.
  storage.ReadFile(this, fileName, true, true);
}

QorMatrix::QorMatrix(int rows, int columns, const QorMatrix &A) {
  storage.InitializeBlock(this, rows, columns, 1, 1, A, QOR_DIMENSION_CHECK_FAILURE);
}

QorMatrix::QorMatrix(int rows, int columns, int iRow, int jColumn, const QorMatrix &A) {
  // Both forms place A inside a larger matrix. The first places it at (1, 1) and reports a
  // dimension failure; the second places it at (iRow, jColumn) and reports an index out of range.
  storage.InitializeBlock(this, rows, columns, iRow, jColumn, A, QOR_INDEX_OUT_OF_RANGE);
}

QorMatrix::QorMatrix(const QorVector &v) { storage.InitializeColumn(this, v); }

QorMatrix::QorMatrix(const QorMatrix &A) : QorBaseClass(A) { storage.InitializeCopy(this, A); }

// A is a named reference here, so the base is copied; only the storage is moved.
QorMatrix::QorMatrix(QorMatrix &&A) noexcept : QorBaseClass(A) {
  storage.InitializeByMove(this, &A);
}

QorMatrix::~QorMatrix() { storage.Destroy(this); }

// Access

double QorMatrix::GetValue(int i, int j) const {
  return storage.Value(*this, i, j, qorKindFunction, "GetValue");
}

// The non-const form hands out a reference through Reference; the const form reads through Value,
// which is given the operation name used in reports.
double &QorMatrix::operator()(int i, int j) { return storage.Reference(this, i, j); }

double QorMatrix::operator()(int i, int j) const {
  return storage.Value(*this, i, j, qorKindOperator, "()");
}

void QorMatrix::SetValue(int i, int j, double x) { storage.SetValue(this, i, j, x); }

QorVector QorMatrix::GetRow(int i) const { return storage.Table(*this).Row(i); }

void QorMatrix::GetRow(int i, QorVector *v) const { storage.Table(*this).GetRow(i, v); }

QorVector QorMatrix::GetColumn(int j) const { return storage.Table(*this).Column(j); }

void QorMatrix::GetColumn(int j, QorVector *v) const { storage.Table(*this).GetColumn(j, v); }

QorVector QorMatrix::GetDiagonal(int k) const { return storage.Table(*this).Diagonal(k); }

void QorMatrix::GetDiagonal(int k, QorVector *v) const { storage.Table(*this).GetDiagonal(k, v); }

void QorMatrix::SetRow(int i, const QorVector &v) { storage.Table(*this).SetRow(i, v); }

void QorMatrix::SetRow(int i, double x) { storage.Table(*this).SetRow(i, x); }

void QorMatrix::SetColumn(int j, const QorVector &v) { storage.Table(*this).SetColumn(j, v); }

void QorMatrix::SetColumn(int j, double x) { storage.Table(*this).SetColumn(j, x); }

void QorMatrix::SetDiagonal(int k, const QorVector &v) { storage.Table(*this).SetDiagonal(k, v); }

void QorMatrix::SetDiagonal(int k, double x) {
  // Diagonal k holds (i, i + k), and long long keeps 1 - k and columns - k from overflowing. In a
  // 3 x 4 matrix, k = 1 sets (1, 2), (2, 3) and (3, 4), k = -2 sets only (3, 1), and a k beyond
  // the matrix sets nothing.
  long long first = std::max(1LL, 1LL - k);
  long long last = std::min(static_cast<long long>(rows), static_cast<long long>(columns) - k);
  for (long long i = first; i <= last; ++i) rowTable[i][i + k] = x;
}

void CopyDataFromVector(QorMatrix *A, const QorVector &v) { storage.CopyDataFromVector(A, v); }

// Views

void QorMatrix::UseMatrixAsVector(QorVector *v) { storage.UseAsVector(this, v); }

void QorMatrix::UseMatrixRowAsVector(int i, QorVector *v) { storage.UseRowAsVector(this, i, v); }

// Assignment

QorMatrix &QorMatrix::operator=(const QorMatrix &A) {
  storage.Assign(this, A);
  return *this;
}

QorMatrix &QorMatrix::operator=(QorMatrix &&A) noexcept {
  storage.MoveAssign(this, &A);
  return *this;
}

QorMatrix &QorMatrix::operator=(const QorVector &v) {
  storage.AssignColumn(this, v);
  return *this;
}

QorMatrix &QorMatrix::operator=(double x) {
  // A scalar fills every element and keeps the dimensions.
  SetAllElements(x);
  return *this;
}

void QorMatrix::SetAllElements(const double &x) { storage.SetAllElements(this, x); }

bool operator==(const QorMatrix &A, const QorMatrix &B) { return storage.Equal(A, B); }

bool operator!=(const QorMatrix &A, const QorMatrix &B) { return !(A == B); }

// Files

void Load(QorMatrix *A, const char *fileName) { storage.ReadFile(A, fileName, false, false); }

// Each Load mirrors a file constructor, passing false where the constructor passes true as the
// last argument.
void Load(QorMatrix *A, char, const char *fileName) { storage.ReadFile(A, fileName, true, false); }

void Load(QorMatrix *A, char, char, const char *fileName) {
  storage.ReadFile(A, fileName, false, ReadRowColumnValue, false);
}

void QorMatrix::Save(const char *fileName) const { storage.Save(*this, fileName, false); }

void QorMatrix::Save(char, const char *fileName) const { storage.Save(*this, fileName, true); }

QorSave &operator<<(QorSave &save, const QorMatrix &A) {
  // The writer passes the file and the binary flag that Put supplies to Write, and returns its
  // result.
  return save.Put([&](FILE *file, bool binary) { return storage.Write(A, file, binary); });
}

// Print-out

void QorMatrix::QorPrint() {
  storage.PrintHead(*this);
  // Prints one line per element, zeros included, in the same row, column, value layout as the
  // stored-rows print-out.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j)
      QorPrintMessage("%5d %5d     %22.14e\n", i, j, rowTable[i][j]);
}
