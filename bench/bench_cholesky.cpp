// The symmetric factorizations plus one solve: the inner-product Cholesky, the outer-product
// L D L^T and Gill-Murray on a dense positive definite matrix, and the solve alone with a kept
// factor (the quasi-Newton step).
#include <benchmark/benchmark.h>

#include "orvanum.h"
#include "support/random_data.h"
#include "support/symmetric_data.h"

const QorProgramProfile qorProgramProfile = qorProfileSerial;

namespace {

template <class Factorization>
void FactorAndSolve(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const QorMatrixSymmetric S = RandomPositiveDefinite(n, 12345);
  const QorVector rhs = RandomVector(n, 1);
  Factorization F;
  for (auto _ : state) {
    F.SetQorMatrixSymmetric(S);
    QorVector b(rhs);
    Solve(&F, &b);
    benchmark::DoNotOptimize(b.Elements());
  }
}

void SolveOnly(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  QorFactorizedCholesky F(RandomPositiveDefinite(n, 12345));
  const QorVector rhs = RandomVector(n, 1);
  QorVector b(rhs);
  Solve(&F, &b);
  for (auto _ : state) {
    b = rhs;
    Solve(&F, &b);
    benchmark::DoNotOptimize(b.Elements());
  }
}

void Sizes(benchmark::internal::Benchmark *b) {
  b->Arg(500)->Arg(1000)->ArgName("n")->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_TEMPLATE(FactorAndSolve, QorFactorizedCholesky)->Apply(Sizes);
BENCHMARK_TEMPLATE(FactorAndSolve, QorFactorizedSymmetricPositive)->Apply(Sizes);
BENCHMARK_TEMPLATE(FactorAndSolve, QorFactorizedGillMurray)->Apply(Sizes);
BENCHMARK(SolveOnly)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
