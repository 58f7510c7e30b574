#include "factorization/factorized_svd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "factorization/factorized_qr.h"
#include "foundation/array_kernels.h"
#include "foundation/machine.h"
#include "foundation/messages.h"
#include "foundation/vector_results.h"
#include "matrix/row_table.h"

using qor_vector_results::ResizedTo;

int qorSvdMode = 4;

namespace {

const char *const classText = "QorFactorized class\n";
constexpr double doubleEpsilon = 2.220446049250313e-16;
constexpr double floatEpsilon = 1.1920928955078125e-7;
constexpr int maxSweeps = 30;

void Report(QorMessage message, const char *operation) {
  QorReportError(classText, message, qorKindFunction, operation);
}

double Hypot(double a, double b) {
  const double pair[2] = {a, b};
  return SqrtSumSqr(2, pair);
}

// Rows p and q of the transposed table T (rows of `length`) rotated by (c, s): columns p and q
// of the matrix it holds, each along its storage.
void RotateRows(int length, double **T, int p, int q, double c, double s) {
  ArrayRotate(length, c, s, T[p] + 1, T[q] + 1);
}

// The columns x rows transpose of M in a new table; null after a report when there is no room.
double **TransposedCopy(int rows, int columns, double *const *M) {
  double **T = qor_row_table::New(columns, rows, classText, "SVDFactorization");
  if (T == nullptr) return nullptr;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) T[j][i] = M[i][j];
  return T;
}

// M (rows x columns) = the transpose of T, and T freed.
void TransposeBack(int rows, int columns, double **T, double **M) {
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) M[i][j] = T[j][i];
  qor_row_table::Free(T);
}

// The reflection of column i from row i gives *d; it is stored there and in v, indexed by row.
void ColumnReflection(int i, int m, double **A, double *v, double *d) {
  for (int k = i; k <= m; ++k) v[k] = A[k][i];
  Householder(i, m, v, d);
  for (int k = i; k <= m; ++k) A[k][i] = v[k];
}

// The reflection of column i from row i gives *d; it is stored there and applied to the later
// columns. v is scratch indexed by row.
void ReflectColumn(int i, int m, int n, double **A, double *v, double *d) {
  ColumnReflection(i, m, A, v, d);
  ApplyHouseholderToColumns(i, m, i + 1, n, A, v);
}

// row[k] = row[k] - c x[k] for k < n, written as the sum with -c, which gives the same bits:
// so that it runs through the vector kernel of sums.
void SubtractScaled(int n, const double *x, double c, double *row) {
  const double minusC = -c;
  ArrayAddTerms(1, n, &x, &minusC, row);
}

// Step i of the bidiagonalization, i < n: the reflection of column i (in v, from row i) applied
// to columns i + 1..n, then the reflection of row i as it leaves (stored there, from column
// i + 1) applied to rows i + 1..m. Each row takes both updates in turn while it is in cache,
// eight rows at a time so that their sums with the row reflection run side by side; every
// element meets the same operations in the same order as one reflection after the other.
// `sums` is scratch of n - i elements.
void ReflectBothSides(int i, int m, int n, double **A, const double *v, double *e, double *sums) {
  const int width = n - i, first = i + 1;
  std::fill(sums, sums + width, 0.0);
  QorRowTerms terms(sums, width);
  for (int r = i; r <= m; ++r) terms.Add(A[r] + first, v[r]);
  terms.Flush();
  ArrayTwice(width, sums);
  SubtractScaled(width, sums, v[i], A[i] + first);
  Householder(first, n, A[i], &e[first]);
  const double *u = A[i] + first;
  constexpr int group = 8;
  const double *rows[group];
  double dots[group];
  for (int r0 = first; r0 <= m; r0 += group) {
    const int count = std::min(group, m - r0 + 1);
    for (int r = 0; r < count; ++r) {
      SubtractScaled(width, sums, v[r0 + r], A[r0 + r] + first);
      rows[r] = A[r0 + r] + first;
    }
    ArrayDots(count, width, rows, u, dots);
    for (int r = 0; r < count; ++r) SubtractScaled(width, u, 2.0 * dots[r], A[r0 + r] + first);
  }
}

// A = Q B P^T with B upper bidiagonal (diagonal w, superdiagonal e_2..e_n); the reflections of
// Q stay in the columns, those of P in the rows right of the superdiagonal's place.
void Bidiagonal(int m, int n, double **A, double *w, double *e, double *v, double *sums) {
  e[1] = 0.0;
  for (int i = 1; i < n; ++i) {
    ColumnReflection(i, m, A, v, &w[i]);
    ReflectBothSides(i, m, n, A, v, e, sums);
  }
  ReflectColumn(n, m, n, A, v, &w[n]);
}

// V = P from the row reflections, applied last first so that each touches only its own block.
void AccumulateV(int n, double *const *A, double **V) {
  for (int i = 1; i <= n; ++i) {
    std::fill(V[i] + 1, V[i] + n + 1, 0.0);
    V[i][i] = 1.0;
  }
  for (int i = n - 1; i >= 1; --i) ApplyHouseholderToColumns(i + 1, n, i + 1, n, V, A[i]);
}

// A becomes the first n columns of the product of the column reflections stored in it. Row i
// right of the diagonal still holds other data when step i starts; it is cleared there.
void AccumulateU(int m, int n, double **A, double *v) {
  for (int i = n; i >= 1; --i) {
    for (int k = i; k <= m; ++k) {
      v[k] = A[k][i];
      A[k][i] = 0.0;
    }
    std::fill(A[i] + i + 1, A[i] + n + 1, 0.0);
    A[i][i] = 1.0;
    ApplyHouseholderToColumns(i, m, i, n, A, v);
  }
}

// The bidiagonalization of R after a QR of A, cheaper when A is much taller than wide: A = Q R,
// R = U_R B V^T, U = Q U_R.
bool BidiagonalR(bool wantU, bool wantV, int m, int n, double **A, double *w, double *e, double **V,
                 double *v, double *sums) {
  for (int i = 1; i <= n; ++i) ReflectColumn(i, m, n, A, v, &w[i]);
  double **R = qor_row_table::New(n, n, classText, "SVDFactorization");
  if (R == nullptr) return false;
  for (int i = 1; i <= n; ++i) {
    std::fill(R[i] + 1, R[i] + i, 0.0);
    R[i][i] = w[i];
    std::copy(A[i] + i + 1, A[i] + n + 1, R[i] + i + 1);
  }
  Bidiagonal(n, n, R, w, e, v, sums);
  if (wantV) AccumulateV(n, R, V);
  if (wantU) {
    AccumulateU(n, n, R, v);
    AccumulateU(m, n, A, v);
    // Row by row: Q's row r times U_R.
    for (int r = 1; r <= m; ++r) {
      std::fill(v + 1, v + n + 1, 0.0);
      for (int k = 1; k <= n; ++k)
        for (int j = 1; j <= n; ++j) v[j] += A[r][k] * R[k][j];
      std::copy(v + 1, v + n + 1, A[r] + 1);
    }
  }
  qor_row_table::Free(R);
  return true;
}

// The Golub-Reinsch iteration on the bidiagonal (w, e); U (m rows) and V (n rows) receive the
// rotations when not null, given transposed (Ut, Vt) so that each rotation runs along two rows.
// False when some value did not converge.
class BidiagonalIteration {
 public:
  BidiagonalIteration(int m, int n, double *w, double *e, double **Ut, double **Vt)
      : m(m), n(n), w(w), e(e), U(Ut), V(Vt) {
    for (int i = 1; i <= n; ++i) anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(e[i]));
  }

  bool Run() {
    bool converged = true;
    for (int k = n; k >= 1; --k) {
      for (int sweeps = 0;; ++sweeps) {
        const int l = Split(k);
        if (l == k) break;
        // A NaN never converges either: the bound ends the iteration on every input.
        if (sweeps == maxSweeps) {
          converged = false;
          break;
        }
        Sweep(l, k);
      }
      if (w[k] < 0.0) {
        w[k] = -w[k];
        if (V)
          for (int j = 1; j <= n; ++j) V[k][j] = -V[k][j];
      }
    }
    return converged;
  }

 private:
  bool Negligible(double x) const { return anorm + std::fabs(x) == anorm; }

  // The largest l <= k where the matrix splits (e_l negligible), after zeroing e_l by the
  // cancellation when w_(l-1) is negligible instead.
  int Split(int k) {
    for (int l = k; l >= 1; --l) {
      if (l == 1 || Negligible(e[l])) return l;
      if (Negligible(w[l - 1])) {
        Cancel(l, k);
        return l;
      }
    }
    return 1;
  }

  // Rotations of rows l-1 and i chase the superdiagonal element e_l out, which the zero
  // w_(l-1) leaves alone: each rotation scales e_i by c, and the chase ends once the remainder
  // is negligible.
  void Cancel(int l, int k) {
    double c = 0.0, s = 1.0;
    for (int i = l; i <= k; ++i) {
      const double f = s * e[i];
      e[i] = c * e[i];
      if (Negligible(f)) return;
      const double g = w[i];
      const double h = Hypot(f, g);
      w[i] = h;
      c = g / h;
      s = -f / h;
      if (U) RotateRows(m, U, l - 1, i, c, s);
    }
  }

  // One implicit-shift QR sweep on rows and columns l..k, the shift from the trailing 2 x 2.
  void Sweep(int l, int k) {
    double z = w[k];
    double x = w[l], y = w[k - 1], g = e[k - 1], h = e[k];
    double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
    g = Hypot(f, 1.0);
    f = ((x - z) * (x + z) + h * (y / (f + (f >= 0.0 ? g : -g)) - h)) / x;
    double c = 1.0, s = 1.0;
    for (int j = l; j < k; ++j) {
      const int i = j + 1;
      g = e[i];
      y = w[i];
      h = s * g;
      g = c * g;
      z = Hypot(f, h);
      e[j] = z;
      c = f / z;
      s = h / z;
      f = x * c + g * s;
      g = g * c - x * s;
      h = y * s;
      y = y * c;
      if (V) RotateRows(n, V, j, i, c, s);
      z = Hypot(f, h);
      w[j] = z;
      if (z != 0.0) {
        c = f / z;
        s = h / z;
      }
      f = c * g + s * y;
      x = c * y - s * g;
      if (U) RotateRows(m, U, j, i, c, s);
    }
    e[l] = 0.0;
    e[k] = f;
    w[k] = x;
  }

  int m, n;
  double *w, *e;
  // Transposed.
  double **U, **V;
  double anorm = 0.0;
};

// The 1-based positions of s in decreasing order of value, equal values in their order.
std::vector<int> DecreasingOrder(const QorVector &s) {
  std::vector<int> order(static_cast<size_t>(s.Size()));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return s[a] > s[b]; });
  return order;
}

// The first i with s_1 * epsilon > s_i among the first `limit` values of the decreasing s, or
// limit + 1. A zero value never counts as significant, also when s_1 is 0.
int FirstNegligible(const QorVector &s, int limit, double epsilon) {
  for (int i = 1; i <= limit; ++i)
    if (s[1] * epsilon > s[i] || s[i] == 0.0) return i;
  return limit + 1;
}

// B = columns first..last of A.
void TakeColumns(const QorMatrix &A, int first, int last, QorMatrix *B) {
  QorMatrix result(A.Rows(), last - first + 1);
  for (int i = 1; i <= A.Rows(); ++i) std::copy(A[i] + first, A[i] + last + 1, result[i] + 1);
  ExchangeStorage(B, &result);
}

}  // namespace

// Kernels

double QorMaxValue(int n, const double *v) { return n < 1 ? v[0] : *std::max_element(v, v + n); }

double QorMinValue(int n, const double *v) { return n < 1 ? v[0] : *std::min_element(v, v + n); }

bool SVDFactorization(int mode, int m, int n, double **A, double *w, double **V) {
  if (m < n) {
    QorFatalError("m < n in SVD");
    return false;
  }
  if (mode < 1 || mode > 4) {
    QorFatalError("1 <= required <= 4 in SVD");
    return false;
  }
  const bool wantV = mode == 2 || mode == 4, wantU = mode >= 3;
  QorVector eVector(n), vVector(m), sumsVector(n);
  if (eVector.Size() != n || vVector.Size() != m || sumsVector.Size() != n) return false;
  double *e = eVector.Elements(), *v = vVector.Elements(), *sums = sumsVector.Elements();
  if (3LL * m < 5LL * n) {
    Bidiagonal(m, n, A, w, e, v, sums);
    if (wantV) AccumulateV(n, A, V);
    if (wantU) AccumulateU(m, n, A, v);
  } else if (!BidiagonalR(wantU, wantV, m, n, A, w, e, V, v, sums)) {
    return false;
  }
  double **Ut = wantU ? TransposedCopy(m, n, A) : nullptr;
  double **Vt = wantV ? TransposedCopy(n, n, V) : nullptr;
  if ((wantU && Ut == nullptr) || (wantV && Vt == nullptr)) {
    qor_row_table::Free(Ut);
    qor_row_table::Free(Vt);
    return false;
  }
  const bool converged = BidiagonalIteration(m, n, w, e, Ut, Vt).Run();
  if (Ut) TransposeBack(m, n, Ut, A);
  if (Vt) TransposeBack(n, n, Vt, V);
  if (converged) return true;
  QorShowWarning("SVD non converge");
  return false;
}

void SVDBack(double t, int m, int n, double *const *U, const double *w, double *const *V,
             const double *b, double *x) {
  if (m < n) {
    QorFatalError("\nm<n in SVDBack");
    return;
  }
  std::vector<double> y(static_cast<size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    if (t == 0.0 || std::fabs(t) > w[i]) continue;
    double sum = 0.0;
    for (int j = 1; j <= m; ++j) sum += U[j][i] * b[j];
    y[i] = sum / w[i];
  }
  for (int i = 1; i <= n; ++i) x[i] = ArrayDot(n, V[i] + 1, y.data() + 1);
}

void SVDSolution(double t, int m, int n, double *const *U, const double *w, double *const *V,
                 const double *b, double *x) {
  if (m < n) {
    QorFatalError("\nrows < columns in SVDSolution");
    return;
  }
  std::vector<double> y(static_cast<size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    if (t == 0.0 || std::fabs(t) > w[i]) continue;
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) sum += V[j][i] * b[j];
    y[i] = ClampToFloat(sum / w[i]);
  }
  for (int i = 1; i <= m; ++i) x[i] = ClampToFloat(ArrayDot(n, U[i] + 1, y.data() + 1));
}

// QorFactorizedSVD

QorFactorizedSVD::~QorFactorizedSVD() { SpecificDeinitialize(); }

QorFactorizedSVD &QorFactorizedSVD::operator=(const QorMatrix &A) {
  SetQorMatrix(A);
  return *this;
}

QorFactorizedSVD &QorFactorizedSVD::operator=(const QorFactorized &F) {
  RefuseAssignment(F);
  return *this;
}

QorFactorizedSVD &QorFactorizedSVD::operator=(const QorFactorizedSVD &F) {
  return *this = static_cast<const QorFactorized &>(F);
}

bool QorFactorizedSVD::ShapeFits(const char *operation) const {
  if (rows >= columns) return true;
  Report(QOR_DIMENSION_CHECK_FAILURE, operation);
  return false;
}

bool QorFactorizedSVD::SpecificInitialize() {
  if (!ShapeFits("Factorization SVD")) return false;
  SpecificDeinitialize();
  rightVectors = qor_row_table::New(columns, columns, classText, "SpecificInitialize");
  if (rightVectors == nullptr) return false;
  if (!ResizedTo(columns, &singularValues, 0) || !ResizedTo(rows, &work, 0)) {
    Report(QOR_NO_ROOM_IN_HEAP, "SpecificInitialize");
    return false;
  }
  return true;
}

void QorFactorizedSVD::SpecificDeinitialize() {
  MakeEmpty(&singularValues);
  MakeEmpty(&work);
  qor_row_table::Free(rightVectors);
  rightVectors = nullptr;
}

// Every SVD is marked singular when its smallest value falls below the solves' threshold, the
// point from which solutions leave values out.
void QorFactorizedSVD::Factorization() {
  singular = 1;
  if (!ShapeFits("Factorization SVD")) return;
  double *w = singularValues.Elements();
  SVDFactorization(qorSvdMode, rows, columns, factor, w, rightVectors);
  largestSingularValue = QorMaxValue(columns, w + 1);
  smallestSingularValue = QorMinValue(columns, w + 1);
  singular = !(smallestSingularValue > Threshold());
}

double QorFactorizedSVD::Threshold() const { return largestSingularValue * doubleEpsilon; }

template <class Copy>
bool QorFactorizedSVD::WithFactorization(int mode, Copy copy) {
  const bool wasFactored = factored;
  qorSvdMode = wasFactored ? 4 : mode;
  const bool ready = PrepSolve();
  qorSvdMode = 4;
  if (!ready) return false;
  copy();
  if (!wasFactored) {
    SpecificDeinitialize();
    qor_row_table::Free(factor);
    factor = nullptr;
    factored = 0;
  }
  return true;
}

namespace {

void CopyValues(const QorVector &w, QorVector *s) { *s = w; }

void CopyTable(double *const *table, int rows, int columns, QorMatrix *M) {
  ChangeDimensions(rows, columns, M, 1);
  if (M->Rows() != rows) return;
  for (int i = 1; i <= rows; ++i) std::copy(table[i] + 1, table[i] + columns + 1, (*M)[i] + 1);
}

}  // namespace

void QorFactorizedSVD::GetSingularValues(QorVector *s) {
  WithFactorization(1, [&] { CopyValues(singularValues, s); });
}

void QorFactorizedSVD::GetSingularValuesAndV(QorVector *s, QorMatrix *V) {
  WithFactorization(2, [&] {
    CopyValues(singularValues, s);
    CopyTable(rightVectors, columns, columns, V);
  });
}

void QorFactorizedSVD::GetSingularValuesAndU(QorVector *s, QorMatrix *U) {
  WithFactorization(3, [&] {
    CopyValues(singularValues, s);
    CopyTable(factor, rows, columns, U);
  });
}

void QorFactorizedSVD::GetSVD(QorVector *s, QorMatrix *V, QorMatrix *U) {
  qorSvdMode = 4;
  if (!PrepSolve()) return;
  CopyValues(singularValues, s);
  CopyTable(rightVectors, columns, columns, V);
  CopyTable(factor, rows, columns, U);
}

bool QorFactorizedSVD::Sorted(QorVector *s, QorMatrix *V, QorMatrix *U) {
  GetSVD(s, V, U);
  if (!factored || s->Size() != columns) return false;
  if (std::is_sorted(s->Elements() + 1, s->Elements() + columns + 1, std::greater<double>()))
    return true;
  const std::vector<int> order = DecreasingOrder(*s);
  const QorVector s0(*s);
  const QorMatrix V0(*V), U0(*U);
  for (int i = 1; i <= columns; ++i) {
    const int j = order[static_cast<size_t>(i) - 1];
    (*s)[i] = s0[j];
    for (int a = 1; a <= columns; ++a) (*V)[a][i] = V0[a][j];
    for (int a = 1; a <= rows; ++a) (*U)[a][i] = U0[a][j];
  }
  return true;
}

void QorFactorizedSVD::GetSortedSVD(QorVector *s, QorMatrix *V, QorMatrix *U) { Sorted(s, V, U); }

void QorFactorizedSVD::GetNullSpace(QorMatrix *N) {
  QorVector s;
  QorMatrix V, U;
  if (!Sorted(&s, &V, &U)) return;
  const int i = FirstNegligible(s, columns, doubleEpsilon);
  if (i > columns)
    ChangeDimensions(0, 0, N);
  else
    TakeColumns(V, i, columns, N);
}

void QorFactorizedSVD::GetRangeSpace(QorMatrix *R) {
  QorVector s;
  QorMatrix V, U;
  if (!Sorted(&s, &V, &U)) return;
  const int i = FirstNegligible(s, columns, floatEpsilon);
  if (i > columns)
    ExchangeStorage(R, &U);
  else
    TakeColumns(U, 1, i - 1, R);
}

int QorFactorizedSVD::PseudoInverse(QorMatrix *X) { return PseudoInverse(X, columns); }

int QorFactorizedSVD::PseudoInverse(QorMatrix *X, int maxRank) {
  QorVector s;
  QorMatrix V, U;
  if (!Sorted(&s, &V, &U)) return 0;
  const int rank = FirstNegligible(s, std::max(0, std::min(maxRank, columns)), doubleEpsilon) - 1;
  ChangeDimensions(columns, rows, X);
  if (X->Rows() != columns) return 0;
  for (int i = 1; i <= rank; ++i)
    for (int a = 1; a <= columns; ++a)
      for (int b = 1; b <= rows; ++b) (*X)[a][b] += V[a][i] * U[b][i] / s[i];
  return rank;
}

double QorFactorizedSVD::MaxSingularValue() {
  QorVector s;
  GetSingularValues(&s);
  return largestSingularValue;
}

double QorFactorizedSVD::MinSingularValue() {
  QorVector s;
  GetSingularValues(&s);
  return smallestSingularValue;
}

// Written elements do not mark an unfactored object, so its values are always computed anew.
double QorFactorizedSVD::GetConditionNumber() {
  if (!factored) {
    QorVector s;
    GetSingularValues(&s);
  } else if (!PrepSolve()) {
    return 0.0;
  }
  return FactorConditionNumber();
}

double QorFactorizedSVD::FactorConditionNumber() {
  return smallestSingularValue == 0.0 ? QOR_BIG : largestSingularValue / smallestSingularValue;
}

// |det A|: the signs of det U and det V are not computed.
double QorFactorizedSVD::FactorDeterminant() {
  double product = 1.0;
  for (int i = 1; i <= rows; ++i) product *= singularValues[i];
  return product;
}

// Solutions

void QorFactorizedSVD::Solution(const QorVector &b, QorVector *x, double t) {
  if (!ShapeFits("Solution SVD")) return;
  if (b.Size() != rows) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "Solution SVD");
    return;
  }
  if (!PrepSolve()) return;
  std::copy(b.Elements() + 1, b.Elements() + rows + 1, work.Elements() + 1);
  QorVector result(columns);
  if (result.Size() != columns) return;
  SVDBack(t, rows, columns, factor, singularValues.Elements(), rightVectors, work.Elements(),
          result.Elements());
  ExchangeStorage(x, &result);
}

void QorFactorizedSVD::TransposeSolution(const QorVector &b, QorVector *x, double t) {
  if (!ShapeFits("TransposeSolution SVD")) return;
  if (b.Size() != columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "TransposeSolution SVD");
    return;
  }
  if (!PrepSolve()) return;
  std::copy(b.Elements() + 1, b.Elements() + columns + 1, work.Elements() + 1);
  QorVector result(rows);
  if (result.Size() != rows) return;
  SVDSolution(t, rows, columns, factor, singularValues.Elements(), rightVectors, work.Elements(),
              result.Elements());
  ExchangeStorage(x, &result);
}

void QorFactorizedSVD::SolveColumns(const QorMatrix &B, QorMatrix *X) {
  if (!ShapeFits("Solution SVD")) return;
  QorMatrix result(columns, B.Columns());
  QorVector column, x;
  for (int j = 1; j <= B.Columns(); ++j) {
    B.GetColumn(j, &column);
    Solution(column, &x, Threshold());
    result.SetColumn(j, x);
  }
  ExchangeStorage(X, &result);
}

void QorFactorizedSVD::Solution(QorMatrix *BX) { SolveColumns(*BX, BX); }

void QorFactorizedSVD::Solution(const QorMatrix &B, QorMatrix *X) { SolveColumns(B, X); }

void QorFactorizedSVD::Solution(QorVector *bx) { Solution(*bx, bx, Threshold()); }

void QorFactorizedSVD::Solution(const QorVector &b, QorVector *x) { Solution(b, x, Threshold()); }

void QorFactorizedSVD::TransposeSolution(QorVector *bx) { TransposeSolution(*bx, bx, Threshold()); }

void QorFactorizedSVD::TransposeSolution(const QorVector &b, QorVector *x) {
  TransposeSolution(b, x, Threshold());
}

namespace {

void RefuseMatrixTransposeSolution(QorMatrix *X) {
  QorFatalError("%s%s", classText, errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
  if (X->Rows() >= 1 && X->Columns() >= 1) (*X)[1][1] = 0.0;
}

}  // namespace

void QorFactorizedSVD::TransposeSolution(QorMatrix *BX) { RefuseMatrixTransposeSolution(BX); }

void QorFactorizedSVD::TransposeSolution(const QorMatrix &, QorMatrix *X) {
  RefuseMatrixTransposeSolution(X);
}

// The rank-limited solves.
class QorSVDAccess {
 public:
  static void Solve(QorFactorizedSVD *F, bool inPlace, bool transposed, const QorVector &b,
                    QorVector *x, int k) {
    const char *operation = transposed ? "TransposeSolve" : "Solve";
    if (b.Size() != (transposed ? F->columns : F->rows)) {
      Report(QOR_DIMENSION_CHECK_FAILURE, operation);
      return;
    }
    if (b.GetObjectNumber() == x->GetObjectNumber()) {
      QorFatalError("%s%s b is equal to x", classText, qorKindFunction);
      return;
    }
    if (!(inPlace ? F->PrepOnlySolve() : F->PrepSolve())) return;
    const double t = RankThreshold(F->singularValues, k);
    if (transposed)
      F->TransposeSolution(b, x, t);
    else
      F->Solution(b, x, t);
  }

 private:
  // The k-th largest value; when that is 0 (k above the rank), the smallest positive value of
  // the k largest, so that a rank-limited solve never degenerates to x = 0.
  static double RankThreshold(const QorVector &w, int k) {
    const int n = w.Size();
    if (n < 1) return 0.0;
    std::vector<double> s(w.Elements() + 1, w.Elements() + n + 1);
    std::sort(s.begin(), s.end(), std::greater<double>());
    int i = std::min(std::max(k, 1), n);
    while (i > 1 && s[static_cast<size_t>(i) - 1] == 0.0) --i;
    return s[static_cast<size_t>(i) - 1];
  }
};

void Solve(QorFactorizedSVD &F, const QorVector &b, QorVector *x, int k) {
  QorSVDAccess::Solve(&F, false, false, b, x, k);
}

void Solve(QorFactorizedSVD *F, const QorVector &b, QorVector *x, int k) {
  QorSVDAccess::Solve(F, true, false, b, x, k);
}

void TransposeSolve(QorFactorizedSVD &F, const QorVector &b, QorVector *x, int k) {
  QorSVDAccess::Solve(&F, false, true, b, x, k);
}

void TransposeSolve(QorFactorizedSVD *F, const QorVector &b, QorVector *x, int k) {
  QorSVDAccess::Solve(F, true, true, b, x, k);
}

double LargestSingularValue(QorMatrix *A) {
  QorFactorizedSVD F;
  ReplaceQorMatrixWithQorFactorized(A, &F);
  return F.MaxSingularValue();
}
