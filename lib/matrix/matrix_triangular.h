// What the upper and lower triangular matrices (QorMatrixRight, QorMatrixLeft) share: they are
// mirror images, so construction, access, arithmetic, products with vectors, norms and extremes
// are written once over the stored triangle.
#ifndef ORVANUM_MATRIX_MATRIX_TRIANGULAR_H
#define ORVANUM_MATRIX_MATRIX_TRIANGULAR_H

#include <type_traits>

#include "foundation/vector.h"
#include "foundation/vector_results.h"
#include "matrix/packed_triangle.h"

class QorMatrixSymmetric;

// A square triangular matrix of doubles whose other triangle is zero and has no storage.
template <class Derived, QorTriangle shape>
class QorMatrixTriangular : public QorPackedMatrix<Derived, shape> {
  using Base = QorPackedMatrix<Derived, shape>;

 public:
  static constexpr QorTriangle triangle = shape;

  using Base::Base;

  // Checked access. GetValue gives 0 for the other triangle; SetValue and the reference refuse
  // it, which has no storage.
  double GetValue(int i, int j) const {
    if (!IndexFits(i, j, qorKindFunction, "GetValue")) return 0.0;
    return this->storage.Stored(i, j) ? this->storage.Row(i)[j] : 0.0;
  }
  void SetValue(int i, int j, double v) {
    if (!IndexFits(i, j, qorKindFunction, "SetValue")) return;
    if (this->storage.Stored(i, j))
      this->storage.Row(i)[j] = v;
    else if (shape == QorTriangle::upper)
      QorFatalError("%s\ncolumn<row%sSetValue", Derived::classText, qorKindFunction);
    else
      this->Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SetValue");
  }
  // After a report, a harmless element of the thread's own.
  double &operator()(int i, int j);

  // Arithmetic in place; B may be this matrix.
  Derived &operator+=(const Derived &B) {
    if (!this->OrdersDiffer(B, qorKindOperator, "+=")) this->Add(B);
    return Self();
  }
  Derived &operator-=(const Derived &B) {
    if (!this->OrdersDiffer(B, qorKindOperator, "-=")) this->Subtract(B);
    return Self();
  }
  Derived &operator*=(double c) {
    this->Scale(c);
    return Self();
  }
  // A zero divisor is reported by the division kernel and leaves the matrix as it was.
  Derived &operator/=(double c) {
    this->Divide(c);
    return Self();
  }
  Derived operator-() const;

  // Norms and extremes over the stored elements.
  // The order times the largest absolute element.
  double NormTotal() const;
  // The largest absolute row sum.
  double NormInfinity() const;
  double NormRows() const { return NormInfinity(); }
  // The largest absolute column sum.
  double Norm1() const;
  // SqrtSumSqr over the stored elements, which reports an empty matrix.
  double NormFrobenius() const;
  // The largest singular value, of a dense copy.
  double Norm2() const;
  // Without im: the extreme of the stored elements (0 when empty). With im: a scan row by row
  // from (1, 1) and the value 0 (Max, MaxAbs) or QOR_BIG (Min, MinAbs), a strictly better
  // element replacing the current one; its row goes to *im and its column to *jm when given.
  double Max(int *im = nullptr, int *jm = nullptr) const;
  double Min(int *im = nullptr, int *jm = nullptr) const;
  double MaxAbs(int *im = nullptr, int *jm = nullptr) const;
  double MinAbs(int *im = nullptr, int *jm = nullptr) const;

  // The product of the diagonal elements from (1, 1) to (n, n); 1 when empty.
  double Determinant() const;

  // S = T^T T and S = T T^T, S re-sized to the order; only the stored triangle of each factor
  // is read.
  void TransposeTimesSelf(QorMatrixSymmetric *S) const;
  void SelfTimesTranspose(QorMatrixSymmetric *S) const;

  // The products behind the free functions, for operands the caller has checked. y = T x and
  // y = T^T x with y distinct from x; this = A B with this distinct from A and B.
  void ProductInto(const QorVector &x, QorVector *y) const;
  void TransposeProductInto(const QorVector &x, QorVector *y) const;
  void ProductOfTriangles(const Derived &A, const Derived &B);

 private:
  Derived &Self() { return static_cast<Derived &>(*this); }
  bool IndexFits(int i, int j, const char *kind, const char *operation) const;
  template <class Key, class Wins>
  double Extreme(int *im, int *jm, double start, Key key, Wins wins) const;
};

// The triangular kinds, for the free functions below.
template <class T, class = void>
struct QorIsTriangular : std::false_type {};
template <class T>
struct QorIsTriangular<T, std::void_t<decltype(T::triangle)>> : std::true_type {};
template <class T>
using QorIfTriangular = std::enable_if_t<QorIsTriangular<T>::value, int>;

// Free functions of both triangular kinds. Two operands are the same object when their object
// numbers are equal; a result that is also an operand gets the value a distinct one would get.
// Three-argument forms re-size a distinct result and keep its number. After a dimension report
// nothing changes.

// Order rows (rows must equal columns), new storage only when it differs, then every element 0
// unless noZero; the number stays.
template <class T, QorIfTriangular<T> = 0>
void ChangeDimensions(int rows, int columns, T *A, char noZero = 0) {
  A->ChangeDimensions(rows, columns, noZero);
}
// Releases the storage; the number stays.
template <class T, QorIfTriangular<T> = 0>
void MakeEmpty(T *A) {
  A->MakeEmpty();
}
// Exchanges storage and order; numbers and flags stay.
template <class T, QorIfTriangular<T> = 0>
void ExchangeStorage(T *A, T *B) {
  A->ExchangeStorage(B);
}
// Same object, or the same order and the same bytes in every stored element.
template <class T, QorIfTriangular<T> = 0>
bool operator==(const T &A, const T &B) {
  return A.Equals(B);
}
template <class T, QorIfTriangular<T> = 0>
bool operator!=(const T &A, const T &B) {
  return !A.Equals(B);
}

namespace qor_triangular {

// Reports under T's class text when the matrix order and the vector's size differ.
template <class T>
bool SizesDiffer(const T &A, int size, const char *kind, const char *operation) {
  if (A.Columns() == size) return false;
  QorReportError(T::classText, QOR_DIMENSION_CHECK_FAILURE, kind, operation);
  return true;
}

}  // namespace qor_triangular

// C = A + B; A = A + B; B = A + B.
template <class T, QorIfTriangular<T> = 0>
void Sum(const T &A, const T &B, T *C) {
  using qor_vector_results::SameObject;
  if (A.OrdersDiffer(B, qorKindFunction, "Sum")) return;
  if (SameObject(*C, A))
    C->Add(B);
  else if (SameObject(*C, B))
    C->Add(A);
  else
    C->SumOf(A, B);
}
template <class T, QorIfTriangular<T> = 0>
void Sum(T *A, const T &B) {
  *A += B;
}
template <class T, QorIfTriangular<T> = 0>
void Sum(const T &A, T *B) {
  *B += A;
}
template <class T, QorIfTriangular<T> = 0>
T operator+(const T &A, const T &B) {
  return qor_packed_triangle::Temporary<T>([&](T *C) { Sum(A, B, C); });
}

// B = A - B.
template <class T, QorIfTriangular<T> = 0>
void Difference(const T &A, T *B) {
  if (!A.OrdersDiffer(*B, qorKindFunction, "Difference")) B->SubtractFrom(A);
}
// C = A - B; A = A - B.
template <class T, QorIfTriangular<T> = 0>
void Difference(const T &A, const T &B, T *C) {
  using qor_vector_results::SameObject;
  if (A.OrdersDiffer(B, qorKindFunction, "Difference")) return;
  if (SameObject(*C, A))
    C->Subtract(B);
  else if (SameObject(*C, B))
    C->SubtractFrom(A);
  else
    C->DifferenceOf(A, B);
}
template <class T, QorIfTriangular<T> = 0>
void Difference(T *A, const T &B) {
  *A -= B;
}
template <class T, QorIfTriangular<T> = 0>
T operator-(const T &A, const T &B) {
  if (A.OrdersDiffer(B, qorKindOperator, "-")) return T();
  return qor_packed_triangle::Temporary<T>([&](T *C) { C->DifferenceOf(A, B); });
}

// A = -A; B = -A.
template <class T, QorIfTriangular<T> = 0>
void Negation(T *A) {
  A->NegationOf(*A);
}
template <class T, QorIfTriangular<T> = 0>
void Negation(const T &A, T *B) {
  B->NegationOf(A);
}

// A B, triangular like both.
template <class T, QorIfTriangular<T> = 0>
T operator*(const T &A, const T &B) {
  if (A.OrdersDiffer(B, qorKindOperator, "*")) return T();
  return qor_packed_triangle::Temporary<T>([&](T *C) { C->ProductOfTriangles(A, B); });
}
template <class T, QorIfTriangular<T> = 0>
T operator*(double c, const T &A) {
  return qor_packed_triangle::Temporary<T>([&](T *B) { B->ProductOf(c, A); });
}
// A zero divisor is reported by the division kernel and gives an empty matrix.
template <class T, QorIfTriangular<T> = 0>
T operator/(const T &A, double c) {
  return qor_packed_triangle::Temporary<T>([&](T *B) { B->QuotientOf(A, c); });
}

// Products with vectors: y = T x, x = T x, y = T^T x, x = T^T x.
template <class T, QorIfTriangular<T> = 0>
void Product(const T &A, const QorVector &x, QorVector *y) {
  if (qor_triangular::SizesDiffer(A, x.Size(), qorKindFunction, "Product")) return;
  qor_vector_results::IntoResult(qor_vector_results::SameObject(x, *y), y,
                                 [&](QorVector *result) { A.ProductInto(x, result); });
}
template <class T, QorIfTriangular<T> = 0>
void Product(const T &A, QorVector *x) {
  Product(A, *x, x);
}
template <class T, QorIfTriangular<T> = 0>
void TProduct(const T &A, const QorVector &x, QorVector *y) {
  if (qor_triangular::SizesDiffer(A, x.Size(), qorKindFunction, "TProduct")) return;
  qor_vector_results::IntoResult(qor_vector_results::SameObject(x, *y), y,
                                 [&](QorVector *result) { A.TransposeProductInto(x, result); });
}
template <class T, QorIfTriangular<T> = 0>
void TProduct(const T &A, QorVector *x) {
  TProduct(A, *x, x);
}
template <class T, QorIfTriangular<T> = 0>
QorVector operator*(const T &A, const QorVector &x) {
  return qor_vector_results::Temporary([&](QorVector *y) {
    if (!qor_triangular::SizesDiffer(A, x.Size(), qorKindOperator, "*")) A.ProductInto(x, y);
  });
}
// T^T x.
template <class T, QorIfTriangular<T> = 0>
QorVector operator%(const T &A, const QorVector &x) {
  return qor_vector_results::Temporary([&](QorVector *y) { TProduct(A, x, y); });
}

#endif
