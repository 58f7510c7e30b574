// Arithmetic of QorMatrix: element loops through the array kernels and the products A B, A^T B,
// A B^T and A^T B^T. Every element of a product is cleared first and then receives its terms in
// increasing index order, a term skipped where the left factor is 0 (the in-place squares and
// A *= B use plain dot products, no term skipped). The kernels are arranged for the cache within
// that order, so the dense and sparse-index paths, every thread count and every instruction set
// give the same bits; the NaNs too, for every NaN of a product whose input held an infinity or
// NaN is the one quiet NaN.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "foundation/array_kernels.h"
#include "foundation/block_product.h"
#include "foundation/threads.h"
#include "matrix/matrix.h"

namespace {

const char *const classText = "QorMatrix class\n";

void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(classText, message, kind, operation);
}

bool SameObject(const QorMatrix &A, const QorMatrix &B) {
  return A.GetObjectNumber() == B.GetObjectNumber();
}

// Reports the operation's dimension failure when `differ` holds.
bool Refused(bool differ, const char *kind, const char *operation) {
  if (differ) Report(QOR_DIMENSION_CHECK_FAILURE, kind, operation);
  return differ;
}

bool ShapesDiffer(const QorMatrix &A, const QorMatrix &B) {
  return A.Rows() != B.Rows() || A.Columns() != B.Columns();
}

int ElementCount(const QorMatrix &A) { return A.Rows() * A.Columns(); }

// Checked before anything is re-sized, so that a refused division leaves the result as it was.
bool ZeroDivisor(double x) {
  if (x != 0.0) return false;
  QorFatalError("%s", "Division with 0.");
  return true;
}

// A given rows x columns (cleared unless noZero); false when the storage could not be had.
bool ResizedTo(int rows, int columns, QorMatrix *A, char noZero) {
  ChangeDimensions(rows, columns, A, noZero);
  return rows < 1 || columns < 1 || (A->Rows() == rows && A->Columns() == columns);
}

// An array of n ints or doubles whose failure is reported as the operation's.
template <class T>
std::unique_ptr<T[]> NewArray(long long n, const char *operation) {
  std::unique_ptr<T[]> array(new (std::nothrow) T[static_cast<size_t>(std::max(n, 1LL))]);
  if (!array) Report(QOR_NO_ROOM_IN_HEAP, qorKindFunction, operation);
  return array;
}

// What every operator returning a matrix does: marker constructor, fill, mark.
template <class Fill>
QorMatrix Temporary(Fill fill) {
  QorMatrix result('*', 0, 0);
  fill(&result);
  result.MarkTemporary();
  return result;
}

// compute(&P) into a local matrix whose storage is then exchanged into the result.
template <class Compute>
void ThroughLocal(QorMatrix *result, Compute compute) {
  QorMatrix local;
  compute(&local);
  ExchangeStorage(result, &local);
}

// Kernels of the products

bool RowNonFinite(int n, const double *x) { return ArrayCensus(n, x).nonFinite; }

bool HoldsNonFinite(const QorMatrix &A) {
  for (int i = 1; i <= A.Rows(); ++i)
    if (RowNonFinite(A.Columns(), A.RowAddress(i))) return true;
  return false;
}

bool ColumnNonFinite(const QorMatrix &A, int j) {
  for (int i = 1; i <= A.Rows(); ++i)
    if (!std::isfinite(A[i][j])) return true;
  return false;
}

// Which of two NaNs meeting in a sum is kept depends on the operand order the compiler chose for
// that loop, so where an input held an infinity or NaN the paths, thread counts and instruction
// sets could give NaNs of different bits: there every NaN of the result becomes the one quiet
// NaN. Finite inputs make a NaN only by an overflow (inf - inf), which is the processor's own
// NaN on every path, and are left as they are.
void OneQuietNaN(bool inputNonFinite, QorMatrix *C) {
  if (!inputNonFinite) return;
  double *c = C->FirstElementAddress();
  for (int k = 0; k < ElementCount(*C); ++k)
    if (std::isnan(c[k])) c[k] = std::numeric_limits<double>::quiet_NaN();
}

// Whether the factor A, whose elements are the coefficients of the rows of its product C, held
// an infinity or NaN. Such a coefficient makes its whole row of C infinite or NaN (terms are
// skipped only at zeros, and a sum once infinite or NaN stays so), so A is read only where C's
// first column is not all finite.
bool CoefficientsNonFinite(const QorMatrix &A, const QorMatrix &C) {
  return ColumnNonFinite(C, 1) && HoldsNonFinite(A);
}

// The row pointers of A (0-based elements), rows 1..A.Rows() at 0..; empty when refused.
std::unique_ptr<const double *[]> RowPointers(const QorMatrix &A, const char *operation) {
  std::unique_ptr<const double *[]> rows = NewArray<const double *>(A.Rows(), operation);
  if (rows)
    for (int i = 1; i <= A.Rows(); ++i) rows[i - 1] = A.RowAddress(i);
  return rows;
}

// C = op(A) op(B) by the block kernel over `threads` threads, C already cleared; op(X) is X, or
// X^T when transposed.
void BlockProductInto(const QorMatrix &A, bool transposeA, const QorMatrix &B, bool transposeB,
                      int threads, QorMatrix *C, const char *operation) {
  std::unique_ptr<const double *[]> a = RowPointers(A, operation), b = RowPointers(B, operation);
  std::unique_ptr<double *[]> c = NewArray<double *>(C->Rows(), operation);
  if (!a || !b || !c) return;
  for (int i = 1; i <= C->Rows(); ++i) c[i - 1] = C->RowAddress(i);
  const int terms = transposeA ? A.Rows() : A.Columns();
  QorBlockProduct(C->Rows(), C->Columns(), terms, {a.get(), transposeA}, {b.get(), transposeB},
                  c.get(), false, threads);
}

// The column numbers of the non-zero elements of B, row after row: those of row l are
// index[start[l] .. start[l + 1] - 1], ascending.
struct NonZeroPattern {
  std::unique_ptr<int[]> start;
  std::unique_ptr<int[]> index;
  int count = 0;
  bool nonFinite = false;  // an element of B is infinite or NaN
};

// Counts the non-zero elements of B (start[l + 1] gets those of rows up to l).
bool CountNonZeros(const QorMatrix &B, NonZeroPattern *pattern) {
  const int m = B.Rows(), n = B.Columns();
  pattern->start = NewArray<int>(static_cast<long long>(m) + 2, "Product");
  if (!pattern->start) return false;
  int *start = pattern->start.get();
  start[0] = start[1] = 0;
  for (int l = 1; l <= m; ++l) {
    const QorArrayCensus row = ArrayCensus(n, B.RowAddress(l));
    start[l + 1] = start[l] + row.nonZeros;
    pattern->nonFinite |= row.nonFinite;
  }
  pattern->count = start[m + 1];
  return true;
}

bool ListNonZeros(const QorMatrix &B, NonZeroPattern *pattern) {
  pattern->index = NewArray<int>(pattern->count, "Product");
  if (!pattern->index) return false;
  int *index = pattern->index.get();
  for (int l = 1, k = 0; l <= B.Rows(); ++l) {
    const double *b = B[l];
    for (int j = 1; j <= B.Columns(); ++j)
      if (b[j] != 0.0) index[k++] = j;
  }
  return true;
}

// c[j] += b[j] a for one row b of B, as the dense kernel adds it. A finite a needs only the
// listed columns first .. last: a zero of B makes a term of ±0, and adding that to a sum which
// began at +0 (and so, rounding to nearest, is never -0) changes no bit. An infinite or NaN a
// makes NaN there, so it takes every column.
inline void AddRow(const int *first, const int *last, const double *b, int columns, double a,
                   double *c) {
  if (std::isfinite(a)) {
    for (const int *p = first; p != last; ++p) c[*p] += b[*p] * a;
    return;
  }
  for (int j = 1; j <= columns; ++j) c[j] += b[j] * a;
}

// What A B and A^T B share: C distinct from A and B, the dimensions checked. The sparse-index
// path is taken when B has fewer non-zero elements than rows x columns x `share` / T; both paths
// add each element's terms in the same order.
// Whether a product with B takes the sparse-index path over T = *threads threads; false also
// when the count could not be made (reported, *refused set).
bool SparsePath(const QorMatrix &B, double share, NonZeroPattern *pattern, int *threads,
                bool *refused) {
  // The products' own rule fixes T as the runtime's team size, not the machine's load; the
  // dense path's team is decided by QorTeamThreads within it.
  *threads = QorEnabledThreadCount();
  *refused = !CountNonZeros(B, pattern);
  return !*refused &&
         static_cast<double>(B.Rows()) * B.Columns() * share / *threads > pattern->count;
}

// C = op(A) B with op(A)'s coefficients A's elements, either path.
template <class Sparse, class Dense>
void ProductInto(const QorMatrix &A, const QorMatrix &B, int rows, double share, QorMatrix *C,
                 Sparse sparse, Dense dense) {
  NonZeroPattern pattern;
  int threads;
  bool refused;
  const bool sparsePath = SparsePath(B, share, &pattern, &threads, &refused);
  if (refused || (sparsePath && !ListNonZeros(B, &pattern))) return;
  if (!ResizedTo(rows, B.Columns(), C, 0) || C->Rows() == 0) return;
  if (sparsePath)
    sparse(pattern.start.get(), pattern.index.get());
  else
    dense(threads);
  OneQuietNaN(pattern.nonFinite || CoefficientsNonFinite(A, *C), C);
}

// C = A B, C distinct from A and B.
void MultiplyInto(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  const int terms = A.Columns();
  auto sparse = [&](const int *start, const int *index) {
    for (int k = 1; k <= A.Rows(); ++k) {
      const double *a = A[k];
      double *c = (*C)[k];
      for (int l = 1; l <= terms; ++l)
        if (a[l] != 0.0) AddRow(index + start[l], index + start[l + 1], B[l], B.Columns(), a[l], c);
    }
  };
  auto dense = [&](int threads) { BlockProductInto(A, false, B, false, threads, C, "Product"); };
  ProductInto(A, B, A.Rows(), 0.6, C, sparse, dense);
}

// C = A^T B, C distinct from A and B. The rows of C are the columns of A.
void TransposeMultiplyInto(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  const int terms = A.Rows();
  auto sparse = [&](const int *start, const int *index) {
    for (int k = 1; k <= terms; ++k) {
      const double *a = A[k];
      for (int j = 1; j <= A.Columns(); ++j)
        if (a[j] != 0.0)
          AddRow(index + start[k], index + start[k + 1], B[k], B.Columns(), a[j], (*C)[j]);
    }
  };
  auto dense = [&](int threads) { BlockProductInto(A, true, B, false, threads, C, "TProduct"); };
  ProductInto(A, B, A.Columns(), 0.4, C, sparse, dense);
}

// Plain dot products in place

// A = A^T A for a square A: column i of the result (its lower part) is built in `buffer` and
// stored once column i of A is no longer needed; the upper triangle is mirrored at the end. An
// infinite or NaN element of column i makes the diagonal element (i, i) so, and only then is
// the column read for one, before it is overwritten.
void SquareTransposeTimesSelf(QorMatrix *A) {
  const int n = A->Rows();
  std::unique_ptr<double[]> buffer = NewArray<double>(n, "TProduct");
  if (!buffer) return;
  double *d = buffer.get() - 1;
  bool nonFinite = false;
  for (int i = 1; i <= n; ++i) {
    std::fill(d + i, d + n + 1, 0.0);
    QorRowTerms sum(d + i, n - i + 1);
    for (int k = 1; k <= n; ++k) sum.Add((*A)[k] + i, (*A)[k][i]);
    sum.Flush();
    nonFinite = nonFinite || (!std::isfinite(d[i]) && ColumnNonFinite(*A, i));
    for (int j = i; j <= n; ++j) (*A)[j][i] = d[j];
  }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) (*A)[i][j] = (*A)[j][i];
  OneQuietNaN(nonFinite, A);
}

// Row j of A A^T from column j on, into d[j..m].
void RowTimesLaterRows(const QorMatrix &A, int j, double *d) {
  for (int k = j; k <= A.Rows(); ++k)
    d[k] = ArrayDot(A.Columns(), A.RowAddress(j), A.RowAddress(k));
}

// A = A A^T for a square A, row j stored from column j on once computed; then mirrored. An
// infinite or NaN element of row j makes the diagonal element (j, j) so, and only then is the
// row read for one, before it is overwritten.
void SquareSelfTimesTranspose(QorMatrix *A) {
  const int n = A->Rows();
  std::unique_ptr<double[]> buffer = NewArray<double>(n, "ProductT");
  if (!buffer) return;
  double *d = buffer.get() - 1;
  bool nonFinite = false;
  for (int j = 1; j <= n; ++j) {
    RowTimesLaterRows(*A, j, d);
    nonFinite = nonFinite || (!std::isfinite(d[j]) && RowNonFinite(n, A->RowAddress(j)));
    std::copy(d + j, d + n + 1, (*A)[j] + j);
  }
  for (int j = 1; j <= n; ++j)
    for (int k = j + 1; k <= n; ++k) (*A)[k][j] = (*A)[j][k];
  OneQuietNaN(nonFinite, A);
}

// P = A A^T, P distinct from A.
void SelfTimesTransposeInto(const QorMatrix &A, QorMatrix *P) {
  const int m = A.Rows();
  if (!ResizedTo(m, m, P, 1)) return;
  for (int j = 1; j <= m; ++j) RowTimesLaterRows(A, j, (*P)[j]);
  for (int j = 1; j <= m; ++j)
    for (int k = j + 1; k <= m; ++k) (*P)[k][j] = (*P)[j][k];
  OneQuietNaN(CoefficientsNonFinite(A, *P), P);
}

// A = A B for a square B distinct from A: each row of A copied to `buffer`, then rebuilt as
// the plain dot products of the copy with the columns of B. Every term is added, so an infinite
// or NaN element of A makes its row of the result so, and one of B its column: the copy of a
// row is read for one only where the row's first result is not finite, B only where the
// result's first row is not all finite.
void TimesSquare(QorMatrix *A, const QorMatrix &B) {
  const int n = B.Rows();
  std::unique_ptr<double[]> buffer = NewArray<double>(static_cast<long long>(n) + 1, "*=");
  if (!buffer) return;
  double *row = buffer.get();
  bool nonFinite = false;
  for (int i = 1; i <= A->Rows(); ++i) {
    double *a = (*A)[i];
    std::copy(a + 1, a + n + 1, row + 1);
    std::fill(a + 1, a + n + 1, 0.0);
    QorRowTerms sum(a + 1, n);
    for (int j = 1; j <= n; ++j) sum.Add(B.RowAddress(j), row[j]);
    sum.Flush();
    nonFinite = nonFinite || (!std::isfinite(a[1]) && RowNonFinite(n, row + 1));
  }
  nonFinite =
      nonFinite || (A->Rows() > 0 && RowNonFinite(n, A->RowAddress(1)) && HoldsNonFinite(B));
  OneQuietNaN(nonFinite, A);
}

// Element loops into a result: in place when it is an input, else re-sized without clearing.
template <class Loop>
void ElementsInto(const QorMatrix &A, QorMatrix *C, Loop loop) {
  if (!ResizedTo(A.Rows(), A.Columns(), C, 1)) return;
  loop(ElementCount(A), C->FirstElementAddress());
}

}  // namespace

// Sums and differences

QorMatrix &QorMatrix::operator+=(const QorMatrix &B) {
  if (Refused(ShapesDiffer(*this, B), qorKindOperator, "+=")) return *this;
  if (SameObject(*this, B))
    ArrayTwice(ElementCount(B), FirstElementAddress());
  else
    ArraySum(ElementCount(B), FirstElementAddress(), B.FirstElementAddress());
  return *this;
}

// A matrix taken from itself is 0, also where an element is infinite or NaN.
QorMatrix &QorMatrix::operator-=(const QorMatrix &B) {
  if (Refused(ShapesDiffer(*this, B), qorKindOperator, "-=")) return *this;
  if (SameObject(*this, B))
    SetAllElements(0.0);
  else
    ArrayDifference(ElementCount(B), FirstElementAddress(), B.FirstElementAddress());
  return *this;
}

void Sum(const QorMatrix &B, QorMatrix *A) { *A += B; }

void Sum(QorMatrix *A, const QorMatrix &B) { *A += B; }

void Sum(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  if (Refused(ShapesDiffer(A, B), qorKindFunction, "Sum")) return;
  if (SameObject(*C, A))
    *C += B;
  else if (SameObject(*C, B))
    *C += A;
  else
    ElementsInto(A, C, [&](int n, double *c) {
      ArraySum(n, A.FirstElementAddress(), B.FirstElementAddress(), c);
    });
}

void Difference(QorMatrix *A, const QorMatrix &B) { *A -= B; }

void Difference(const QorMatrix &A, QorMatrix *B) {
  if (Refused(ShapesDiffer(A, *B), qorKindFunction, "Difference")) return;
  if (SameObject(A, *B))
    B->SetAllElements(0.0);
  else
    ArrayDifferenceInSecond(ElementCount(A), A.FirstElementAddress(), B->FirstElementAddress());
}

void Difference(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  if (Refused(ShapesDiffer(A, B), qorKindFunction, "Difference")) return;
  if (SameObject(*C, A))
    *C -= B;
  else if (SameObject(*C, B))
    Difference(A, C);
  else
    ElementsInto(A, C, [&](int n, double *c) {
      ArrayDifference(n, A.FirstElementAddress(), B.FirstElementAddress(), c);
    });
}

void Negation(const QorMatrix &A, QorMatrix *B) {
  const double *a = A.FirstElementAddress();
  auto negate = [a](int n, double *b) {
    for (int k = 0; k < n; ++k) b[k] = -a[k];
  };
  if (SameObject(A, *B))
    negate(ElementCount(A), B->FirstElementAddress());
  else
    ElementsInto(A, B, negate);
}

// Scalars

QorMatrix &QorMatrix::operator*=(double x) {
  ArrayProduct(ElementCount(*this), x, FirstElementAddress());
  return *this;
}

QorMatrix &QorMatrix::operator/=(double x) {
  if (!ZeroDivisor(x)) ArrayDivision(ElementCount(*this), FirstElementAddress(), x);
  return *this;
}

void Product(double x, QorMatrix *A) { *A *= x; }

void Product(double x, const QorMatrix &A, QorMatrix *B) {
  if (SameObject(A, *B))
    *B *= x;
  else
    ElementsInto(A, B, [&](int n, double *b) { ArrayProduct(n, x, A.FirstElementAddress(), b); });
}

void Division(QorMatrix *A, double x) { *A /= x; }

void Division(const QorMatrix &A, double x, QorMatrix *B) {
  if (ZeroDivisor(x)) return;
  if (SameObject(A, *B))
    *B /= x;
  else
    ElementsInto(A, B, [&](int n, double *b) { ArrayDivision(n, A.FirstElementAddress(), x, b); });
}

// Element-wise, concatenation, rows and columns

void ElementByElementProduct(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  if (Refused(ShapesDiffer(A, B), qorKindFunction, "ElementByElementProduct")) return;
  const double *a = A.FirstElementAddress(), *b = B.FirstElementAddress();
  auto multiply = [&](int n, double *c) {
    for (int k = 0; k < n; ++k) c[k] = a[k] * b[k];
  };
  if (SameObject(*C, A) || SameObject(*C, B))
    multiply(ElementCount(A), C->FirstElementAddress());
  else
    ElementsInto(A, C, multiply);
}

void QorMatrix::ProductForSelectedRow(int i, double x, QorVector *v) const {
  if (Refused(i < 1 || i > rows, qorKindFunction, "ProductForSelectedRow")) return;
  ChangeDimensions(columns, v, 1);
  if (v->Size() == columns) ArrayProduct(columns, x, RowAddress(i), v->FirstElementAddress());
}

void QorMatrix::ProductForSelectedColumn(int j, double x, QorVector *v) const {
  if (Refused(j < 1 || j > columns, qorKindFunction, "ProductForSelectedColumn")) return;
  ChangeDimensions(rows, v, 1);
  if (v->Size() != rows) return;
  for (int i = 1; i <= rows; ++i) (*v)[i] = x * rowTable[i][j];
}

void QorMatrix::ScaleRows(const QorVector &d) {
  if (Refused(d.Size() != rows, qorKindFunction, "")) return;
  for (int i = 1; i <= rows; ++i) ArrayProduct(columns, d[i], RowAddress(i));
}

void QorMatrix::ScaleColumns(const QorVector &d) {
  if (Refused(d.Size() != columns, qorKindFunction, "")) return;
  const double *scale = d.FirstElementAddress();
  for (int i = 1; i <= rows; ++i) {
    double *row = RowAddress(i);
    for (int j = 0; j < columns; ++j) row[j] = scale[j] * row[j];
  }
}

// Products

void Product(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  if (Refused(A.Columns() != B.Rows(), qorKindOperator, "Product")) return;
  if (SameObject(*C, A) || SameObject(*C, B))
    ThroughLocal(C, [&](QorMatrix *P) { MultiplyInto(A, B, P); });
  else
    MultiplyInto(A, B, C);
}

void Product(QorMatrix *A, const QorMatrix &B) { Product(*A, B, A); }

void Product(const QorMatrix &A, QorMatrix *B) { Product(A, *B, B); }

void Product(QorMatrix *A) { Product(*A, *A, A); }

QorMatrix &QorMatrix::operator*=(const QorMatrix &B) {
  if (Refused(columns != B.rows, qorKindOperator, "*=")) return *this;
  if (SameObject(*this, B))
    Product(this);
  else if (B.rows != B.columns)
    ThroughLocal(this, [&](QorMatrix *P) { MultiplyInto(*this, B, P); });
  else
    TimesSquare(this, B);
  return *this;
}

void TProduct(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  if (Refused(A.Rows() != B.Rows(), qorKindOperator, "TProduct")) return;
  if (SameObject(*C, A) || SameObject(*C, B))
    ThroughLocal(C, [&](QorMatrix *P) { TransposeMultiplyInto(A, B, P); });
  else
    TransposeMultiplyInto(A, B, C);
}

void TProduct(QorMatrix *A, const QorMatrix &B) { TProduct(*A, B, A); }

void TProduct(const QorMatrix &A, QorMatrix *B) { TProduct(A, *B, B); }

void TProduct(QorMatrix *A) {
  if (A->Rows() == A->Columns())
    SquareTransposeTimesSelf(A);
  else
    TProduct(*A, *A, A);
}

// Equal matrices (one object, or the same bytes) go through the in-place square routine.
QorMatrix &QorMatrix::operator%=(const QorMatrix &B) {
  if (Refused(rows != B.rows, qorKindOperator, "%=")) return *this;
  if (*this == B)
    TProduct(this);
  else
    ThroughLocal(this, [&](QorMatrix *P) { TransposeMultiplyInto(*this, B, P); });
  return *this;
}

// The product with B^T: where it takes the dense path the kernel reads B by columns, else a
// copy of B transposed goes through Product; the dimensions are checked before the copy. Both
// add each element's terms as Product does with the copy.
void ProductT(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  if (Refused(A.Columns() != B.Columns(), qorKindOperator, "Product")) return;
  NonZeroPattern pattern;
  int threads;
  bool refused;
  if (SparsePath(B, 0.6, &pattern, &threads, &refused) || refused) {
    QorMatrix transposed(B);
    TransposeInPlace(&transposed);
    Product(A, transposed, C);
    return;
  }
  auto dense = [&](QorMatrix *P) {
    if (!ResizedTo(A.Rows(), B.Rows(), P, 0) || P->Rows() == 0) return;
    BlockProductInto(A, false, B, true, threads, P, "Product");
    OneQuietNaN(pattern.nonFinite || CoefficientsNonFinite(A, *P), P);
  };
  if (SameObject(*C, A) || SameObject(*C, B))
    ThroughLocal(C, dense);
  else
    dense(C);
}

void ProductT(QorMatrix *A) {
  if (A->Rows() == A->Columns())
    SquareSelfTimesTranspose(A);
  else
    ThroughLocal(A, [&](QorMatrix *P) { SelfTimesTransposeInto(*A, P); });
}

namespace {

// The two-argument forms of ProductT: the result goes into `target`, one of A and B.
void ProductTInto(const QorMatrix &A, const QorMatrix &B, QorMatrix *target) {
  if (A.Columns() != B.Columns()) {
    QorFatalError("%s%s ProductT", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return;
  }
  if (A == B)
    ProductT(target);
  else
    ThroughLocal(target, [&](QorMatrix *P) { ProductT(A, B, P); });
}

}  // namespace

void ProductT(QorMatrix *A, const QorMatrix &B) { ProductTInto(*A, B, A); }

void ProductT(const QorMatrix &A, QorMatrix *B) { ProductTInto(A, *B, B); }

// (B A)^T; checked first, so that a refused product leaves C as it was.
void TProductT(const QorMatrix &A, const QorMatrix &B, QorMatrix *C) {
  if (Refused(B.Columns() != A.Rows(), qorKindOperator, "Product")) return;
  Product(B, A, C);
  TransposeInPlace(C);
}

// Returning a temporary

QorMatrix operator+(const QorMatrix &A, const QorMatrix &B) {
  return Temporary([&](QorMatrix *C) { Sum(A, B, C); });
}

QorMatrix operator-(const QorMatrix &A, const QorMatrix &B) {
  return Temporary([&](QorMatrix *C) { Difference(A, B, C); });
}

QorMatrix operator-(const QorMatrix &A) {
  return Temporary([&](QorMatrix *B) { Negation(A, B); });
}

QorMatrix operator*(double x, const QorMatrix &A) {
  return Temporary([&](QorMatrix *B) { Product(x, A, B); });
}

QorMatrix operator/(const QorMatrix &A, double x) {
  return Temporary([&](QorMatrix *B) { Division(A, x, B); });
}

QorMatrix operator*(const QorMatrix &A, const QorMatrix &B) {
  return Temporary([&](QorMatrix *C) { Product(A, B, C); });
}

QorMatrix TProduct(const QorMatrix &A, const QorMatrix &B) {
  return Temporary([&](QorMatrix *C) { TProduct(A, B, C); });
}
