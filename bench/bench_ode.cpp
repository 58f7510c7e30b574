// The stiff solver on three classic stiff problems at relative tolerance 1e-6: Robertson's
// kinetics to t = 4e10, the eight-component HIRES plant-physiology problem to t = 321.8122 and
// Van der Pol's oscillator with mu = 1000 (scaled form, eps = 1e-6) to t = 2. Each run reports
// the steps, evaluations of f, Jacobians and factorizations, and the largest error against the
// reference solution relative to the tolerance (in units of rtol |y| + atol).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "orvanum.h"
#include "support/stiff_problems.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

class OdeStatistics : public QorOdeStiff {
 public:
  unsigned Steps() const { return numSteps; }
  unsigned Evaluations() const { return numSystem; }
  unsigned Jacobians() const { return numNumericalJacobians; }
  unsigned Factorizations() const { return numFactorizations; }
};

// Robertson with an absolute tolerance below y2 (1e-13 late on), the others with 1e-10.
std::vector<QorStiffProblem> BenchProblems() {
  std::vector<QorStiffProblem> problems = {RobertsonProblem()};
  for (const QorStiffProblem &problem : PublishedStiffProblems()) problems.push_back(problem);
  return problems;
}

void BM_OdeStiff(benchmark::State &state) {
  static const std::vector<QorStiffProblem> problems = BenchProblems();
  const QorStiffProblem &problem = problems[state.range(0)];
  const double absolute = state.range(0) == 0 ? 1e-14 : 1e-10;
  const int n = static_cast<int>(problem.y0.size());
  const double relative = 1e-6;
  double worst = 0;
  OdeStatistics ode;
  for (auto _ : state) {
    QorVector y0 = ToQorVector(problem.y0);
    ode(y0, 0, problem.f);
    ode.SetTolerances(absolute, relative);
    QorVector y = ode(problem.tEnd);
    worst = 0;
    for (int i = 1; i <= n; ++i) {
      double scale = relative * std::fabs(problem.reference[i - 1]) + absolute;
      worst = std::max(worst, std::fabs(y[i] - problem.reference[i - 1]) / scale);
    }
  }
  state.counters["steps"] = ode.Steps();
  state.counters["f"] = ode.Evaluations();
  state.counters["jacobians"] = ode.Jacobians();
  state.counters["factorizations"] = ode.Factorizations();
  state.counters["error/tol"] = worst;
}

}  // namespace

BENCHMARK(BM_OdeStiff)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgNames({"robertson_hires_vdp"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
