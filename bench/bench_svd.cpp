// Singular value decomposition of square random matrices, the values alone and with U and V.
#include <benchmark/benchmark.h>

#include "orvanum.h"
#include "support/random_data.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

void SingularValues(benchmark::State &state) {
  const QorMatrix A = RandomMatrix(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    // The factorization is built inside the loop, so each iteration times a full decomposition of
    // A, not only the read-out of the values.
    QorFactorizedSVD F(A);
    QorVector s;
    F.GetSingularValues(&s);
    benchmark::DoNotOptimize(s.Elements());
  }
}

void SingularValuesAndVectors(benchmark::State &state) {
  const QorMatrix A = RandomMatrix(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    QorFactorizedSVD F(A);
    QorVector s;
    QorMatrix V, U;
    // GetSVD takes V before U, and only s is handed to DoNotOptimize.
    F.GetSVD(&s, &V, &U);
    benchmark::DoNotOptimize(s.Elements());
  }
}

}  // namespace

// The argument is the order of the square random matrix; both benchmarks use the same sizes so
// their times compare directly.
BENCHMARK(SingularValues)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(SingularValuesAndVectors)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
