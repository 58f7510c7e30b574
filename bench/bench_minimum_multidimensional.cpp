// The quasi-Newton and the simplex method on the extended Rosenbrock function of 2, 10 and 50
// variables from the standard start (-1.2, 1, -1.2, 1, ...), with the evaluations each needs,
// the exit cause and the distance of the point found from the minimum (1, ..., 1).
#include <benchmark/benchmark.h>

#include <cmath>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileSerial;

namespace {

double ExtendedRosenbrock(QorVector &x) {
  double sum = 0;
  for (int i = 1; i < x.Size(); i += 2) {
    const double a = x[i + 1] - x[i] * x[i], b = 1 - x[i];
    sum += 100 * a * a + b * b;
  }
  return sum;
}

QorVector StandardStart(int n) {
  QorVector x0(n);
  for (int i = 1; i <= n; i += 2) {
    x0[i] = -1.2;
    if (i < n) x0[i + 1] = 1;
  }
  return x0;
}

template <class Minimizer>
void RecordResult(benchmark::State &state, Minimizer &minimizer, signed char cause) {
  double distance = 0;
  const QorVector &x = minimizer.GetQorMinimumX();
  for (int i = 1; i <= x.Size(); ++i) distance = std::fmax(distance, std::fabs(x[i] - 1));
  state.counters["evaluations"] = minimizer.GetTotalIterations();
  state.counters["cause"] = cause;
  state.counters["maxError"] = distance;
  state.counters["fMin"] = minimizer.GetQorMinimumF();
}

// range(0): the number of variables.
void BM_QuasiNewton(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QorMinimizationQuasiNewton minimizer(StandardStart(n), ExtendedRosenbrock);
    signed char cause = minimizer(0);
    state.PauseTiming();
    RecordResult(state, minimizer, cause);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_QuasiNewton)->ArgName("n")->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_Simplex(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QorMinimizationSimplex minimizer(StandardStart(n), ExtendedRosenbrock);
    signed char cause = minimizer(0);
    state.PauseTiming();
    RecordResult(state, minimizer, cause);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Simplex)->ArgName("n")->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
