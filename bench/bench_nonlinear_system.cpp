// The nonlinear-system solver on Broyden's banded system, n = 10, 100, 1000, serial and with
// threads in the numerical Jacobian; evaluations and Newton steps reported as counters.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

void BroydenBanded(QorVector &x, QorVector &f) {
  const int n = x.Size();
  for (int i = 1; i <= n; ++i) {
    double sum = 0;
    for (int j = std::max(1, i - 5); j <= std::min(n, i + 1); ++j)
      if (j != i) sum += x[j] * (1 + x[j]);
    f[i] = x[i] * (2 + 5 * x[i] * x[i]) + 1 - sum;
  }
}

// Arguments: n, then 0 serial or 1 parallel.
void SolveBroydenBanded(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  qorParallel = static_cast<int>(state.range(1));
  QorVector x0(n);
  x0 = -1.;
  int evaluations = 0, newton = 0, result = 0;
  for (auto _ : state) {
    QorNonLinearSystem solver(x0, BroydenBanded);
    result = solver(100000);
    evaluations = solver.GetCallsTotal();
    newton = solver.GetNewtonCount();
  }
  state.counters["evaluations"] = evaluations;
  state.counters["newton"] = newton;
  state.counters["state"] = result;
  qorParallel = 1;
}

// The numerical Jacobian alone at x0, n = 1000: N evaluations split among the threads.
void JacobianBroydenBanded(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  qorParallel = static_cast<int>(state.range(1));
  QorVector x0(n);
  x0 = -1.;
  QorNonLinearSystem solver(x0, BroydenBanded);
  solver(-1);
  for (auto _ : state) solver.NumericalJacobian();
  qorParallel = 1;
}

}  // namespace

BENCHMARK(JacobianBroydenBanded)->ArgsProduct({{1000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(SolveBroydenBanded)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
