#include "factorization/factorized_gauss.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/array_kernels.h"
#include "foundation/block_product.h"
#include "foundation/machine.h"
#include "foundation/messages.h"
#include "foundation/save.h"
#include "foundation/threads.h"
#include "foundation/vector_paths.h"
#include "matrix/matrix_sparse.h"
#include "matrix/row_table.h"

namespace {

const char *const classText = "QorFactorized class\n";

// Below this many element updates the rows below a panel take its steps one by one: packing
// for the block kernel would cost more than it saves.
constexpr long long kernelWork = 100000;

// y[j] -= m x[j], element after element. There is no reduction, so vector lanes perform exactly
// the scalar operations.
inline void SubtractMultiple(int count, double m, const double *__restrict x,
                             double *__restrict y) {
#pragma omp simd
  for (int j = 0; j < count; ++j) y[j] -= m * x[j];
}

// s_i = 1 / largest |a_ij| of the original row i; a zero row gets 1 / QOR_BIG. Each row on its
// own, so the threads may share them: reading the whole matrix would hold up the first panel.
void RowScaleFactors(int n, double *const *a, double *s) {
  QorParallelRows(1, n, static_cast<long long>(n) * n, [=](int first, int last) {
    for (int i = first; i <= last; ++i) {
      double largest = QorMaxAbs(n, a[i] + 1);
      s[i] = 1.0 / (largest == 0.0 ? QOR_BIG : largest);
    }
  });
}

// x_i -= sum over j > i of l_ji x_j, for i = n down to 1.
void TransposeLowerBackward(int n, double *const *a, double *x) {
  for (int i = n; i >= 1; --i) {
    double sum = 0.0;
    for (int j = i + 1; j <= n; ++j) sum += a[j][i] * x[j];
    x[i] = x[i] - sum;
  }
}

void UndoExchanges(int n, double *x, const int *pivot) {
  for (int k = n; k >= 1; --k)
    if (pivot[k] != k) std::swap(x[k], x[pivot[k]]);
}

double SumAbs(int n, const double *x) {
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) sum += std::fabs(x[i]);
  return sum;
}

// Crout step 2.1: a_di -= sum over j < i of a_dj u_ji for d = i..n. Column i of U is gathered
// first, so that every sum is an ArrayDot over contiguous memory in the same order.
void CroutColumn(int n, int i, double *const *a, double *u) {
  for (int j = 1; j < i; ++j) u[j] = a[j][i];
  for (int d = i; d <= n; ++d) a[d][i] = a[d][i] - ArrayDot(i - 1, a[d] + 1, u + 1);
}

// The row among i..n with the largest |a_di| / s_d; a later row must be strictly larger.
int CroutPivotRow(int n, int i, double *const *a, const double *s) {
  int h = i;
  double largest = std::fabs(a[i][i]) / s[i];
  for (int d = i + 1; d <= n; ++d) {
    double value = std::fabs(a[d][i]) / s[d];
    if (value > largest) {
      largest = value;
      h = d;
    }
  }
  return h;
}

// Crout step 2.3: a_ij = (a_ij - sum over k < i of a_ik a_kj) / a_ii for j > i. The sums run
// row by row, one accumulator per j in increasing k, as a dot product per j would.
void CroutRow(int n, int i, double *const *a, double *sums) {
  for (int j = i + 1; j <= n; ++j) sums[j] = 0.0;
  for (int k = 1; k < i; ++k) {
    const double m = a[i][k];
    const double *row = a[k];
    for (int j = i + 1; j <= n; ++j) sums[j] += m * row[j];
  }
  for (int j = i + 1; j <= n; ++j) a[i][j] = (a[i][j] - sums[j]) / a[i][i];
}

// From Crout's unit upper factor to the common form with a unit lower one.
void CroutToCommonForm(int n, double *const *a) {
  for (int i = 1; i < n; ++i) {
    if (a[i][i] == 0.0) continue;
    for (int j = i + 1; j <= n; ++j) {
      a[i][j] = a[i][j] * a[i][i];
      a[j][i] = a[j][i] / a[i][i];
    }
  }
}

// Step 2 of the estimate: U^T z = e with each e_k = +1 or -1 chosen for the larger growth.
void GrowingTransposeUpper(int n, double *const *a, double *z, double *p) {
  z[1] = 1.0 / a[1][1];
  for (int j = 2; j <= n; ++j) p[j] = a[1][j] * z[1];
  for (int k = 2; k <= n; ++k) {
    const double *row = a[k];
    const double wPlus = (1.0 - p[k]) / row[k];
    const double wMinus = (-1.0 - p[k]) / row[k];
    double sPlus = std::fabs(wPlus), sMinus = std::fabs(wMinus);
    for (int j = k + 1; j <= n; ++j) {
      sPlus += std::fabs((p[j] + wPlus * row[j]) / a[j][j]);
      sMinus += std::fabs((p[j] + wMinus * row[j]) / a[j][j]);
    }
    const double w = sMinus <= sPlus ? wPlus : wMinus;
    z[k] = w;
    for (int j = k + 1; j <= n; ++j) p[j] += w * row[j];
  }
}

}  // namespace

// Kernels

int GaussBestCandidate(int n, int k, double *const *a, const double *s, double *e) {
  int best = k + 1;
  *e = std::fabs(a[best][k]) * s[best];
  for (int i = k + 2; i <= n; ++i) {
    double value = std::fabs(a[i][k]) * s[i];
    if (value > *e) {
      *e = value;
      best = i;
    }
  }
  return best;
}

void GaussNonzeroSpan(int n, int k, const double *pivotRow, int *f, int *l) {
  *f = n;
  for (int j = k + 1; j <= n; ++j)
    if (pivotRow[j] != 0.0) {
      *f = j;
      break;
    }
  *l = k;
  for (int j = n; j > k; --j)
    if (pivotRow[j] != 0.0) {
      *l = j;
      break;
    }
}

namespace {

// The kernels of a step take the machine's vector path (vector_paths.h): each is a scalar loop
// whose lanes do exactly the scalar operations, compiled for each width.

// Rows first..last below pivot row k: each with a nonzero a_ik gets its multiplier m = a_ik r
// and loses m times the pivot row over f..l.
struct EliminateRows {
  template <class V>
  [[gnu::always_inline]] static inline void Run(int first, int last, int k, double *const *a,
                                                double r, int f, int l) {
    const double *pivotRow = a[k];
    for (int i = first; i <= last; ++i) {
      double *row = a[i];
      if (row[k] == 0.0) continue;
      const double m = row[k] * r;
      row[k] = m;
      SubtractMultiple(l - f + 1, m, pivotRow + f, row + f);
    }
  }
};

// The position among count candidates with the largest |c_i| s_i, e getting that value; a later
// one must be strictly larger, as in GaussBestCandidate. So a NaN is never taken but at the
// first position, where nothing beats it; otherwise the winner is the first position that holds
// the largest value, which the lanes can find in two passes.
struct BestInColumn {
  template <class V>
  [[gnu::always_inline]] static inline int Run(int count, const double *c, const double *s,
                                               double *e) {
    *e = std::fabs(c[0]) * s[0];
    if (std::isnan(*e)) return 0;
    double largest = *e;
#pragma omp simd reduction(max : largest)
    for (int i = 1; i < count; ++i) {
      const double value = std::fabs(c[i]) * s[i];
      largest = value > largest ? value : largest;
    }
    if (largest == *e) return 0;
    *e = largest;
    int best = 1;
    while (std::fabs(c[best]) * s[best] != largest) ++best;
    return best;
  }
};

// c_i becomes its multiplier c_i r where it is nonzero, its old value kept in `original`. True
// when some multiplier came out 0 from a nonzero element.
struct TakeMultipliers {
  template <class V>
  [[gnu::always_inline]] static inline bool Run(int count, double r, double *__restrict c,
                                                double *__restrict original) {
    int underflows = 0;
#pragma omp simd reduction(+ : underflows)
    for (int i = 0; i < count; ++i) {
      const double v = c[i], m = v * r;
      original[i] = v;
      c[i] = v != 0.0 ? m : v;
      underflows += (v != 0.0) & (m == 0.0);
    }
    return underflows != 0;
  }
};

// y_i -= m_i x in the rows whose pivot-column element was nonzero; the others, skipped by the
// elimination, keep y_i (a 0 multiple could still turn -0 into +0 or give a NaN).
[[gnu::always_inline]] inline void SubtractWhereNonzero(int count, double x,
                                                        const double *__restrict m,
                                                        const double *__restrict original,
                                                        double *__restrict y) {
#pragma omp simd
  for (int i = 0; i < count; ++i) {
    const double t = y[i] - m[i] * x;
    y[i] = original[i] != 0.0 ? t : y[i];
  }
}

// The same for four columns at once, which read the multipliers and the pattern once.
[[gnu::always_inline]] inline void SubtractWhereNonzero4(
    int count, const double *x, const double *__restrict m, const double *__restrict original,
    double *__restrict y0, double *__restrict y1, double *__restrict y2, double *__restrict y3) {
  const double x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
#pragma omp simd
  for (int i = 0; i < count; ++i) {
    const bool nonzero = original[i] != 0.0;
    const double t0 = y0[i] - m[i] * x0, t1 = y1[i] - m[i] * x1;
    const double t2 = y2[i] - m[i] * x2, t3 = y3[i] - m[i] * x3;
    y0[i] = nonzero ? t0 : y0[i];
    y1[i] = nonzero ? t1 : y1[i];
    y2[i] = nonzero ? t2 : y2[i];
    y3[i] = nonzero ? t3 : y3[i];
  }
}

// The columns' elements at `at` and below at `below` (`columns` of them, `stride` apart from
// column[0]): the rows below lose their multipliers m times the pivot row's element, where
// their pivot-column element was nonzero; four columns at a time.
struct SubtractInColumns {
  template <class V>
  [[gnu::always_inline]] static inline void Run(int rows, const double *m, const double *original,
                                                double *column, size_t stride, int columns, int at,
                                                int below) {
    int j = 0;
    for (; j + 4 <= columns; j += 4) {
      double *y[4];
      double x[4];
      for (int c = 0; c < 4; ++c) {
        y[c] = column + (j + c) * stride;
        x[c] = y[c][at];
      }
      SubtractWhereNonzero4(rows, x, m, original, y[0] + below, y[1] + below, y[2] + below,
                            y[3] + below);
    }
    for (; j < columns; ++j) {
      double *y = column + j * stride;
      SubtractWhereNonzero(rows, y[at], m, original, y + below);
    }
  }
};

}  // namespace

// Each row belongs to one thread, which reads only the pivot row besides it.
void GaussEliminateBelow(int n, int k, double *const *a, int f, int l) {
  const double r = 1.0 / a[k][k];
  QorParallelRows(k + 1, n, static_cast<long long>(n - k) * (l - f + 2), [=](int first, int last) {
    QorOnVectorPath<EliminateRows>(first, last, k, a, r, f, l);
  });
}

double QorMaxAbs(int n, const double *v) { return ArrayMaxAbs(n, v); }

namespace {

// The elimination is taken a panel of columns at a time. Within the panel each step updates the
// rows below over the panel's columns only. The pivot rows are brought up to date right of the
// panel when the panel is done (or at once, where a step's nonzero span cannot be told from the
// panel's columns), and the rows below then receive the panel's steps right of it all together,
// through the block product kernel. Every element still loses its terms in elimination order,
// over the same spans and with the same skips, so the factor is bitwise that of the
// step-by-step elimination.
constexpr int panelWidth = 64;

// The pivot rows are finished in groups of this many through the kernel.
constexpr int finishGroup = 8;

// The least number of rows a thread takes at a time in the update beside the look-ahead.
constexpr int lookAheadChunk = 32;

// The rows below panel k0..k1 as the block kernel sees them, captured before any later step
// exchanges row pointers: their multipliers, the panel's pivot rows and the rows themselves.
class PanelProduct {
 public:
  PanelProduct(double *const *a, int n, int k0, int k1)
      : a_(a),
        k0_(k0),
        k1_(k1),
        rows_(n - k1),
        multipliers_(new (std::nothrow) const double *[rows_]),
        below_(new (std::nothrow) double *[rows_]),
        columns_(new (std::nothrow) double *[rows_]) {
    if (!Ready()) return;
    for (int i = 0; i < rows_; ++i) {
      below_[i] = a[k1 + 1 + i];
      multipliers_[i] = below_[i] + k0;
    }
  }

  bool Ready() const { return multipliers_ && below_ && columns_; }

  // Rows first..last (0-based below the panel) -= their multipliers times the pivot rows, over
  // the columns c0..c1.
  void Apply(int first, int last, int c0, int c1, int threads) const {
    const double *pivotRows[panelWidth];
    for (int k = k0_; k <= k1_; ++k) pivotRows[k - k0_] = a_[k] + c0;
    for (int i = first; i <= last; ++i) columns_[i] = below_[i] + c0;
    QorBlockProduct(last - first + 1, c1 - c0 + 1, k1_ - k0_ + 1, {&multipliers_[first], false},
                    {pivotRows, false}, &columns_[first], true, threads);
  }

 private:
  double *const *a_;
  int k0_, k1_, rows_;
  std::unique_ptr<const double *[]> multipliers_;
  std::unique_ptr<double *[]> below_;
  std::unique_ptr<double *[]> columns_;
};

// A copy of the panel's columns k0..k1 over the rows k0..n, column after column, on which the
// panel's steps run down long contiguous columns instead of along short pieces of many rows.
class PanelColumns {
 public:
  PanelColumns() = default;
  PanelColumns(double *data, int n, int k0, int k1) : data_(data), n_(n), k0_(k0), k1_(k1) {}

  // Row i of column j at Column(j)[i - k0].
  double *Column(int j) const { return data_ + (j - k0_) * Stride(); }
  // From one column to the next.
  size_t Stride() const { return n_ - k0_ + 1; }

  // Rows first..last from the matrix and back, eight rows at a time, so that each row is read
  // or written in one stretch and each column in whole cache lines.
  void Load(double *const *a, int first, int last) const {
    Transfer(a, first, last, [](double *copy, double *row) { *copy = *row; });
  }
  void Store(double *const *a, int first, int last) const {
    Transfer(a, first, last, [](double *copy, double *row) { *row = *copy; });
  }

  void Exchange(int k, int best) const {
    for (int j = k0_; j <= k1_; ++j) std::swap(Column(j)[k - k0_], Column(j)[best - k0_]);
  }

 private:
  template <class Move>
  void Transfer(double *const *a, int first, int last, Move move) const {
    const size_t stride = Stride();
    const int width = k1_ - k0_ + 1;
    for (int i0 = first; i0 <= last; i0 += 8) {
      const int count = std::min(8, last - i0 + 1);
      double *rows[8], *copy = Column(k0_) + (i0 - k0_);
      for (int r = 0; r < count; ++r) rows[r] = a[i0 + r] + k0_;
      for (int j = 0; j < width; ++j)
        for (int r = 0; r < count; ++r) move(copy + j * stride + r, rows[r] + j);
    }
  }

  double *data_ = nullptr;
  int n_ = 0, k0_ = 0, k1_ = 0;
};

class BlockedElimination {
 public:
  BlockedElimination(int n, double **a, int *pivot, int *sign, QorVectorInt *permutation)
      : n_(n),
        a_(a),
        pivot_(pivot),
        sign_(sign),
        permutation_(permutation),
        scale_('*', n),
        spanFirst_('*', n),
        spanLast_('*', n),
        copies_('*', 2 * std::min(n, panelWidth) * n),
        original_('*', n) {}

  // False when the work space could not be had (reported).
  bool Ready() const {
    return scale_.Size() == n_ && spanFirst_.Size() == n_ && spanLast_.Size() == n_ &&
           copies_.Size() == 2 * std::min(n_, panelWidth) * n_ && original_.Size() == n_;
  }

  char Run() {
    RowScaleFactors(n_, a_, scale_.Elements());
    StartPanel(1);
    for (int k = k0_; k <= k1_; ++k) Step(k, false);
    for (;;) {
      FinishPivotRows(k1_);
      if (k1_ == n_ - 1) {
        UpdateRightOfPanel();
        break;
      }
      for (int k = LookAhead(); k <= k1_; ++k) Step(k, false);
    }
    pivot_[n_] = n_;
    if (a_[n_][n_] == 0.0) singular_ = 1;
    return singular_;
  }

 private:
  void StartPanel(int k0) {
    k0_ = k0;
    k1_ = std::min(k0 + panelWidth - 1, n_ - 1);
    finished_ = k0 - 1;
    underflows_.clear();
    // Two copies in turn: the threads store the rows below one panel from the one while they
    // load the next panel into the other.
    copy_ = 1 - copy_;
    panel_ =
        PanelColumns(copies_.Elements() + 1 + copy_ * std::min(n_, panelWidth) * n_, n_, k0_, k1_);
    panelLoaded_ = false;
  }

  // The panel's steps work on its copy. A pivot row goes back to the matrix when its step takes
  // it; the rows below when the update right of the panel needs their multipliers.
  double *Column(int j) const { return panel_.Column(j); }

  bool Step(int k, bool ahead) {
    if (!panelLoaded_) {
      panel_.Load(a_, k0_, n_);
      panelLoaded_ = true;
    }
    return PanelStep(k, ahead);
  }

  // Pivot choice and exchange as in the step-by-step loop, then the elimination below over the
  // panel's columns. Where a[k][k1] != 0 the span over the panel's columns is known without the
  // rest of the row: it starts at the first nonzero after k and reaches k1; otherwise the pivot
  // rows are finished at once, which a step taken `ahead` (while the columns right of the panel
  // are still being updated) must not do: it returns false, having changed nothing.
  bool PanelStep(int k, bool ahead) {
    double *s = scale_.Elements();
    const double *column = Column(k);
    const int at = k - k0_;
    double e;
    const int best = k + 1 + QorOnVectorPath<BestInColumn>(n_ - k, column + at + 1, s + k + 1, &e);
    // A candidate must beat the current row by more than 1 / 0.9 to be exchanged.
    const bool exchange = e != 0.0 && !(0.9 * e <= std::fabs(column[at]) * s[k]);
    const int pivotAt = (exchange ? best : k) - k0_;
    const bool spanKnown = k == k1_ || Column(k1_)[pivotAt] != 0.0;
    if (ahead && e != 0.0 && column[pivotAt] != 0.0 && !spanKnown) return false;
    pivot_[k] = k;
    spanFirst_[k] = 0;
    if (exchange) {
      std::swap(a_[k], a_[best]);
      std::swap(s[k], s[best]);
      std::swap((*permutation_)[k], (*permutation_)[best]);
      *sign_ = -*sign_;
      pivot_[k] = best;
      panel_.Exchange(k, best);
    }
    panel_.Store(a_, k, k);
    if (e == 0.0) {
      // Nothing to eliminate; a zero diagonal element is still a zero pivot.
      if (column[at] == 0.0) singular_ = 1;
      return true;
    }
    if (column[at] == 0.0) {
      singular_ = 1;
      QorPrintIfEnabled("\nSingular: row = %d", k);
      return true;
    }
    spanFirst_[k] = k + 1;
    int f = k1_ + 1, l = k1_;
    if (k < k1_ && spanKnown) {
      f = k + 1;
      while (Column(f)[k - k0_] == 0.0) ++f;
    } else if (k < k1_) {
      FinishPivotRows(k);
      f = spanFirst_[k];
      l = std::min(spanLast_[k], k1_);
    }
    EliminateBelow(k, f, l);
    return true;
  }

  // The rows below pivot row k over the panel's columns f..l, as GaussEliminateBelow on rows.
  void EliminateBelow(int k, int f, int l) {
    const int rows = n_ - k, below = k + 1 - k0_;
    double *multipliers = Column(k) + below, *original = original_.Elements() + 1;
    if (QorOnVectorPath<TakeMultipliers>(rows, 1.0 / Column(k)[k - k0_], multipliers, original))
      for (int i = 0; i < rows; ++i)
        if (multipliers[i] == 0.0 && original[i] != 0.0) underflows_.push_back({a_[k + 1 + i], k});
    if (f <= l)
      QorOnVectorPath<SubtractInColumns>(rows, multipliers, original, Column(f), panel_.Stride(),
                                         l - f + 1, k - k0_, below);
  }

  // Brings the pivot rows up to q up to date right of the panel and records their spans.
  void FinishPivotRows(int q) {
    const int p = finished_ + 1;
    if (p > q) return;
    if (!FinishedTogether(p, q))
      for (int k = p; k <= q; ++k) {
        ApplyPanelSteps(a_[k], k - 1, k1_ + 1);
        RecordSpan(k);
      }
    finished_ = q;
  }

  void RecordSpan(int k) {
    if (spanFirst_[k] == 0) return;
    int f, l;
    GaussNonzeroSpan(n_, k, a_[k], &f, &l);
    spanFirst_[k] = f;
    spanLast_[k] = l;
  }

  bool Covers(int k) const {
    return spanFirst_[k] != 0 && spanFirst_[k] <= k1_ + 1 && spanLast_[k] == n_;
  }

  // row -= the terms of steps k0..kLast over the columns from `from` on, one step after the
  // other over its span, where the step-by-step loop gave the row a multiplier.
  void ApplyPanelSteps(double *row, int kLast, int from) const {
    for (int k = k0_; k <= kLast; ++k) {
      if (spanFirst_[k] == 0 || (row[k] == 0.0 && !Underflowed(row, k))) continue;
      const int f = std::max(spanFirst_[k], from), l = spanLast_[k];
      SubtractMultiple(l - f + 1, row[k], a_[k] + f, row + f);
    }
  }

  bool Underflowed(const double *row, int k) const {
    return std::find(underflows_.begin(), underflows_.end(), std::make_pair(row, k)) !=
           underflows_.end();
  }

  // Pivot rows p..q finished over column slices, taking every step's span to cover the columns
  // right of the panel, then checked: the first row whose span falls short is computed exactly
  // (all before it were), so a zero at its last column tells. On a miss the rows are put back
  // and false returned; also false where a zero multiplier or a skipped step forbids the kernel.
  bool FinishedTogether(int p, int q) {
    if (!underflows_.empty()) return false;
    for (int k = k0_; k < q; ++k)
      if (spanFirst_[k] == 0 || (k < p && !Covers(k))) return false;
    const int from = k1_ + 1, width = n_ - k1_;
    std::unique_ptr<double[]> saved(
        new (std::nothrow) double[static_cast<size_t>(q - p + 1) * width]);
    if (!saved) return false;
    for (int k = p; k <= q; ++k) std::copy(a_[k] + from, a_[k] + n_ + 1, &saved[(k - p) * width]);
    auto slice = [&](int c0, int c1) {
      for (int r0 = p; r0 <= q; r0 += finishGroup)
        FinishGroup(r0, std::min(r0 + finishGroup - 1, q), c0, c1);
    };
    // About half the panel's terms per row, the rows' own forming a triangle.
    QorParallelRows(from, n_, static_cast<long long>(q - p + 1) * (q - k0_ + 1) * width / 2, slice);
    for (int k = p; k <= q; ++k) RecordSpan(k);
    for (int k = p; k < q; ++k)
      if (!Covers(k)) {
        for (int r = p; r <= q; ++r)
          std::copy(&saved[(r - p) * width], &saved[(r - p + 1) * width], a_[r] + from);
        return false;
      }
    return true;
  }

  // Rows r0..r1 over columns c0..c1: the terms of the finished rows k0..r0-1 through the kernel,
  // then those of the group's own earlier rows one by one.
  void FinishGroup(int r0, int r1, int c0, int c1) {
    const int width = c1 - c0 + 1;
    if (r0 > k0_) {
      const double *multipliers[finishGroup], *pivotRows[panelWidth];
      double *rows[finishGroup];
      for (int r = r0; r <= r1; ++r) {
        multipliers[r - r0] = a_[r] + k0_;
        rows[r - r0] = a_[r] + c0;
      }
      for (int k = k0_; k < r0; ++k) pivotRows[k - k0_] = a_[k] + c0;
      QorBlockProduct(r1 - r0 + 1, width, r0 - k0_, {multipliers, false}, {pivotRows, false}, rows,
                      true, 1);
    }
    for (int r = r0 + 1; r <= r1; ++r)
      for (int k = r0; k < r; ++k)
        if (a_[r][k] != 0.0) SubtractMultiple(width, a_[r][k], a_[k] + c0, a_[r] + c0);
  }

  // The block kernel skips exactly the terms the step-by-step loop skips when every step of the
  // panel eliminated, its span covers the columns right of the panel and no multiplier is a 0
  // from a nonzero element; otherwise the rows take the panel's steps one by one.
  bool KernelApplies() const {
    if (!underflows_.empty()) return false;
    for (int k = k0_; k <= k1_; ++k)
      if (!Covers(k)) return false;
    return true;
  }

  // The rows below the panel take the panel's steps right of it: all together through the kernel
  // where it skips exactly what the step-by-step loop skips, else one step after the other.
  void UpdateRightOfPanel() {
    panel_.Store(a_, k1_ + 1, n_);
    const int rows = n_ - k1_;
    const long long work = static_cast<long long>(rows) * rows * (k1_ - k0_ + 1);
    if (KernelApplies() && work >= kernelWork) {
      PanelProduct product(a_, n_, k0_, k1_);
      if (product.Ready()) {
        product.Apply(0, rows - 1, k1_ + 1, n_, QorTeamThreads(work));
        return;
      }
    }
    QorParallelRows(k1_ + 1, n_, work, [&](int first, int last) {
      for (int i = first; i <= last; ++i) ApplyPanelSteps(a_[i], k1_, k1_ + 1);
    });
  }

  // The update right of the panel without looking ahead; the next panel starts at k0.
  int UpdateAndStartPanel(int k0) {
    UpdateRightOfPanel();
    StartPanel(k0);
    return k0;
  }

  // Updates the rows below the panel right of it and starts the next panel: its columns first,
  // each thread over its rows, then, while the other threads update the columns right of it,
  // one thread takes its steps as far as they need nothing right of the next panel and joins
  // them. The rows right of the next panel go in chunks to whichever thread is free. Returns
  // the next panel's first step not yet taken.
  int LookAhead() {
    const int k0 = k0_, k1 = k1_, rows = n_ - k1;
    const int next = std::min(k1 + panelWidth, n_ - 1);
    const int threads = QorTeamThreads(static_cast<long long>(rows) * rows * (k1 - k0 + 1));
    if (!KernelApplies() || threads < 2) return UpdateAndStartPanel(k1 + 1);
    PanelProduct product(a_, n_, k0, k1);
    if (!product.Ready()) return UpdateAndStartPanel(k1 + 1);
    const PanelColumns done = panel_;
    StartPanel(k1 + 1);
    panelLoaded_ = true;
    int first = k0_;
    const int chunkRows = std::max(lookAheadChunk, (rows / (4 * threads) + 7) / 8 * 8);
    const int chunks = (rows + chunkRows - 1) / chunkRows;
    std::atomic<int> taken{0};
    auto updateChunks = [&] {
      for (int c = taken++; c < chunks; c = taken++)
        product.Apply(c * chunkRows, std::min(rows, (c + 1) * chunkRows) - 1, next + 1, n_, 1);
    };
    QorRunTeam(threads, [&](int thread, int team) {
      const QorChunk all = QorSplit(rows, thread, team);
      if (all.first <= all.last) {
        done.Store(a_, k1 + all.first, k1 + all.last);
        product.Apply(all.first - 1, all.last - 1, k1 + 1, next, 1);
        panel_.Load(a_, k1 + all.first, k1 + all.last);
      }
#pragma omp barrier
      if (thread == 0 && team > 1)
        while (first <= k1_ && Step(first, true)) ++first;
      updateChunks();
    });
    return first;
  }

  int n_;
  double **a_;
  int *pivot_;
  int *sign_;
  QorVectorInt *permutation_;
  QorVector scale_;
  // The panel k0..k1 and its last pivot row already brought up to date right of it.
  int k0_ = 0, k1_ = 0, finished_ = 0;
  // The span of each step's pivot row; spanFirst_[k] == 0 for a step that eliminated nothing.
  QorVectorInt spanFirst_, spanLast_;
  // The rows (and steps) whose multiplier came out 0 from a nonzero element.
  std::vector<std::pair<const double *, int>> underflows_;
  // The two copies of panels, the one of the panel in hand, and a step's pivot column before it
  // became multipliers.
  QorVector copies_;
  int copy_ = 1;
  PanelColumns panel_;
  bool panelLoaded_ = false;
  QorVector original_;
  char singular_ = 0;
};

}  // namespace

char GaussFactorization(int n, double **a, int *pivot, int *sign, QorVectorInt *permutation) {
  ChangeDimensions(n, permutation);
  permutation->FillWithIndices();
  *sign = 1;
  if (n < 1) return 0;
  BlockedElimination elimination(n, a, pivot, sign, permutation);
  // Storage refused (reported): the factor is not valid, which singular at least tells.
  if (!elimination.Ready() || permutation->Size() != n) return 1;
  return elimination.Run();
}

char CroutFactorization(int n, double **a, int *pivot, int *sign) {
  *sign = 1;
  if (n < 1) return 0;
  QorVector scale('*', n), column('*', n), sums('*', n);
  if (scale.Size() != n || column.Size() != n || sums.Size() != n) return 1;
  double *s = scale.Elements();
  for (int i = 1; i <= n; ++i) {
    double largest = QorMaxAbs(n, a[i] + 1);
    s[i] = largest == 0.0 ? QOR_BIG : largest;
  }
  char singular = 0;
  for (int i = 1; i <= n; ++i) {
    CroutColumn(n, i, a, column.Elements());
    const int h = CroutPivotRow(n, i, a, s);
    pivot[i] = h;
    if (h != i) {
      std::swap(a[i], a[h]);
      std::swap(s[i], s[h]);
      *sign = -*sign;
    }
    if (a[i][i] == 0.0) {
      singular = 1;
      continue;
    }
    CroutRow(n, i, a, sums.Elements());
  }
  CroutToCommonForm(n, a);
  return singular;
}

namespace {

// The forward sums are taken this many rows at a time.
constexpr int forwardGroup = 8;

}  // namespace

// The exchange of row i touches x only from i on, so the sums of a group over the columns
// before it are known before its rows are taken (side by side, ArrayDots); each row then adds
// its terms in the group.
void LUSolve(int n, double *const *a, double *x, const int *pivot) {
  double sums[forwardGroup];
  const double *rows[forwardGroup];
  for (int i0 = 1; i0 <= n; i0 += forwardGroup) {
    const int count = std::min(forwardGroup, n - i0 + 1);
    for (int r = 0; r < count; ++r) rows[r] = a[i0 + r] + 1;
    ArrayDots(count, i0 - 1, rows, x + 1, sums);
    for (int i = i0; i < i0 + count; ++i) {
      const int p = pivot[i];
      const double t = x[p];
      x[p] = x[i];
      if (a[i][i] == 0.0) {
        // x[i] still holds the value it had before the exchange.
        QorPrintIfEnabled("\nSingular matrix row %d", i);
        if (x[i] != 0.0) QorPrintIfEnabled(" and incompatible system");
        x[i] = 0.0;
        continue;
      }
      double sum = sums[i - i0];
      for (int j = i0; j < i; ++j) sum += a[i][j] * x[j];
      x[i] = t - sum;
    }
  }
  for (int i = n; i >= 1; --i)
    x[i] = a[i][i] == 0.0 ? 0.0 : (x[i] - ArrayDot(n - i, a[i] + i + 1, x + i + 1)) / a[i][i];
}

void LUTransposeSolve(int n, double *const *a, double *x, const int *pivot) {
  for (int i = 1; i <= n; ++i) {
    if (a[i][i] == 0.0) {
      QorPrintIfEnabled("\nSingular matrix row %d", i);
      x[i] = 0.0;
      continue;
    }
    double sum = 0.0;
    for (int j = 1; j < i; ++j) sum += a[j][i] * x[j];
    x[i] = (x[i] - sum) / a[i][i];
  }
  TransposeLowerBackward(n, a, x);
  UndoExchanges(n, x, pivot);
}

double ConditionEstimate(int n, double *const *a, const int *pivot) {
  for (int i = 1; i <= n; ++i)
    if (a[i][i] == 0.0) return QOR_BIG;
  if (n < 1) return QOR_BIG;
  QorVector y('*', n), p(n);
  if (y.Size() != n || p.Size() != n) return QOR_BIG;
  double *x = y.Elements();
  GrowingTransposeUpper(n, a, x, p.Elements());
  TransposeLowerBackward(n, a, x);
  UndoExchanges(n, x, pivot);
  const double s = SumAbs(n, x);
  if (s == 0.0) return QOR_BIG;
  LUSolve(n, a, x, pivot);
  return SumAbs(n, x) / s;
}

// QorFactorizedPLR

QorFactorizedPLR::~QorFactorizedPLR() { delete[] pivot; }

bool QorFactorizedPLR::SpecificInitialize() {
  if (rows != columns) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "SpecificInitialize");
    return false;
  }
  // A previous attempt whose factor could not be made may have left one.
  delete[] pivot;
  pivot = new (std::nothrow) int[static_cast<size_t>(rows) + 1];
  if (pivot == nullptr) {
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, "SpecificInitialize");
    return false;
  }
  pivot[0] = 0;
  return true;
}

void QorFactorizedPLR::SpecificDeinitialize() {
  delete[] pivot;
  pivot = nullptr;
  permutationSign = 0;
}

void QorFactorizedPLR::SolveColumns(QorMatrix *BX, bool transposed) {
  QorVector w('*', rows);
  if (w.Size() != rows) return;
  double *x = w.Elements();
  for (int j = 1; j <= BX->Columns(); ++j) {
    for (int i = 1; i <= rows; ++i) x[i] = (*BX)[i][j];
    if (transposed)
      LUTransposeSolve(rows, factor, x, pivot);
    else
      LUSolve(rows, factor, x, pivot);
    for (int i = 1; i <= rows; ++i) (*BX)[i][j] = x[i];
  }
}

void QorFactorizedPLR::Solution(QorMatrix *BX) { SolveColumns(BX, false); }

void QorFactorizedPLR::Solution(const QorMatrix &B, QorMatrix *X) {
  *X = B;
  if (X->Rows() == rows) SolveColumns(X, false);
}

void QorFactorizedPLR::Solution(QorVector *bx) { LUSolve(rows, factor, bx->Elements(), pivot); }

void QorFactorizedPLR::Solution(const QorVector &b, QorVector *x) {
  *x = b;
  if (x->Size() == rows) LUSolve(rows, factor, x->Elements(), pivot);
}

void QorFactorizedPLR::TransposeSolution(QorMatrix *BX) { SolveColumns(BX, true); }

void QorFactorizedPLR::TransposeSolution(const QorMatrix &B, QorMatrix *X) {
  *X = B;
  if (X->Rows() == rows) SolveColumns(X, true);
}

void QorFactorizedPLR::TransposeSolution(QorVector *bx) {
  LUTransposeSolve(rows, factor, bx->Elements(), pivot);
}

void QorFactorizedPLR::TransposeSolution(const QorVector &b, QorVector *x) {
  *x = b;
  if (x->Size() == rows) LUTransposeSolve(rows, factor, x->Elements(), pivot);
}

double QorFactorizedPLR::FactorConditionNumber() {
  if (norm == 0.0 || singular) return QOR_BIG;
  const double c = ConditionEstimate(rows, factor, pivot);
  return c == QOR_BIG ? QOR_BIG : c * norm;
}

double QorFactorizedPLR::FactorDeterminant() {
  double product = 1.0;
  for (int i = 1; i <= rows; ++i) product *= factor[i][i];
  return permutationSign * product;
}

void QorFactorizedPLR::GetLinearlyDependentRows(QorVectorInt *rowList) {
  if (!factored) return;
  QorVectorInt w('*', rows);
  if (w.Size() != rows) return;
  w.FillWithIndices();
  *rowList = w;
  for (int k = 1; k <= rows; ++k) {
    std::swap(w[pivot[k]], w[k]);
    if (factor[k][k] == 0.0) w[k] = 0;
  }
  for (int k = 1; k <= rows; ++k) rowList->DeleteValueInSorted(w[k]);
}

// QorFactorizedGauss and QorFactorizedCrout

void QorFactorizedGauss::Factorization() {
  singular = GaussFactorization(rows, factor, pivot, &permutationSign, &permutation);
}

// Sparse ordering for large systems

void QorFactorizedGauss::PlaceInSparseOrder() {
  denseOrdering = 1;
  if (matrix == nullptr) return;
  long long count = 0;
  for (int i = 1; i <= rows; ++i) count += ArrayCensus(columns, matrix[i] + 1).nonZeros;
  // Counted before the copy: a dense matrix is solved as it is without building one.
  if (count > 0.1 * rows * columns) return;
  QorMatrixSparse S(rows, columns);
  // Each row filled from its last column, so that every element goes in at the head.
  for (int i = 1; i <= rows; ++i)
    for (int j = columns; j >= 1; --j)
      if (matrix[i][j] != 0.0) S(i, j) = matrix[i][j];
  QorMatrix ordered;
  S.GetOrderedQorMatrix(&ordered, &rowOrder, &columnOrder);
  if (ordered.Rows() != rows) return;
  InvertPermutation(&columnOrder);
  ReplaceQorMatrixWithQorFactorized(&ordered, this);
  denseOrdering = 0;
}

void QorFactorizedGauss::SolveWithSparseOrdering(QorVector *bx) {
  if (bx->Size() != rows) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction,
                   "SolveWithSparseOrdering");
    return;
  }
  if (rows < 100) {
    Solve(this, bx);
    return;
  }
  if (!factored) PlaceInSparseOrder();
  if (denseOrdering || rowOrder.Size() != rows) {
    Solve(this, bx);
    return;
  }
  Reorder(bx, rowOrder);
  Solve(this, bx);
  Reorder(bx, columnOrder);
}

QorFactorizedGauss &QorFactorizedGauss::operator=(const QorMatrix &A) {
  SetQorMatrix(A);
  return *this;
}

QorFactorizedGauss &QorFactorizedGauss::operator=(const QorFactorized &F) {
  QorFatalError("\n%sAn assignment is being used %s\n with QorFactorized N. %d", classText, "",
                F.GetObjectNumber());
  return *this;
}

QorFactorizedGauss &QorFactorizedGauss::operator=(const QorFactorizedGauss &F) {
  return *this = static_cast<const QorFactorized &>(F);
}

void QorFactorizedCrout::Factorization() {
  singular = CroutFactorization(rows, factor, pivot, &permutationSign);
}

QorFactorizedCrout &QorFactorizedCrout::operator=(const QorMatrix &A) {
  SetQorMatrix(A);
  return *this;
}

QorFactorizedCrout &QorFactorizedCrout::operator=(const QorFactorized &F) {
  QorFatalError("\n%sAn assignment is used %s\n con QorFactorized N. %d", classText, "",
                F.GetObjectNumber());
  return *this;
}

QorFactorizedCrout &QorFactorizedCrout::operator=(const QorFactorizedCrout &F) {
  return *this = static_cast<const QorFactorized &>(F);
}

// The save stream

namespace {

int SavedState(QorFactorized::MatrixState state) {
  return state == QorFactorized::intact ? 0 : state == QorFactorized::destroyed ? 1 : 2;
}

}  // namespace

// The text form writes the pivots before the factor, the unformatted form after it.
bool QorFactorizedPLR::WriteText(FILE *file) const {
  const int state = SavedState(matrixState);
  const bool withFactor = factored && factor != nullptr && pivot != nullptr;
  bool written = std::fprintf(file, "\n %d %d", factored ? 1 : 0, state) >= 0 &&
                 std::fprintf(file, "\n %d %d\n", rows, columns) >= 0;
  if (written && state != 1 && matrix != nullptr)
    written = qor_row_table::WriteTextRows(file, matrix, rows, columns);
  if (!written || !withFactor) return written;
  for (int i = 1; written && i <= rows; ++i) written = std::fprintf(file, " %d", pivot[i]) >= 0;
  return written && qor_row_table::WriteTextRows(file, factor, rows, columns) &&
         std::fprintf(file, " %d %22.15le %d\n", singular, norm, permutationSign) >= 0;
}

bool QorFactorizedPLR::WriteUnformatted(FILE *file) const {
  const int32_t head[4] = {factored ? 1 : 0, SavedState(matrixState), rows, columns};
  bool written = qor_save::WriteBlock(file, head, 4);
  if (written && head[1] != 1 && matrix != nullptr)
    written = qor_save::WriteBlock(file, matrix[0], static_cast<size_t>(size));
  if (!written || !factored || factor == nullptr || pivot == nullptr) return written;
  return qor_save::WriteBlock(file, factor[0], static_cast<size_t>(size)) &&
         qor_save::WriteValue<int32_t>(file, singular) && qor_save::WriteValue(file, norm) &&
         qor_save::WriteValue<int32_t>(file, permutationSign) &&
         qor_save::WriteBlock(file, pivot + 1, static_cast<size_t>(rows));
}

QorSave &operator<<(QorSave &save, const QorFactorizedPLR &F) {
  return save.Put([&](FILE *file, bool binary) {
    return binary ? F.WriteUnformatted(file) : F.WriteText(file);
  });
}
