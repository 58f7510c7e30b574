// The dense products C = A B and C = A^T B, serial and with threads, beside a plain triple loop
// that performs the same operations in the same order: C cleared, then C(i, j) += B(l, j) A(i, l)
// for l in increasing order, a term skipped where A(i, l) is 0; and the sparse-index path of A B
// and A^T B.
#include <benchmark/benchmark.h>
#include <omp.h>

#include "orvanum.h"
#include "support/random_data.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

void PlainRows(const QorMatrix &A, const QorMatrix &B, QorMatrix *C, int i) {
  const int n = A.Columns(), m = B.Columns();
  for (int l = 1; l <= n; ++l)
    if (A[i][l] != 0.0)
      for (int j = 1; j <= m; ++j) (*C)[i][j] += B[l][j] * A[i][l];
}

void PlainProduct(const QorMatrix &A, const QorMatrix &B, QorMatrix *C, bool parallel) {
  ChangeDimensions(A.Rows(), B.Columns(), C);
#pragma omp parallel for schedule(static) if (parallel)
  for (int i = 1; i <= A.Rows(); ++i) PlainRows(A, B, C, i);
}

void SetCounters(benchmark::State &state, int n, bool parallel) {
  state.counters["threads"] = parallel ? omp_get_max_threads() : 1;
  state.counters["flops"] =
      benchmark::Counter(2.0 * n * n * n, benchmark::Counter::kIsIterationInvariantRate);
}

void Multiply(const QorMatrix &A, const QorMatrix &B, bool transposed, QorMatrix *C) {
  if (transposed)
    TProduct(A, B, C);
  else
    Product(A, B, C);
}

// Arguments: n, 0 serial or 1 with threads, 0 for A B or 1 for A^T B.
void BM_Product(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  qorParallel = static_cast<int>(state.range(1));
  const bool transposed = state.range(2) != 0;
  const QorMatrix A = RandomMatrix(n, 1), B = RandomMatrix(n, 2);
  QorMatrix C;
  for (auto _ : state) {
    Multiply(A, B, transposed, &C);
    benchmark::DoNotOptimize(C.FirstElementAddress());
  }
  QorMatrix left(A), plain;
  if (transposed) TransposeInPlace(&left);
  PlainProduct(left, B, &plain, true);
  if (C != plain) state.SkipWithError("the product differs from the plain loop");
  SetCounters(state, n, qorParallel != 0);
}

void BM_PlainLoop(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const bool parallel = state.range(1) != 0;
  const QorMatrix A = RandomMatrix(n, 1), B = RandomMatrix(n, 2);
  QorMatrix C;
  for (auto _ : state) {
    PlainProduct(A, B, &C, parallel);
    benchmark::DoNotOptimize(C.FirstElementAddress());
  }
  SetCounters(state, n, parallel);
}

// A B and A^T B on the serial branch with 3 % of B's elements non-zero: the sparse-index path.
void BM_SparseProduct(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const bool transposed = state.range(1) != 0;
  qorParallel = 0;
  const QorMatrix A = RandomMatrix(n, 1), B = RandomSparseMatrix(n, n, 0.03, 2);
  QorMatrix C;
  for (auto _ : state) {
    Multiply(A, B, transposed, &C);
    benchmark::DoNotOptimize(C.FirstElementAddress());
  }
}

BENCHMARK(BM_Product)->ArgsProduct({{128, 500}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Product)
    ->ArgsProduct({{1000}, {0, 1}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
// Arguments: n, then 0 serial or 1 with threads.
BENCHMARK(BM_PlainLoop)->ArgsProduct({{128, 500}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Arguments: n, then 0 for A B or 1 for A^T B.
BENCHMARK(BM_SparseProduct)->ArgsProduct({{128, 1000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
