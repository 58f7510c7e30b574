// QR least squares of a 2000 x 500 system (factorization in place plus one solve), beside the
// same factorization with the reflections applied column by column, as the loops are stated,
// to show what reading the matrix along its rows gains.
#include <benchmark/benchmark.h>

#include <vector>

#include "orvanum.h"
#include "support/random_data.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

constexpr int m = 2000, n = 500;

QorMatrix Tall() {
  QorMatrix big = RandomMatrix(m, 1);
  return QorMatrix(m, n, big);
}

void QRLeastSquares(benchmark::State &state) {
  const QorMatrix A = Tall();
  const QorVector b = RandomVector(m, 2);
  for (auto _ : state) {
    QorMatrix copy(A);
    QorVector x(b);
    QorFactorizedQR F;
    ReplaceQorMatrixWithQorFactorized(&copy, &F);
    Solve(&F, &x);
    benchmark::DoNotOptimize(x.Elements());
  }
}

// The factorization with each column's reflection applied down its column.
void ColumnByColumnFactorization(benchmark::State &state) {
  const QorMatrix A = Tall();
  for (auto _ : state) {
    QorMatrix a(A);
    std::vector<double> work(m + 1);
    for (int j = 1; j <= n; ++j) {
      for (int i = j; i <= m; ++i) work[i] = a[i][j];
      double d;
      Householder(j, m, work.data(), &d);
      for (int i = j; i <= m; ++i) a[i][j] = work[i];
      for (int k = j + 1; k <= n; ++k) {
        double s = 0.0;
        for (int i = j; i <= m; ++i) s += work[i] * a[i][k];
        s = 2.0 * s;
        for (int i = j; i <= m; ++i) a[i][k] -= s * work[i];
      }
    }
    benchmark::DoNotOptimize(a.FirstElementAddress());
  }
}

}  // namespace

BENCHMARK(QRLeastSquares)->Unit(benchmark::kMillisecond);
BENCHMARK(ColumnByColumnFactorization)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
