// QorMatrixDiagonal: the square diagonal matrix of doubles; only the n diagonal elements are
// kept, at [1..n] of one block of n + 1 doubles (element 0 carries no value).
#ifndef ORVANUM_MATRIX_MATRIX_DIAGONAL_H
#define ORVANUM_MATRIX_MATRIX_DIAGONAL_H

#include <cassert>
#include <type_traits>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "matrix/matrix.h"

class QorMatrixDiagonal;

// Gives D the order n (new storage only when it differs; number and counters kept), then clears
// it unless noZero is non-zero. n <= 0 gives the empty matrix.
void ChangeDimensions(int n, QorMatrixDiagonal *D, char noZero = 0);
// Releases the storage; the number stays.
void MakeEmpty(QorMatrixDiagonal *D);
// Exchanges storage and orders; numbers and temporary flags stay with their objects.
void ExchangeStorage(QorMatrixDiagonal *A, QorMatrixDiagonal *B);

class QorMatrixDiagonal : public QorBaseClass, public QorObjectNumbering<QorMatrixDiagonal> {
 public:
  QorMatrixDiagonal();
  // n zeros.
  explicit QorMatrixDiagonal(int n);
  // Not cleared: the result of an operation that fills it (callers pass '*').
  QorMatrixDiagonal(char marker, int n);
  // The n diagonal elements in order; fewer values are refused.
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorMatrixDiagonal(int n, Values... values) {
    const double list[] = {static_cast<double>(values)...};
    InitializeFromList(n, list, static_cast<int>(sizeof...(Values)));
  }
  // d_i = values[i - 1].
  QorMatrixDiagonal(int n, const double *values);
  // The elements of v on the diagonal.
  explicit QorMatrixDiagonal(const QorVector &v);
  // The text and the binary file forms; the char only selects the form.
  explicit QorMatrixDiagonal(const char *fileName);
  QorMatrixDiagonal(char binary, const char *fileName);
  QorMatrixDiagonal(const QorMatrixDiagonal &D);
  // Takes the storage over; the number too when D is a marked temporary.
  QorMatrixDiagonal(QorMatrixDiagonal &&D) noexcept;
  ~QorMatrixDiagonal();

  int Rows() const { return rows; }
  int Columns() const { return rows; }
  int GetObjectNumber() const { return objectNumber; }
  // Marks the value an operation returns, so that the receiving object takes its number.
  void MarkTemporary() { temporaryFlag = 1; }

  // Unchecked access for inner loops: D[i] is d_i.
  double &operator[](int i) {
    assert(i >= 1 && i <= rows);
    return elements[i];
  }
  double operator[](int i) const {
    assert(i >= 1 && i <= rows);
    return elements[i];
  }
  // The address of d_1, null when empty; d_2 .. d_n follow.
  double *FirstElementAddress() { return elements ? elements + 1 : nullptr; }
  const double *FirstElementAddress() const { return elements ? elements + 1 : nullptr; }

  // Checked access.
  double GetValue(int i) const;
  void SetValue(int i, double v);
  double &operator()(int i);

  // Every diagonal element c.
  QorMatrixDiagonal &operator=(double c);
  QorMatrixDiagonal &operator=(const QorMatrixDiagonal &D);
  QorMatrixDiagonal &operator=(QorMatrixDiagonal &&D) noexcept;
  QorMatrixDiagonal &operator=(const QorVector &v);

  // The product of d_1 .. d_n in order; 1 when empty.
  double Determinant() const;
  // MaxAbs / MinAbs; the largest-value constant when MinAbs is 0 or the matrix is empty.
  double ConditionNumber() const;

  // n times the largest |d_i|.
  double NormTotal() const;
  // The largest |d_i|, which is also the row-sum and column-sum norm.
  double NormInfinity() const;
  double NormRows() const;
  double Norm1() const;
  double NormFrobenius() const;
  // Extremes over d_1 .. d_n, the first in index order; im gets its 1-based index. An empty
  // matrix gives 0 and leaves im alone.
  double Max(int *im = nullptr) const;
  double Min(int *im = nullptr) const;
  double MaxAbs(int *im = nullptr) const;
  double MinAbs(int *im = nullptr) const;

  // The text and the binary file forms; the char only selects the form. A file that cannot be
  // read whole leaves the matrix as it was; an order <= 0 leaves it empty.
  void Save(const char *fileName) const;
  void Save(char binary, const char *fileName) const;
  void Load(const char *fileName);
  void Load(char binary, const char *fileName);

  void QorPrint() override;

 private:
  friend void ChangeDimensions(int n, QorMatrixDiagonal *D, char noZero);
  friend void MakeEmpty(QorMatrixDiagonal *D);
  friend void ExchangeStorage(QorMatrixDiagonal *A, QorMatrixDiagonal *B);
  friend QorSave &operator<<(QorSave &save, const QorMatrixDiagonal &D);

  void Initialize(int n);
  void InitializeFromList(int n, const double *values, int count);
  void InitializeFromFile(const char *fileName, bool binary);
  void LoadFile(const char *fileName, bool binary);
  void Release();
  void Install(double *block, int n);
  bool ReplaceStorage(int n, const double *first);
  bool AssignElements(int n, const double *first);
  double Extreme(double (*array)(int, const double *, int *), int *im) const;

  double *elements = nullptr;
  int rows = 0;
  int size = 0;
  int objectNumber = 0;
  char temporaryFlag = 0;
};

// The save stream's form: as the files, but in text each element on a line of its own.
QorSave &operator<<(QorSave &save, const QorMatrixDiagonal &D);

// Same object, or the same order and the same bytes in d_1 .. d_n.
bool operator==(const QorMatrixDiagonal &A, const QorMatrixDiagonal &B);
bool operator!=(const QorMatrixDiagonal &A, const QorMatrixDiagonal &B);

// With a dense matrix A. Inputs come first and the result pointer last; a two-argument form
// overwrites its pointer argument, and a result that is the dense operand (equal object numbers)
// is computed in place. A refused operation leaves its result as it was. Sums and differences
// need a square A of order n; products check the inner dimension.

void Sum(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C);
void Sum(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C);
void Sum(QorMatrix *A, const QorMatrixDiagonal &D);
void Sum(const QorMatrixDiagonal &D, QorMatrix *A);
// C = A - D; A = A - D.
void Difference(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C);
void Difference(QorMatrix *A, const QorMatrixDiagonal &D);
// C = D - A; A = D - A.
void Difference(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C);
void Difference(const QorMatrixDiagonal &D, QorMatrix *A);

// C = A D (column j of A times d_j) and A = A D; C = D A (row i of A times d_i) and A = D A.
void Product(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C);
void Product(QorMatrix *A, const QorMatrixDiagonal &D);
void Product(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C);
void Product(const QorMatrixDiagonal &D, QorMatrix *A);
// C = A^T D and A = A^T D; D^T = D, so D^T A = D A and A D^T = A D.
void TProduct(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C);
void TProduct(QorMatrix *A, const QorMatrixDiagonal &D);
void TProduct(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C);
void TProduct(const QorMatrixDiagonal &D, QorMatrix *A);
void ProductT(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C);
void ProductT(QorMatrix *A, const QorMatrixDiagonal &D);
// C = D B^T and B = D B^T.
void ProductT(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *C);
void ProductT(const QorMatrixDiagonal &D, QorMatrix *B);

// With vectors and diagonal matrices: element-wise products.
void Product(const QorMatrixDiagonal &D, const QorVector &x, QorVector *y);
void Product(const QorMatrixDiagonal &D, QorVector *x);
QorVector operator*(const QorMatrixDiagonal &D, const QorVector &x);
void Product(const QorMatrixDiagonal &D1, QorMatrixDiagonal *D2);
void Product(QorMatrixDiagonal *D1, const QorMatrixDiagonal &D2);
void Product(const QorMatrixDiagonal &D1, const QorMatrixDiagonal &D2, QorMatrixDiagonal *D3);
// Every element squared.
void Product(QorMatrixDiagonal *D);

// Inverse products with the diagonal inverted. A zero d_i is a fatal error: IProduct finds it
// when it reaches row i, ProductI checks every d_j before it divides.
// C = D^-1 A (row i times 1 / d_i) and A = D^-1 A; D^-T = D^-1.
void IProduct(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C);
void IProduct(const QorMatrixDiagonal &D, QorMatrix *A);
void ITProduct(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C);
void ITProduct(const QorMatrixDiagonal &D, QorMatrix *A);
// C = A D^-1 (column j divided by d_j) and A = A D^-1.
void ProductI(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C);
void ProductI(QorMatrix *A, const QorMatrixDiagonal &D);
void ProductIT(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C);
void ProductIT(QorMatrix *A, const QorMatrixDiagonal &D);
// C = D^-1 B^T and B = D^-1 B^T.
void IProductT(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *C);
void IProductT(const QorMatrixDiagonal &D, QorMatrix *B);
// C = A^T D^-1 and A = A^T D^-1.
void TProductI(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C);
void TProductI(QorMatrix *A, const QorMatrixDiagonal &D);
// x = D^-1 b through Solve; bx = D^-1 bx.
void IProduct(const QorMatrixDiagonal &D, const QorVector &b, QorVector *x);
void IProduct(const QorMatrixDiagonal &D, QorVector *bx);

// Solving D x = b: x_i = b_i / d_i; rows of a matrix are multiplied by 1 / d_i. A zero d_i is
// not an error: a "Singular" line is printed while printing is enabled, and x_i (row i) is 0.
void Solve(const QorMatrixDiagonal &D, QorVector *bx);
void Solve(const QorMatrixDiagonal &D, const QorVector &b, QorVector *x);
void Solve(const QorMatrixDiagonal &D, QorMatrix *BX);
void Solve(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *X);
// Every nonzero d_i becomes 1 / d_i; a zero one stays 0, is reported as for Solve and makes the
// result 0 (otherwise 1).
char Inverse(QorMatrixDiagonal *D);

#endif
