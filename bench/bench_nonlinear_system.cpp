// The nonlinear-system solver on Broyden's banded system, n = 10, 100, 1000, serial and with
// threads in the numerical Jacobian; evaluations and Newton steps reported as counters. The
// Jacobian alone of n = 1000, also with a costly form of the system.
#include <benchmark/benchmark.h>

#include "orvanum.h"
#include "support/standard_functions.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// A costly system: the banded one evaluated eight times over, as a model that takes tens of
// microseconds an evaluation would.
void CostlyBroydenBanded(QorVector &x, QorVector &f) {
  for (int k = 0; k < 8; ++k) BroydenBanded(x, f);
  benchmark::ClobberMemory();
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

// The numerical Jacobian alone at x0, n = 1000: N evaluations split among the threads where
// their measured cost pays for it.
void Jacobian(benchmark::State &state, QorSystemFunction system) {
  const int n = static_cast<int>(state.range(0));
  qorParallel = static_cast<int>(state.range(1));
  QorVector x0(n);
  x0 = -1.;
  QorNonLinearSystem solver(x0, system);
  solver(-1);
  for (auto _ : state) solver.NumericalJacobian();
  qorParallel = 1;
}

void JacobianBroydenBanded(benchmark::State &state) { Jacobian(state, BroydenBanded); }
void JacobianBroydenBandedCostly(benchmark::State &state) { Jacobian(state, CostlyBroydenBanded); }

}  // namespace

BENCHMARK(JacobianBroydenBanded)->ArgsProduct({{1000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(JacobianBroydenBandedCostly)
    ->ArgsProduct({{1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SolveBroydenBanded)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
