#include "foundation/block_product.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/threads.h"
#include "foundation/vector_paths.h"

namespace {

// The tile of C a kernel call keeps in registers: rows x (vectors x lanes) elements, sized so
// that the accumulators, one row of B and the products fit the machine's vector registers.
template <class V>
struct Tile;
template <>
struct Tile<QorVector8> {
  static constexpr int rows = 8, vectors = 3;
};
template <>
struct Tile<QorVector4> {
  static constexpr int rows = 4, vectors = 3;
};
template <>
struct Tile<QorVector2> {
  static constexpr int rows = 4, vectors = 2;
};

template <class V>
constexpr int lanes = static_cast<int>(sizeof(V) / sizeof(double));
template <class V>
constexpr int tileColumns = Tile<V>::vectors *lanes<V>;

// The panels: a term block of B (termBlock x columnBlock) is packed once for all threads and
// stays in the shared cache; each thread packs rowBlock x termBlock of A for its core's cache.
// The blocks are multiples of every tile's rows and columns.
constexpr int termBlock = 256;
constexpr int rowBlock = 192;
constexpr int columnBlock = 2016;

// Below this many terms in all a product is done by the plain loop: packing would cost more
// than it saves.
constexpr long long smallProduct = 32768;

struct Job {
  int m, n, k;
  QorBlockOperand A;
  QorBlockOperand B;
  double *const *c;
  bool subtract;
  bool everyTerm;
  double *packedB;
  double *packedA;
  long long packedASize;
};

template <bool subtract>
[[gnu::always_inline]] inline double Term(double c, double b, double a) {
  return subtract ? c - a * b : c + b * a;
}

template <class V, bool subtract>
[[gnu::always_inline]] inline void AddTerm(V &c, const V &b, double a) {
  c = subtract ? c - a * b : c + b * a;
}

// The tile of C at the row pointers `tile` += the kc terms of the packed strips: a holds
// kc x rows coefficients, b kc x tileColumns elements. No coefficient is 0.
template <class V, bool subtract>
[[gnu::always_inline]] inline void TileKernel(int kc, const double *a, const double *b,
                                              double *const *tile) {
  constexpr int R = Tile<V>::rows, NV = Tile<V>::vectors, W = lanes<V>;
  V acc[R][NV];
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r)
#pragma GCC unroll 4
    for (int v = 0; v < NV; ++v) std::memcpy(&acc[r][v], tile[r] + v * W, sizeof(V));
  for (int l = 0; l < kc; ++l, a += R, b += NV * W) {
    V bv[NV];
#pragma GCC unroll 4
    for (int v = 0; v < NV; ++v) std::memcpy(&bv[v], b + v * W, sizeof(V));
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
      const double ar = a[r];
#pragma GCC unroll 4
      for (int v = 0; v < NV; ++v) AddTerm<V, subtract>(acc[r][v], bv[v], ar);
    }
  }
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r)
#pragma GCC unroll 4
    for (int v = 0; v < NV; ++v) std::memcpy(tile[r] + v * W, &acc[r][v], sizeof(V));
}

// One row of a tile, for strips whose coefficients include zeros: each zero term is skipped.
template <class V, bool subtract>
[[gnu::always_inline]] inline void RowKernel(int kc, const double *a, const double *b,
                                             double *row) {
  constexpr int R = Tile<V>::rows, NV = Tile<V>::vectors, W = lanes<V>;
  V acc[NV];
#pragma GCC unroll 4
  for (int v = 0; v < NV; ++v) std::memcpy(&acc[v], row + v * W, sizeof(V));
  for (int l = 0; l < kc; ++l, a += R, b += NV * W) {
    const double ar = *a;
    if (ar == 0.0) continue;
#pragma GCC unroll 4
    for (int v = 0; v < NV; ++v) {
      V bv;
      std::memcpy(&bv, b + v * W, sizeof(V));
      AddTerm<V, subtract>(acc[v], bv, ar);
    }
  }
#pragma GCC unroll 4
  for (int v = 0; v < NV; ++v) std::memcpy(row + v * W, &acc[v], sizeof(V));
}

double Element(const QorBlockOperand &A, int i, int l) {
  return A.transposed ? A.rows[l][i] : A.rows[i][l];
}

// Rows i0 .. i0+count-1 of A over terms l0 .. l0+kc-1 into a (kc x R, missing rows 0), read
// along A's rows; true when a coefficient of the strip is 0.
template <int R>
bool PackCoefficients(const QorBlockOperand &A, int i0, int count, int l0, int kc, double *a) {
  if (count < R) std::fill(a, a + kc * R, 0.0);
  bool zero = false;
  if (A.transposed) {
    for (int l = 0; l < kc; ++l) {
      const double *row = A.rows[l0 + l] + i0;
      for (int r = 0; r < count; ++r) zero |= (a[l * R + r] = row[r]) == 0.0;
    }
    return zero;
  }
  for (int r = 0; r < count; ++r) {
    const double *row = A.rows[i0 + r] + l0;
    for (int l = 0; l < kc; ++l) zero |= (a[l * R + r] = row[l]) == 0.0;
  }
  return zero;
}

// Strips s = first, first + step, ... of the term block l0 .. l0+kc-1 of B over the columns
// j0 .. j0+nc-1: strip s holds kc rows of tileColumns elements, 0 beyond the last column.
template <int NR>
void PackTerms(const Job &job, int l0, int kc, int j0, int nc, int first, int step) {
  const int strips = (nc + NR - 1) / NR;
  for (int s = first; s < strips; s += step) {
    const int width = std::min(NR, nc - s * NR);
    double *strip = job.packedB + static_cast<long long>(s) * kc * NR;
    if (job.B.transposed) {
      // B(l, j) = rows[j][l]: each column of the strip is read along a row.
      if (width < NR) std::fill(strip, strip + kc * NR, 0.0);
      for (int c = 0; c < width; ++c) {
        const double *row = job.B.rows[j0 + s * NR + c] + l0;
        for (int l = 0; l < kc; ++l) strip[l * NR + c] = row[l];
      }
      continue;
    }
    for (int l = 0; l < kc; ++l) {
      const double *row = job.B.rows[l0 + l] + j0 + s * NR;
      std::copy(row, row + width, strip + l * NR);
      std::fill(strip + l * NR + width, strip + (l + 1) * NR, 0.0);
    }
  }
}

// The rows and columns of one tile of C; where the tile passes the edge of C it is worked on
// in `spare` and its valid part copied back.
struct TilePlace {
  int i0, rows, j0, columns;
};

template <class V, bool subtract>
[[gnu::always_inline]] inline void MultiplyTile(const Job &job, const TilePlace &place, int kc,
                                                const double *a, bool zero, const double *b) {
  constexpr int R = Tile<V>::rows, NR = tileColumns<V>;
  double spare[R * NR];
  double *tile[R];
  const bool edge = place.rows < R || place.columns < NR;
  for (int r = 0; r < R; ++r) {
    if (!edge) {
      tile[r] = job.c[place.i0 + r] + place.j0;
      continue;
    }
    tile[r] = spare + r * NR;
    if (r < place.rows)
      std::copy(job.c[place.i0 + r] + place.j0, job.c[place.i0 + r] + place.j0 + place.columns,
                tile[r]);
  }
  if (!zero)
    TileKernel<V, subtract>(kc, a, b, tile);
  else
    for (int r = 0; r < place.rows; ++r) RowKernel<V, subtract>(kc, a + r, b, tile[r]);
  if (edge)
    for (int r = 0; r < place.rows; ++r)
      std::copy(tile[r], tile[r] + place.columns, job.c[place.i0 + r] + place.j0);
}

// Rows i0 .. i0+mc-1 of C over the packed term block: the A strips are packed, then every
// B strip meets every A strip, B's strip staying in the nearest cache meanwhile.
template <class V, bool subtract>
[[gnu::always_inline]] inline void MultiplyBlock(const Job &job, int i0, int mc, int l0, int kc,
                                                 int j0, int nc, double *a) {
  constexpr int R = Tile<V>::rows, NR = tileColumns<V>;
  bool zero[rowBlock / R];
  const int strips = (mc + R - 1) / R;
  for (int p = 0; p < strips; ++p)
    zero[p] = PackCoefficients<R>(job.A, i0 + p * R, std::min(R, mc - p * R), l0, kc,
                                  a + static_cast<long long>(p) * kc * R) &&
              !job.everyTerm;
  for (int s = 0; s * NR < nc; ++s) {
    const double *b = job.packedB + static_cast<long long>(s) * kc * NR;
    for (int p = 0; p < strips; ++p) {
      const TilePlace place{i0 + p * R, std::min(R, mc - p * R), j0 + s * NR,
                            std::min(NR, nc - s * NR)};
      MultiplyTile<V, subtract>(job, place, kc, a + static_cast<long long>(p) * kc * R, zero[p], b);
    }
  }
}

void Barrier(int threads) {
  if (threads > 1) {
#pragma omp barrier
  }
}

// One thread's share: its rows of C, over every column block and term block in order, the
// threads packing B's term block together.
template <class V, bool subtract>
[[gnu::always_inline]] inline void Work(const Job &job, int thread, int threads) {
  const QorChunk chunk = QorSplit(job.m, thread, threads);
  double *a = job.packedA + thread * job.packedASize;
  for (int j0 = 0; j0 < job.n; j0 += columnBlock) {
    const int nc = std::min(columnBlock, job.n - j0);
    for (int l0 = 0; l0 < job.k; l0 += termBlock) {
      const int kc = std::min(termBlock, job.k - l0);
      Barrier(threads);
      PackTerms<tileColumns<V>>(job, l0, kc, j0, nc, thread, threads);
      Barrier(threads);
      for (int i0 = chunk.first - 1; i0 < chunk.last; i0 += rowBlock)
        MultiplyBlock<V, subtract>(job, i0, std::min(rowBlock, chunk.last - i0), l0, kc, j0, nc, a);
    }
  }
}

// One thread's share on the path's tiles.
struct WorkOnTiles {
  template <class V>
  [[gnu::always_inline]] static inline void Run(const Job &job, int thread, int threads) {
    if (job.subtract)
      Work<V, true>(job, thread, threads);
    else
      Work<V, false>(job, thread, threads);
  }
};

// The tile's rows and columns on the path, by which the panels are padded.
struct TileShape {
  int rows, columns;

  template <class V>
  [[gnu::always_inline]] static inline TileShape Run() {
    return {Tile<V>::rows, tileColumns<V>};
  }
};

// The plain loop itself, for products too small to pack.
template <bool subtract>
void PlainProduct(int m, int n, int k, const QorBlockOperand &A, const QorBlockOperand &B,
                  double *const *c, bool everyTerm) {
  for (int i = 0; i < m; ++i)
    for (int l = 0; l < k; ++l) {
      const double a = Element(A, i, l);
      if (a == 0.0 && !everyTerm) continue;
      for (int j = 0; j < n; ++j) c[i][j] = Term<subtract>(c[i][j], Element(B, l, j), a);
    }
}

struct AlignedDeleter {
  void operator()(double *p) const { ::operator delete[](p, std::align_val_t(64)); }
};

double *NewPanel(long long count) {
  return static_cast<double *>(::operator new[](static_cast<size_t>(count) * sizeof(double),
                                                std::align_val_t(64), std::nothrow));
}

}  // namespace

void QorBlockProduct(int m, int n, int k, QorBlockOperand A, QorBlockOperand B, double *const *c,
                     bool subtract, int threads, bool everyTerm) {
  if (m <= 0 || n <= 0 || k <= 0) return;
  const long long terms = static_cast<long long>(m) * n * k;
  const auto work = QorVectorPathKernel<WorkOnTiles, const Job &, int, int>();
  const TileShape tile = QorOnVectorPath<TileShape>();
  threads = std::min(threads, QorTeamThreads(terms));
  const int kc = std::min(k, termBlock);
  const int nc = std::min(n, columnBlock);
  const long long panelB = static_cast<long long>(kc) * (nc + tile.columns);
  const long long panelA = static_cast<long long>(kc) * (std::min(m, rowBlock) + tile.rows);
  std::unique_ptr<double[], AlignedDeleter> packedB(terms >= smallProduct ? NewPanel(panelB)
                                                                          : nullptr);
  std::unique_ptr<double[], AlignedDeleter> packedA(
      packedB ? NewPanel(panelA * std::max(threads, 1)) : nullptr);
  if (!packedA) {
    if (subtract)
      PlainProduct<true>(m, n, k, A, B, c, everyTerm);
    else
      PlainProduct<false>(m, n, k, A, B, c, everyTerm);
    return;
  }
  const Job job{m, n, k, A, B, c, subtract, everyTerm, packedB.get(), packedA.get(), panelA};
  QorRunTeam(threads, [&](int thread, int team) { work(job, thread, team); });
}
