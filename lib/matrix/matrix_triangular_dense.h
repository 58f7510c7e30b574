// Triangular matrices (QorMatrixRight, QorMatrixLeft) with dense ones: sums, differences and
// products with either operand transposed, an upper and a lower triangle into a dense matrix,
// and the products of a triangle with its own transpose (members of the triangular classes).
// Every loop runs over the stored triangle only, and each element of a product is summed from
// 0 in increasing order of its index of summation, as a dense product with the zeros written
// out would sum it.
#ifndef ORVANUM_MATRIX_MATRIX_TRIANGULAR_DENSE_H
#define ORVANUM_MATRIX_MATRIX_TRIANGULAR_DENSE_H

#include "matrix/matrix.h"
#include "matrix/matrix_left.h"
#include "matrix/matrix_right.h"

// The kernels behind the free functions, for operands and results the caller has checked and
// sized; a result is never an operand.
namespace qor_triangular_dense {

template <QorTriangle shape>
struct Kernels {
  using Triangle = QorPackedTriangle<shape>;

  // C += T, C -= T, C = T - C on a square C of T's order (the last negating C outside T).
  static void AddTriangle(const Triangle &T, QorMatrix *C);
  static void SubtractTriangle(const Triangle &T, QorMatrix *C);
  static void TriangleMinus(const Triangle &T, QorMatrix *C);

  // C = T B or T^T B (n x columns(B)); C = A T or A^T T (rows(A) or columns(A) x n); C = T B^T
  // (n x rows(B)) or A T^T (rows(A) x n).
  static void TriangleTimesDense(const Triangle &T, bool transposed, const QorMatrix &B,
                                 QorMatrix *C);
  static void DenseTimesTriangle(const QorMatrix &A, bool transposed, const Triangle &T,
                                 QorMatrix *C);
  static void TriangleTimesDenseTransposed(const Triangle &T, const QorMatrix &B, QorMatrix *C);
  static void DenseTimesTriangleTransposed(const QorMatrix &A, const Triangle &T, QorMatrix *C);
};

extern template struct Kernels<QorTriangle::upper>;
extern template struct Kernels<QorTriangle::lower>;

// The kernels of a triangular class.
template <class T>
using KernelsOf = Kernels<T::triangle>;

// The operand's order checked (T's class text, "\nDimension check failure\n"), then the
// product into C, through a copy of the dense operand when C is that operand.
template <class Compute>
void ProductInto(const char *classText, bool differ, const char *operation, const QorMatrix &D,
                 QorMatrix *C, Compute compute) {
  if (differ) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
    return;
  }
  if (D.GetObjectNumber() == C->GetObjectNumber()) {
    const QorMatrix copy(D);
    compute(copy, C);
  } else {
    compute(D, C);
  }
}

// The sums and differences want a square A of T's order (else "\nIndex out of range\n"); C
// becomes A unless it is A.
template <class T>
bool SquareCopied(const QorMatrix &A, const T &B, QorMatrix *C, const char *operation) {
  if (A.Columns() != B.Rows() || A.Columns() != A.Rows()) {
    QorReportError(T::classText, QOR_INDEX_OUT_OF_RANGE, qorKindFunction, operation);
    return false;
  }
  if (A.GetObjectNumber() != C->GetObjectNumber()) *C = A;
  return C->Rows() == A.Rows() && C->Columns() == A.Columns();
}

}  // namespace qor_triangular_dense

// Sums and differences of a dense A and a triangular B. A three-argument form works on A in
// place when C is A, otherwise it assigns C = A and changes C.

// C = A + B = B + A; A = A + B = B + A.
template <class T, QorIfTriangular<T> = 0>
void Sum(const QorMatrix &A, const T &B, QorMatrix *C) {
  if (qor_triangular_dense::SquareCopied(A, B, C, "Sum"))
    qor_triangular_dense::KernelsOf<T>::AddTriangle(B.Packed(), C);
}
template <class T, QorIfTriangular<T> = 0>
void Sum(QorMatrix *A, const T &B) {
  Sum(*A, B, A);
}
template <class T, QorIfTriangular<T> = 0>
void Sum(const T &B, const QorMatrix &A, QorMatrix *C) {
  Sum(A, B, C);
}
template <class T, QorIfTriangular<T> = 0>
void Sum(const T &B, QorMatrix *A) {
  Sum(*A, B, A);
}
// C = A - B; A = A - B.
template <class T, QorIfTriangular<T> = 0>
void Difference(const QorMatrix &A, const T &B, QorMatrix *C) {
  if (qor_triangular_dense::SquareCopied(A, B, C, "Difference"))
    qor_triangular_dense::KernelsOf<T>::SubtractTriangle(B.Packed(), C);
}
template <class T, QorIfTriangular<T> = 0>
void Difference(QorMatrix *A, const T &B) {
  Difference(*A, B, A);
}
// C = B - A; A = B - A.
template <class T, QorIfTriangular<T> = 0>
void Difference(const T &B, const QorMatrix &A, QorMatrix *C) {
  if (qor_triangular_dense::SquareCopied(A, B, C, "Difference"))
    qor_triangular_dense::KernelsOf<T>::TriangleMinus(B.Packed(), C);
}
template <class T, QorIfTriangular<T> = 0>
void Difference(const T &B, QorMatrix *A) {
  Difference(B, *A, A);
}

// Products with a dense matrix. A result that is the dense operand gets the value a distinct
// one would get; any other is re-sized and keeps its number. The two-argument forms put the
// result into their pointer argument.

// C = A T; C = T B.
template <class T, QorIfTriangular<T> = 0>
void Product(const QorMatrix &A, const T &R, QorMatrix *C) {
  qor_triangular_dense::ProductInto(T::classText, A.Columns() != R.Rows(), "Product", A, C,
                                    [&](const QorMatrix &D, QorMatrix *P) {
                                      qor_triangular_dense::KernelsOf<T>::DenseTimesTriangle(
                                          D, false, R.Packed(), P);
                                    });
}
template <class T, QorIfTriangular<T> = 0>
void Product(const T &R, const QorMatrix &B, QorMatrix *C) {
  qor_triangular_dense::ProductInto(
      T::classText, B.Rows() != R.Rows(), "Product", B, C, [&](const QorMatrix &D, QorMatrix *P) {
        qor_triangular_dense::KernelsOf<T>::TriangleTimesDense(R.Packed(), false, D, P);
      });
}
// C = A^T T; C = T^T B.
template <class T, QorIfTriangular<T> = 0>
void TProduct(const QorMatrix &A, const T &R, QorMatrix *C) {
  qor_triangular_dense::ProductInto(
      T::classText, A.Rows() != R.Rows(), "TProduct", A, C, [&](const QorMatrix &D, QorMatrix *P) {
        qor_triangular_dense::KernelsOf<T>::DenseTimesTriangle(D, true, R.Packed(), P);
      });
}
template <class T, QorIfTriangular<T> = 0>
void TProduct(const T &R, const QorMatrix &B, QorMatrix *C) {
  qor_triangular_dense::ProductInto(
      T::classText, B.Rows() != R.Rows(), "TProduct", B, C, [&](const QorMatrix &D, QorMatrix *P) {
        qor_triangular_dense::KernelsOf<T>::TriangleTimesDense(R.Packed(), true, D, P);
      });
}
// C = A T^T; C = T B^T.
template <class T, QorIfTriangular<T> = 0>
void ProductT(const QorMatrix &A, const T &R, QorMatrix *C) {
  qor_triangular_dense::ProductInto(
      T::classText, A.Columns() != R.Rows(), "ProductT", A, C,
      [&](const QorMatrix &D, QorMatrix *P) {
        qor_triangular_dense::KernelsOf<T>::DenseTimesTriangleTransposed(D, R.Packed(), P);
      });
}
template <class T, QorIfTriangular<T> = 0>
void ProductT(const T &R, const QorMatrix &B, QorMatrix *C) {
  qor_triangular_dense::ProductInto(
      T::classText, B.Columns() != R.Rows(), "ProductT", B, C,
      [&](const QorMatrix &D, QorMatrix *P) {
        qor_triangular_dense::KernelsOf<T>::TriangleTimesDenseTransposed(R.Packed(), D, P);
      });
}
// A = A T, A^T T, A T^T.
template <class T, QorIfTriangular<T> = 0>
void Product(QorMatrix *A, const T &R) {
  Product(*A, R, A);
}
template <class T, QorIfTriangular<T> = 0>
void TProduct(QorMatrix *A, const T &R) {
  TProduct(*A, R, A);
}
template <class T, QorIfTriangular<T> = 0>
void ProductT(QorMatrix *A, const T &R) {
  ProductT(*A, R, A);
}
// B = T B, T^T B, T B^T.
template <class T, QorIfTriangular<T> = 0>
void Product(const T &R, QorMatrix *B) {
  Product(R, *B, B);
}
template <class T, QorIfTriangular<T> = 0>
void TProduct(const T &R, QorMatrix *B) {
  TProduct(R, *B, B);
}
template <class T, QorIfTriangular<T> = 0>
void ProductT(const T &R, QorMatrix *B) {
  ProductT(R, *B, B);
}

// An upper and a lower triangle of one order into the dense n x n C: the sum (either order),
// L - R and R - L.
void Sum(const QorMatrixLeft &L, const QorMatrixRight &R, QorMatrix *C);
void Sum(const QorMatrixRight &R, const QorMatrixLeft &L, QorMatrix *C);
void Difference(const QorMatrixLeft &L, const QorMatrixRight &R, QorMatrix *C);
void Difference(const QorMatrixRight &R, const QorMatrixLeft &L, QorMatrix *C);

#endif
