// The sparse Gauss factorization plus one solve, and the sparse matrix-vector product, on the
// five-point Laplacian of a k x k grid (n = k^2 unknowns, about 5 n elements).
#include <benchmark/benchmark.h>

#include "orvanum.h"
#include "support/random_data.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

QorMatrixSparse Laplacian(int k) {
  QorMatrixSparse A(k * k, k * k);
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      int i = r * k + c + 1;
      if (r > 0) A(i, i - k) = -1.0;
      if (c > 0) A(i, i - 1) = -1.0;
      A(i, i) = 4.0;
      if (c < k - 1) A(i, i + 1) = -1.0;
      if (r < k - 1) A(i, i + k) = -1.0;
    }
  return A;
}

// Ordering, factorization and one solve of a fresh copy each time.
void SparseGaussFactorAndSolve(benchmark::State &state) {
  const int k = static_cast<int>(state.range(0));
  const QorMatrixSparse A = Laplacian(k);
  const QorVector b = RandomVector(k * k, 7);
  int stored = 0;
  for (auto _ : state) {
    QorFactorizedSparseGauss F(A);
    QorVector x = b;
    Solve(F, &x);
    stored = F.CountStoredElements();
    benchmark::DoNotOptimize(x.Elements());
  }
  state.counters["n"] = k * k;
  state.counters["factor_elements"] = stored;
}

void SparseProduct(benchmark::State &state) {
  const int k = static_cast<int>(state.range(0));
  const QorMatrixSparse A = Laplacian(k);
  const QorVector x = RandomVector(k * k, 3);
  QorVector y;
  for (auto _ : state) {
    Product(A, x, &y);
    benchmark::DoNotOptimize(y.Elements());
  }
  state.counters["n"] = k * k;
}

BENCHMARK(SparseGaussFactorAndSolve)
    ->Arg(30)
    ->Arg(60)
    ->Arg(100)
    ->ArgName("k")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SparseProduct)->Arg(30)->Arg(60)->Arg(100)->ArgName("k")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
