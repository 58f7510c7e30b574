// Algorithms on a whole QorMatrix that need no factorization: rank-one updates, integer powers,
// modified Gram-Schmidt on the rows, the reduction to Hessenberg form by elimination and the
// balancing of rows and columns.
#include <algorithm>
#include <cmath>

#include "foundation/array_kernels.h"
#include "foundation/messages.h"
#include "foundation/utilities.h"
#include "matrix/matrix.h"

namespace {

const char *const classText = "QorMatrix class\n";

// The texts of the operations that need a square matrix name the shape, then the usual layout.
bool NotSquare(const QorMatrix &A, const char *operation) {
  if (A.Rows() == A.Columns()) return false;
  QorFatalError("numRows != numColumns %s%s%s%s", classText, errorMessages[QOR_INDEX_OUT_OF_RANGE],
                qorKindFunction, operation);
  return true;
}

// A square A and d1, d2 of its order; false after a report.
bool SquareWithFactors(const QorMatrix &A, const char *operation, QorVector *d1, QorVector *d2) {
  if (NotSquare(A, operation)) return false;
  ChangeDimensions(A.Rows(), d1, 1);
  ChangeDimensions(A.Rows(), d2, 1);
  return d1->Size() == A.Rows() && d2->Size() == A.Rows();
}

// y[j] += c x[j], j = 0 .. n-1.
void AddMultiple(int n, double c, const double *x, double *y) {
  for (int j = 0; j < n; ++j) y[j] += c * x[j];
}

}  // namespace

// Rank-one updates

void SumRankOne(const QorVector &u, const QorVector &v, QorMatrix *A) {
  const int n = u.Size();
  if (v.Size() != n || A->Rows() != n || A->Columns() != n) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "SumRankOne");
    return;
  }
  for (int i = 1; i <= n; ++i) AddMultiple(n, u[i], v.FirstElementAddress(), A->RowAddress(i));
}

void SumRankOne(double x, const QorVector &u, const QorVector &v, QorMatrix *A) {
  QorVector t;
  Product(x, u, &t);
  SumRankOne(t, v, A);
}

void SumRankOne(const QorVector &u, const QorVector &v, double x, QorMatrix *A) {
  QorVector t;
  Division(u, x, &t);
  if (x != 0.0) SumRankOne(t, v, A);
}

// A^n by repeated squaring: P collects the squares A^(2^k) of the set bits of n, lowest first.
void QorPowInt(QorMatrix *A, int n) {
  if (A->Rows() != A->Columns()) {
    QorFatalError("%s", "\nQorPowInt(A,n) can not be used with m != n");
    return;
  }
  if (n <= 0) {
    QorFatalError("%s", "\nQorPowInt(A,n) can not be used with n <= 0");
    return;
  }
  if (n == 1) return;
  QorMatrix P(A->Rows(), A->Rows());
  if (P.Rows() != A->Rows()) return;
  P.SetDiagonal(0, 1.0);
  for (;;) {
    if (n & 1) Product(&P, *A);
    n >>= 1;
    // The square after the highest bit would not be used.
    if (n == 0) break;
    Product(A);
  }
  ExchangeStorage(&P, A);
}

// Row i is normalized, then taken out of the rows below it; those rows are changed in place.
int ModifiedGramSchmidtRows(QorMatrix *A) {
  const int m = A->Rows(), n = A->Columns();
  if (n < m) {
    QorFatalError("%s", "m > n in ModifiedGramSchmidtRows");
    return 0;
  }
  QorMatrix Q(m, n);
  if (Q.Rows() != m) return 0;
  for (int i = 1; i <= m; ++i) {
    double *q = Q.RowAddress(i);
    double e = SqrtSumSqr(n, A->RowAddress(i));
    if (e == 0.0) return 0;
    ArrayProduct(n, 1.0 / e, A->RowAddress(i), q);
    for (int k = i + 1; k <= m; ++k) {
      double s = ArrayDot(n, q, A->RowAddress(k));
      AddMultiple(n, -s, q, A->RowAddress(k));
    }
  }
  *A = Q;
  return 1;
}

// Hessenberg reduction

namespace {

// The row among m..n with the largest |A(r, m-1)|, the first on ties.
int PivotRow(const QorMatrix &A, int m, double *x) {
  const int n = A.Rows();
  int pivot = m;
  *x = 0.0;
  for (int r = m; r <= n; ++r)
    if (std::fabs(A[r][m - 1]) > std::fabs(*x)) {
      *x = A[r][m - 1];
      pivot = r;
    }
  return pivot;
}

// The similarity with the permutation that exchanges rows and columns r and m; columns before
// m-1 of those rows are already 0 below the subdiagonal.
void ExchangeRowsAndColumns(QorMatrix *A, int r, int m) {
  const int n = A->Rows();
  double *rowR = (*A)[r], *rowM = (*A)[m];
  for (int j = m - 1; j <= n; ++j) ExchangeValues(&rowR[j], &rowM[j]);
  for (int i = 1; i <= n; ++i) ExchangeValues(&(*A)[i][r], &(*A)[i][m]);
}

// Row i -= y row m eliminates A(i, m-1); column m += y column i completes the similarity.
void EliminateBelow(QorMatrix *A, int m, double x) {
  const int n = A->Rows();
  for (int i = m + 1; i <= n; ++i) {
    double y = (*A)[i][m - 1];
    if (y == 0.0) continue;
    y /= x;
    (*A)[i][m - 1] = y;
    AddMultiple(n - m + 1, -y, (*A)[m] + m, (*A)[i] + m);
    for (int k = 1; k <= n; ++k) (*A)[k][m] += y * (*A)[k][i];
  }
}

}  // namespace

void HessenbergByElimination(QorMatrix *A) {
  if (NotSquare(*A, "HessenbergByElimination")) return;
  const int n = A->Rows();
  for (int m = 2; m < n; ++m) {
    double x;
    int r = PivotRow(*A, m, &x);
    if (r != m) ExchangeRowsAndColumns(A, r, m);
    if (x != 0.0) EliminateBelow(A, m, x);
  }
  // The multipliers left below the subdiagonal are not part of the result.
  for (int i = 3; i <= n; ++i)
    for (int j = 1; j <= i - 2; ++j) (*A)[i][j] = 0.0;
}

// Balancing

namespace {

// The radix-2 factor f that brings the column sum c times f^2 within a factor 2 of the row sum
// r; 1 when the exchange would not lower r + c by 5 %.
double BalancingFactor(double r, double c) {
  double f = 1.0, g = c;
  while (g < r / 2) {
    f *= 2;
    g *= 4;
  }
  while (g > 2 * r) {
    f /= 2;
    g /= 4;
  }
  return (r + g) / f < 0.95 * (r + c) ? f : 1.0;
}

// One pass over the rows; true when a row and its column were scaled.
bool BalancingPass(QorMatrix *A, QorVector *d1, QorVector *d2) {
  const int n = A->Rows();
  bool changed = false;
  for (int i = 1; i <= n; ++i) {
    double r = 0.0, c = 0.0;
    for (int j = 1; j <= n; ++j)
      if (j != i) {
        r += std::fabs((*A)[i][j]);
        c += std::fabs((*A)[j][i]);
      }
    // An infinite or undefined sum would never let the factor loops end.
    if (r == 0.0 || c == 0.0 || !std::isfinite(r) || !std::isfinite(c)) continue;
    double f = BalancingFactor(r, c);
    if (f == 1.0) continue;
    (*d1)[i] /= f;
    (*d2)[i] *= f;
    ArrayProduct(n, 1.0 / f, A->RowAddress(i));
    for (int j = 1; j <= n; ++j) (*A)[j][i] *= f;
    changed = true;
  }
  return changed;
}

}  // namespace

void QorMatrix::Balance(QorVector *d1, QorVector *d2) {
  if (!SquareWithFactors(*this, "Balance", d1, d2)) return;
  *d1 = 1.0;
  *d2 = 1.0;
  while (BalancingPass(this, d1, d2)) {
  }
}

namespace {

// The power of two that brings a line sum s into [0.5, 2]: 2^-k with k the number of the
// 2^1 .. 2^1000 below s, or 2^k with k the number of the 2^-1 .. 2^-1000 above s; 1 inside.
double PowerOfTwoFactor(double s, const QorVector &powers, const QorVector &inverses) {
  if (s > 2) return inverses[SearchSorted(powers, s)];
  if (s < inverses[1]) return powers[SearchSorted(inverses, s)];
  return 1.0;
}

void PowerOfTwoFactors(const QorVector &sums, QorVector *d) {
  constexpr int tableSize = 1000;
  QorVector powers('*', tableSize), inverses('*', tableSize);
  for (int k = 1; k <= tableSize; ++k) {
    powers[k] = QorPowInt(2.0, k);
    inverses[k] = 1.0 / powers[k];
  }
  for (int i = 1; i <= sums.Size(); ++i) (*d)[i] = PowerOfTwoFactor(sums[i], powers, inverses);
}

// factors[k] = 1 / largest[k] where that is not 0; the factors stay 0 elsewhere.
void InverseFactors(const QorVector &largest, QorVector *factors) {
  for (int k = 1; k <= largest.Size(); ++k)
    if (largest[k] != 0.0) (*factors)[k] = 1.0 / largest[k];
}

}  // namespace

void QorMatrix::BalanceWithPowersOfTwo(QorVector *d1, QorVector *d2) {
  if (!SquareWithFactors(*this, "BalanceWithPowersOfTwo", d1, d2)) return;
  QorVector sums;
  GetRowsSumAbs(&sums);
  PowerOfTwoFactors(sums, d1);
  ScaleRows(*d1);
  GetColumnsSumAbs(&sums);
  PowerOfTwoFactors(sums, d2);
  ScaleColumns(*d2);
}

void QorMatrix::BalanceRowsAndColumns(const QorVector &b, QorVector *rowFactors,
                                      QorVector *columnFactors) {
  // b is read for every row when rows <= columns.
  if (b.Size() != rows) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction,
                   "BalanceRowsAndColumns");
    return;
  }
  ChangeDimensions(rows, rowFactors);
  ChangeDimensions(columns, columnFactors);
  if (rowFactors->Size() != rows || columnFactors->Size() != columns) return;
  if (rows <= columns) {
    QorVector largest('*', rows);
    for (int i = 1; i <= rows; ++i) largest[i] = std::max(MaxAbsRow(i), std::fabs(b[i]));
    InverseFactors(largest, rowFactors);
    ScaleRows(*rowFactors);
  } else {
    *rowFactors = 1.0;
  }
  if (columns <= rows) {
    QorVector largest('*', columns);
    for (int j = 1; j <= columns; ++j) largest[j] = MaxAbsColumn(j);
    InverseFactors(largest, columnFactors);
    ScaleColumns(*columnFactors);
  } else {
    *columnFactors = 1.0;
  }
}
