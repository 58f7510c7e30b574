// The numerical steps that the symmetric factorizations share, on a factor held in the lower
// band layout (row pointers indexed by true columns, `width` sub-diagonals; width n - 1 is the
// packed triangle). Their order of operations is part of the results: the Gill-Murray factor of
// a positive definite matrix equals the Cholesky factor bit for bit because both run
// SquareRootFactor. Internal to the library.
#ifndef ORVANUM_FACTORIZATION_SYMMETRIC_FACTOR_STEPS_H
#define ORVANUM_FACTORIZATION_SYMMETRIC_FACTOR_STEPS_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

#include "foundation/array_kernels.h"
#include "foundation/block_product.h"
#include "foundation/threads.h"
#include "matrix/matrix_symmetric_band.h"

namespace qor_symmetric_steps {

// The sums sums[r] + x[first] rows[r][first] + ... + x[last] rows[r][last], r = 0..3, each
// continued in index order exactly as a dot product sums from 0; the four sums run side by side
// so that their additions overlap.
inline void FourDots(int first, int last, const double *__restrict x, double *const *rows,
                     double *sums) {
  const double *__restrict y0 = rows[0];
  const double *__restrict y1 = rows[1];
  const double *__restrict y2 = rows[2];
  const double *__restrict y3 = rows[3];
  double s0 = sums[0], s1 = sums[1], s2 = sums[2], s3 = sums[3];
  for (int k = first; k <= last; ++k) {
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

inline double ContinuedDot(double sum, int first, int last, const double *__restrict x,
                           const double *__restrict y) {
  for (int k = first; k <= last; ++k) sum += x[k] * y[k];
  return sum;
}

// Columns j0 .. j1-1 of the rows j0 .. j1-1 by inner products over k = j0 .. i-1, each sum
// continuing start[m - j0][i - j0], the sum of the terms before j0 (0 without start). Each pivot
// c = a_ii minus its sum goes through pivot(i, &c), which may raise it; a false answer stops
// there and gives i, which is otherwise left alone; 0 when every pivot was taken.
template <class Pivot>
int FactorColumns(double *const *a, int j0, int j1, const double *const *start, Pivot pivot) {
  for (int i = j0; i < j1; ++i) {
    double *rowI = a[i];
    auto initial = [&](int m) { return start ? start[m - j0][i - j0] : 0.0; };
    double c = rowI[i] - ContinuedDot(initial(i), j0, i - 1, rowI, rowI);
    if (!pivot(i, &c)) return i;
    const double lii = std::sqrt(c);
    rowI[i] = lii;
    int m = i + 1;
    for (; m + 3 < j1; m += 4) {
      double sums[4] = {initial(m), initial(m + 1), initial(m + 2), initial(m + 3)};
      FourDots(j0, i - 1, rowI, a + m, sums);
      for (int r = 0; r < 4; ++r) a[m + r][i] = (a[m + r][i] - sums[r]) / lii;
    }
    for (; m < j1; ++m) a[m][i] = (a[m][i] - ContinuedDot(initial(m), j0, i - 1, rowI, a[m])) / lii;
  }
  return 0;
}

// The columns of a panel whose sums over the earlier columns come from one block product.
constexpr int factorPanel = 48;
// The rows of a panel below its diagonal block: for m rows, their sums over the k columns left
// of the panel by the block kernel (left[r] holds a row from its column 1, top[c] the panel's
// rows the same way), then their solve against the panel's factored diagonal block (of order w;
// `solved` columns). With threads, each thread takes its rows (the library's row split) through
// both steps in one region without waiting for the others; the results do not depend on it.
inline void BelowPanel(int m, int w, int k, int solved, const double *const *left,
                       const double *const *top, const double *const *diagonal, double *const *sums,
                       double *const *rows, int threads) {
  QorRunTeam(threads, [&](int thread, int team) {
    const QorChunk chunk = QorSplit(m, thread, team);
    const int first = chunk.first - 1, count = chunk.last - chunk.first + 1;
    if (count <= 0) return;
    QorBlockProduct(count, w, k, {left + first, false}, {top, true}, sums + first, false, 1, true);
    ArrayLowerSolveRows(count, solved, rows + first, sums + first, diagonal);
  });
}

// L L^T = A by inner products on the packed triangle of order n. Each pivot c = a_ii minus the
// sum of the squares before it (summed first, then subtracted) goes through pivot(i, &c), which
// may raise it; a false answer ends the factorization there (false). L(m, i) = (a_mi minus the
// dot product of rows i and m before column i) / L(i, i).
//
// By panels of columns: the sums over the columns left of a panel come from the block kernel,
// each term added in the order of k, and are continued over the panel's columns: first for its
// diagonal block, column by column, then for the rows below, several rows side by side; every
// element meets the same operations in the same order as in the column-by-column factorization.
template <class Pivot>
bool SquareRootFactor(double *const *a, int n, Pivot pivot) {
  const size_t count = static_cast<size_t>(n) * factorPanel;
  std::unique_ptr<double[]> scratch(n > 2 * factorPanel ? new (std::nothrow) double[count]
                                                        : nullptr);
  std::unique_ptr<double *[]> tables(
      scratch ? new (std::nothrow) double *[3 * static_cast<size_t>(n)] : nullptr);
  if (!tables) return FactorColumns(a, 1, n + 1, nullptr, pivot) == 0;
  double **left = tables.get(), **sums = left + n, **rows = sums + n;
  for (int j0 = 1; j0 <= n; j0 += factorPanel) {
    const int w = std::min(factorPanel, n - j0 + 1), j1 = j0 + w, below = n - j0 + 1;
    std::fill(scratch.get(), scratch.get() + static_cast<size_t>(below) * w, 0.0);
    for (int r = 0; r < below; ++r) {
      left[r] = a[j0 + r] + 1;
      sums[r] = scratch.get() + static_cast<size_t>(r) * w;
      rows[r] = a[j0 + r] + j0;
    }
    const double *const *leftRows = left;
    QorBlockProduct(w, w, j0 - 1, {leftRows, false}, {leftRows, true}, sums, false, 1, true);
    const int refused = FactorColumns(a, j0, j1, sums, pivot);
    // A team is decided by the panel's sums over the earlier columns.
    const long long work = static_cast<long long>(below) * w * (j0 - 1);
    BelowPanel(n - j1 + 1, w, j0 - 1, refused ? refused - j0 : w, leftRows + w, leftRows, rows,
               sums + w, rows + w, QorTeamThreads(work));
    if (refused) return false;
  }
  return true;
}

// L L^T becomes L D L^T: column i below the diagonal times 1 / L(i, i), and D(i) = L(i, i)^2.
// By blocks of columns, so that the rows are read along their storage.
inline void ToUnitLower(double *const *a, int n) {
  constexpr int block = 256;
  double reciprocal[block];
  for (int c0 = 1; c0 <= n; c0 += block) {
    const int c1 = std::min(n, c0 + block - 1);
    for (int i = c0; i <= c1; ++i) reciprocal[i - c0] = 1.0 / a[i][i];
    for (int m = c0 + 1; m <= n; ++m) {
      double *row = a[m] + c0;
      const int count = std::min(m - 1, c1) - c0 + 1;
      for (int i = 0; i < count; ++i) row[i] *= reciprocal[i];
    }
    for (int i = c0; i <= c1; ++i) a[i][i] = a[i][i] * a[i][i];
  }
}

// sums[r] += term(a[i + r], k) over the stored columns k < i of the rows i .. i+3 of the lower
// band (`width` sub-diagonals), each row in increasing k; over the columns that all four rows
// store, the four sums run side by side.
template <class Term>
void FourRowSums(double *const *a, int i, int width, Term term, double *sums) {
  const int shared = qor_lower_band::FirstColumn(i + 3, width);
  for (int r = 0; r < 3; ++r)
    for (int k = qor_lower_band::FirstColumn(i + r, width); k < std::min(shared, i); ++k)
      sums[r] += term(a[i + r], k);
  const double *y0 = a[i], *y1 = a[i + 1], *y2 = a[i + 2], *y3 = a[i + 3];
  double s0 = sums[0], s1 = sums[1], s2 = sums[2], s3 = sums[3];
  for (int k = shared; k < i; ++k) {
    s0 += term(y0, k);
    s1 += term(y1, k);
    s2 += term(y2, k);
    s3 += term(y3, k);
  }
  sums[0] = s0;
  sums[1] = s1;
  sums[2] = s2;
  sums[3] = s3;
}

// rowDone(m, sum) for every row m = 1..n in turn, with sum = 0 + term(a[m], k) over its stored
// columns k < m in increasing k, formed four rows side by side where they can be; rowDone may
// change what the terms of later rows read.
template <class Term, class RowDone>
void RowSums(double *const *a, int n, int width, Term term, RowDone rowDone) {
  int i = 1;
  for (; i + 3 <= n; i += 4) {
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    FourRowSums(a, i, width, term, sums);
    for (int r = 0; r < 4; ++r) {
      const int m = i + r;
      for (int k = std::max(qor_lower_band::FirstColumn(m, width), i); k < m; ++k)
        sums[r] += term(a[m], k);
      rowDone(m, sums[r]);
    }
  }
  for (; i <= n; ++i) {
    double sum = 0.0;
    for (int k = qor_lower_band::FirstColumn(i, width); k < i; ++k) sum += term(a[i], k);
    rowDone(i, sum);
  }
}

// x (indexed 1..n) overwritten by the solution of L D L^T x = x: forward, diagonal, backward,
// each sum formed first and then subtracted. No test for a zero D. The backward sums begin with
// the element found last, so they run one after the other.
inline void UnitLowerSolve(double *const *a, int n, int width, double *x) {
  RowSums(
      a, n, width, [x](const double *row, int k) { return row[k] * x[k]; },
      [x](int m, double sum) { x[m] -= sum; });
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
