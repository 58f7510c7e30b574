// Products of QorMatrixBand with scalars, vectors, dense matrices and band matrices. Each element
// of a product is cleared and then receives its terms a_ij b_jk in increasing j; the matrix
// products work row by row of the result, so that splitting the rows among threads changes
// nothing in the result.
#include <algorithm>
#include <utility>

#include "foundation/array_kernels.h"
#include "foundation/threads.h"
#include "foundation/vector_results.h"
#include "matrix/matrix_band.h"

using qor_vector_results::IntoResult;
using qor_vector_results::ResizedTo;
using qor_vector_results::SameObject;

namespace {

const char *const classText = "QorMatrixBand class\n";

bool Refused(bool differ, const char *operation) {
  if (differ) QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
  return differ;
}

// The most elements a row of A holds.
long long Width(const QorMatrixBand &A) { return A.Lower() + A.Upper() + 1; }

// y[k] += a x[k] for k < n, element after element. There is no reduction, so vector lanes
// perform exactly the scalar operations.
inline void AddMultiple(int n, double a, const double *__restrict x, double *__restrict y) {
#pragma omp simd
  for (int k = 0; k < n; ++k) y[k] += a * x[k];
}

// The matrix products: rows x columns of the result cleared, then rows(result, first, last)
// fills its rows, split among threads where `operations` multiply-adds pay for a region. When C
// is also an input, the result is filled aside and exchanged in.
template <class Rows>
void IntoMatrix(bool alias, int rows, int columns, long long operations, QorMatrix *C,
                Rows rowsOf) {
  QorMatrix local;
  QorMatrix *result = alias ? &local : C;
  ChangeDimensions(rows, columns, result);
  if (rows < 1 || columns < 1 || result->Rows() != rows || result->Columns() != columns) return;
  QorParallelRows(1, rows, operations, [&](int first, int last) { rowsOf(result, first, last); });
  if (alias) ExchangeStorage(C, &local);
}

}  // namespace

// Scalar products

void Product(double c, const QorMatrixBand &A, QorMatrixBand *B) {
  if (!SameObject(A, *B)) *B = A;
  if (B->band.size > 1) ArrayProduct(B->band.size - 1, c, B->band.Block() + 1);
}

void Product(double c, QorMatrixBand *A) { Product(c, *A, A); }

// Vector products

void Product(const QorMatrixBand &A, const QorVector &x, QorVector *y) {
  if (Refused(x.Size() != A.Columns(), "Product")) return;
  IntoResult(SameObject(x, *y), y, [&](QorVector *result) {
    if (!ResizedTo(A.Rows(), result)) return;
    double *out = result->Elements();
    const double *in = x.Elements();
    for (int i = 1; i <= A.Rows(); ++i) {
      const int first = A.FirstColumn(i);
      out[i] = ArrayDot(A.LastColumn(i) - first + 1, A[i] + first, in + first);
    }
  });
}

void Product(const QorMatrixBand &A, QorVector *x) { Product(A, *x, x); }

void TProduct(const QorMatrixBand &A, const QorVector &x, QorVector *y) {
  if (Refused(x.Size() != A.Rows(), "TProduct")) return;
  IntoResult(SameObject(x, *y), y, [&](QorVector *result) {
    if (!ResizedTo(A.Columns(), result, 0)) return;
    double *out = result->Elements();
    for (int i = 1; i <= A.Rows(); ++i) {
      const int first = A.FirstColumn(i);
      AddMultiple(A.LastColumn(i) - first + 1, x[i], A[i] + first, out + first);
    }
  });
}

void TProduct(const QorMatrixBand &A, QorVector *x) { TProduct(A, *x, x); }

// Dense and band factors. Row i of A B is the sum over j of a_ij times row j of B, restricted to
// the columns where row j of B can be nonzero.

void Product(const QorMatrix &A, const QorMatrixBand &B, QorMatrix *C) {
  if (Refused(A.Columns() != B.Rows(), "Product")) return;
  const long long operations = static_cast<long long>(A.Rows()) * A.Columns() * Width(B);
  IntoMatrix(SameObject(A, *C), A.Rows(), B.Columns(), operations, C,
             [&](QorMatrix *R, int first, int last) {
               for (int i = first; i <= last; ++i) {
                 const double *a = A[i];
                 double *c = (*R)[i];
                 for (int j = 1; j <= A.Columns(); ++j) {
                   const int k = B.FirstColumn(j);
                   AddMultiple(B.LastColumn(j) - k + 1, a[j], B[j] + k, c + k);
                 }
               }
             });
}

void Product(QorMatrix *A, const QorMatrixBand &B) { Product(*A, B, A); }

void Product(const QorMatrixBand &A, const QorMatrix &B, QorMatrix *C) {
  if (Refused(A.Columns() != B.Rows(), "Product")) return;
  const long long operations = static_cast<long long>(A.Rows()) * Width(A) * B.Columns();
  IntoMatrix(SameObject(B, *C), A.Rows(), B.Columns(), operations, C,
             [&](QorMatrix *R, int first, int last) {
               for (int i = first; i <= last; ++i) {
                 QorRowTerms sum(R->RowAddress(i), B.Columns());
                 for (int j = A.FirstColumn(i); j <= A.LastColumn(i); ++j)
                   sum.Add(B.RowAddress(j), A[i][j]);
                 sum.Flush();
               }
             });
}

void Product(const QorMatrixBand &A, QorMatrix *B) { Product(A, *B, B); }

// The widths of C are those of A and B added, so every term a_ij b_jk lands in C's band.
void Product(const QorMatrixBand &A, const QorMatrixBand &B, QorMatrixBand *C) {
  if (Refused(A.Columns() != B.Rows(), "Product")) return;
  if (SameObject(A, *C) || SameObject(B, *C)) {
    QorMatrixBand local;
    Product(A, B, &local);
    ExchangeStorage(C, &local);
    return;
  }
  const int n = A.Rows();
  C->Reinitialize(n, n, A.Lower() + B.Lower(), A.Upper() + B.Upper());
  if (C->Rows() != n) return;
  QorParallelRows(1, n, static_cast<long long>(n) * Width(A) * Width(B), [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      double *c = (*C)[i];
      for (int j = A.FirstColumn(i); j <= A.LastColumn(i); ++j) {
        const int k = B.FirstColumn(j);
        AddMultiple(B.LastColumn(j) - k + 1, A[i][j], B[j] + k, c + k);
      }
    }
  });
}

void Product(QorMatrixBand *A, const QorMatrixBand &B) { Product(*A, B, A); }

void Product(const QorMatrixBand &A, QorMatrixBand *B) { Product(A, *B, B); }

void Product(QorMatrixBand *A) { Product(*A, *A, A); }
