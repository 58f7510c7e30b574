// The Gauss factorization plus one solve, serial and with threads, beside a plain elimination
// loop that performs the same operations in the same order.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "orvanum.h"
#include "support/random_data.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// Builds a right-hand side of all ones; each pass makes a fresh one because PlainGauss::Solve
// writes the solution over its input.
QorVector Ones(int n) {
  QorVector b(n);
  for (int i = 1; i <= n; ++i) b[i] = 1.0;
  return b;
}

// The plain loop: scaled partial pivoting with the 0.9 rule, row pointers exchanged, the update
// over the nonzero span of the pivot row, then the LU solve with one accumulator per sum.
class PlainGauss {
 public:
  // Each row takes n + 1 slots, so a_[i][j] indexes from 1 with slot 0 unused; a_[0] stays null,
  // and exchanging row pointers swaps rows without moving data.
  explicit PlainGauss(const QorMatrix &A) : n_(A.Rows()), block_(n_ * (n_ + 1)), a_(n_ + 1) {
    for (int i = 1; i <= n_; ++i) {
      a_[i] = block_.data() + (i - 1) * (n_ + 1);
      for (int j = 1; j <= n_; ++j) a_[i][j] = A[i][j];
    }
  }

  void Factor(bool parallel) {
    std::vector<double> s(n_ + 1);
    pivot_.assign(n_ + 1, 0);
    for (int i = 1; i <= n_; ++i) {
      double largest = 0.0;
      for (int j = 1; j <= n_; ++j) largest = std::max(largest, std::fabs(a_[i][j]));
      // A row of zeros gets scale 1/QOR_BIG instead of dividing by zero.
      s[i] = 1.0 / (largest == 0.0 ? QOR_BIG : largest);
    }
    for (int k = 1; k < n_; ++k) {
      int best = k + 1;
      double e = std::fabs(a_[best][k]) * s[best];
      for (int i = k + 2; i <= n_; ++i)
        if (std::fabs(a_[i][k]) * s[i] > e) {
          e = std::fabs(a_[i][k]) * s[i];
          best = i;
        }
      pivot_[k] = k;
      if (e == 0.0) continue;
      // Row k is kept unless its scaled pivot falls below 0.9 of the best row beneath it: with e =
      // 1.0, a scaled 0.95 stays and 0.85 swaps.
      if (!(0.9 * e <= std::fabs(a_[k][k]) * s[k])) {
        std::swap(a_[k], a_[best]);
        std::swap(s[k], s[best]);
        pivot_[k] = best;
      }
      if (a_[k][k] == 0.0) continue;
      // f and l bound the nonzeros right of the diagonal in the pivot row; entries at k + 2 and k
      // + 5 give f = k + 2 and l = k + 5, and with none, f = n and l = k leave the update empty.
      int f = n_, l = k;
      for (int j = n_; j > k; --j)
        if (a_[k][j] != 0.0) f = j;
      for (int j = k + 1; j <= n_; ++j)
        if (a_[k][j] != 0.0) l = j;
      const double r = 1.0 / a_[k][k];
      // Threads share the row table through this pointer; each one writes only its own rows i > k
      // and reads row k, which no iteration writes.
      double *const *a = a_.data();
#pragma omp parallel for schedule(static) if (parallel)
      for (int i = k + 1; i <= n_; ++i) {
        if (a[i][k] == 0.0) continue;
        const double m = a[i][k] * r;
        // The multiplier replaces the eliminated entry, building the unit lower factor in place.
        a[i][k] = m;
        for (int j = f; j <= l; ++j) a[i][j] -= m * a[k][j];
      }
    }
    // Makes Solve's exchange at i = n a no-op.
    pivot_[n_] = n_;
  }

  void Solve(double *x) const {
    for (int i = 1; i <= n_; ++i) {
      // Applies the row exchange for step i and forward-substitutes with the unit lower factor in
      // the same pass; the loop below back-substitutes with the upper factor.
      const double t = x[pivot_[i]];
      x[pivot_[i]] = x[i];
      double sum = 0.0;
      for (int j = 1; j < i; ++j) sum += a_[i][j] * x[j];
      x[i] = t - sum;
    }
    for (int i = n_; i >= 1; --i) {
      double sum = 0.0;
      for (int j = i + 1; j <= n_; ++j) sum += a_[i][j] * x[j];
      x[i] = (x[i] - sum) / a_[i][i];
    }
  }

 private:
  int n_;
  std::vector<double> block_;
  std::vector<double *> a_;
  std::vector<int> pivot_;
};

// Arguments: n, then 0 serial or 1 parallel.
void LibraryGauss(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  qorParallel = static_cast<int>(state.range(1));
  const QorMatrix A = RandomMatrix(n, 12345);
  QorFactorizedGauss F;
  for (auto _ : state) {
    F.SetQorMatrix(A);
    QorVector b = Ones(n);
    Solve(&F, &b);
    benchmark::DoNotOptimize(b.Elements());
  }
  qorParallel = 1;
}

void PlainLoop(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const bool parallel = state.range(1) != 0;
  const QorMatrix A = RandomMatrix(n, 12345);
  for (auto _ : state) {
    PlainGauss G(A);
    G.Factor(parallel);
    QorVector b = Ones(n);
    G.Solve(b.Elements());
    benchmark::DoNotOptimize(b.Elements());
  }
}

void Sizes(benchmark::internal::Benchmark *b) {
  for (int n : {200, 1000})
    for (int parallel : {0, 1}) b->Args({n, parallel});
  b->ArgNames({"n", "parallel"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(LibraryGauss)->Apply(Sizes);
BENCHMARK(PlainLoop)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
