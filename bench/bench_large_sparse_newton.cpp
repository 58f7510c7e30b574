// The large sparse Newton minimizer on the chained function of sparsemin_demo (tridiagonal
// Hessian pattern) for n = 1000, 5000 and 20000, and conjugate gradients, plain and with the
// tridiagonal preconditioner, on the five-point Laplacian of a k x k grid.
#include <benchmark/benchmark.h>

#include <cmath>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

long long evaluations = 0;

// 1 + sum of 5 (x_{i+1} - x_i^2)^2 + (1 - x_i)^2: minimum 1 at x = 1.
double Chain(QorVector &x) {
  ++evaluations;
  const double *v = x.Elements();
  double f = 1.;
  for (int i = 1; i < x.Size(); ++i) {
    const double a = v[i + 1] - v[i] * v[i], b = 1. - v[i];
    f += 5. * a * a + b * b;
  }
  return f;
}

void SetTridiagonal(int n, QorMatrixSparseSymmetricLocked *G) {
  QorVector d(n), v(n - 1);
  QorVectorInt r(n - 1), c(n - 1);
  for (int i = 1; i < n; ++i) r[i] = i + 1, c[i] = i;
  (*G)(&d, &r, &c, &v);
}

void LargeSparseNewtonChain(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  int iterations = 0;
  double fMin = 0;
  for (auto _ : state) {
    QorVector x0(n), x;
    QorMatrixSparseSymmetricLocked G;
    SetTridiagonal(n, &G);
    QorMinimizationLargeSparseNewton m;
    evaluations = 0;
    m(&x0, &G, Chain);
    m();
    iterations = m.TotalIterations();
    fMin = m.GetSolution(&x);
  }
  state.counters["n"] = n;
  state.counters["outer_iterations"] = iterations;
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["f_min_minus_1"] = fMin - 1;
}
BENCHMARK(LargeSparseNewtonChain)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void SetLaplacian(int k, QorMatrixSparseSymmetricLocked *A) {
  const int n = k * k;
  QorVector d(n), v;
  QorVectorInt r, c;
  d = 4.0;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j) {
      const int node = (i - 1) * k + j;
      if (j > 1) r.Append(node), c.Append(node - 1), v.Append(-1.0);
      if (i > 1) r.Append(node), c.Append(node - k), v.Append(-1.0);
    }
  (*A)(&d, &r, &c, &v);
}

// band < 0: plain conjugate gradients; else preconditioned with that band.
void LaplacianConjugateGradient(benchmark::State &state) {
  const int k = static_cast<int>(state.range(0)), band = static_cast<int>(state.range(1));
  QorMatrixSparseSymmetricLocked A;
  SetLaplacian(k, &A);
  A.SetTolerance(1e-20);
  QorVector b(k * k);
  for (int i = 1; i <= k * k; ++i) b[i] = std::cos(0.1 * i);
  int status = 0;
  for (auto _ : state) {
    QorVector x;
    status = band < 0 ? ConjugateGradient(A, b, &x, nullptr)
                      : PreconditionedConjugateGradient(A, band, b, &x, nullptr);
    benchmark::DoNotOptimize(x.Elements());
  }
  state.counters["n"] = k * k;
  state.counters["status"] = status;
}
BENCHMARK(LaplacianConjugateGradient)
    ->Args({100, -1})
    ->Args({100, 1})
    ->Args({300, -1})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
