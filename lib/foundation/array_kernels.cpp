#include "foundation/array_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>

#include "foundation/machine.h"
#include "foundation/messages.h"
#include "foundation/vector_paths.h"

namespace {

// The largest magnitude a float result may take: the literal rounds to the largest float.
constexpr double floatLimit = 3.4028235e38;

// At or below 2^-511 (the square root of the smallest normal double) squares turn subnormal or
// vanish, so the plain sum of squares would lose the norm.
constexpr double smallestUnscaled = 1.4916681462400413e-154;

template <class T>
void SumInto(int n, const T *x, const T *y, T *z) {
  for (int i = 0; i < n; ++i) z[i] = x[i] + y[i];
}

template <class T>
void DifferenceInto(int n, const T *x, const T *y, T *z) {
  for (int i = 0; i < n; ++i) z[i] = x[i] - y[i];
}

template <class T>
void Twice(int n, T *x) {
  for (int i = 0; i < n; ++i) x[i] = T(2) * x[i];
}

template <class T>
void ProductInto(int n, T c, const T *x, T *y) {
  for (int i = 0; i < n; ++i) y[i] = c * x[i];
}

// A quotient, not a product with 1/c, which would round differently.
template <class T>
void DivisionInto(int n, const T *x, T c, T *y) {
  if (c == T(0)) {
    QorFatalError("%s", "Division with 0.");
    return;
  }
  for (int i = 0; i < n; ++i) y[i] = x[i] / c;
}

// Terms are added one after the other from index 0; products of floats are exact in double.
template <class T>
double DotSum(int n, const T *x, const T *y) {
  double sum = 0.;
  for (int i = 0; i < n; ++i) sum += double(x[i]) * double(y[i]);
  return sum;
}

template <class T>
double SumSquares(int n, const T *x) {
  return DotSum(n, x, x);
}

// The squares of x[i] / m summed in index order, without storing the quotients.
double SumScaledSquares(int n, const double *x, double m) {
  double sum = 0.;
  for (int i = 0; i < n; ++i) {
    double q = x[i] / m;
    sum += q * q;
  }
  return sum;
}

// m rows' sums side by side, each in its own accumulator: each is DotSum's sum of its row, and
// the m chains of additions overlap in the pipeline.
template <int m>
void DotsOf(int n, const double *const *a, const double *x, double *y) {
  const double *row[m];
  double sum[m];
  for (int r = 0; r < m; ++r) {
    row[r] = a[r];
    sum[r] = 0.;
  }
  for (int j = 0; j < n; ++j) {
    const double xj = x[j];
#pragma GCC unroll 8
    for (int r = 0; r < m; ++r) sum[r] += row[r][j] * xj;
  }
  for (int r = 0; r < m; ++r) y[r] = sum[r];
}

// The next m terms of y[j] for j < n, a vector of elements at a time: each lane does the
// scalar operations of its element.
template <class V, int m>
[[gnu::always_inline]] inline void AddTermsOf(int n, const double *const *a, const double *c,
                                              double *y) {
  constexpr int lanes = static_cast<int>(sizeof(V) / sizeof(double));
  const double *row[m];
  double coefficient[m];
  for (int r = 0; r < m; ++r) {
    row[r] = a[r];
    coefficient[r] = c[r];
  }
  int j = 0;
  for (; j + lanes <= n; j += lanes) {
    V s;
    std::memcpy(&s, y + j, sizeof s);
#pragma GCC unroll 8
    for (int r = 0; r < m; ++r) {
      V t;
      std::memcpy(&t, row[r] + j, sizeof t);
      s = s + t * coefficient[r];
    }
    std::memcpy(y + j, &s, sizeof s);
  }
  for (; j < n; ++j) {
    double s = y[j];
#pragma GCC unroll 8
    for (int r = 0; r < m; ++r) s = s + row[r][j] * coefficient[r];
    y[j] = s;
  }
}

// group(size, first) over 0..m-1 in groups of eight, then four, two and one; size is a
// std::integral_constant, so that each group size is its own fully unrolled kernel.
template <class Group>
[[gnu::always_inline]] inline void InGroupsOfEight(int m, Group group) {
  int first = 0;
  for (; m - first >= 8; first += 8) group(std::integral_constant<int, 8>(), first);
  if ((m - first) & 4) {
    group(std::integral_constant<int, 4>(), first);
    first += 4;
  }
  if ((m - first) & 2) {
    group(std::integral_constant<int, 2>(), first);
    first += 2;
  }
  if ((m - first) & 1) group(std::integral_constant<int, 1>(), first);
}

// The terms in order, a group at a time.
struct AddTerms {
  template <class V>
  [[gnu::always_inline]] static inline void Run(int m, int n, const double *const *a,
                                                const double *c, double *y) {
    InGroupsOfEight(
        m, [&](auto size, int first) __attribute__((always_inline)) {
          AddTermsOf<V, decltype(size)::value>(n, a + first, c + first, y);
        });
  }
};

// A vector of V's lanes loaded from, or stored to, possibly unaligned memory; V may be double.
template <class V>
[[gnu::always_inline]] inline void Load(V &v, const double *p) {
  std::memcpy(&v, p, sizeof v);
}

template <class V>
[[gnu::always_inline]] inline void Store(double *p, const V &v) {
  std::memcpy(p, &v, sizeof v);
}

template <class V>
constexpr int lanesOf = static_cast<int>(sizeof(V) / sizeof(double));

// The rows of ArrayLowerSolveRows a block at a time: the block's rows are turned into columns
// of the tiles xt and st (column c of the rows at c * rows), so that a vector holds one element
// of several rows; the unused lanes of a last, shorter block hold 0 and are not stored back.
template <class V, int NV>
[[gnu::always_inline]] inline void LowerSolveBlock(int count, int w, double *const *x,
                                                   const double *const *s, const double *const *t,
                                                   double *xt, double *st) {
  constexpr int rows = NV * lanesOf<V>;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < w; ++c) {
      xt[c * rows + r] = r < count ? x[r][c] : 0.0;
      st[c * rows + r] = r < count ? s[r][c] : 0.0;
    }
  for (int c = 0; c < w; ++c) {
    V sum[NV];
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) Load(sum[v], st + c * rows + v * lanesOf<V>);
    const double *tc = t[c];
    for (int k = 0; k < c; ++k) {
      const double coefficient = tc[k];
#pragma GCC unroll 8
      for (int v = 0; v < NV; ++v) {
        V term;
        Load(term, xt + k * rows + v * lanesOf<V>);
        sum[v] = sum[v] + term * coefficient;
      }
    }
    const double pivot = tc[c];
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) {
      double *out = xt + c * rows + v * lanesOf<V>;
      V value;
      Load(value, out);
      Store(out, (value - sum[v]) / pivot);
    }
  }
  for (int r = 0; r < count; ++r)
    for (int c = 0; c < w; ++c) x[r][c] = xt[c * rows + r];
}

// The rows one at a time, without the tiles.
void PlainLowerSolve(int m, int w, double *const *x, const double *const *s,
                     const double *const *t) {
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < w; ++c) {
      double sum = s[r][c];
      for (int k = 0; k < c; ++k) sum = sum + x[r][k] * t[c][k];
      x[r][c] = (x[r][c] - sum) / t[c][c];
    }
}

// Four vectors of rows a block, so that four chains of additions overlap.
struct LowerSolve {
  template <class V>
  [[gnu::always_inline]] static inline void Run(int m, int w, double *const *x,
                                                const double *const *s, const double *const *t) {
    constexpr int NV = 4, rows = NV * lanesOf<V>;
    std::unique_ptr<double[]> tiles(new (std::nothrow) double[2 * static_cast<size_t>(w) * rows]);
    if (!tiles) {
      PlainLowerSolve(m, w, x, s, t);
      return;
    }
    double *xt = tiles.get(), *st = xt + static_cast<size_t>(w) * rows;
    for (int r = 0; r < m; r += rows)
      LowerSolveBlock<V, NV>(std::min(rows, m - r), w, x + r, s + r, t, xt, st);
  }
};

// The reflections of ArrayReflectColumns on NV vectors of columns, row(i) giving row i's first
// of them: the scaled sums s of the current reflection and the sums t of the next stay in
// registers through the passes.
template <class V, int NV, class Row>
[[gnu::always_inline]] inline void ReflectColumnsOf(int count, const int *first, int last,
                                                    const double *const *w, Row row) {
  constexpr int W = lanesOf<V>;
  V s[NV], t[NV];
#pragma GCC unroll 8
  for (int v = 0; v < NV; ++v) t[v] = V{};
  const double *wr = w[0];
  for (int i = first[0]; i <= last; ++i) {
    const double wi = wr[i];
    const double *elements = row(i);
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) {
      V element;
      Load(element, elements + v * W);
      t[v] = t[v] + wi * element;
    }
  }
  for (int r = 1; r <= count; ++r) {
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) {
      s[v] = 2.0 * t[v];
      t[v] = V{};
    }
    const double *previous = wr;
    const int from = first[r - 1];
    // The rows the current reflection updates but the next one does not reach; the last pass
    // only updates.
    const int split = r < count ? std::min(first[r], last + 1) : last + 1;
    for (int i = from; i < split; ++i) {
      const double pi = previous[i];
      double *elements = row(i);
#pragma GCC unroll 8
      for (int v = 0; v < NV; ++v) {
        V element;
        Load(element, elements + v * W);
        Store(elements + v * W, element - s[v] * pi);
      }
    }
    if (r == count) break;
    wr = w[r];
    for (int i = split; i <= last; ++i) {
      const double pi = previous[i], wi = wr[i];
      double *elements = row(i);
#pragma GCC unroll 8
      for (int v = 0; v < NV; ++v) {
        V updated;
        Load(updated, elements + v * W);
        updated = updated - s[v] * pi;
        Store(elements + v * W, updated);
        t[v] = t[v] + wi * updated;
      }
    }
  }
}

// From this many reflections on, a group of columns is copied into rows of its own for their
// passes: the passes then stream through one block, and threads working on neighbouring groups
// share no cache line but while copying.
constexpr int packedReflections = 4;

// Columns jFirst .. jLast in groups of four vectors, then single vectors, then one at a time.
struct ReflectColumns {
  template <class V>
  [[gnu::always_inline]] static inline void Run(int count, const int *first, int last,
                                                const double *const *w, int jFirst, int jLast,
                                                double *const *a) {
    constexpr int W = lanesOf<V>, G = 4 * W;
    const int top = first[0];
    int j = jFirst;
    std::unique_ptr<double[]> packed;
    if (count >= packedReflections && jLast - jFirst + 1 >= G && last >= top)
      packed.reset(new (std::nothrow) double[static_cast<size_t>(last - top + 1) * G]);
    if (packed) {
      double *block = packed.get();
      auto packedRow = [block, top](int i) { return block + static_cast<size_t>(i - top) * G; };
      for (; j + G - 1 <= jLast; j += G) {
        for (int i = top; i <= last; ++i) std::memcpy(packedRow(i), a[i] + j, sizeof(double) * G);
        ReflectColumnsOf<V, 4>(count, first, last, w, packedRow);
        for (int i = top; i <= last; ++i) std::memcpy(a[i] + j, packedRow(i), sizeof(double) * G);
      }
    }
    for (; j + G - 1 <= jLast; j += G)
      ReflectColumnsOf<V, 4>(count, first, last, w, [a, j](int i) { return a[i] + j; });
    for (; j + W - 1 <= jLast; j += W)
      ReflectColumnsOf<V, 1>(count, first, last, w, [a, j](int i) { return a[i] + j; });
    for (; j <= jLast; ++j)
      ReflectColumnsOf<double, 1>(count, first, last, w, [a, j](int i) { return a[i] + j; });
  }
};

// A true comparison is -1 in its lane, so subtracting it counts; x - x is 0 only for a finite x.
struct Census {
  template <class V>
  [[gnu::always_inline]] static inline QorArrayCensus Run(int n, const double *x) {
    decltype(V() != V()) nonZero = {}, nonFinite = {};
    int j = 0;
    for (; j + lanesOf<V> <= n; j += lanesOf<V>) {
      V v;
      std::memcpy(&v, x + j, sizeof v);
      nonZero -= v != 0.0;
      nonFinite |= v - v != 0.0;
    }
    QorArrayCensus census = {0, false};
    for (int k = 0; k < lanesOf<V>; ++k) {
      census.nonZeros += static_cast<int>(nonZero[k]);
      census.nonFinite |= nonFinite[k] != 0;
    }
    for (; j < n; ++j) {
      census.nonZeros += x[j] != 0.0;
      census.nonFinite |= x[j] - x[j] != 0.0;
    }
    return census;
  }
};

struct RankTwo {
  template <class V>
  [[gnu::always_inline]] static inline void Run(int n, double f, const double *x, double g,
                                                const double *y, double *a) {
    constexpr int lanes = static_cast<int>(sizeof(V) / sizeof(double));
    int i = 0;
    for (; i + lanes <= n; i += lanes) {
      V ai, xi, yi;
      std::memcpy(&ai, a + i, sizeof ai);
      std::memcpy(&xi, x + i, sizeof xi);
      std::memcpy(&yi, y + i, sizeof yi);
      ai = ai - (xi * f + yi * g);
      std::memcpy(a + i, &ai, sizeof ai);
    }
    for (; i < n; ++i) a[i] = a[i] - (x[i] * f + y[i] * g);
  }
};

struct Rotation {
  template <class V>
  [[gnu::always_inline]] static inline void Run(int n, double c, double s, double *x, double *y) {
    constexpr int lanes = static_cast<int>(sizeof(V) / sizeof(double));
    int i = 0;
    for (; i + lanes <= n; i += lanes) {
      V xi, yi;
      std::memcpy(&xi, x + i, sizeof xi);
      std::memcpy(&yi, y + i, sizeof yi);
      const V xr = xi * c + yi * s, yr = yi * c - xi * s;
      std::memcpy(x + i, &xr, sizeof xr);
      std::memcpy(y + i, &yr, sizeof yr);
    }
    for (; i < n; ++i) {
      const double xi = x[i], yi = y[i];
      x[i] = xi * c + yi * s;
      y[i] = yi * c - xi * s;
    }
  }
};

bool ReportedEmptyNorm(int n) {
  if (n >= 1) return false;
  QorFatalError("%s%sSqrtSumSqr", errorMessages[QOR_INDEX_OUT_OF_RANGE], qorKindFunction);
  return true;
}

}  // namespace

void ArraySum(int n, const double *x, const double *y, double *z) { SumInto(n, x, y, z); }
void ArraySum(int n, const float *x, const float *y, float *z) { SumInto(n, x, y, z); }
void ArraySum(int n, double *x, const double *y) { SumInto<double>(n, x, y, x); }
void ArraySum(int n, float *x, const float *y) { SumInto<float>(n, x, y, x); }

void ArrayTwice(int n, double *x) { Twice(n, x); }
void ArrayTwice(int n, float *x) { Twice(n, x); }

void ArrayDifference(int n, const double *x, const double *y, double *z) {
  DifferenceInto(n, x, y, z);
}
void ArrayDifference(int n, const float *x, const float *y, float *z) {
  DifferenceInto(n, x, y, z);
}
void ArrayDifference(int n, double *x, const double *y) { DifferenceInto<double>(n, x, y, x); }
void ArrayDifference(int n, float *x, const float *y) { DifferenceInto<float>(n, x, y, x); }

void ArrayDifferenceInSecond(int n, const double *x, double *y) {
  DifferenceInto<double>(n, x, y, y);
}
void ArrayDifferenceInSecond(int n, const float *x, float *y) { DifferenceInto<float>(n, x, y, y); }

void ArrayProduct(int n, double c, const double *x, double *y) { ProductInto(n, c, x, y); }
void ArrayProduct(int n, double c, const float *x, float *y) { ProductInto(n, float(c), x, y); }
void ArrayProduct(int n, double c, double *x) { ProductInto<double>(n, c, x, x); }
void ArrayProduct(int n, double c, float *x) { ProductInto<float>(n, float(c), x, x); }

// The float forms test the divisor after rounding it: a tiny double divisor becomes 0.
void ArrayDivision(int n, const double *x, double c, double *y) { DivisionInto(n, x, c, y); }
void ArrayDivision(int n, const float *x, double c, float *y) { DivisionInto(n, x, float(c), y); }
void ArrayDivision(int n, double *x, double c) { DivisionInto<double>(n, x, c, x); }
void ArrayDivision(int n, float *x, double c) { DivisionInto<float>(n, x, float(c), x); }

void ArrayAddScaled(int n, const double *x, double c, const double *y, double *z) {
  for (int i = 0; i < n; ++i) z[i] = x[i] + c * y[i];
}

double ArrayDot(int n, const double *x, const double *y) { return DotSum(n, x, y); }
float ArrayDot(int n, const float *x, const float *y) { return ClampToFloat(DotSum(n, x, y)); }

void ArrayDots(int m, int n, const double *const *a, const double *x, double *y) {
  InGroupsOfEight(
      m, [&](auto size, int first) { DotsOf<decltype(size)::value>(n, a + first, x, y + first); });
}

QorArrayCensus ArrayCensus(int n, const double *x) {
  return n > 0 ? QorOnVectorPath<Census>(n, x) : QorArrayCensus{0, false};
}

void ArrayAddTerms(int m, int n, const double *const *a, const double *c, double *y) {
  if (m > 0 && n > 0) QorOnVectorPath<AddTerms>(m, n, a, c, y);
}

void ArrayLowerSolveRows(int m, int w, double *const *x, const double *const *s,
                         const double *const *t) {
  if (m > 0 && w > 0) QorOnVectorPath<LowerSolve>(m, w, x, s, t);
}

void ArrayReflectColumns(int count, const int *first, int last, const double *const *w, int jFirst,
                         int jLast, double *const *a) {
  if (count > 0 && jFirst <= jLast)
    QorOnVectorPath<ReflectColumns>(count, first, last, w, jFirst, jLast, a);
}

void ArraySubtractRankTwo(int n, double f, const double *x, double g, const double *y, double *a) {
  if (n > 0) QorOnVectorPath<RankTwo>(n, f, x, g, y, a);
}

void ArrayRotate(int n, double c, double s, double *x, double *y) {
  if (n > 0) QorOnVectorPath<Rotation>(n, c, s, x, y);
}

double ArrayMaxAbs(int n, const double *x, int *im) {
  return QorArrayExtreme(
      n, x, im, [](double e) { return std::fabs(e); }, std::greater<double>());
}

double ArrayMinAbs(int n, const double *x, int *im) {
  return QorArrayExtreme(
      n, x, im, [](double e) { return std::fabs(e); }, std::less<double>());
}

// Scaling by m = max |x[i]| keeps the squares away from overflow and underflow; an infinite
// element gives an infinite norm rather than inf / inf.
double SqrtSumSqr(int n, const double *x) {
  if (ReportedEmptyNorm(n)) return 0.;
  double m = ArrayMaxAbs(n, x);
  if (m == 0.) return 0.;
  if (std::isinf(m)) return m;
  if (m < std::sqrt(QOR_BIG / n) && m > smallestUnscaled) return std::sqrt(SumSquares(n, x));
  return m * std::sqrt(SumScaledSquares(n, x, m));
}

float SqrtSumSqr(int n, const float *x) {
  if (ReportedEmptyNorm(n)) return 0.f;
  return ClampToFloat(std::sqrt(SumSquares(n, x)));
}

float ClampToFloat(double x) {
  if (x > floatLimit) return float(floatLimit);
  if (x < -floatLimit) return float(-floatLimit);
  return float(x);
}

void ArraySort(int n, double *x) { QorHeapSort<double>(x, nullptr).Sort(n); }
void ArraySort(int n, double *x, int *iS) { QorHeapSort<double>(x, iS).Sort(n); }
