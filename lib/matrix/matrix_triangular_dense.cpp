// Row i of a triangle T holds the columns FirstColumn(i) .. LastColumn(i), contiguous and
// addressed by their true column, and column j the rows FirstRow(j) .. LastRow(j). The products
// that run down columns of T stream whole rows instead: C row += coefficient times a row, the
// rows taken in increasing order, which keeps each element's sum in its order.
#include "matrix/matrix_triangular_dense.h"

#include <algorithm>

#include "foundation/array_kernels.h"
#include "matrix/matrix_symmetric.h"

namespace {

// y[j] = y[j] + x[j] a for j < n.
inline void AddMultiple(int n, double a, const double *__restrict x, double *__restrict y) {
  for (int j = 0; j < n; ++j) y[j] = y[j] + x[j] * a;
}

// C re-sized without clearing; false when it cannot take the shape.
bool Sized(int rows, int columns, QorMatrix *C) {
  ChangeDimensions(rows, columns, C, 1);
  return C->Rows() == rows && C->Columns() == columns;
}

// op(count, t, c) on the stored columns of each row of T, t and c at the first of them in T
// and in C.
template <QorTriangle shape, class Op>
void OverStoredRows(const QorPackedTriangle<shape> &T, QorMatrix *C, Op op) {
  for (int i = 1; i <= T.Order(); ++i) {
    const int first = T.FirstColumn(i);
    op(T.LastColumn(i) - first + 1, T.Row(i) + first, (*C)[i] + first);
  }
}

template <QorTriangle shape>
int StoredInRow(const QorPackedTriangle<shape> &T, int i) {
  return T.LastColumn(i) - T.FirstColumn(i) + 1;
}

}  // namespace

namespace qor_triangular_dense {

template <QorTriangle shape>
void Kernels<shape>::AddTriangle(const Triangle &T, QorMatrix *C) {
  OverStoredRows(T, C, [](int n, const double *t, double *c) { ArraySum(n, c, t); });
}

template <QorTriangle shape>
void Kernels<shape>::SubtractTriangle(const Triangle &T, QorMatrix *C) {
  OverStoredRows(T, C, [](int n, const double *t, double *c) { ArrayDifference(n, c, t); });
}

template <QorTriangle shape>
void Kernels<shape>::TriangleMinus(const Triangle &T, QorMatrix *C) {
  const int n = T.Order();
  OverStoredRows(
      T, C, [](int count, const double *t, double *c) { ArrayDifferenceInSecond(count, t, c); });
  for (int i = 1; i <= n; ++i) {
    double *c = (*C)[i];
    const int first = T.upper ? 1 : i + 1, last = T.upper ? i - 1 : n;
    for (int j = first; j <= last; ++j) c[j] = -c[j];
  }
}

template <QorTriangle shape>
void Kernels<shape>::TriangleTimesDense(const Triangle &T, bool transposed, const QorMatrix &B,
                                        QorMatrix *C) {
  const int n = T.Order(), m = B.Columns();
  if (!Sized(n, m, C) || m == 0) return;
  for (int i = 1; i <= n; ++i) {
    double *c = C->RowAddress(i);
    std::fill(c, c + m, 0.0);
    if (transposed) {
      for (int k = T.FirstRow(i); k <= T.LastRow(i); ++k)
        AddMultiple(m, T.Row(k)[i], B.RowAddress(k), c);
    } else {
      for (int k = T.FirstColumn(i); k <= T.LastColumn(i); ++k)
        AddMultiple(m, T.Row(i)[k], B.RowAddress(k), c);
    }
  }
}

template <QorTriangle shape>
void Kernels<shape>::DenseTimesTriangle(const QorMatrix &A, bool transposed, const Triangle &T,
                                        QorMatrix *C) {
  const int rows = transposed ? A.Columns() : A.Rows(), n = T.Order();
  if (!Sized(rows, n, C) || n == 0) return;
  for (int a = 1; a <= rows; ++a) {
    double *c = (*C)[a];
    std::fill(c + 1, c + n + 1, 0.0);
    for (int k = 1; k <= n; ++k) {
      const int first = T.FirstColumn(k);
      AddMultiple(StoredInRow(T, k), transposed ? A[k][a] : A[a][k], T.Row(k) + first, c + first);
    }
  }
}

template <QorTriangle shape>
void Kernels<shape>::TriangleTimesDenseTransposed(const Triangle &T, const QorMatrix &B,
                                                  QorMatrix *C) {
  const int n = T.Order(), m = B.Rows();
  if (!Sized(n, m, C)) return;
  for (int i = 1; i <= n; ++i) {
    const int first = T.FirstColumn(i);
    for (int j = 1; j <= m; ++j)
      (*C)[i][j] = ArrayDot(StoredInRow(T, i), T.Row(i) + first, B[j] + first);
  }
}

template <QorTriangle shape>
void Kernels<shape>::DenseTimesTriangleTransposed(const QorMatrix &A, const Triangle &T,
                                                  QorMatrix *C) {
  const int rows = A.Rows(), n = T.Order();
  if (!Sized(rows, n, C)) return;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= n; ++j) {
      const int first = T.FirstColumn(j);
      (*C)[i][j] = ArrayDot(StoredInRow(T, j), A[i] + first, T.Row(j) + first);
    }
}

template struct Kernels<QorTriangle::upper>;
template struct Kernels<QorTriangle::lower>;

}  // namespace qor_triangular_dense

// Upper and lower into a dense matrix

namespace {

// C(i, j) is L(i, j) below the diagonal (negated when negateLower), diagonal(L(i, i), R(i, i))
// on it and R(i, j) above it (negated when negateUpper).
template <class Diagonal>
void UpperAndLower(const QorMatrixLeft &L, const QorMatrixRight &R, bool negateLower,
                   bool negateUpper, Diagonal diagonal, QorMatrix *C, const char *operation) {
  const int n = R.Rows();
  if (L.Rows() != n) {
    QorReportError(QorMatrixRight::classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction,
                   operation);
    return;
  }
  if (!Sized(n, n, C)) return;
  const double lowerSign = negateLower ? -1.0 : 1.0, upperSign = negateUpper ? -1.0 : 1.0;
  for (int i = 1; i <= n; ++i) {
    double *c = (*C)[i];
    const double *l = L[i], *r = R[i];
    for (int j = 1; j < i; ++j) c[j] = lowerSign * l[j];
    c[i] = diagonal(l[i], r[i]);
    for (int j = i + 1; j <= n; ++j) c[j] = upperSign * r[j];
  }
}

}  // namespace

void Sum(const QorMatrixLeft &L, const QorMatrixRight &R, QorMatrix *C) {
  UpperAndLower(
      L, R, false, false, [](double l, double r) { return l + r; }, C, "Sum");
}

void Sum(const QorMatrixRight &R, const QorMatrixLeft &L, QorMatrix *C) {
  UpperAndLower(
      L, R, false, false, [](double l, double r) { return r + l; }, C, "Sum");
}

void Difference(const QorMatrixLeft &L, const QorMatrixRight &R, QorMatrix *C) {
  UpperAndLower(
      L, R, false, true, [](double l, double r) { return l - r; }, C, "Difference");
}

void Difference(const QorMatrixRight &R, const QorMatrixLeft &L, QorMatrix *C) {
  UpperAndLower(
      L, R, true, false, [](double l, double r) { return r - l; }, C, "Difference");
}

// Products with the own transpose

// S(i, j), j <= i, gains T(k, i) T(k, j) for every row k holding both columns, k increasing.
template <class Derived, QorTriangle shape>
void QorMatrixTriangular<Derived, shape>::TransposeTimesSelf(QorMatrixSymmetric *S) const {
  const QorPackedTriangle<shape> &T = this->storage;
  const int n = T.Order();
  ChangeDimensions(n, n, S, 1);
  if (S->Rows() != n) return;
  S->Packed().Clear();
  for (int k = 1; k <= n; ++k) {
    const double *t = T.Row(k);
    const int first = T.FirstColumn(k);
    for (int i = first; i <= T.LastColumn(k); ++i)
      AddMultiple(i - first + 1, t[i], t + first, (*S)[i] + first);
  }
}

// S(i, j), j <= i: rows i and j of T over the columns both hold.
template <class Derived, QorTriangle shape>
void QorMatrixTriangular<Derived, shape>::SelfTimesTranspose(QorMatrixSymmetric *S) const {
  const QorPackedTriangle<shape> &T = this->storage;
  const int n = T.Order();
  ChangeDimensions(n, n, S, 1);
  if (S->Rows() != n) return;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      const int first = std::max(T.FirstColumn(i), T.FirstColumn(j));
      const int last = std::min(T.LastColumn(i), T.LastColumn(j));
      (*S)[i][j] = ArrayDot(last - first + 1, T.Row(i) + first, T.Row(j) + first);
    }
}

template void QorMatrixTriangular<QorMatrixRight, QorTriangle::upper>::TransposeTimesSelf(
    QorMatrixSymmetric *) const;
template void QorMatrixTriangular<QorMatrixRight, QorTriangle::upper>::SelfTimesTranspose(
    QorMatrixSymmetric *) const;
template void QorMatrixTriangular<QorMatrixLeft, QorTriangle::lower>::TransposeTimesSelf(
    QorMatrixSymmetric *) const;
template void QorMatrixTriangular<QorMatrixLeft, QorTriangle::lower>::SelfTimesTranspose(
    QorMatrixSymmetric *) const;
