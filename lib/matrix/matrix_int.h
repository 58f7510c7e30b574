// QorMatrixInt: the dense matrix of ints, rows and columns indexed from 1, held like QorMatrix
// in one block in row order with a table of row pointers; for integer tables (no arithmetic).
#ifndef ORVANUM_MATRIX_MATRIX_INT_H
#define ORVANUM_MATRIX_MATRIX_INT_H

#include <cassert>
#include <type_traits>

#include "foundation/base_class.h"
#include "foundation/vector_int.h"

class QorMatrixInt;
class QorSave;

// Gives A the dimensions rows x columns (new storage only when they differ; number and counters
// kept), then clears the whole block unless noZero is non-zero. rows or columns <= 0 give the
// empty matrix.
void ChangeDimensions(int rows, int columns, QorMatrixInt *A, char noZero = 0);
// Releases the storage; number and counters stay.
void MakeEmpty(QorMatrixInt *A);
// Exchanges storage and dimensions; numbers and temporary flags stay with their objects.
void ExchangeStorage(QorMatrixInt *A, QorMatrixInt *B);
// v's elements become A's elements in row order; v must have rows x columns elements.
void CopyDataFromVector(QorMatrixInt *A, const QorVectorInt &v);
// The text and binary file forms; the char only selects the form. A file that cannot be read
// whole leaves A as it was.
void Load(QorMatrixInt *A, const char *fileName);
void Load(QorMatrixInt *A, char binary, const char *fileName);

class QorMatrixInt : public QorBaseClass, public QorObjectNumbering<QorMatrixInt> {
 public:
  QorMatrixInt();
  // Every element 0.
  QorMatrixInt(int rows, int columns);
  // Not cleared: the result of an operation that fills it (callers pass '*').
  QorMatrixInt(char marker, int rows, int columns);
  // rows x columns values, row after row; fewer values are refused.
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_integral_v<Values> && ...)), int> = 0>
  QorMatrixInt(int rows, int columns, Values... values) {
    const int list[] = {static_cast<int>(values)...};
    InitializeFromList(rows, columns, list, static_cast<int>(sizeof...(Values)));
  }
  // rows x columns values in row order from a 0-based array.
  QorMatrixInt(int rows, int columns, const int *values);
  // The text and binary file forms; the char only selects the form.
  explicit QorMatrixInt(const char *fileName);
  QorMatrixInt(char binary, const char *fileName);
  // The leading rows x columns block of A, or the block whose first element is (iRow, jColumn).
  QorMatrixInt(int rows, int columns, const QorMatrixInt &A);
  QorMatrixInt(int rows, int columns, int iRow, int jColumn, const QorMatrixInt &A);
  // The n x 1 column of v.
  explicit QorMatrixInt(const QorVectorInt &v);
  QorMatrixInt(const QorMatrixInt &A);
  // Takes the storage over; the number too when A is a marked temporary.
  QorMatrixInt(QorMatrixInt &&A) noexcept;
  ~QorMatrixInt();

  int Rows() const { return rows; }
  int Columns() const { return columns; }
  int GetObjectNumber() const { return objectNumber; }
  // Marks the value an operation returns, so that the receiving object takes its number.
  void MarkTemporary() { temporaryFlag = 1; }

  // Unchecked access for inner loops: A[i][j] is element (i, j).
  int *operator[](int i) {
    assert(i >= 1 && i <= rows);
    return rowTable[i];
  }
  const int *operator[](int i) const {
    assert(i >= 1 && i <= rows);
    return rowTable[i];
  }
  // The address of element (1, 1), null when empty; the elements follow in row order.
  int *FirstElementAddress() { return rowTable ? rowTable[0] + 1 : nullptr; }
  const int *FirstElementAddress() const { return rowTable ? rowTable[0] + 1 : nullptr; }
  // The address of element (i, 1); i is not tested.
  int *RowAddress(int i) {
    assert(i >= 1 && i <= rows);
    return rowTable[i] + 1;
  }
  const int *RowAddress(int i) const {
    assert(i >= 1 && i <= rows);
    return rowTable[i] + 1;
  }

  // New dimensions keeping the number; the elements are not cleared.
  void Resize(int rows, int columns);

  // Checked access.
  int GetValue(int i, int j) const;
  int &operator()(int i, int j);
  int operator()(int i, int j) const;
  void SetValue(int i, int j, int x);
  QorVectorInt GetRow(int i) const;
  void GetRow(int i, QorVectorInt *v) const;
  QorVectorInt GetColumn(int j) const;
  void GetColumn(int j, QorVectorInt *v) const;
  // Square matrices only. Diagonal k: the elements (i, i + k) for k >= 0, (i - k, i) for k < 0.
  QorVectorInt GetDiagonal(int k) const;
  void SetRow(int i, const QorVectorInt &v);
  void SetRow(int i, int x);
  void SetColumn(int j, const QorVectorInt &v);
  void SetColumn(int j, int x);
  void SetDiagonal(int k, const QorVectorInt &v);
  void SetDiagonal(int k, int x);

  // v becomes a view of the whole block in row order, or of row i; storage v owned is released.
  // The view is valid while the matrix keeps its storage.
  void UseMatrixAsVector(QorVectorInt *v);
  void UseMatrixRowAsVector(int i, QorVectorInt *v);

  QorMatrixInt &operator=(const QorMatrixInt &A);
  QorMatrixInt &operator=(QorMatrixInt &&A) noexcept;
  // The n x 1 column of v.
  QorMatrixInt &operator=(const QorVectorInt &v);
  QorMatrixInt &operator=(int x);
  void SetAllElements(const int &x);

  // Extremes, the first position winning a tie; the absolute forms return the absolute value.
  // An empty matrix gives 0 and leaves the positions alone; a row or column outside the matrix
  // is reported and gives 0.
  int Max(int *i = nullptr, int *j = nullptr) const;
  int Min(int *i = nullptr, int *j = nullptr) const;
  int MaxAbs(int *i = nullptr, int *j = nullptr) const;
  int MinAbs(int *i = nullptr, int *j = nullptr) const;
  int MaxColumn(int j, int *im = nullptr) const;
  int MaxAbsColumn(int j, int *im = nullptr) const;
  int MinColumn(int j, int *im = nullptr) const;
  int MinAbsColumn(int j, int *im = nullptr) const;
  int MaxRow(int i, int *jm = nullptr) const;
  int MaxAbsRow(int i, int *jm = nullptr) const;
  int MinRow(int i, int *jm = nullptr) const;
  int MinAbsRow(int i, int *jm = nullptr) const;
  // m and jm re-sized to rows (columns): the extreme of each row (column) and its position.
  void MaxEachRow(QorVectorInt *m, QorVectorInt *jm) const;
  void MaxAbsEachRow(QorVectorInt *m, QorVectorInt *jm) const;
  void MinEachRow(QorVectorInt *m, QorVectorInt *jm) const;
  void MinAbsEachRow(QorVectorInt *m, QorVectorInt *jm) const;
  void MaxEachColumn(QorVectorInt *m, QorVectorInt *im) const;
  void MaxAbsEachColumn(QorVectorInt *m, QorVectorInt *im) const;
  void MinEachColumn(QorVectorInt *m, QorVectorInt *im) const;
  void MinAbsEachColumn(QorVectorInt *m, QorVectorInt *im) const;

  // Restructuring, as for QorMatrix: an operation that changes the shape keeps the number.
  void SwapRows(int i, int k);
  void SwapColumns(int j, int k);
  void MoveRow(int from, int to);
  void MoveColumn(int from, int to);
  void InsertRow(int i, const QorVectorInt &v);
  void InsertRow(int i, int x);
  void InsertRowAtEnd(const QorVectorInt &v);
  void InsertRowAtEnd(int x);
  void InsertColumn(int j, const QorVectorInt &v);
  void InsertColumn(int j, int x);
  void InsertColumnAtEnd(const QorVectorInt &v);
  void InsertColumnAtEnd(int x);
  void AppendRowsFromMatrix(const QorVectorInt &list, const QorMatrixInt &B);
  void RemoveRow(int i);
  void RemoveColumn(int j);
  void RemoveRows(const QorVectorInt &list);
  void RemoveColumns(const QorVectorInt &list);

  void Save(const char *fileName) const;
  void Save(char binary, const char *fileName) const;

  void QorPrint() override;
  // The elements row by row, or column by column (the transpose), one line each.
  void PrintRows() const;
  void PrintColumns() const;

 private:
  template <class Matrix>
  friend class QorRowTableStorage;

  void InitializeFromList(int rows, int columns, const int *values, int count);

  int **rowTable = nullptr;
  int rows = 0;
  int columns = 0;
  int size = 0;
  int objectNumber = 0;
  char temporaryFlag = 0;
};

// Same object, or same dimensions and the same elements.
bool operator==(const QorMatrixInt &A, const QorMatrixInt &B);
bool operator!=(const QorMatrixInt &A, const QorMatrixInt &B);

// Onto the save stream: the text form of Save, or the dimensions and the whole block.
QorSave &operator<<(QorSave &save, const QorMatrixInt &A);

void TransposeInPlace(QorMatrixInt *A);
// The transpose about the anti-diagonal; square matrices only.
void AntiTranspose(QorMatrixInt *A);
void ReverseRowOrder(QorMatrixInt *A);
void ReverseColumnOrder(QorMatrixInt *A);
// The vector ReverseRanking on all elements taken in row order.
void ReverseRanking(QorMatrixInt *A);
// New row i = old row order[i] (column j = old column order[j]); one valid index per row.
void ReorderRows(QorMatrixInt *A, const QorVectorInt &order);
void ReorderColumns(QorMatrixInt *A, const QorVectorInt &order);
// The rows of A followed by those of B; in each row, the row of A followed by that of B.
QorMatrixInt operator&&(const QorMatrixInt &A, const QorMatrixInt &B);
QorMatrixInt operator||(const QorMatrixInt &A, const QorMatrixInt &B);

#endif
