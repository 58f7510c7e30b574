// The operations QorMatrixRight and QorMatrixLeft share, written once over the stored triangle:
// row i holds the columns FirstColumn(i) .. LastColumn(i), contiguous, addressed by their true
// column. Sums run in increasing column (row) order from 0.
#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/array_kernels.h"
#include "foundation/machine.h"
#include "foundation/vector_storage.h"
#include "matrix/matrix.h"
#include "matrix/matrix_left.h"
#include "matrix/matrix_right.h"

namespace {

// The stored elements of T into the zeroed dense A of T's order.
template <QorTriangle shape>
void CopyIntoDense(const QorPackedTriangle<shape> &T, QorMatrix *A) {
  // Each row copies its stored columns FirstColumn(i) through LastColumn(i); the copy end is
  // LastColumn(i) + 1 because std::copy stops before it. For an upper order-3 triangle, row 2
  // fills columns 2 and 3 of the dense row, and columns 1 and below stay as they were.
  for (int i = 1; i <= T.Order(); ++i) {
    int first = T.FirstColumn(i);
    std::copy(T.Row(i) + first, T.Row(i) + T.LastColumn(i) + 1, (*A)[i] + first);
  }
}

}  // namespace

template <class Derived, QorTriangle shape>
bool QorMatrixTriangular<Derived, shape>::IndexFits(int i, int j, const char *kind,
                                                    const char *operation) const {
  // Only the range is checked here, not whether (i, j) is stored. So GetValue can answer 0 for the
  // other triangle, and SetValue can tell that case apart from a bad index.
  int n = this->Rows();
  if (i >= 1 && i <= n && j >= 1 && j <= n) return true;
  this->Report(QOR_INDEX_OUT_OF_RANGE, kind, operation);
  return false;
}

template <class Derived, QorTriangle shape>
double &QorMatrixTriangular<Derived, shape>::operator()(int i, int j) {
  int n = this->Rows();
  // Both the range and the stored test must pass before a real element is handed out. Any other
  // index is reported and gets the scratch element, so writing through the reference never reaches
  // the matrix.
  if (i >= 1 && i <= n && j >= 1 && j <= n && this->storage.Stored(i, j))
    return this->storage.Row(i)[j];
  this->Report(QOR_INDEX_OUT_OF_RANGE, qorKindOperator, "()");
  return qor_vector_storage::Scratch<double>();
}

template <class Derived, QorTriangle shape>
Derived QorMatrixTriangular<Derived, shape>::operator-() const {
  // The result is built by NegationOf inside a temporary, so this matrix is not changed.
  return qor_packed_triangle::Temporary<Derived>(
      [&](Derived *B) { B->NegationOf(static_cast<const Derived &>(*this)); });
}

// Norms and extremes

template <class Derived, QorTriangle shape>
double QorMatrixTriangular<Derived, shape>::NormTotal() const {
  // Uses the same Size() - 1 elements from First() that NormFrobenius reads. For order 3 whose
  // largest absolute element is 2, this gives 3 * 2 = 6.
  return this->Rows() * ArrayMaxAbs(this->Size() - 1, this->First());
}

template <class Derived, QorTriangle shape>
double QorMatrixTriangular<Derived, shape>::NormInfinity() const {
  const QorPackedTriangle<shape> &T = this->storage;
  double norm = 0.0;
  // Only stored columns enter each row sum. An order-0 matrix leaves the loop unentered and gives
  // 0.
  for (int i = 1; i <= T.Order(); ++i) {
    const double *row = T.Row(i);
    double sum = 0.0;
    for (int j = T.FirstColumn(i); j <= T.LastColumn(i); ++j) sum += std::fabs(row[j]);
    norm = std::max(norm, sum);
  }
  return norm;
}

template <class Derived, QorTriangle shape>
double QorMatrixTriangular<Derived, shape>::Norm1() const {
  const QorPackedTriangle<shape> &T = this->storage;
  double norm = 0.0;
  for (int j = 1; j <= T.Order(); ++j) {
    double sum = 0.0;
    // Walks down column j through rows FirstRow(j)..LastRow(j), one element per row. In an upper
    // triangle, column 3 sums (1,3), (2,3) and (3,3).
    for (int i = T.FirstRow(j); i <= T.LastRow(j); ++i) sum += std::fabs(T.Row(i)[j]);
    norm = std::max(norm, sum);
  }
  return norm;
}

template <class Derived, QorTriangle shape>
double QorMatrixTriangular<Derived, shape>::NormFrobenius() const {
  return SqrtSumSqr(this->Size() - 1, this->First());
}

template <class Derived, QorTriangle shape>
template <class Key, class Wins>
double QorMatrixTriangular<Derived, shape>::Extreme(int *im, int *jm, double start, Key key,
                                                    Wins wins) const {
  // Without im, jm is ignored and the array kernel scans the stored elements in one pass.
  if (im == nullptr) return QorArrayExtreme(this->Size() - 1, this->First(), nullptr, key, wins);
  const QorPackedTriangle<shape> &T = this->storage;
  // If no element beats the start value, the start is returned at (1, 1). For example, Max over an
  // all-negative matrix gives 0 at (1, 1).
  double best = start;
  int bestRow = 1, bestColumn = 1;
  for (int i = 1; i <= T.Order(); ++i) {
    for (int j = T.FirstColumn(i); j <= T.LastColumn(i); ++j) {
      double candidate = key(T.Row(i)[j]);
      // The comparison is strict, so among equal values the first one met in row order is kept.
      if (!wins(candidate, best)) continue;
      best = candidate;
      bestRow = i;
      bestColumn = j;
    }
  }
  *im = bestRow;
  if (jm) *jm = bestColumn;
  return best;
}

namespace {
double Identity(double x) { return x; }
double Absolute(double x) { return std::fabs(x); }
}  // namespace

template <class Derived, QorTriangle shape>
double QorMatrixTriangular<Derived, shape>::Max(int *im, int *jm) const {
  return Extreme(im, jm, 0.0, Identity, std::greater<double>());
}

template <class Derived, QorTriangle shape>
double QorMatrixTriangular<Derived, shape>::Min(int *im, int *jm) const {
  return Extreme(im, jm, QOR_BIG, Identity, std::less<double>());
}

template <class Derived, QorTriangle shape>
double QorMatrixTriangular<Derived, shape>::MaxAbs(int *im, int *jm) const {
  return Extreme(im, jm, 0.0, Absolute, std::greater<double>());
}

template <class Derived, QorTriangle shape>
double QorMatrixTriangular<Derived, shape>::MinAbs(int *im, int *jm) const {
  return Extreme(im, jm, QOR_BIG, Absolute, std::less<double>());
}

template <class Derived, QorTriangle shape>
double QorMatrixTriangular<Derived, shape>::Determinant() const {
  double determinant = 1.0;
  // Both shapes store the diagonal, so Row(i)[i] is always valid. For a diagonal of 2, 3 and 0.5
  // the result is 3.
  for (int i = 1; i <= this->Rows(); ++i) determinant *= this->storage.Row(i)[i];
  return determinant;
}

// Products

template <class Derived, QorTriangle shape>
void QorMatrixTriangular<Derived, shape>::ProductInto(const QorVector &x, QorVector *y) const {
  const QorPackedTriangle<shape> &T = this->storage;
  int n = T.Order();
  // No zero fill is needed, since every ys[i] is overwritten by a dot product over row i's stored
  // columns.
  if (!qor_vector_results::ResizedTo(n, y)) return;
  const double *xs = x.Elements();
  double *ys = y->Elements();
  for (int i = 1; i <= n; ++i) {
    int first = T.FirstColumn(i);
    ys[i] = ArrayDot(T.LastColumn(i) - first + 1, T.Row(i) + first, xs + first);
  }
}

// Row after row, each row's stored elements times x[i] added into y.
template <class Derived, QorTriangle shape>
void QorMatrixTriangular<Derived, shape>::TransposeProductInto(const QorVector &x,
                                                               QorVector *y) const {
  const QorPackedTriangle<shape> &T = this->storage;
  int n = T.Order();
  // The result is zero-filled because each row adds into several ys[j]. For x = (1, 2) and upper
  // rows (a, b; 0, c), this gives y = (a, b + 2c).
  if (!qor_vector_results::ResizedTo(n, y, 0)) return;
  double *ys = y->Elements();
  for (int i = 1; i <= n; ++i) {
    const double *row = T.Row(i);
    double xi = x[i];
    for (int j = T.FirstColumn(i); j <= T.LastColumn(i); ++j) ys[j] += row[j] * xi;
  }
}

// C(i, j) is the sum over the k between i and j of A(i, k) B(k, j), written in storage order.
template <class Derived, QorTriangle shape>
void QorMatrixTriangular<Derived, shape>::ProductOfTriangles(const Derived &A, const Derived &B) {
  int n = A.Rows();
  this->storage.Resize(n, Derived::classText, "Initialize");
  // If Resize is refused, the order does not match n, and the result is left untouched.
  if (this->Rows() != n) return;
  const QorPackedTriangle<shape> &a = A.Packed(), &b = B.Packed();
  for (int i = 1; i <= n; ++i) {
    const double *rowA = a.Row(i);
    double *rowC = this->storage.Row(i);
    for (int j = a.FirstColumn(i); j <= a.LastColumn(i); ++j) {
      double sum = 0.0;
      // k runs between i and j, the only terms where both factors can be nonzero. For an upper
      // order 2, C(1,2) = A(1,1) B(1,2) + A(1,2) B(2,2).
      for (int k = std::min(i, j); k <= std::max(i, j); ++k) sum += rowA[k] * b.Row(k)[j];
      rowC[j] = sum;
    }
  }
}

// These explicit instantiations make the member definitions in this file exist for both triangle
// kinds.
template class QorMatrixTriangular<QorMatrixRight, QorTriangle::upper>;
template class QorMatrixTriangular<QorMatrixLeft, QorTriangle::lower>;

// The dense matrix from a triangular one

QorMatrix::QorMatrix(const QorMatrixRight &R) : QorMatrix(R.Rows(), R.Columns()) {
  CopyIntoDense(R.Packed(), this);
}

QorMatrix::QorMatrix(const QorMatrixLeft &L) : QorMatrix(L.Rows(), L.Columns()) {
  CopyIntoDense(L.Packed(), this);
}

QorMatrix &QorMatrix::operator=(const QorMatrixRight &R) {
  ChangeDimensions(R.Rows(), R.Columns(), this);
  // The copy runs only when the re-size took effect, checked by the row count.
  if (rows == R.Rows()) CopyIntoDense(R.Packed(), this);
  return *this;
}

QorMatrix &QorMatrix::operator=(const QorMatrixLeft &L) {
  ChangeDimensions(L.Rows(), L.Columns(), this);
  if (rows == L.Rows()) CopyIntoDense(L.Packed(), this);
  return *this;
}
