// The symmetric matrix: its product with a vector, and its eigenvalues with and without the
// eigenvectors, each beside a plain loop with the same operations in the same order (for the
// eigenvalues the plain transcription of the algorithm, column loops and all).
#include <benchmark/benchmark.h>

#include <vector>

#include "orvanum.h"
#include "support/plain_symmetric_eigen.h"
#include "support/random_data.h"

const QorProgramProfile qorProgramProfile = qorProfileSerial;

namespace {

QorMatrixSymmetric RandomSymmetric(int n) {
  const QorMatrix A = RandomMatrix(n, 4321);
  QorMatrixSymmetric S(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) S[i][j] = A[i][j];
  return S;
}

// Arguments: n, then 0 eigenvalues only or 1 with eigenvectors.
void LibraryEigen(benchmark::State &state) {
  const QorMatrixSymmetric S = RandomSymmetric(static_cast<int>(state.range(0)));
  QorVector d;
  QorMatrix V;
  for (auto _ : state) {
    if (state.range(1))
      S.GetEigenvaluesAndEigenvectors(&d, &V);
    else
      S.GetEigenvalues(&d);
    benchmark::DoNotOptimize(d.Elements());
  }
}

void PlainLoop(benchmark::State &state) {
  const QorMatrixSymmetric S = RandomSymmetric(static_cast<int>(state.range(0)));
  const bool vectors = state.range(1) != 0;
  for (auto _ : state) {
    PlainSymmetricEigen plain(S);
    plain.Householder(vectors);
    plain.QL(vectors);
    benchmark::DoNotOptimize(plain.d.data());
  }
}

void LibraryProduct(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const QorMatrixSymmetric S = RandomSymmetric(n);
  const QorVector x = RandomVector(n, 99);
  QorVector y;
  for (auto _ : state) {
    Product(S, x, &y);
    benchmark::DoNotOptimize(y.Elements());
  }
}

// Each stored element used twice in one pass: y_i += s_ij x_j and, below the diagonal,
// y_j += s_ij x_i.
void PlainProduct(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const QorMatrixSymmetric S = RandomSymmetric(n);
  const QorVector x = RandomVector(n, 99);
  std::vector<double> y(n + 1);
  for (auto _ : state) {
    std::fill(y.begin(), y.end(), 0.0);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) {
        y[i] += S[i][j] * x[j];
        if (j < i) y[j] += S[i][j] * x[i];
      }
    benchmark::DoNotOptimize(y.data());
  }
}

void Sizes(benchmark::internal::Benchmark *b) {
  for (int n : {200, 500})
    for (int vectors : {0, 1}) b->Args({n, vectors});
  b->ArgNames({"n", "vectors"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(LibraryProduct)->Arg(2000)->ArgName("n")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainProduct)->Arg(2000)->ArgName("n")->Unit(benchmark::kMicrosecond);
BENCHMARK(LibraryEigen)->Apply(Sizes);
BENCHMARK(PlainLoop)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
