// The band Gauss factorization plus one solve, and the band products, serial and with threads.
#include <benchmark/benchmark.h>

#include "orvanum.h"
#include "support/random_data.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// Arguments: the width on each side, then 0 serial or 1 parallel; n = 100000.
void BandFactorAndSolve(benchmark::State &state) {
  const int n = 100000, width = static_cast<int>(state.range(0));
  qorParallel = static_cast<int>(state.range(1));
  const QorMatrixBand A = RandomBand(n, width, width, 12345);
  const QorVector b = RandomVector(n, 54321);
  QorFactorizedBandGauss F;
  QorVector x;
  for (auto _ : state) {
    F = A;
    Solve(&F, b, &x);
    benchmark::DoNotOptimize(x.Elements());
  }
  qorParallel = 1;
}

void BandTimesBand(benchmark::State &state) {
  const int n = 100000, width = static_cast<int>(state.range(0));
  qorParallel = static_cast<int>(state.range(1));
  const QorMatrixBand A = RandomBand(n, width, width, 12345), B = RandomBand(n, width, width, 6789);
  QorMatrixBand C;
  for (auto _ : state) {
    Product(A, B, &C);
    benchmark::DoNotOptimize(C.Block());
  }
  qorParallel = 1;
}

// A 10000 x 10000 band times 10000 x 32 dense columns.
void BandTimesDense(benchmark::State &state) {
  const int n = 10000, width = static_cast<int>(state.range(0));
  qorParallel = static_cast<int>(state.range(1));
  const QorMatrixBand A = RandomBand(n, width, width, 12345);
  const QorMatrix B = RandomRectangularMatrix(n, 32, 6789);
  QorMatrix C;
  for (auto _ : state) {
    Product(A, B, &C);
    benchmark::DoNotOptimize(C.FirstElementAddress());
  }
  qorParallel = 1;
}

void Widths(benchmark::internal::Benchmark *b) {
  for (int width : {5, 50})
    for (int parallel : {0, 1}) b->Args({width, parallel});
  b->ArgNames({"width", "parallel"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BandFactorAndSolve)->Apply(Widths);
BENCHMARK(BandTimesBand)->Apply(Widths);
BENCHMARK(BandTimesDense)->Apply(Widths);

}  // namespace

BENCHMARK_MAIN();
