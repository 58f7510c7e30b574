// The numerical steps that the symmetric factorizations share, on a factor held in the lower
// band layout (row pointers indexed by true columns, `width` sub-diagonals; width n - 1 is the
// packed triangle). Their order of operations is part of the results: the Gill-Murray factor of
// a positive definite matrix equals the Cholesky factor bit for bit because both run
// SquareRootFactor. Internal to the library.
#ifndef ORVANUM_FACTORIZATION_SYMMETRIC_FACTOR_STEPS_H
#define ORVANUM_FACTORIZATION_SYMMETRIC_FACTOR_STEPS_H

#include <cmath>

#include "foundation/array_kernels.h"

namespace qor_symmetric_steps {

// The dot products of x[1..n] with rows[r][1..n], r = 0..3, each summed from index 1 in order
// exactly as ArrayDot sums it; the four sums run side by side so that their additions overlap.
inline void FourDots(int n, const double *__restrict x, double *const *rows, double *sums) {
  const double *__restrict y0 = rows[0];
  const double *__restrict y1 = rows[1];
  const double *__restrict y2 = rows[2];
  const double *__restrict y3 = rows[3];
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (int k = 1; k <= n; ++k) {
    const double xk = x[k];
    s0 += xk * y0[k];
    s1 += xk * y1[k];
    s2 += xk * y2[k];
    s3 += xk * y3[k];
  }
  sums[0] = s0;
  sums[1] = s1;
  sums[2] = s2;
  sums[3] = s3;
}

// L L^T = A by inner products on the packed triangle of order n. Each pivot c = a_ii minus the
// sum of the squares before it (summed first, then subtracted) goes through pivot(i, &c), which
// may raise it; a false answer ends the factorization there (false). L(m, i) = (a_mi minus the
// dot product of rows i and m before column i) / L(i, i).
template <class Pivot>
bool SquareRootFactor(double *const *a, int n, Pivot pivot) {
  for (int i = 1; i <= n; ++i) {
    double *rowI = a[i];
    double c = rowI[i] - ArrayDot(i - 1, rowI + 1, rowI + 1);
    if (!pivot(i, &c)) return false;
    const double lii = std::sqrt(c);
    rowI[i] = lii;
    int m = i + 1;
    for (; m + 3 <= n; m += 4) {
      double sums[4];
      FourDots(i - 1, rowI, a + m, sums);
      for (int r = 0; r < 4; ++r) a[m + r][i] = (a[m + r][i] - sums[r]) / lii;
    }
    for (; m <= n; ++m) a[m][i] = (a[m][i] - ArrayDot(i - 1, rowI + 1, a[m] + 1)) / lii;
  }
  return true;
}

// L L^T becomes L D L^T: column i below the diagonal times 1 / L(i, i), and D(i) = L(i, i)^2.
inline void ToUnitLower(double *const *a, int n) {
  for (int i = 1; i <= n; ++i) {
    const double lii = a[i][i];
    const double r = 1.0 / lii;
    for (int m = i + 1; m <= n; ++m) a[m][i] *= r;
    a[i][i] = lii * lii;
  }
}

// x (indexed 1..n) overwritten by the solution of L D L^T x = x: forward, diagonal, backward,
// each sum formed first and then subtracted. No test for a zero D.
inline void UnitLowerSolve(double *const *a, int n, int width, double *x) {
  for (int i = 2; i <= n; ++i) {
    const int first = i - width > 1 ? i - width : 1;
    x[i] -= ArrayDot(i - first, a[i] + first, x + first);
  }
  for (int i = 1; i <= n; ++i) x[i] /= a[i][i];
  for (int i = n - 1; i >= 1; --i) {
    const int last = i + width < n ? i + width : n;
    double sum = 0.0;
    for (int j = i + 1; j <= last; ++j) sum += a[j][i] * x[j];
    x[i] -= sum;
  }
}

// The L D L^T factor of A (order n, the packed triangle) becomes that of A + alpha v v^T; v
// (indexed 1..n) is used as work space. Each new pivot goes through pivot(j, &d), which may
// raise it; a false answer ends the update there (false), the factor then half updated.
template <class Pivot>
bool RankOneFactorUpdate(double *const *a, int n, double alpha, double *v, Pivot pivot) {
  for (int j = 1; j <= n; ++j) {
    const double p = v[j];
    const double dOld = a[j][j];
    double d = dOld + alpha * p * p;
    const bool accepted = pivot(j, &d);
    a[j][j] = d;
    if (!accepted) return false;
    const double beta = alpha * p / d;
    alpha = alpha * dOld / d;
    for (int i = j + 1; i <= n; ++i) {
      double &l = a[i][j];
      v[i] -= p * l;
      l += beta * v[i];
    }
  }
  return true;
}

}  // namespace qor_symmetric_steps

#endif
