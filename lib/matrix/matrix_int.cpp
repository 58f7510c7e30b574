/*
 * Implements QorMatrixInt by forwarding almost every member and free function to one of three
 * constexpr helpers built from the row-table templates. The storage helper handles allocation,
 * construction, element access, assignment, files and the print head. The restructuring helper
 * handles row and column changes, and the extremes helper handles maximum and minimum searches.
 * All three are built with the same class text. The only loops written here are the element
 * print-outs in PrintLines and QorPrint, which walk the row table with indices starting at 1.
 */
#include "matrix/matrix_int.h"

#include "foundation/save.h"
#include "matrix/row_table.h"
#include "matrix/row_table_extremes.h"
#include "matrix/row_table_restructuring.h"

namespace {

// Passed to all three helpers, so each of them is built with the same class text.
constexpr const char *classText = "QorMatrixInt class\n";

// Only the storage helper also receives the bare class name next to the class text.
constexpr QorRowTableStorage<QorMatrixInt> storage(classText, "QorMatrixInt");
constexpr QorRowTableRestructuring<QorMatrixInt> restructuring(classText);
constexpr QorRowTableExtremes<QorMatrixInt> extremes(classText);

// The element lines of PrintRows and PrintColumns.
void PrintLines(const QorMatrixInt &A, bool byRows) {
  // byRows swaps what counts as a line and what counts as its length. For a 2 x 3 matrix, rows
  // give 2 lines of 3 elements, and columns give 3 lines of 2 elements read as A[k][l].
  const int lines = byRows ? A.Rows() : A.Columns(), length = byRows ? A.Columns() : A.Rows();
  for (int l = 1; l <= lines; ++l) {
    // The newline comes before each line, so the first line follows the print head directly and no
    // newline follows the last line.
    QorPrintMessage("\n");
    for (int k = 1; k <= length; ++k) QorPrintMessage(" %10d", byRows ? A[l][k] : A[k][l]);
  }
}

}  // namespace

// Storage

void QorMatrixInt::Resize(int newRows, int newColumns) {
  storage.Resize(this, newRows, newColumns);
}

// The public argument order is rows, columns, matrix; the helper takes the matrix first.
void ChangeDimensions(int rows, int columns, QorMatrixInt *A, char noZero) {
  storage.ChangeDimensions(A, rows, columns, noZero);
}

void MakeEmpty(QorMatrixInt *A) { storage.Release(A); }

void ExchangeStorage(QorMatrixInt *A, QorMatrixInt *B) { storage.Exchange(A, B); }

// Construction

QorMatrixInt::QorMatrixInt() { storage.Initialize(this, 0, 0); }

// Unlike the char-marker form below, this goes through InitializeZeroed, so every element starts
// at 0.
QorMatrixInt::QorMatrixInt(int rows, int columns) { storage.InitializeZeroed(this, rows, columns); }

QorMatrixInt::QorMatrixInt(char, int rows, int columns) { storage.Initialize(this, rows, columns); }

// The template constructor passes the number of values it received as count, which lets the helper
// refuse a list that is too short.
void QorMatrixInt::InitializeFromList(int newRows, int newColumns, const int *values, int count) {
  storage.InitializeFromList(this, newRows, newColumns, values, count);
}

// No count is passed here, so values must hold at least rows x columns ints.
QorMatrixInt::QorMatrixInt(int rows, int columns, const int *values) {
  storage.InitializeWith(this, rows, columns, values);
}

// The object is first made a valid empty matrix, so ReadFile starts from a defined state. The
// fourth ReadFile argument is true here and false in Load, and that is the only difference between
// the two paths.
QorMatrixInt::QorMatrixInt(const char *fileName) {
  storage.Initialize(this, 0, 0);
  storage.ReadFile(this, fileName, false, true);
}

// Same as the text form above, except the third ReadFile argument selects the binary form.
QorMatrixInt::QorMatrixInt(char, const char *fileName) {
  storage.Initialize(this, 0, 0);
  storage.ReadFile(this, fileName, true, true);
}

QorMatrixInt::QorMatrixInt(int rows, int columns, const QorMatrixInt &A) {
  // The block starts at (1, 1), so a block larger than A is reported as a dimension-check failure.
  storage.InitializeBlock(this, rows, columns, 1, 1, A, QOR_DIMENSION_CHECK_FAILURE);
}

// With an explicit start, a block that runs off A is reported as an index out of range instead.
QorMatrixInt::QorMatrixInt(int rows, int columns, int iRow, int jColumn, const QorMatrixInt &A) {
  storage.InitializeBlock(this, rows, columns, iRow, jColumn, A, QOR_INDEX_OUT_OF_RANGE);
}

QorMatrixInt::QorMatrixInt(const QorVectorInt &v) { storage.InitializeColumn(this, v); }

QorMatrixInt::QorMatrixInt(const QorMatrixInt &A) : QorBaseClass(A) {
  storage.InitializeCopy(this, A);
}

// A is a named lvalue inside the constructor, so QorBaseClass(A) selects the base's copy
// constructor; only the storage is taken over, by InitializeByMove.
QorMatrixInt::QorMatrixInt(QorMatrixInt &&A) noexcept : QorBaseClass(A) {
  storage.InitializeByMove(this, &A);
}

QorMatrixInt::~QorMatrixInt() { storage.Destroy(this); }

// Access

int QorMatrixInt::GetValue(int i, int j) const {
  // GetValue and the const operator() share Value and differ only in the kind and name passed for
  // a report.
  return storage.Value(*this, i, j, qorKindFunction, "GetValue");
}

// The writable form goes through Reference and passes no operation name.
int &QorMatrixInt::operator()(int i, int j) { return storage.Reference(this, i, j); }

int QorMatrixInt::operator()(int i, int j) const {
  return storage.Value(*this, i, j, qorKindOperator, "()");
}

void QorMatrixInt::SetValue(int i, int j, int x) { storage.SetValue(this, i, j, x); }

// The returning and filling forms of each row, column and diagonal getter all go through the same
// Table view of the storage.
QorVectorInt QorMatrixInt::GetRow(int i) const { return storage.Table(*this).Row(i); }

void QorMatrixInt::GetRow(int i, QorVectorInt *v) const { storage.Table(*this).GetRow(i, v); }

QorVectorInt QorMatrixInt::GetColumn(int j) const { return storage.Table(*this).Column(j); }

void QorMatrixInt::GetColumn(int j, QorVectorInt *v) const { storage.Table(*this).GetColumn(j, v); }

QorVectorInt QorMatrixInt::GetDiagonal(int k) const { return storage.Table(*this).Diagonal(k); }

void QorMatrixInt::SetRow(int i, const QorVectorInt &v) { storage.Table(*this).SetRow(i, v); }

void QorMatrixInt::SetRow(int i, int x) { storage.Table(*this).SetRow(i, x); }

void QorMatrixInt::SetColumn(int j, const QorVectorInt &v) { storage.Table(*this).SetColumn(j, v); }

void QorMatrixInt::SetColumn(int j, int x) { storage.Table(*this).SetColumn(j, x); }

void QorMatrixInt::SetDiagonal(int k, const QorVectorInt &v) {
  storage.Table(*this).SetDiagonal(k, v);
}

// Unlike the QorMatrix form, tested as the vector form is: square, k inside the matrix.
void QorMatrixInt::SetDiagonal(int k, int x) { storage.Table(*this).SetDiagonal(k, x); }

void CopyDataFromVector(QorMatrixInt *A, const QorVectorInt &v) {
  storage.CopyDataFromVector(A, v);
}

// Both view functions hand v pointers into this matrix's block, so any later reallocation of this
// matrix leaves v pointing at released storage.
void QorMatrixInt::UseMatrixAsVector(QorVectorInt *v) { storage.UseAsVector(this, v); }

void QorMatrixInt::UseMatrixRowAsVector(int i, QorVectorInt *v) {
  storage.UseRowAsVector(this, i, v);
}

// Assignment

QorMatrixInt &QorMatrixInt::operator=(const QorMatrixInt &A) {
  storage.Assign(this, A);
  return *this;
}

QorMatrixInt &QorMatrixInt::operator=(QorMatrixInt &&A) noexcept {
  storage.MoveAssign(this, &A);
  return *this;
}

QorMatrixInt &QorMatrixInt::operator=(const QorVectorInt &v) {
  storage.AssignColumn(this, v);
  return *this;
}

QorMatrixInt &QorMatrixInt::operator=(int x) {
  // Scalar assignment shares SetAllElements, so both paths fill the matrix the same way.
  SetAllElements(x);
  return *this;
}

void QorMatrixInt::SetAllElements(const int &x) { storage.SetAllElements(this, x); }

bool operator==(const QorMatrixInt &A, const QorMatrixInt &B) {
  return QorRowTableStorage<QorMatrixInt>::Equal(A, B);
}

// Defined as the negation of operator==, so the two operators can never disagree.
bool operator!=(const QorMatrixInt &A, const QorMatrixInt &B) { return !(A == B); }

// Extremes

int QorMatrixInt::Max(int *i, int *j) const { return extremes.Whole(*this, QorExtreme::max, i, j); }

int QorMatrixInt::Min(int *i, int *j) const { return extremes.Whole(*this, QorExtreme::min, i, j); }

int QorMatrixInt::MaxAbs(int *i, int *j) const {
  return extremes.Whole(*this, QorExtreme::maxAbs, i, j);
}

int QorMatrixInt::MinAbs(int *i, int *j) const {
  return extremes.Whole(*this, QorExtreme::minAbs, i, j);
}

// The column and row forms pass their own name, which the helper uses when the index lies outside
// the matrix.
int QorMatrixInt::MaxColumn(int j, int *im) const {
  return extremes.Column(*this, j, QorExtreme::max, im, "MaxColumn");
}

int QorMatrixInt::MaxAbsColumn(int j, int *im) const {
  return extremes.Column(*this, j, QorExtreme::maxAbs, im, "MaxAbsColumn");
}

int QorMatrixInt::MinColumn(int j, int *im) const {
  return extremes.Column(*this, j, QorExtreme::min, im, "MinColumn");
}

int QorMatrixInt::MinAbsColumn(int j, int *im) const {
  return extremes.Column(*this, j, QorExtreme::minAbs, im, "MinAbsColumn");
}

int QorMatrixInt::MaxRow(int i, int *jm) const {
  return extremes.Row(*this, i, QorExtreme::max, jm, "MaxRow");
}

int QorMatrixInt::MaxAbsRow(int i, int *jm) const {
  return extremes.Row(*this, i, QorExtreme::maxAbs, jm, "MaxAbsRow");
}

int QorMatrixInt::MinRow(int i, int *jm) const {
  return extremes.Row(*this, i, QorExtreme::min, jm, "MinRow");
}

int QorMatrixInt::MinAbsRow(int i, int *jm) const {
  return extremes.Row(*this, i, QorExtreme::minAbs, jm, "MinAbsRow");
}

// The each-row and each-column forms pass no name and leave the resizing of m and jm to the
// helper.
void QorMatrixInt::MaxEachRow(QorVectorInt *m, QorVectorInt *jm) const {
  extremes.EachRow(*this, QorExtreme::max, m, jm);
}

void QorMatrixInt::MaxAbsEachRow(QorVectorInt *m, QorVectorInt *jm) const {
  extremes.EachRow(*this, QorExtreme::maxAbs, m, jm);
}

void QorMatrixInt::MinEachRow(QorVectorInt *m, QorVectorInt *jm) const {
  extremes.EachRow(*this, QorExtreme::min, m, jm);
}

void QorMatrixInt::MinAbsEachRow(QorVectorInt *m, QorVectorInt *jm) const {
  extremes.EachRow(*this, QorExtreme::minAbs, m, jm);
}

void QorMatrixInt::MaxEachColumn(QorVectorInt *m, QorVectorInt *im) const {
  extremes.EachColumn(*this, QorExtreme::max, m, im);
}

void QorMatrixInt::MaxAbsEachColumn(QorVectorInt *m, QorVectorInt *im) const {
  extremes.EachColumn(*this, QorExtreme::maxAbs, m, im);
}

void QorMatrixInt::MinEachColumn(QorVectorInt *m, QorVectorInt *im) const {
  extremes.EachColumn(*this, QorExtreme::min, m, im);
}

void QorMatrixInt::MinAbsEachColumn(QorVectorInt *m, QorVectorInt *im) const {
  extremes.EachColumn(*this, QorExtreme::minAbs, m, im);
}

// Restructuring

void QorMatrixInt::SwapRows(int i, int k) { restructuring.SwapRows(this, i, k); }

void QorMatrixInt::SwapColumns(int j, int k) { restructuring.SwapColumns(this, j, k); }

void QorMatrixInt::MoveRow(int from, int to) { restructuring.MoveRow(this, from, to); }

void QorMatrixInt::MoveColumn(int from, int to) { restructuring.MoveColumn(this, from, to); }

void TransposeInPlace(QorMatrixInt *A) { restructuring.TransposeInPlace(A); }

void AntiTranspose(QorMatrixInt *A) { restructuring.AntiTranspose(A); }

void ReverseRowOrder(QorMatrixInt *A) { restructuring.ReverseRowOrder(A); }

void ReverseColumnOrder(QorMatrixInt *A) { restructuring.ReverseColumnOrder(A); }

void ReverseRanking(QorMatrixInt *A) { restructuring.ReverseRanking(A); }

void ReorderRows(QorMatrixInt *A, const QorVectorInt &order) {
  restructuring.ReorderRows(A, order);
}

void ReorderColumns(QorMatrixInt *A, const QorVectorInt &order) {
  restructuring.ReorderColumns(A, order);
}

void QorMatrixInt::InsertRow(int i, const QorVectorInt &v) { restructuring.InsertRow(this, i, v); }

void QorMatrixInt::InsertRow(int i, int x) { restructuring.InsertRow(this, i, x); }

// rows + 1 is the position just past the last row. With 3 rows, the new row is inserted as row 4.
void QorMatrixInt::InsertRowAtEnd(const QorVectorInt &v) { InsertRow(rows + 1, v); }

void QorMatrixInt::InsertRowAtEnd(int x) { InsertRow(rows + 1, x); }

void QorMatrixInt::InsertColumn(int j, const QorVectorInt &v) {
  restructuring.InsertColumn(this, j, v);
}

void QorMatrixInt::InsertColumn(int j, int x) { restructuring.InsertColumn(this, j, x); }

// Same idea for columns: columns + 1 places the new column after the last one.
void QorMatrixInt::InsertColumnAtEnd(const QorVectorInt &v) { InsertColumn(columns + 1, v); }

void QorMatrixInt::InsertColumnAtEnd(int x) { InsertColumn(columns + 1, x); }

void QorMatrixInt::AppendRowsFromMatrix(const QorVectorInt &list, const QorMatrixInt &B) {
  restructuring.AppendRowsFromMatrix(this, list, B);
}

void QorMatrixInt::RemoveRow(int i) { restructuring.RemoveRow(this, i); }

void QorMatrixInt::RemoveColumn(int j) { restructuring.RemoveColumn(this, j); }

void QorMatrixInt::RemoveRows(const QorVectorInt &list) { restructuring.RemoveRows(this, list); }

void QorMatrixInt::RemoveColumns(const QorVectorInt &list) {
  restructuring.RemoveColumns(this, list);
}

// && stacks B under A, and || places B to the right of A.
QorMatrixInt operator&&(const QorMatrixInt &A, const QorMatrixInt &B) {
  return restructuring.Stacked(A, B);
}

QorMatrixInt operator||(const QorMatrixInt &A, const QorMatrixInt &B) {
  return restructuring.SideBySide(A, B);
}

// Files and print-outs

void Load(QorMatrixInt *A, const char *fileName) { storage.ReadFile(A, fileName, false, false); }

// The char only selects the binary form; the fourth argument stays false, as in the text Load.
void Load(QorMatrixInt *A, char, const char *fileName) {
  storage.ReadFile(A, fileName, true, false);
}

void QorMatrixInt::Save(const char *fileName) const { storage.Save(*this, fileName, false); }

void QorMatrixInt::Save(char, const char *fileName) const { storage.Save(*this, fileName, true); }

QorSave &operator<<(QorSave &save, const QorMatrixInt &A) {
  // The lambda captures A by reference and forwards whatever Write returns to Put.
  return save.Put([&](FILE *file, bool binary) { return storage.Write(A, file, binary); });
}

// Prints one line per element, giving its row, column and value in row order. A 2 x 2 matrix gives
// four lines: (1,1), (1,2), (2,1), (2,2).
void QorMatrixInt::QorPrint() {
  storage.PrintHead(*this);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) QorPrintMessage("%5d %5d      %5d\n", i, j, rowTable[i][j]);
}

void QorMatrixInt::PrintRows() const {
  storage.PrintHead(*this);
  PrintLines(*this, true);
}

void QorMatrixInt::PrintColumns() const {
  storage.PrintHead(*this);
  PrintLines(*this, false);
}
