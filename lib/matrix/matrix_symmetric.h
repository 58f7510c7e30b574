// QorMatrixSymmetric: the square symmetric matrix of doubles. Only the lower triangle is kept,
// packed row after row; element (i, j) with j > i is read as (j, i). Its eigenvalues come from a
// Householder reduction to tridiagonal form and the QL iteration (matrix_symmetric_eigen.cpp).
#ifndef ORVANUM_MATRIX_MATRIX_SYMMETRIC_H
#define ORVANUM_MATRIX_MATRIX_SYMMETRIC_H

#include <type_traits>

#include "foundation/vector.h"
#include "matrix/matrix.h"
#include "matrix/packed_triangle.h"

class QorMatrixSymmetric : public QorPackedMatrix<QorMatrixSymmetric, QorTriangle::lower> {
 public:
  static constexpr const char *className = "QorMatrixSymmetric";
  static constexpr const char *classText = "QorMatrixSymmetric class\n";
  static constexpr QorPackedFileTexts fileTexts{false, true};

  // The lower triangle by rows: a11, a21, a22, a31, ...
  using QorPackedMatrix::QorPackedMatrix;
  QorMatrixSymmetric(const QorMatrixSymmetric &A) = default;
  QorMatrixSymmetric(QorMatrixSymmetric &&A) noexcept = default;
  QorMatrixSymmetric &operator=(const QorMatrixSymmetric &B) = default;
  QorMatrixSymmetric &operator=(QorMatrixSymmetric &&B) noexcept = default;
  ~QorMatrixSymmetric() = default;

  // Checked access to the full matrix; (i, j) and (j, i) are one stored element.
  double GetValue(int i, int j) const;
  void SetValue(int i, int j, double v);
  double &operator()(int i, int j);
  // v (re-sized) gets row i of the full matrix, which is also its column i.
  void GetRow(int i, QorVector *v) const;
  void GetColumn(int j, QorVector *v) const;
  // v gets the rows - |k| elements (i + |k|, i); k and -k give the same vector.
  void GetDiagonal(int k, QorVector *v) const;

  QorMatrixSymmetric &operator*=(double c);

  // Every diagonal element a_ii with a_ii <= r_i, the sum of |a_ij| over j != i, becomes
  // 1.5 r_i + 1; one with |a_ii| <= 0.01 in a row that is otherwise 0 becomes 1.
  void MakeDiagonallyDominant();

  // d (re-sized) gets the n eigenvalues in the order the QL iteration leaves them, not sorted;
  // the columns of V the unit eigenvectors. The matrix is not changed.
  void GetEigenvalues(QorVector *d) const;
  void GetEigenvaluesAndEigenvectors(QorVector *d, QorMatrix *V) const;
  // For an n x 2 matrix A and weights w[1], w[2]: w becomes the two eigenvalues of
  // A diag(w) A^T that can be nonzero, the larger first, and the columns of A the matching
  // orthonormal eigenvectors.
  static void AutoRank(QorVector *w, QorMatrix *A);

  void QorPrint() override;

 private:
  bool IndexFits(int i, int j) const { return i >= 1 && i <= Rows() && j >= 1 && j <= Rows(); }
  // The stored element (max(i, j), min(i, j)); the indices are not tested.
  double &Element(int i, int j) { return i >= j ? storage.Row(i)[j] : storage.Row(j)[i]; }
  double Element(int i, int j) const { return i >= j ? storage.Row(i)[j] : storage.Row(j)[i]; }
};

// Same object, or the same order and the same bytes in every stored element (0 and -0 differ).
bool operator==(const QorMatrixSymmetric &A, const QorMatrixSymmetric &B);
bool operator!=(const QorMatrixSymmetric &A, const QorMatrixSymmetric &B);
// Gives A the order rows (rows must equal columns; number and counters kept), then clears it
// unless noZero is non-zero.
void ChangeDimensions(int rows, int columns, QorMatrixSymmetric *A, char noZero = 0);
void MakeEmpty(QorMatrixSymmetric *A);
// Exchanges storage and order; numbers and temporary flags stay with their objects.
void ExchangeStorage(QorMatrixSymmetric *A, QorMatrixSymmetric *B);
// The text and the binary file forms into an existing matrix, which keeps its number; a file
// that cannot be read whole leaves it as it was.
void Load(QorMatrixSymmetric *A, const char *fileName);
void Load(QorMatrixSymmetric *A, char binary, const char *fileName);

QorMatrixSymmetric operator+(const QorMatrixSymmetric &A, const QorMatrixSymmetric &B);
QorMatrixSymmetric operator-(const QorMatrixSymmetric &A, const QorMatrixSymmetric &B);
QorMatrixSymmetric operator*(double c, const QorMatrixSymmetric &A);

// y = S x, each stored element used twice: row i gives y_i as its dot product with x, and adds
// s_ij x_i to each y_j, j < i. x = S x is formed aside.
void Product(const QorMatrixSymmetric &S, const QorVector &x, QorVector *y);
void Product(const QorMatrixSymmetric &S, QorVector *x);
QorVector operator*(const QorMatrixSymmetric &S, const QorVector &x);

// With a dense matrix A, which must be square of the order of S; C is first given A unless it
// is A, then combined with S element by element. Two-argument forms overwrite the pointer.
void Sum(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C);
void Sum(QorMatrix *A, const QorMatrixSymmetric &S);
void Sum(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C);
void Sum(const QorMatrixSymmetric &S, QorMatrix *A);
// C = A - S, A = A - S; C = S - A, A = S - A.
void Difference(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C);
void Difference(QorMatrix *A, const QorMatrixSymmetric &S);
void Difference(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C);
void Difference(const QorMatrixSymmetric &S, QorMatrix *A);

// Products with a dense matrix, through a dense copy of S and the dense operation of the same
// name (S^T = S): C = A S, S A; A^T S, S A; A S, S A^T, each also into the dense operand.
void Product(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C);
void Product(QorMatrix *A, const QorMatrixSymmetric &S);
void Product(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C);
void Product(const QorMatrixSymmetric &S, QorMatrix *A);
void TProduct(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C);
void TProduct(QorMatrix *A, const QorMatrixSymmetric &S);
void TProduct(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C);
void TProduct(const QorMatrixSymmetric &S, QorMatrix *A);
void ProductT(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C);
void ProductT(QorMatrix *A, const QorMatrixSymmetric &S);
void ProductT(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C);
void ProductT(const QorMatrixSymmetric &S, QorMatrix *A);

// The eigenvalue steps on a dense n x n matrix a whose lower triangle holds the symmetric
// matrix (n >= 1; d and e have n elements). SymmHouseholder reduces it to tridiagonal form:
// d the diagonal, e[2..n] the sub-diagonal, and with vectors = 1 a the orthogonal
// transformation. SymmLQ then leaves the eigenvalues in d, and with vectors = 1 the
// eigenvectors as the columns of z (the transformation on entry); e is destroyed.
void SymmHouseholder(QorMatrix *a, QorVector *d, QorVector *e, int vectors);
void SymmLQ(QorMatrix *z, QorVector *d, QorVector *e, int vectors);

#endif
