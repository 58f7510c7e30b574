// QorMatrix: the dense matrix of doubles, rows and columns indexed from 1, held in one block in
// row order with a table of row pointers.
#ifndef ORVANUM_MATRIX_MATRIX_H
#define ORVANUM_MATRIX_MATRIX_H

#include <cassert>
#include <type_traits>

#include "foundation/base_class.h"
#include "foundation/vector.h"

class QorMatrix;
class QorFactorizedAccess;

// Gives A the dimensions rows x columns (new storage only when they differ; number and counters
// kept), then clears the whole block unless noZero is non-zero. rows or columns <= 0 give the
// empty matrix.
void ChangeDimensions(int rows, int columns, QorMatrix *A, char noZero = 0);
// Releases the storage; number and counters stay.
void MakeEmpty(QorMatrix *A);
// Exchanges storage and dimensions; numbers and temporary flags stay with their objects.
void ExchangeStorage(QorMatrix *A, QorMatrix *B);
// v's elements become A's elements in row order; v must have rows x columns elements.
void CopyDataFromVector(QorMatrix *A, const QorVector &v);
// The text, binary and row-column-value file forms; the char arguments only select the form.
// A file that cannot be read whole leaves A as it was.
void Load(QorMatrix *A, const char *fileName);
void Load(QorMatrix *A, char binary, const char *fileName);
void Load(QorMatrix *A, char rowColumnValue, char, const char *fileName);

class QorMatrix : public QorBaseClass, public QorObjectNumbering<QorMatrix> {
 public:
  QorMatrix();
  // Every element 0.
  QorMatrix(int rows, int columns);
  // Not cleared: the result of an operation that fills it (callers pass '*').
  QorMatrix(char marker, int rows, int columns);
  // rows x columns values, row after row; fewer values are refused.
  template <class... Values,
            std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)),
                             int> = 0>
  QorMatrix(int rows, int columns, Values... values) {
    const double list[] = {static_cast<double>(values)...};
    InitializeFromList(rows, columns, list, static_cast<int>(sizeof...(Values)));
  }
  // rows x columns values in row order from a 0-based array.
  QorMatrix(int rows, int columns, const double *values);
  // The text, row-column-value and binary file forms; the char only selects the form.
  explicit QorMatrix(const char *fileName);
  QorMatrix(const char *fileName, char rowColumnValue);
  QorMatrix(char binary, const char *fileName);
  // The leading rows x columns block of A, or the block whose first element is (iRow, jColumn).
  QorMatrix(int rows, int columns, const QorMatrix &A);
  QorMatrix(int rows, int columns, int iRow, int jColumn, const QorMatrix &A);
  // The n x 1 column of v.
  explicit QorMatrix(const QorVector &v);
  QorMatrix(const QorMatrix &A);
  // Takes the storage over; the number too when A is a marked temporary.
  QorMatrix(QorMatrix &&A) noexcept;
  ~QorMatrix();

  int Rows() const { return rows; }
  int Columns() const { return columns; }
  int GetObjectNumber() const { return objectNumber; }
  // Marks the value an operation returns, so that the receiving object takes its number.
  void MarkTemporary() { temporaryFlag = 1; }

  // Unchecked access for inner loops: A[i][j] is element (i, j).
  double *operator[](int i) {
    assert(i >= 1 && i <= rows);
    return rowTable[i];
  }
  const double *operator[](int i) const {
    assert(i >= 1 && i <= rows);
    return rowTable[i];
  }
  // The address of element (1, 1), null when empty; the elements follow in row order.
  double *FirstElementAddress() { return rowTable ? rowTable[0] + 1 : nullptr; }
  const double *FirstElementAddress() const { return rowTable ? rowTable[0] + 1 : nullptr; }
  // The address of element (i, 1); i is not tested.
  double *RowAddress(int i) {
    assert(i >= 1 && i <= rows);
    return rowTable[i] + 1;
  }
  const double *RowAddress(int i) const {
    assert(i >= 1 && i <= rows);
    return rowTable[i] + 1;
  }

  // New dimensions keeping the number; the elements are not cleared.
  void Resize(int rows, int columns);

  // Checked access.
  double GetValue(int i, int j) const;
  double &operator()(int i, int j);
  double operator()(int i, int j) const;
  void SetValue(int i, int j, double x);
  QorVector GetRow(int i) const;
  void GetRow(int i, QorVector *v) const;
  QorVector GetColumn(int j) const;
  void GetColumn(int j, QorVector *v) const;
  // Square matrices only. Diagonal k: the elements (i, i + k) for k >= 0, (i - k, i) for k < 0.
  QorVector GetDiagonal(int k) const;
  void GetDiagonal(int k, QorVector *v) const;
  void SetRow(int i, const QorVector &v);
  void SetRow(int i, double x);
  void SetColumn(int j, const QorVector &v);
  void SetColumn(int j, double x);
  void SetDiagonal(int k, const QorVector &v);
  // Every element (i, i + k) inside the matrix becomes x; any shape, any k.
  void SetDiagonal(int k, double x);

  // v becomes a view of the whole block in row order, or of row i; storage v owned is released.
  // The view is valid while the matrix keeps its storage.
  void UseMatrixAsVector(QorVector *v);
  void UseMatrixRowAsVector(int i, QorVector *v);

  QorMatrix &operator=(const QorMatrix &A);
  QorMatrix &operator=(QorMatrix &&A) noexcept;
  // The n x 1 column of v.
  QorMatrix &operator=(const QorVector &v);
  QorMatrix &operator=(double x);
  void SetAllElements(const double &x);

  void Save(const char *fileName) const;
  void Save(char binary, const char *fileName) const;

  void QorPrint() override;

 private:
  friend void ChangeDimensions(int rows, int columns, QorMatrix *A, char noZero);
  friend void MakeEmpty(QorMatrix *A);
  friend void ExchangeStorage(QorMatrix *A, QorMatrix *B);
  friend void Load(QorMatrix *A, const char *fileName);
  friend void Load(QorMatrix *A, char binary, const char *fileName);
  friend void Load(QorMatrix *A, char rowColumnValue, char, const char *fileName);
  // A factorization takes a matrix's storage over without copying.
  friend class QorFactorizedAccess;

  enum class FileForm { text, binary, rowColumnValue };

  void Initialize(int rows, int columns);
  void InitializeFromList(int rows, int columns, const double *values, int count);
  void CopyBlockOf(const QorMatrix &A, int iRow, int jColumn);
  // Reads a file into this matrix, which is left as it was when the file is refused.
  void ReadFile(const char *fileName, FileForm form, bool constructor);
  void Install(double **table, int rows, int columns);
  void Release();
  bool ReplaceStorage(int rows, int columns, const double *first);
  void Clear();
  bool IndexFits(int i, int j) const { return i >= 1 && i <= rows && j >= 1 && j <= columns; }
  bool DiagonalFits(int k, const char *operation) const;
  void MakeView(double *elements, int n, QorVector *v);

  double **rowTable = nullptr;
  int rows = 0;
  int columns = 0;
  int size = 0;
  int objectNumber = 0;
  char temporaryFlag = 0;
};

// Same object, or same dimensions and the same bytes in every element.
bool operator==(const QorMatrix &A, const QorMatrix &B);
bool operator!=(const QorMatrix &A, const QorMatrix &B);

#endif
