// The band Gauss factorization plus one solve, and the band products, serial and with threads.
#include <benchmark/benchmark.h>

#include "orvanum.h"
#include "support/random_data.h"

// Each benchmark below sets qorParallel from its second argument and puts it back to 1 when done,
// so a serial run does not leave a serial setting behind for the benchmarks after it.
const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// Arguments: the width on each side, then 0 serial or 1 parallel; n = 100000.
void BandFactorAndSolve(benchmark::State &state) {
  const int n = 100000, width = static_cast<int>(state.range(0));
  qorParallel = static_cast<int>(state.range(1));
  // Fixed seeds give every run the same matrix; a width of 5 on each side allows up to 11 nonzeros
  // in a row, and a width of 50 allows 101.
  const QorMatrixBand A = RandomBand(n, width, width, 12345);
  const QorVector b = RandomVector(n, 54321);
  QorFactorizedBandGauss F;
  QorVector x;
  for (auto _ : state) {
    // Assigning A anew in each pass leaves A unchanged, so every timed solve starts from the same
    // matrix; the time covers this assignment as well as Solve.
    F = A;
    Solve(&F, b, &x);
    // Keeps the compiler from discarding the solve, since its result is never read.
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

// 32 x 10000 dense rows times a 10000 x 10000 band.
void DenseTimesBand(benchmark::State &state) {
  const int n = 10000, width = static_cast<int>(state.range(0));
  qorParallel = static_cast<int>(state.range(1));
  const QorMatrix A = RandomRectangularMatrix(32, n, 6789);
  const QorMatrixBand B = RandomBand(n, width, width, 12345);
  QorMatrix C;
  for (auto _ : state) {
    Product(A, B, &C);
    benchmark::DoNotOptimize(C.FirstElementAddress());
  }
  qorParallel = 1;
}

// A x and A^T x with n = 100000 (serial products).
template <bool transposed>
void BandTimesVector(benchmark::State &state) {
  const int n = 100000, width = static_cast<int>(state.range(0));
  const QorMatrixBand A = RandomBand(n, width, width, 12345);
  const QorVector x = RandomVector(n, 54321);
  QorVector y;
  for (auto _ : state) {
    // transposed is fixed per instantiation, so each registered benchmark only ever takes one
    // branch.
    if (transposed)
      TProduct(A, x, &y);
    else
      Product(A, x, &y);
    benchmark::DoNotOptimize(y.Elements());
  }
}

// Registers four runs: (5, 0), (5, 1), (50, 0) and (50, 1). Wall-clock time is used because the
// main thread's CPU time would miss the work done by other threads.
void Widths(benchmark::internal::Benchmark *b) {
  for (int width : {5, 50})
    for (int parallel : {0, 1}) b->Args({width, parallel});
  b->ArgNames({"width", "parallel"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void VectorWidths(benchmark::internal::Benchmark *b) {
  for (int width : {5, 50}) b->Args({width});
  b->ArgNames({"width"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BandFactorAndSolve)->Apply(Widths);
BENCHMARK(BandTimesBand)->Apply(Widths);
BENCHMARK(BandTimesDense)->Apply(Widths);
BENCHMARK(DenseTimesBand)->Apply(Widths);
// Name replaces the name derived from the template, so the two instantiations report under
// distinct names.
BENCHMARK_TEMPLATE(BandTimesVector, false)->Name("BandTimesVector")->Apply(VectorWidths);
BENCHMARK_TEMPLATE(BandTimesVector, true)->Name("BandTransposeTimesVector")->Apply(VectorWidths);

}  // namespace

BENCHMARK_MAIN();
