// The four triangular substitutions of one right-hand side (R x = b, R^T x = b, L x = b,
// L^T x = b) on a well-conditioned random triangle; the ones by rows read contiguous rows, the
// transposed ones walk a column across the rows.
#include <benchmark/benchmark.h>

#include "orvanum.h"
#include "support/random_data.h"
#include "support/random_triangle.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// ||A x - b||inf / (||A||inf ||x||inf eps), through the library's own product.
template <class T>
double ResidualRatio(const T &A, const QorVector &x, const QorVector &b, bool transposed) {
  QorVector r = transposed ? A % x : A * x;
  r -= b;
  double norm = transposed ? A.Norm1() : A.NormInfinity();
  return r.NormInfinity() / (norm * x.NormInfinity() * 2.220446049250313e-16);
}

template <class T, bool transposed>
void BM_Substitution(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const T A = RandomTriangle<T>(n, 1, 2.0);
  const QorVector b = RandomVector(n, 2);
  QorVector x;
  for (auto _ : state) {
    x = b;
    if (transposed)
      TransposeSolve(A, &x);
    else
      Solve(A, &x);
    benchmark::DoNotOptimize(x.FirstElementAddress());
  }
  if (!(ResidualRatio(A, x, b, transposed) < 30)) state.SkipWithError("the residual is too large");
  state.counters["flops"] =
      benchmark::Counter(1.0 * n * n, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_TEMPLATE(BM_Substitution, QorMatrixRight, false)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Substitution, QorMatrixRight, true)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Substitution, QorMatrixLeft, false)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Substitution, QorMatrixLeft, true)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
