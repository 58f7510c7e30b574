// Arithmetic of QorVector: element loops through the array kernels, whose order of summation
// fixes the results, and aliasing recognised by object numbers.
#include <algorithm>
#include <climits>

#include "foundation/array_kernels.h"
#include "foundation/vector.h"
#include "foundation/vector_results.h"

using namespace qor_vector_results;

namespace {

const char *const classText = "QorVector class\n";

// Checked before anything is re-sized, so that a refused division leaves the result as it was.
bool ZeroDivisor(double c) {
  if (c != 0.0) return false;
  QorFatalError("%s", "Division with 0.");
  return true;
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
