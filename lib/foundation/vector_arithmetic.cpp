// Arithmetic of QorVector: element loops through the array kernels, whose order of summation
// fixes the results, and aliasing recognised by object numbers.
#include <algorithm>
#include <climits>
#include <functional>

#include "foundation/array_kernels.h"
#include "foundation/program_profile.h"
#include "foundation/vector.h"
#include "matrix/matrix.h"

namespace {

const char *const classText = "QorVector class\n";

bool SameObject(const QorVector &a, const QorVector &b) {
  return a.GetObjectNumber() == b.GetObjectNumber();
}

// Reports the operation's dimension failure when the two sizes differ.
bool DimensionsDiffer(int a, int b, const char *kind, const char *operation) {
  if (a == b) return false;
  QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, kind, operation);
  return true;
}

// Checked before anything is re-sized, so that a refused division leaves the result as it was.
bool ZeroDivisor(double c) {
  if (c != 0.0) return false;
  QorFatalError("%s", "Division with 0.");
  return true;
}

// v given n elements; false when v cannot take them (a view, no room).
bool ResizedTo(int n, QorVector *v, char noZero = 1) {
  ChangeDimensions(n, v, noZero);
  return v->Size() == n;
}

// y = A x with distinct x and y. Each y[i] is one thread's whole dot product, so the result does
// not depend on the number of threads; the loop forks in every program built for threads.
void MatrixTimesVector(const QorMatrix &A, const QorVector &x, QorVector *y) {
  const int r = A.Rows(), c = A.Columns();
  if (!ResizedTo(r, y)) return;
  const double *xs = x.FirstElementAddress();
  double *ys = y->Elements();
#pragma omp parallel for schedule(static) if (qorProgramProfile.openMP)
  for (int i = 1; i <= r; ++i) ys[i] = ArrayDot(c, A.RowAddress(i), xs);
}

// y += a xi, element after element.
void AddMultiple(int n, const double *a, double xi, double *y) {
  for (int j = 0; j < n; ++j) y[j] += a[j] * xi;
}

// y = A^T x with distinct x and y, row after row; rows with x[i] == 0 are skipped.
void TransposeTimesVector(const QorMatrix &A, const QorVector &x, QorVector *y) {
  const int r = A.Rows(), c = A.Columns();
  if (!ResizedTo(c, y, 0)) return;
  double *ys = y->FirstElementAddress();
  for (int i = 1; i <= r; ++i)
    if (x[i] != 0.0) AddMultiple(c, A.RowAddress(i), x[i], ys);
}

// A result that is also an input is computed aside and then exchanged in.
void IntoResult(bool isInput, QorVector *y, const std::function<void(QorVector *)> &compute) {
  if (!isInput) {
    compute(y);
    return;
  }
  QorVector result('*', 0);
  compute(&result);
  ExchangeStorage(&result, y);
}

// True when v's elements lie in A's block (v is a view of A).
bool LooksInto(const QorVector &v, const QorMatrix &A) {
  const double *first = A.FirstElementAddress();
  const double *element = v.FirstElementAddress();
  if (first == nullptr || element == nullptr) return false;
  const double *end = first + static_cast<size_t>(A.Rows()) * A.Columns();
  return std::less_equal<const double *>()(first, element) &&
         std::less<const double *>()(element, end);
}

// What every operator returning a vector does: marker constructor, fill, mark.
QorVector Temporary(const std::function<void(QorVector *)> &fill) {
  QorVector result('*', 0);
  fill(&result);
  result.MarkTemporary();
  return result;
}

}  // namespace

// In place

QorVector &QorVector::operator+=(const QorVector &v) {
  if (!DimensionsDiffer(dimensions, v.dimensions, qorKindOperator, "+="))
    ArraySum(dimensions, FirstElementAddress(), v.FirstElementAddress());
  return *this;
}

// A vector taken from itself is 0, also where an element is infinite or NaN.
QorVector &QorVector::operator-=(const QorVector &v) {
  if (DimensionsDiffer(dimensions, v.dimensions, qorKindOperator, "-=")) return *this;
  if (SameObject(*this, v))
    SetZeroFromTo(1, dimensions);
  else
    ArrayDifference(dimensions, FirstElementAddress(), v.FirstElementAddress());
  return *this;
}

QorVector &QorVector::operator*=(double c) {
  ArrayProduct(dimensions, c, FirstElementAddress());
  return *this;
}

QorVector &QorVector::operator/=(double c) {
  if (!ZeroDivisor(c)) ArrayDivision(dimensions, FirstElementAddress(), c);
  return *this;
}

QorVector QorVector::operator-() const {
  return Temporary([this](QorVector *y) { Negation(*this, y); });
}

void Sum(const QorVector &x, QorVector *y) { *y += x; }

void Sum(QorVector *x, const QorVector &y) { *x += y; }

void Difference(QorVector *x, const QorVector &y) { *x -= y; }

void Difference(const QorVector &x, QorVector *y) {
  if (!DimensionsDiffer(x.Size(), y->Size(), qorKindFunction, "Difference"))
    ArrayDifferenceInSecond(x.Size(), x.FirstElementAddress(), y->FirstElementAddress());
}

void Negation(QorVector *x) { Negation(*x, x); }

void Product(double c, QorVector *x) { *x *= c; }

void Division(QorVector *x, double c) { *x /= c; }

// Into a result

void Sum(const QorVector &x, const QorVector &y, QorVector *z) {
  if (DimensionsDiffer(x.Size(), y.Size(), qorKindFunction, "Sum")) return;
  if (SameObject(*z, x))
    *z += y;
  else if (SameObject(*z, y))
    *z += x;
  else if (ResizedTo(x.Size(), z))
    ArraySum(x.Size(), x.FirstElementAddress(), y.FirstElementAddress(), z->FirstElementAddress());
}

void Difference(const QorVector &x, const QorVector &y, QorVector *z) {
  if (DimensionsDiffer(x.Size(), y.Size(), qorKindFunction, "Difference")) return;
  if (SameObject(*z, x))
    *z -= y;
  else if (SameObject(*z, y))
    Difference(x, z);
  else if (ResizedTo(x.Size(), z))
    ArrayDifference(x.Size(), x.FirstElementAddress(), y.FirstElementAddress(),
                    z->FirstElementAddress());
}

void Negation(const QorVector &x, QorVector *y) {
  const int n = x.Size();
  if (!SameObject(x, *y) && !ResizedTo(n, y)) return;
  const double *source = x.FirstElementAddress();
  double *target = y->FirstElementAddress();
  for (int i = 0; i < n; ++i) target[i] = -source[i];
}

void Product(double c, const QorVector &x, QorVector *y) {
  if (SameObject(x, *y))
    *y *= c;
  else if (ResizedTo(x.Size(), y))
    ArrayProduct(x.Size(), c, x.FirstElementAddress(), y->FirstElementAddress());
}

void Division(const QorVector &x, double c, QorVector *y) {
  if (ZeroDivisor(c)) return;
  if (SameObject(x, *y))
    *y /= c;
  else if (ResizedTo(x.Size(), y))
    ArrayDivision(x.Size(), x.FirstElementAddress(), c, y->FirstElementAddress());
}

void ElementByElementProduct(const QorVector &x, const QorVector &y, QorVector *z) {
  if (DimensionsDiffer(x.Size(), y.Size(), qorKindFunction, "ElementByElementProduct")) return;
  IntoResult(SameObject(*z, x) || SameObject(*z, y), z, [&](QorVector *result) {
    if (!ResizedTo(x.Size(), result)) return;
    for (int i = 1; i <= x.Size(); ++i) (*result)[i] = y[i] * x[i];
  });
}

// With a matrix

// A result that is a view of A is also computed aside: A is read whole before it changes.
void Product(const QorMatrix &A, const QorVector &x, QorVector *y) {
  if (DimensionsDiffer(A.Columns(), x.Size(), qorKindOperator, "Product")) return;
  IntoResult(SameObject(x, *y) || LooksInto(*y, A), y,
             [&](QorVector *result) { MatrixTimesVector(A, x, result); });
}

void Product(const QorMatrix &A, QorVector *x) { Product(A, *x, x); }

void TProduct(const QorMatrix &A, const QorVector &x, QorVector *y) {
  if (DimensionsDiffer(A.Rows(), x.Size(), qorKindFunction, "TProduct")) return;
  IntoResult(SameObject(x, *y) || LooksInto(*y, A), y,
             [&](QorVector *result) { TransposeTimesVector(A, x, result); });
}

void TProduct(const QorMatrix &A, QorVector *x) { TProduct(A, *x, x); }

// Scalar and outer products

void TProduct(const QorVector &x, const QorVector &y, double *result) {
  if (!DimensionsDiffer(x.Size(), y.Size(), qorKindFunction, "TProduct"))
    *result = ArrayDot(x.Size(), x.FirstElementAddress(), y.FirstElementAddress());
}

double TProduct(const QorVector &x, const QorVector &y) {
  double result = 0.0;
  TProduct(x, y, &result);
  return result;
}

double Dot(const QorVector &x, const QorVector &y) { return TProduct(x, y); }

// A view of A among the factors is read before A's storage changes.
void ProductT(const QorVector &x, const QorVector &y, QorMatrix *A) {
  if (LooksInto(x, *A) || LooksInto(y, *A)) {
    QorMatrix result('*', 0, 0);
    ProductT(x, y, &result);
    ExchangeStorage(&result, A);
    return;
  }
  const int n = x.Size(), m = y.Size();
  ChangeDimensions(n, m, A, 1);
  // Rows differ when a factor is empty (A is then 0 x 0) or the storage could not be had.
  if (A->Rows() != n) return;
  for (int i = 1; i <= n; ++i) ArrayProduct(m, x[i], y.FirstElementAddress(), A->RowAddress(i));
}

// Returning a temporary

QorVector operator+(const QorVector &x, const QorVector &y) {
  return Temporary([&](QorVector *z) { Sum(x, y, z); });
}

QorVector operator-(const QorVector &x, const QorVector &y) {
  return Temporary([&](QorVector *z) { Difference(x, y, z); });
}

QorVector operator*(double c, const QorVector &x) {
  return Temporary([&](QorVector *y) { Product(c, x, y); });
}

QorVector operator/(const QorVector &x, double c) {
  return Temporary([&](QorVector *y) { Division(x, c, y); });
}

QorVector operator*(const QorMatrix &A, const QorVector &x) {
  return Temporary([&](QorVector *y) { Product(A, x, y); });
}

QorVector TProduct(const QorMatrix &A, const QorVector &x) {
  return Temporary([&](QorVector *y) { TProduct(A, x, y); });
}

QorMatrix ProductT(const QorVector &x, const QorVector &y) {
  QorMatrix result('*', 0, 0);
  ProductT(x, y, &result);
  result.MarkTemporary();
  return result;
}

QorVector Concatenate(const QorVector &a, const QorVector &b) {
  return Temporary([&](QorVector *c) {
    long long n = static_cast<long long>(a.Size()) + b.Size();
    if (n > INT_MAX) {
      QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, "Initialize");
      return;
    }
    if (!ResizedTo(static_cast<int>(n), c)) return;
    std::copy_n(a.FirstElementAddress(), a.Size(), c->FirstElementAddress());
    std::copy_n(b.FirstElementAddress(), b.Size(), c->FirstElementAddress() + a.Size());
  });
}
