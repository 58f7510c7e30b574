// The adaptive Gauss-Kronrod quadrature of a smooth, a peaked and an endpoint-singular
// integrand, serial and with the nodes in parallel, with the evaluations each one needs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

double Smooth(double t) { return std::exp(t) * std::cos(3 * t); }
double Peaked(double t) { return 1 / (1e-4 + t * t); }
double EndpointSingular(double t) { return 1 / std::sqrt(t); }

struct Integrand {
  QorMonoFunction f;
  double a, b;
};
const Integrand integrands[] = {{Smooth, 0, 2}, {Peaked, -1, 1}, {EndpointSingular, 0, 1}};

// range(0): the integrand; range(1): 0 serial, 1 parallel nodes.
void BM_IntegralGauss(benchmark::State &state) {
  const Integrand &integrand = integrands[state.range(0)];
  qorParallel = static_cast<int>(state.range(1));
  int calls = 0;
  for (auto _ : state) {
    QorIntegralGauss quadrature(integrand.f, -1);
    benchmark::DoNotOptimize(quadrature(integrand.a, integrand.b));
    calls = quadrature.GetFunctionCalls();
  }
  state.counters["evaluations"] = calls;
  qorParallel = 1;
}
BENCHMARK(BM_IntegralGauss)
    ->ArgNames({"integrand", "parallel"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
