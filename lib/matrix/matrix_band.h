// QorMatrixBand and QorMatrixIntBand: square matrices whose nonzero elements lie within `lower`
// diagonals below and `upper` diagonals above the main one. Only the band is stored: row i keeps
// its elements i - lower .. i + upper in `width` = lower + upper + 1 consecutive slots of one
// block (slot 0 and the slots of corner rows whose column falls outside 1..n belong to no element
// and stay 0), and row pointer i is placed so that rowPointer[i][j] is element (i, j).
#ifndef ORVANUM_MATRIX_MATRIX_BAND_H
#define ORVANUM_MATRIX_MATRIX_BAND_H

#include <algorithm>
#include <atomic>
#include <cassert>
#include <type_traits>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"
#include "matrix/matrix_sparse.h"

// The band storage of an n x n matrix, without an object number: the band matrices and the band
// Gauss factorization (whose rows are wider) keep their elements in it.
template <class T>
struct QorBandStorage {
  int rows = 0;
  int columns = 0;
  int size = 0;  // slots in the block: rows x width + 1, or 0
  int lower = 0;
  int upper = 0;
  int width = 0;
  T **rowPointer = nullptr;  // entry 0 is the block

  QorBandStorage() = default;
  QorBandStorage(const QorBandStorage &) = delete;
  QorBandStorage &operator=(const QorBandStorage &) = delete;
  ~QorBandStorage() { Release(); }

  // n x n (n >= 1) with widths 0 .. n - 1, every slot 0; an old storage is released first. False
  // after a report of "No room in heap" under the operation's name, the storage then empty.
  bool Allocate(int n, int lower, int upper, const char *classText, const char *operation);
  void Release();
  void SetZero();
  // Storage and dimensions change places.
  void Exchange(QorBandStorage *other);

  int FirstColumn(int i) const { return std::max(1, i - lower); }
  int LastColumn(int i) const { return std::min(columns, i + upper); }
  int LastRow(int j) const { return std::min(rows, j + lower); }
  bool InBand(int i, int j) const {
    return i >= 1 && i <= rows && j >= FirstColumn(i) && j <= LastColumn(i);
  }
  // Whether the n x n matrix has positions outside the band, which hold 0.
  bool LeavesZeros() const { return lower < rows - 1 || upper < rows - 1; }
  T *Block() { return rowPointer ? rowPointer[0] : nullptr; }
  const T *Block() const { return rowPointer ? rowPointer[0] : nullptr; }
};

extern template struct QorBandStorage<double>;
extern template struct QorBandStorage<int>;

// What the two band matrix classes share: storage, checked access, diagonals, files and
// print-outs, over the element type. Each element type has its own creation counter; there is
// no alive counter.
template <class T>
class QorBandMatrix : public QorBaseClass {
 public:
  using Vector = std::conditional_t<std::is_same_v<T, double>, QorVector, QorVectorInt>;

  static inline std::atomic<int> createdObjects{0};

  QorBandMatrix() { objectNumber = NewObjectNumber(); }
  // Every element 0.
  QorBandMatrix(int rows, int columns, int lower, int upper);
  QorBandMatrix(const QorBandMatrix &A);
  // The text and binary file forms; the char only selects the form.
  explicit QorBandMatrix(const char *fileName);
  QorBandMatrix(char binary, const char *fileName);
  QorBandMatrix &operator=(const QorBandMatrix &A);
  ~QorBandMatrix() = default;

  int Rows() const { return band.rows; }
  int Columns() const { return band.columns; }
  int Lower() const { return band.lower; }
  int Upper() const { return band.upper; }
  int Width() const { return band.width; }
  int Size() const { return band.size; }
  int GetObjectNumber() const { return objectNumber; }
  int FirstColumn(int i) const { return band.FirstColumn(i); }
  int LastColumn(int i) const { return band.LastColumn(i); }
  // The whole block, slot 0 included; null when empty.
  const T *Block() const { return band.Block(); }

  // Unchecked access for inner loops: A[i][j] is element (i, j) for j in the band of row i.
  T *operator[](int i) {
    assert(i >= 1 && i <= band.rows);
    return band.rowPointer[i];
  }
  const T *operator[](int i) const {
    assert(i >= 1 && i <= band.rows);
    return band.rowPointer[i];
  }

  // Checked access to an element of the band.
  T &operator()(int i, int j);
  T operator()(int i, int j) const;
  // Diagonal k (elements (i, i + k)) of the band: every element becomes value, or the elements
  // of v (rows - |k| of them) from the top down.
  void SetDiagonal(int k, T value);
  void SetDiagonal(int k, const Vector &v);
  // Every slot of the block 0.
  void SetZero();

  // The shape rows x columns with the given widths (new storage only when it differs), every
  // slot 0; the number stays. Widths of rows or more become rows - 1; rows or columns <= 0 give
  // the empty matrix. Rows other than columns and negative widths are refused.
  void Reinitialize(int rows, int columns, int lower, int upper);

  // The text form (dimensions and widths, then the band row by row) and the binary form (four
  // 4-byte ints, then the whole block).
  void Save(const char *fileName) const;
  void Save(char binary, const char *fileName) const;

  void PrintStructure();
  void QorPrint() override;

 protected:
  static int NewObjectNumber() {
    return createdObjects.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  // A file read into the matrix, which is left as it was when the file is refused.
  void ReadFile(const char *fileName, bool binary, bool constructor);
  void CopyStorage(const QorBandMatrix &A);

  QorBandStorage<T> band;
  int objectNumber = 0;
};

extern template class QorBandMatrix<double>;
extern template class QorBandMatrix<int>;

class QorMatrixBand;
class QorMatrixIntBand;

// Reinitialize under another name, as for every matrix class; number kept.
void ChangeDimensions(int rows, int columns, int lower, int upper, QorMatrixBand *A);
void ChangeDimensions(int rows, int columns, int lower, int upper, QorMatrixIntBand *A);
// Releases the storage; every dimension 0, the number stays.
void MakeEmpty(QorMatrixBand *A);
void MakeEmpty(QorMatrixIntBand *A);
// Exchanges storage, dimensions and widths; numbers stay with their objects.
void ExchangeStorage(QorMatrixBand *A, QorMatrixBand *B);
void ExchangeStorage(QorMatrixIntBand *A, QorMatrixIntBand *B);
// The text and binary file forms; the char only selects the form. A file that cannot be read
// whole leaves A as it was.
void Load(QorMatrixBand *A, const char *fileName);
void Load(QorMatrixBand *A, char binary, const char *fileName);
void Load(QorMatrixIntBand *A, const char *fileName);
void Load(QorMatrixIntBand *A, char binary, const char *fileName);

// f(i, j, value) for every stored element of S, row by row, each row in column order.
template <class Visit>
void ForEachStoredElement(const QorMatrixSparse &S, Visit f) {
  for (int i = 1; i <= S.Rows(); ++i)
    for (const QorSparseElement *e = S.GetRowHead(i); e; e = e->next) f(i, e->column, e->value);
}

// The widths of the narrowest band holding every stored element of S; S is not changed.
void StoredBandWidths(const QorMatrixSparse &S, int *lower, int *upper);

class QorMatrixBand : public QorBandMatrix<double> {
 public:
  using QorBandMatrix::QorBandMatrix;
  QorMatrixBand() = default;
  // The narrowest band holding every stored element of S, which must be square.
  explicit QorMatrixBand(const QorMatrixSparse &S);

  QorMatrixBand &operator=(const QorMatrixSparse &S);

  // The extremes over the elements, row after row. With a position pointer the first element
  // that no later one beats gives the position (Max and Min start from element (1, 1), MaxAbs
  // from 0); with both pointers null the zeros outside the band count as elements too.
  double Max(int *i = nullptr, int *j = nullptr) const;
  double Min(int *i = nullptr, int *j = nullptr) const;
  double MaxAbs(int *i = nullptr, int *j = nullptr) const;
  double MinAbs(int *i = nullptr, int *j = nullptr) const;

 private:
  friend void ChangeDimensions(int, int, int, int, QorMatrixBand *);
  friend void MakeEmpty(QorMatrixBand *A);
  friend void ExchangeStorage(QorMatrixBand *A, QorMatrixBand *B);
  friend void Load(QorMatrixBand *A, const char *fileName);
  friend void Load(QorMatrixBand *A, char binary, const char *fileName);
  friend void Product(double c, const QorMatrixBand &A, QorMatrixBand *B);
  friend QorSave &operator<<(QorSave &save, const QorMatrixBand &A);

  template <class Key, class Better>
  double Extreme(double start, bool fromFirst, Key key, Better better, int *i, int *j) const;
};

// The save stream's form: as the files, the text form after a line feed.
QorSave &operator<<(QorSave &save, const QorMatrixBand &A);

class QorMatrixIntBand : public QorBandMatrix<int> {
 public:
  using QorBandMatrix::QorBandMatrix;

  // The extremes over the elements, starting from element (1, 1): the value changes only for a
  // strictly better element, the position for every element at least as good, so the last of
  // equal extremes gives it. A magnitude beyond INT_MAX comes back as INT_MAX. An empty matrix
  // gives 0 at (0, 0).
  int Max(int *i = nullptr, int *j = nullptr) const;
  int Min(int *i = nullptr, int *j = nullptr) const;
  int MaxAbs(int *i = nullptr, int *j = nullptr) const;
  int MinAbs(int *i = nullptr, int *j = nullptr) const;

 private:
  friend void ChangeDimensions(int, int, int, int, QorMatrixIntBand *);
  friend void MakeEmpty(QorMatrixIntBand *A);
  friend void ExchangeStorage(QorMatrixIntBand *A, QorMatrixIntBand *B);
  friend void Load(QorMatrixIntBand *A, const char *fileName);
  friend void Load(QorMatrixIntBand *A, char binary, const char *fileName);

  template <class Key, class Better>
  int Extreme(Key key, Better better, int *i, int *j) const;
};

// The smallest |v[i]| over v[0..n-1].
double QorMinAbs(int n, const double *v);

// Products (matrix_band_arithmetic.cpp). Inputs come first and the result pointer last; a
// two-argument form overwrites its pointer argument, and a result that is also an input (equal
// object numbers) gets the value it would get as a distinct object. Every element of a product
// is cleared and then receives its terms a_ij b_jk in increasing j over the indices where both
// factors may be nonzero. The matrix products split the rows of the result among threads where
// the program has them; the vector products are serial.

// B = c A; A = c A. Every slot of the block from slot 1 on is multiplied.
void Product(double c, const QorMatrixBand &A, QorMatrixBand *B);
void Product(double c, QorMatrixBand *A);
// y = A x, x = A x; y = A^T x, x = A^T x.
void Product(const QorMatrixBand &A, const QorVector &x, QorVector *y);
void Product(const QorMatrixBand &A, QorVector *x);
void TProduct(const QorMatrixBand &A, const QorVector &x, QorVector *y);
void TProduct(const QorMatrixBand &A, QorVector *x);
// C = A B with one dense and one band factor; A = A B, B = A B.
void Product(const QorMatrix &A, const QorMatrixBand &B, QorMatrix *C);
void Product(QorMatrix *A, const QorMatrixBand &B);
void Product(const QorMatrixBand &A, const QorMatrix &B, QorMatrix *C);
void Product(const QorMatrixBand &A, QorMatrix *B);
// C = A B with the widths added (at most n - 1); A = A B, B = A B, A = A A.
void Product(const QorMatrixBand &A, const QorMatrixBand &B, QorMatrixBand *C);
void Product(QorMatrixBand *A, const QorMatrixBand &B);
void Product(const QorMatrixBand &A, QorMatrixBand *B);
void Product(QorMatrixBand *A);

#endif
