// Extremes of the dense matrix classes (QorMatrix, QorMatrixInt): of the whole matrix, of one
// row or column, and of every row or column. Internal to the library.
#ifndef ORVANUM_MATRIX_ROW_TABLE_EXTREMES_H
#define ORVANUM_MATRIX_ROW_TABLE_EXTREMES_H

#include <cstddef>

#include "matrix/row_table.h"

enum class QorExtreme { max, maxAbs, min, minAbs };

// The operations over the public interface of a dense matrix class; `classText` heads the
// reports. The first position wins a tie; an absolute extreme is returned as the absolute
// value; an empty matrix or line gives 0 and leaves the positions alone.
template <class Matrix>
class QorRowTableExtremes {
 public:
  using T = std::remove_pointer_t<decltype(std::declval<Matrix &>().FirstElementAddress())>;

  constexpr explicit QorRowTableExtremes(const char *classText) : classText(classText) {}

  // The array kernel of the kind on all elements in row order; its 0-based position k is the
  // element (k / columns + 1, k mod columns + 1).
  static T Whole(const Matrix &A, QorExtreme kind, int *i, int *j) {
    const int n = A.Rows() * A.Columns();
    if (n < 1) return T();
    int k = 0;
    T value = Kernel(kind, n, A.FirstElementAddress(), &k);
    qor_vector_storage::SetIfGiven(i, k / A.Columns() + 1);
    qor_vector_storage::SetIfGiven(j, k % A.Columns() + 1);
    return value;
  }
  // Row i (column j) scanned from its first element; a later element replaces the extreme only
  // when strictly beyond it. An index outside the matrix is reported and gives 0.
  T Row(const Matrix &A, int i, QorExtreme kind, int *jm, const char *operation) const {
    if (!Fits(i, A.Rows(), operation)) return T();
    return Line(A.RowAddress(i), A.Columns(), 1, kind, jm);
  }
  T Column(const Matrix &A, int j, QorExtreme kind, int *im, const char *operation) const {
    if (!Fits(j, A.Columns(), operation)) return T();
    return Line(A.FirstElementAddress() + j - 1, A.Rows(), A.Columns(), kind, im);
  }
  // m[i] and positions[i] for every row (column), both re-sized and cleared first.
  template <class Vector>
  static void EachRow(const Matrix &A, QorExtreme kind, Vector *m, QorVectorInt *positions) {
    if (!Prepared(A.Rows(), m, positions)) return;
    for (int i = 1; i <= A.Rows(); ++i)
      (*m)[i] = Line(A.RowAddress(i), A.Columns(), 1, kind, &(*positions)[i]);
  }
  template <class Vector>
  static void EachColumn(const Matrix &A, QorExtreme kind, Vector *m, QorVectorInt *positions) {
    if (!Prepared(A.Columns(), m, positions)) return;
    for (int j = 1; j <= A.Columns(); ++j)
      (*m)[j] =
          Line(A.FirstElementAddress() + j - 1, A.Rows(), A.Columns(), kind, &(*positions)[j]);
  }

 private:
  static T Kernel(QorExtreme kind, int n, const T *x, int *k) {
    switch (kind) {
      case QorExtreme::max:
        return ArrayMax(n, x, k);
      case QorExtreme::maxAbs:
        return ArrayMaxAbs(n, x, k);
      case QorExtreme::min:
        return ArrayMin(n, x, k);
      case QorExtreme::minAbs:
        break;
    }
    return ArrayMinAbs(n, x, k);
  }
  // n elements `stride` apart from `first`; the 1-based place of the extreme in *position.
  static T Line(const T *first, int n, std::ptrdiff_t stride, QorExtreme kind, int *position) {
    if (n < 1) return T();
    const bool absolute = kind == QorExtreme::maxAbs || kind == QorExtreme::minAbs;
    const bool largest = kind == QorExtreme::max || kind == QorExtreme::maxAbs;
    auto value = [&](int l) {
      return absolute ? Abs(first[(l - 1) * stride]) : first[(l - 1) * stride];
    };
    T extreme = value(1);
    int at = 1;
    for (int l = 2; l <= n; ++l) {
      T x = value(l);
      if (largest ? x > extreme : x < extreme) {
        extreme = x;
        at = l;
      }
    }
    qor_vector_storage::SetIfGiven(position, at);
    return extreme;
  }
  template <class Vector>
  static bool Prepared(int n, Vector *m, QorVectorInt *positions) {
    ChangeDimensions(n, m);
    ChangeDimensions(n, positions);
    return m->Size() == n && positions->Size() == n;
  }
  bool Fits(int i, int n, const char *operation) const {
    if (i >= 1 && i <= n) return true;
    QorReportError(classText, QOR_INDEX_OUT_OF_RANGE, qorKindFunction, operation);
    return false;
  }

  const char *classText;
};

#endif
