// Eigenvalues and eigenvectors of QorMatrixSymmetric: the Householder reduction to tridiagonal
// form and the QL iteration with implicit shifts, and the weighted rank-two routine AutoRank.
// Every sum and every rotation keeps the order of the algorithm, which decides the order of the
// eigenvalues and the signs of the eigenvectors; the loops only run along rows where the order
// allows it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/array_kernels.h"
#include "foundation/vector_results.h"
#include "matrix/matrix_symmetric.h"

namespace {

void ReportDimension(const char *operation) {
  QorReportError(QorMatrixSymmetric::classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction,
                 operation);
}

// An n x n matrix (n >= 1) with d and e of n elements.
bool EigenArgumentsFit(const QorMatrix &a, const QorVector &d, const QorVector &e,
                       const char *operation) {
  const int n = a.Rows();
  if (n >= 1 && a.Columns() == n && d.Size() == n && e.Size() == n) return true;
  ReportDimension(operation);
  return false;
}

// e[j] = sum over k <= j of a(j, k) u_k, then over k > j of a(k, j) u_k, for the u in row i
// (j < i): row j gives the first part whole, and each later row k adds its term a(k, j) u_k to
// every e[j], j < k. Eight rows at a time: their sums side by side over the elements they all
// have, each finished alone; then their terms to the earlier e[j] in row order, and within the
// group to the e[j] that already hold their sums.
template <class Rows>
void ProductWithRowU(const Rows &A, double *e, int i) {
  const double *u = A[i];
  const int l = i - 1;
  constexpr int group = 8;
  const double *rows[group];
  for (int first = 1; first <= l; first += group) {
    const int count = std::min(group, l - first + 1);
    for (int r = 0; r < count; ++r) rows[r] = A[first + r] + 1;
    ArrayDots(count, first - 1, rows, u + 1, e + first);
    for (int r = 0; r < count; ++r) {
      double sum = e[first + r];
      for (int t = first; t <= first + r; ++t) sum += rows[r][t - 1] * u[t];
      e[first + r] = sum;
    }
    ArrayAddTerms(count, first - 1, rows, u + first, e + 1);
    for (int j = first; j < first + count - 1; ++j)
      for (int k = j + 1; k < first + count; ++k) e[j] += A[k][j] * u[k];
  }
}

// Row i of the reduction, scale > 0: the row (its first l = i - 1 elements) scaled becomes the
// Householder vector u, e gets the sub-diagonal element and p = A u / h in e[1..l], and A's
// leading l x l block the update A - q u^T - u q^T. Returns h = |u|^2 / 2. Rows is a dense
// matrix, or with vectors 0 any row table of the lower triangle.
template <class Rows>
double ReduceRow(Rows &A, double *e, int i, double scale, int vectors) {
  const int l = i - 1;
  double *ai = A[i];
  ArrayDivision(l, ai + 1, scale);
  double h = ArrayDot(l, ai + 1, ai + 1);
  double f = ai[l];
  double g = f > 0.0 ? -std::sqrt(h) : std::sqrt(h);
  e[i] = scale * g;
  h = h - f * g;
  ai[l] = f - g;
  ProductWithRowU(A, e, i);
  f = 0.0;
  for (int j = 1; j <= l; ++j) {
    if (vectors == 1) A[j][i] = ai[j] / h;
    e[j] = e[j] / h;
    f += e[j] * ai[j];
  }
  const double hh = f / (h + h);
  for (int j = 1; j <= l; ++j) {
    f = ai[j];
    g = e[j] - hh * f;
    e[j] = g;
    ArraySubtractRankTwo(j, f, e + 1, g, ai + 1, A[j] + 1);
  }
  return h;
}

// The transformation Q = P_2 ... P_n accumulated in place. For row i the sums
// g_j = sum over k of a(i, k) a(k, j) read only columns j <= l, which the updates of the columns
// before j do not touch; so all g_j are formed first, along the rows, then every column updated.
void AccumulateTransformation(QorMatrix &A, double *d) {
  const int n = A.Rows();
  std::vector<double> g(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    double *ai = A[i];
    if (d[i] != 0.0 && l > 0) {
      std::fill(g.begin() + 1, g.begin() + i, 0.0);
      QorRowTerms terms(g.data() + 1, l);
      for (int k = 1; k <= l; ++k) terms.Add(A[k] + 1, ai[k]);
      terms.Flush();
      for (int k = 1; k <= l; ++k) {
        double *ak = A[k];
        const double aki = ak[i];
        for (int j = 1; j <= l; ++j) ak[j] = ak[j] - g[j] * aki;
      }
    }
    d[i] = ai[i];
    ai[i] = 1.0;
    for (int j = 1; j <= l; ++j) A[j][i] = ai[j] = 0.0;
  }
}

// The smallest m in l..n-1 whose e[m] is negligible beside its two diagonal neighbours; n when
// there is none.
int SplitPoint(const double *d, const double *e, int l, int n) {
  for (int m = l; m < n; ++m) {
    const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
    if (std::fabs(e[m]) + dd == dd) return m;
  }
  return n;
}

// One QL sweep with an implicit shift over rows l..m. The rotations act on rows i and i + 1 of
// zt, the transposed eigenvector matrix, when it is given. A rotation of f = g = 0 (only after
// s has underflowed) is the identity rather than 0 / 0.
void Sweep(double *d, double *e, int l, int m, QorMatrix *zt) {
  double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
  double r = std::sqrt(g * g + 1.0);
  g = d[m] - d[l] + e[l] / (g + (g >= 0.0 ? std::fabs(r) : -std::fabs(r)));
  double s = 1.0, c = 1.0, p = 0.0;
  for (int i = m - 1; i >= l; --i) {
    double f = s * e[i];
    const double b = c * e[i];
    if (f == 0.0 && g == 0.0) {
      c = 1.0;
      s = 0.0;
      e[i + 1] = 0.0;
    } else if (std::fabs(f) >= std::fabs(g)) {
      c = g / f;
      r = std::sqrt(c * c + 1.0);
      e[i + 1] = f * r;
      s = 1.0 / r;
      c = c * s;
    } else {
      s = f / g;
      r = std::sqrt(s * s + 1.0);
      e[i + 1] = g * r;
      c = 1.0 / r;
      s = s * c;
    }
    g = d[i + 1] - p;
    r = (d[i] - g) * s + 2.0 * c * b;
    p = s * r;
    d[i + 1] = g + p;
    g = c * r - b;
    // zn = s zi + c zn and zi = c zi - s zn: the rotation of (zn, zi) by (c, s).
    if (zt) ArrayRotate(zt->Columns(), c, s, (*zt)[i + 1] + 1, (*zt)[i] + 1);
  }
  d[l] = d[l] - p;
  e[l] = g;
  e[m] = 0.0;
}

// Step 1 of AutoRank for column i: the reflection I - 2 u u^T that maps A(i..n, i) onto
// diagonal[i] e_i, u stored over that part of the column, and applied to the later columns.
void ReflectColumn(QorMatrix &A, int i, double *diagonal) {
  const int n = A.Rows();
  double h;
  if (i == n) {
    h = std::fabs(A[n][n]);
  } else {
    QorVector part(n - i + 1);
    for (int k = i; k <= n; ++k) part[k - i + 1] = A[k][i];
    h = SqrtSumSqr(n - i + 1, part.FirstElementAddress());
  }
  if (h == 0.0) {
    diagonal[i] = 0.0;
    return;
  }
  const double G = std::sqrt(0.5 * (1.0 + std::fabs(A[i][i]) / h));
  double t;
  if (A[i][i] >= 0.0) {
    diagonal[i] = -h;
    t = 2.0 * h * G;
  } else {
    diagonal[i] = h;
    t = -2.0 * h * G;
  }
  A[i][i] = G;
  for (int k = i + 1; k <= n; ++k) A[k][i] = A[k][i] / t;
  for (int j = i + 1; j <= A.Columns(); ++j) {
    double sum = 0.0;
    for (int k = i; k <= n; ++k) sum += A[k][i] * A[k][j];
    const double s = 2.0 * sum;
    for (int k = i; k <= n; ++k) A[k][j] = A[k][j] - A[k][i] * s;
  }
}

// The reflection stored in column i of U applied to both columns of P.
void ApplyReflection(const QorMatrix &U, int i, QorMatrix *P) {
  for (int j = 1; j <= 2; ++j) {
    double sum = 0.0;
    for (int k = i; k <= U.Rows(); ++k) sum += U[k][i] * (*P)[k][j];
    const double s = 2.0 * sum;
    for (int k = i; k <= U.Rows(); ++k) (*P)[k][j] = (*P)[k][j] - U[k][i] * s;
  }
}

// The eigenvalues w of the symmetric 2 x 2 matrix (a b; b c), the larger first, and the unit
// eigenvectors as the columns of the top 2 x 2 block of P. The discriminant is taken as at
// least 0: rounding can make it slightly negative for nearly equal eigenvalues.
void EigenOfTwoByTwo(double a, double b, double c, double *w, QorMatrix *P) {
  if (b == 0.0) {
    w[1] = a;
    w[2] = c;
    (*P)[1][1] = (*P)[2][2] = 1.0;
    return;
  }
  const double tr = a + c;
  const double det = a * c - b * b;
  const double disc = std::fmax(tr * tr - 4.0 * det, 0.0);
  if (tr > 0.0) {
    const double r = std::sqrt(disc) + tr;
    w[1] = r / 2.0;
    w[2] = 2.0 * det / r;
  } else {
    const double r = tr - std::sqrt(disc);
    w[1] = 2.0 * det / r;
    w[2] = r / 2.0;
  }
  for (int k = 1; k <= 2; ++k) {
    QorVector v(2, 1.0, -(a - w[k]) / b);
    Normalize(&v);
    (*P)[1][k] = v[1];
    (*P)[2][k] = v[2];
  }
}

// The reduction proper on the n rows of A; d gets the h of each step, e the sub-diagonal.
template <class Rows>
void Tridiagonalize(Rows &A, int n, double *D, double *E, int vectors) {
  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    const double *ai = A[i];
    double h = 0.0;
    double scale = 0.0;
    if (l > 1)
      for (int k = 1; k <= l; ++k) scale += std::fabs(ai[k]);
    if (scale == 0.0)
      E[i] = ai[l];
    else
      h = ReduceRow(A, E, i, scale, vectors);
    D[i] = h;
  }
  D[1] = 0.0;
  E[1] = 0.0;
}

// The QL iteration on d and e, the rotations applied to the rows of zt when it is given.
void IterateQL(int n, double *D, double *E, QorMatrix *zt) {
  for (int i = 2; i <= n; ++i) E[i - 1] = E[i];
  E[n] = 0.0;
  bool converged = true;
  for (int l = 1; l <= n && converged; ++l) {
    for (int sweep = 1;; ++sweep) {
      const int m = SplitPoint(D, E, l, n);
      if (m == l) break;
      if (sweep == 30) {
        QorFatalError("Convergence failure in in SymmLQ");
        converged = false;
        break;
      }
      Sweep(D, E, l, m, zt);
    }
  }
}

}  // namespace

void SymmHouseholder(QorMatrix *a, QorVector *d, QorVector *e, int vectors) {
  if (!EigenArgumentsFit(*a, *d, *e, "SymmHouseholder")) return;
  QorMatrix &A = *a;
  double *D = d->Elements(), *E = e->Elements();
  const int n = A.Rows();
  Tridiagonalize(A, n, D, E, vectors);
  if (vectors == 1) {
    AccumulateTransformation(A, D);
  } else {
    for (int i = 1; i <= n; ++i) D[i] = A[i][i];
  }
}

// The sweep counter of each eigenvalue starts at 1 and is tested before it is advanced, so 29
// sweeps are made before the error. When the error routine returns, the iteration stops there
// rather than run on without a bound (it would never end on a NaN).
void SymmLQ(QorMatrix *z, QorVector *d, QorVector *e, int vectors) {
  if (!EigenArgumentsFit(*z, *d, *e, "SymmLQ")) return;
  const int n = z->Rows();
  QorMatrix *zt = vectors == 1 ? z : nullptr;
  if (zt) TransposeInPlace(zt);
  IterateQL(n, d->Elements(), e->Elements(), zt);
  if (zt) TransposeInPlace(zt);
}

void QorMatrixSymmetric::GetEigenvalues(QorVector *d) const {
  const int n = Rows();
  if (!qor_vector_results::ResizedTo(n, d, 0) || n == 0) return;
  // The reduction of the eigenvalues alone reads and writes the lower triangle only: it works
  // on a copy of the packed rows rather than a dense square, which is half the memory.
  QorMatrixSymmetric lower(*this);
  QorVector e(n);
  if (lower.Rows() != n || e.Size() != n) return;
  double *D = d->Elements(), *E = e.Elements();
  Tridiagonalize(lower, n, D, E, 0);
  for (int i = 1; i <= n; ++i) D[i] = lower[i][i];
  IterateQL(n, D, E, nullptr);
}

void QorMatrixSymmetric::GetEigenvaluesAndEigenvectors(QorVector *d, QorMatrix *V) const {
  const int n = Rows();
  *V = *this;
  if (!qor_vector_results::ResizedTo(n, d, 0) || n == 0) return;
  QorVector e(n);
  SymmHouseholder(V, d, &e, 1);
  SymmLQ(V, d, &e, 1);
}

void QorMatrixSymmetric::AutoRank(QorVector *w, QorMatrix *A) {
  const int n = A->Rows();
  if (n < A->Columns()) {
    QorFatalError("\nn<rank in AutoRank");
    return;
  }
  if (A->Columns() != 2) {
    QorFatalError("\nn<rank != 2 in AutoRank");
    return;
  }
  if (w->Size() != 2) {
    ReportDimension("AutoRank");
    return;
  }
  QorMatrix &U = *A;
  double D[3];
  ReflectColumn(U, 1, D);
  ReflectColumn(U, 2, D);
  QorMatrix P(n, 2);
  const double w1 = (*w)[1], w2 = (*w)[2], r12 = U[1][2];
  EigenOfTwoByTwo(w1 * (D[1] * D[1]) + w2 * (r12 * r12), w2 * r12 * D[2], w2 * (D[2] * D[2]),
                  w->Elements(), &P);
  ApplyReflection(U, 2, &P);
  ApplyReflection(U, 1, &P);
  ::ExchangeStorage(A, &P);
}
