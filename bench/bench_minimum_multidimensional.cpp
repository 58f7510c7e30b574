// The quasi-Newton and the simplex method on the extended Rosenbrock function of 2, 10 and 50
// variables from the standard start (-1.2, 1, -1.2, 1, ...), with the evaluations each needs,
// the exit cause and the distance of the point found from the minimum (1, ..., 1).
#include <benchmark/benchmark.h>

#include <cmath>

#include "orvanum.h"
#include "support/standard_functions.h"

const QorProgramProfile qorProgramProfile = qorProfileSerial;

namespace {

QorVector StandardStart(int n) {
  QorVector x0(n);
  for (int i = 1; i <= n; i += 2) {
    x0[i] = -1.2;
    if (i < n) x0[i + 1] = 1;
  }
  return x0;
}

// range(0): the number of variables.
template <class Minimizer>
void BM_Minimize(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Minimizer minimizer(StandardStart(n), ExtendedRosenbrock);
    signed char cause = minimizer(0);
    state.PauseTiming();
    double distance = 0;
    const QorVector &x = minimizer.GetQorMinimumX();
    for (int i = 1; i <= x.Size(); ++i) distance = std::fmax(distance, std::fabs(x[i] - 1));
    state.counters["evaluations"] = minimizer.GetTotalIterations();
    state.counters["cause"] = cause;
    state.counters["maxError"] = distance;
    state.counters["fMin"] = minimizer.GetQorMinimumF();
    state.ResumeTiming();
  }
}
BENCHMARK_TEMPLATE(BM_Minimize, QorMinimizationQuasiNewton)
    ->ArgName("n")
    ->Arg(2)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Minimize, QorMinimizationSimplex)
    ->ArgName("n")
    ->Arg(2)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
