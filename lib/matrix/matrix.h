// QorMatrix: the dense matrix of doubles, rows and columns indexed from 1, held in one block in
// row order with a table of row pointers.
#ifndef ORVANUM_MATRIX_MATRIX_H
#define ORVANUM_MATRIX_MATRIX_H

#include <cassert>
#include <type_traits>

#include "foundation/base_class.h"
#include "foundation/vector.h"

class QorMatrix;
class QorMatrixDiagonal;
class QorMatrixSymmetric;
class QorFactorizedAccess;
class QorSave;
class QorMatrixInt;
class QorMatrixLeft;
class QorMatrixRight;
class QorVectorInt;
class QorVectorSparse;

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
  // The triangle's elements, zeros in the other triangle.
  explicit QorMatrix(const QorMatrixRight &R);
  explicit QorMatrix(const QorMatrixLeft &L);
  // The diagonal of D, every other element 0 (matrix_diagonal.cpp).
  explicit QorMatrix(const QorMatrixDiagonal &D);
  // The full symmetric matrix (matrix_symmetric.cpp).
  explicit QorMatrix(const QorMatrixSymmetric &S);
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
  // New dimensions, then the triangle's elements and zeros in the other triangle.
  QorMatrix &operator=(const QorMatrixRight &R);
  QorMatrix &operator=(const QorMatrixLeft &L);
  // The same filling as the constructor from that kind.
  QorMatrix &operator=(const QorMatrixDiagonal &D);
  QorMatrix &operator=(const QorMatrixSymmetric &S);
  void SetAllElements(const double &x);

  // Restructuring and resampling (matrix_restructuring.cpp). An operation that changes the
  // shape fills a new matrix aside and exchanges it in: the number stays, and an argument that
  // is this matrix is read whole first.

  // Nothing happens when an index lies outside the matrix.
  void SwapRows(int i, int k);
  void SwapColumns(int j, int k);
  // Row `from` taken out and put at position `to`, the rows between shifting toward its old
  // place.
  void MoveRow(int from, int to);
  void MoveColumn(int from, int to);
  // v becomes a new row: first for i <= 1, last for i > rows, otherwise before the old row i.
  // An empty matrix becomes a zero matrix of i rows (at least 1) whose row i is v.
  void InsertRow(int i, const QorVector &v);
  // A row of x at the same positions; an empty matrix stays empty.
  void InsertRow(int i, double x);
  void InsertRowAtEnd(const QorVector &v);
  void InsertRowAtEnd(double x);
  // The same for columns: j < 1 is taken as 1, j > columns as columns + 1.
  void InsertColumn(int j, const QorVector &v);
  void InsertColumn(int j, double x);
  void InsertColumnAtEnd(const QorVector &v);
  void InsertColumnAtEnd(double x);
  // Rows list[1], list[2], ... of B appended in that order.
  void AppendRowsFromMatrix(const QorVectorInt &list, const QorMatrix &B);
  // Nothing outside the matrix; removing the last row or column leaves the empty matrix.
  void RemoveRow(int i);
  void RemoveColumn(int j);
  // The listed rows (columns) removed; entries outside the matrix are skipped, equal entries
  // refused.
  void RemoveRows(const QorVectorInt &list);
  void RemoveColumns(const QorVectorInt &list);
  // Resampled to newRows x newColumns by bilinear interpolation on equally spaced positions;
  // both the old and the new dimensions must be at least 2.
  void Stretch(int newRows, int newColumns);

  // Arithmetic (matrix_arithmetic.cpp). Dimensions must agree; B may be this matrix.
  QorMatrix &operator+=(const QorMatrix &B);
  QorMatrix &operator-=(const QorMatrix &B);
  QorMatrix &operator*=(double x);
  // A zero divisor is refused and the matrix left as it was.
  QorMatrix &operator/=(double x);
  // A = A B.
  QorMatrix &operator*=(const QorMatrix &B);
  // A = A^T B.
  QorMatrix &operator%=(const QorMatrix &B);
  // v = x times row i (column j).
  void ProductForSelectedRow(int i, double x, QorVector *v) const;
  void ProductForSelectedColumn(int j, double x, QorVector *v) const;
  // Row i times d[i]; column j times d[j].
  void ScaleRows(const QorVector &d);
  void ScaleColumns(const QorVector &d);
  // S (re-sized) = A^T A and A A^T: element (i, j), j >= i, the sum over k of A(k, i) A(k, j),
  // or of A(i, k) A(j, k), in increasing k (matrix_symmetric.cpp).
  void TransposeTimesSelf(QorMatrixSymmetric *S) const;
  void SelfTimesTranspose(QorMatrixSymmetric *S) const;

  // Norms and sums (matrix_norms.cpp); an empty matrix gives 0.
  // The largest row (column) sum of absolute values, a later line replacing only a larger one.
  double NormInfinity() const;
  double Norm1() const;
  // SqrtSumSqr of all elements.
  double NormFrobenius() const;
  double NormSumAbs() const;
  // max(rows, columns) times the largest absolute element.
  double NormTotal() const;
  // The largest singular value; a full decomposition, not for inner loops.
  double Norm2() const;
  // All elements summed in row order.
  double SumOfElements() const;

  // Extremes, the first position winning a tie; the absolute forms return the absolute value.
  // An empty matrix gives 0 and leaves the positions alone; a row or column outside the matrix
  // is reported and gives 0.
  double Max(int *i = nullptr, int *j = nullptr) const;
  double Min(int *i = nullptr, int *j = nullptr) const;
  double MaxAbs(int *i = nullptr, int *j = nullptr) const;
  double MinAbs(int *i = nullptr, int *j = nullptr) const;
  double MaxColumn(int j, int *im = nullptr) const;
  double MaxAbsColumn(int j, int *im = nullptr) const;
  double MinColumn(int j, int *im = nullptr) const;
  double MinAbsColumn(int j, int *im = nullptr) const;
  double MaxRow(int i, int *jm = nullptr) const;
  double MaxAbsRow(int i, int *jm = nullptr) const;
  double MinRow(int i, int *jm = nullptr) const;
  double MinAbsRow(int i, int *jm = nullptr) const;
  // m and jm re-sized to rows (columns): the extreme of each row (column) and its position.
  void MaxEachRow(QorVector *m, QorVectorInt *jm) const;
  void MaxAbsEachRow(QorVector *m, QorVectorInt *jm) const;
  void MinEachRow(QorVector *m, QorVectorInt *jm) const;
  void MinAbsEachRow(QorVector *m, QorVectorInt *jm) const;
  void MaxEachColumn(QorVector *m, QorVectorInt *im) const;
  void MaxAbsEachColumn(QorVector *m, QorVectorInt *im) const;
  void MinEachColumn(QorVector *m, QorVectorInt *im) const;
  void MinAbsEachColumn(QorVector *m, QorVectorInt *im) const;
  // v re-sized to rows (columns): per row (column) the sum, the sum of absolute values and the
  // Euclidean norm.
  void GetRowsSum(QorVector *v) const;
  void GetRowsSumAbs(QorVector *v) const;
  void GetRowsNorm2(QorVector *v) const;
  void GetColumnsSum(QorVector *v) const;
  void GetColumnsSumAbs(QorVector *v) const;
  void GetColumnsNorm2(QorVector *v) const;

  // Normalization by the vector operations on a copy of the line, written back. A zero norm
  // leaves the line as it was. Each returns the norm (the mean for CenterColumn).
  double NormalizeRow(int i);
  double NormalizeColumn(int j);
  double CenterColumn(int j);
  // Centered, then normalized.
  void NormalizeColumn(int j, double *mean, double *norm);
  // Every row divided by its last element, which becomes 1; a row whose last element is 0 is
  // left as it was.
  void DivideRowsByLastColumn();

  // The rows as experiments, one variable per column (experiment_design.cpp). xNew, re-sized to
  // the bounds, receives a new experiment inside [xMin, xMax]: for each variable the middle of
  // its widest gap, or the grid point of the scaled space farthest from every experiment.
  void GetExperimentWithDifferentIndependentVariables(const QorVector &xMin, const QorVector &xMax,
                                                      QorVector *xNew) const;
  void GetGoodExperiment(const QorVector &xMin, const QorVector &xMax, QorVector *xNew) const;
  // Column i of order (distances), both re-sized to rows x rows: the other rows by increasing
  // distance from row i (and those distances); a row counts 1e30 from itself and from rows
  // closer than 1e-6. Each column is printed.
  void GetNearestPointsTable(QorMatrixInt *order, QorMatrix *distances) const;
  // Prints the rows ranked by the distance to their nearest row, in the variables and in the
  // principal components, and the robust deviates of every column.
  void AnalyzeOutliers() const;

  void Save(const char *fileName) const;
  void Save(char binary, const char *fileName) const;

  // Balancing (matrix_algorithms.cpp). A square matrix becomes D1 A D2 with d2 = 1 / d1, by
  // radix-2 passes that equalize each row's and column's off-diagonal sums of absolute values
  // until a pass changes nothing.
  void Balance(QorVector *d1, QorVector *d2);
  // The same form with one pass: row i is scaled by the power of two that brings its sum of
  // absolute values into [0.5, 2] (d1), then column j of the result likewise (d2).
  void BalanceWithPowersOfTwo(QorVector *d1, QorVector *d2);
  // diag(rowFactors) A diag(columnFactors) for the balanced solve of A x = b (b has rows
  // elements and is not changed): with rows <= columns each row is divided by the largest of
  // its absolute values and |b[i]|, with columns <= rows each column (of the row-scaled matrix)
  // by its largest absolute value; the other factors are 1, a zero line keeps the factor 0.
  void BalanceRowsAndColumns(const QorVector &b, QorVector *rowFactors, QorVector *columnFactors);
  // H = X (X^T X)^-1 X^T for the design X = this matrix (rows >= columns): the orthogonal
  // projector onto its columns, through the minimum-norm solution of X^T H = X^T by the QR
  // factorization of X (matrix_householder.cpp, beside the Householder code it uses).
  void GetHatMatrix(QorMatrix *H) const;

  void QorPrint() override;

 private:
  template <class Matrix>
  friend class QorRowTableStorage;
  // A factorization takes a matrix's storage over without copying.
  friend class QorFactorizedAccess;

  void InitializeFromList(int rows, int columns, const double *values, int count);
  // Storage steps of the row-table template that the conversions from other kinds use.
  void Initialize(int rows, int columns);
  void Clear();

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

// Onto the save stream: the text form of Save, or the dimensions and the whole block.
QorSave &operator<<(QorSave &save, const QorMatrix &A);

// Algorithms (matrix_algorithms.cpp).

// A += u v^T, A += x u v^T and A += (u / x) v^T; u, v and A all of one order n.
void SumRankOne(const QorVector &u, const QorVector &v, QorMatrix *A);
void SumRankOne(double x, const QorVector &u, const QorVector &v, QorMatrix *A);
void SumRankOne(const QorVector &u, const QorVector &v, double x, QorMatrix *A);
// A = A^n for a square A and n >= 1, by repeated squaring; A keeps its number.
void QorPowInt(QorMatrix *A, int n);
// The rows (columns >= rows) become orthonormal by modified Gram-Schmidt; 1, or 0 when a row
// becomes exactly 0 (A then holds the rows as far as they were changed).
int ModifiedGramSchmidtRows(QorMatrix *A);
// A square A reduced in place to an upper Hessenberg matrix similar to it, by elimination with
// row and column exchanges; every element below the subdiagonal is 0 afterwards.
void HessenbergByElimination(QorMatrix *A);

// Normalization of every row or column (matrix_norms.cpp); the vectors, re-sized, receive each
// line's norm or mean.
void NormalizeRows(QorMatrix *A);
void NormalizeRows(QorMatrix *A, QorVector *norms);
void NormalizeColumns(QorMatrix *A);
void NormalizeColumns(QorMatrix *A, QorVector *norms);
void CenterColumns(QorMatrix *A);
void CenterColumns(QorMatrix *A, QorVector *means);
void CenterAndNormalizeColumns(QorMatrix *A);
void CenterAndNormalizeColumns(QorMatrix *A, QorVector *means, QorVector *norms);

// Restructuring and resampling (matrix_restructuring.cpp).

// A = A^T; the number stays when the shape changes.
void TransposeInPlace(QorMatrix *A);
// The transpose about the anti-diagonal; square matrices only.
void AntiTranspose(QorMatrix *A);
void ReverseRowOrder(QorMatrix *A);
void ReverseColumnOrder(QorMatrix *A);
// The vector ReverseRanking on all elements taken in row order.
void ReverseRanking(QorMatrix *A);
// New row i = old row order[i]; order holds one valid row index per row, repeats allowed.
void ReorderRows(QorMatrix *A, const QorVectorInt &order);
// New column j = old column order[j].
void ReorderColumns(QorMatrix *A, const QorVectorInt &order);
// A becomes the matrix of the elements A(rowOrder[i], columnOrder[j]); the lists may be shorter
// than the matrix, not longer.
void ReorderByRowsAndColumns(QorMatrix *A, const QorVectorInt &rowOrder,
                             const QorVectorInt &columnOrder);
// Each row (column) of A, taken as values at xOld, resampled at xNew by the vector Stretch; the
// first and last abscissas of xOld and xNew must be equal. B may be A.
void StretchRows(const QorVector &xOld, const QorMatrix &A, const QorVector &xNew, QorMatrix *B,
                 double blend);
void StretchColumns(const QorVector &xOld, const QorMatrix &A, const QorVector &xNew,
                    QorMatrix *B, double blend);

// Arithmetic and products (matrix_arithmetic.cpp). Inputs come first and the result pointer
// last; a two-argument form overwrites its pointer argument. A result that is also an input
// (equal object numbers) gets the value it would get as a distinct object; any other result is
// re-sized and keeps its number. Each element of a product receives its terms in increasing
// index order, a term skipped where the left factor is 0, whatever the path or thread count.

void Sum(const QorMatrix &B, QorMatrix *A);
void Sum(QorMatrix *A, const QorMatrix &B);
void Sum(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);
void Difference(QorMatrix *A, const QorMatrix &B);
// B = A - B.
void Difference(const QorMatrix &A, QorMatrix *B);
void Difference(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);
void Negation(const QorMatrix &A, QorMatrix *B);
void Product(double x, QorMatrix *A);
void Product(double x, const QorMatrix &A, QorMatrix *B);
void Division(QorMatrix *A, double x);
void Division(const QorMatrix &A, double x, QorMatrix *B);
// C(i, j) = A(i, j) B(i, j).
void ElementByElementProduct(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);

// C = A B, rows split among threads where the program has them; A = A B; B = A B; A = A A.
void Product(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);
void Product(QorMatrix *A, const QorMatrix &B);
void Product(const QorMatrix &A, QorMatrix *B);
void Product(QorMatrix *A);
// C = A^T B and its two-argument forms; A = A^T A.
void TProduct(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);
void TProduct(QorMatrix *A, const QorMatrix &B);
void TProduct(const QorMatrix &A, QorMatrix *B);
void TProduct(QorMatrix *A);
// C = A B^T and its two-argument forms; A = A A^T.
void ProductT(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);
void ProductT(QorMatrix *A, const QorMatrix &B);
void ProductT(const QorMatrix &A, QorMatrix *B);
void ProductT(QorMatrix *A);
// C = A^T B^T.
void TProductT(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);

// With vectors: y = A x, rows of A in parallel where the program has threads; x = A x.
void Product(const QorMatrix &A, const QorVector &x, QorVector *y);
void Product(const QorMatrix &A, QorVector *x);
// y = A^T x, skipping the rows with x[i] == 0; x = A^T x.
void TProduct(const QorMatrix &A, const QorVector &x, QorVector *y);
void TProduct(const QorMatrix &A, QorVector *x);
// A = x y^T, A re-sized to dim(x) x dim(y).
void ProductT(const QorVector &x, const QorVector &y, QorMatrix *A);
QorVector operator*(const QorMatrix &A, const QorVector &x);
QorVector TProduct(const QorMatrix &A, const QorVector &x);
QorMatrix ProductT(const QorVector &x, const QorVector &y);
// y = A x for a sparse x: each row sums over the stored elements of x only.
void Product(const QorMatrix &A, const QorVectorSparse &x, QorVector *y);

QorMatrix operator+(const QorMatrix &A, const QorMatrix &B);
QorMatrix operator-(const QorMatrix &A, const QorMatrix &B);
QorMatrix operator-(const QorMatrix &A);
QorMatrix operator*(double x, const QorMatrix &A);
QorMatrix operator/(const QorMatrix &A, double x);
QorMatrix operator*(const QorMatrix &A, const QorMatrix &B);
QorMatrix TProduct(const QorMatrix &A, const QorMatrix &B);
// The rows of A followed by those of B; in each row, the row of A followed by that of B.
QorMatrix operator&&(const QorMatrix &A, const QorMatrix &B);
QorMatrix operator||(const QorMatrix &A, const QorMatrix &B);

#endif
