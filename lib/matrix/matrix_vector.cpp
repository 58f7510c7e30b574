// The products of a dense matrix with vectors, A x (x dense or sparse), A^T x and x y^T, and a
// vector assigned the elements of a matrix. Errors are reported under the vector's class text, as
// for the rest of the vector arithmetic.
#include <algorithm>
#include <functional>

#include "foundation/array_kernels.h"
#include "foundation/threads.h"
#include "foundation/vector_results.h"
#include "foundation/vector_sparse.h"
#include "matrix/matrix.h"

using namespace qor_vector_results;

namespace {

// The rows of A one kernel call handles together.
constexpr int rowGroup = 8;

// y = A x with distinct x and y. Each y[i] is one thread's whole dot product, so the result does
// not depend on the number of threads; groups of rows are split among threads where the product
// pays for a region.
void MatrixTimesVector(const QorMatrix &A, const QorVector &x, QorVector *y) {
  const int r = A.Rows(), c = A.Columns();
  if (!ResizedTo(r, y)) return;
  const double *xs = x.FirstElementAddress();
  double *ys = y->FirstElementAddress();
  const int groups = (r + rowGroup - 1) / rowGroup;
  QorParallelRows(1, groups, static_cast<long long>(r) * c, [&](int firstGroup, int lastGroup) {
    for (int g = firstGroup - 1; g < lastGroup; ++g) {
      const int first = g * rowGroup, count = std::min(rowGroup, r - first);
      const double *rows[rowGroup];
      for (int k = 0; k < count; ++k) rows[k] = A.RowAddress(first + 1 + k);
      ArrayDots(count, c, rows, xs, ys + first);
    }
  });
}

// Columns first .. last - 1 (0-based) of y = A^T x: the terms of the rows with x[i] != 0, in
// increasing i.
void TransposeTimesVectorColumns(const QorMatrix &A, const QorVector &x, int first, int last,
                                 double *ys) {
  QorRowTerms sum(ys + first, last - first);
  for (int i = 1; i <= A.Rows(); ++i)
    if (x[i] != 0.0) sum.Add(A.RowAddress(i) + first, x[i]);
  sum.Flush();
}

// y = A^T x with distinct x and y. Each y[j] takes its terms in increasing i from one thread, so
// the result does not depend on the number of threads; the threads' shares of y are stretches
// of eight elements, so that they seldom write to one cache line.
void TransposeTimesVector(const QorMatrix &A, const QorVector &x, QorVector *y) {
  const int r = A.Rows(), c = A.Columns();
  if (!ResizedTo(c, y, 0)) return;
  double *ys = y->FirstElementAddress();
  constexpr int line = 8;
  const int lines = (c + line - 1) / line;
  QorParallelRows(1, lines, static_cast<long long>(r) * c, [&](int first, int last) {
    TransposeTimesVectorColumns(A, x, (first - 1) * line, std::min(c, last * line), ys);
  });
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

}  // namespace

QorVector &QorVector::operator=(const QorMatrix &A) {
  AssignElements(A.Rows() * A.Columns(), A.FirstElementAddress());
  return *this;
}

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

// Each row sums over the stored elements of x only, in their order.
void Product(const QorMatrix &A, const QorVectorSparse &x, QorVector *y) {
  if (A.Columns() != x.Dimension()) {
    QorReportError("QorVectorSparse class\n", QOR_DIMENSION_CHECK_FAILURE, qorKindFunction,
                   "Product(A,x,&y)");
    return;
  }
  const QorVectorInt &positions = x.Positions();
  const QorVector &values = x.Values();
  if (!ResizedTo(A.Rows(), y)) return;
  for (int i = 1; i <= A.Rows(); i++) {
    const double *row = A[i];
    double sum = 0;
    for (int k = 1; k <= x.Count(); k++) sum += row[positions[k]] * values[k];
    (*y)[i] = sum;
  }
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
