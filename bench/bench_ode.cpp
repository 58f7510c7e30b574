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

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

class OdeStatistics : public QorOdeStiff {
 public:
  unsigned Steps() const { return numSteps; }
  unsigned Evaluations() const { return numSystem; }
  unsigned Jacobians() const { return numNumericalJacobians; }
  unsigned Factorizations() const { return numFactorizations; }
};

void Robertson(QorVector &y, double, QorVector &f) {
  f[1] = -0.04 * y[1] + 1e4 * y[2] * y[3];
  f[3] = 3e7 * y[2] * y[2];
  f[2] = -f[1] - f[3];
}

void Hires(QorVector &y, double, QorVector &f) {
  f[1] = -1.71 * y[1] + 0.43 * y[2] + 8.32 * y[3] + 0.0007;
  f[2] = 1.71 * y[1] - 8.75 * y[2];
  f[3] = -10.03 * y[3] + 0.43 * y[4] + 0.035 * y[5];
  f[4] = 8.32 * y[2] + 1.71 * y[3] - 1.12 * y[4];
  f[5] = -1.745 * y[5] + 0.43 * y[6] + 0.43 * y[7];
  f[6] = -280 * y[6] * y[8] + 0.69 * y[4] + 1.71 * y[5] - 0.43 * y[6] + 0.69 * y[7];
  f[7] = 280 * y[6] * y[8] - 1.81 * y[7];
  f[8] = -f[7];
}

void VanDerPol(QorVector &y, double, QorVector &f) {
  f[1] = y[2];
  f[2] = ((1 - y[1] * y[1]) * y[2] - y[1]) / 1e-6;
}

struct Problem {
  QorOdeSystemFunction f;
  std::vector<double> y0;
  double tEnd;
  double absolute;
  // Reference values at tEnd (published reference solutions; Robertson's from its value at
  // t = 1e11 scaled by 1e11 / 4e10, as y1 and y2 fall as 1 / t there).
  std::vector<double> reference;
};

const Problem problems[] = {
    {Robertson,
     {1, 0, 0},
     4e10,
     1e-14,
     {2.5 * 2.083340149701255e-08, 2.5 * 8.333360770334713e-14, 1}},
    {Hires,
     {1, 0, 0, 0, 0, 0, 0, 0.0057},
     321.8122,
     1e-10,
     {0.7371312573325668e-3, 0.1442485726316185e-3, 0.5888729740967575e-4, 0.1175651343283149e-2,
      0.2386356198831331e-2, 0.6238968252742796e-2, 0.2849998395185769e-2, 0.2850001604814231e-2}},
    {VanDerPol, {2, 0}, 2, 1e-10, {0.1706167732170483e1, -0.8928097010247975e0}},
};

void BM_OdeStiff(benchmark::State &state) {
  const Problem &problem = problems[state.range(0)];
  const int n = static_cast<int>(problem.y0.size());
  const double relative = 1e-6;
  double worst = 0;
  OdeStatistics ode;
  for (auto _ : state) {
    QorVector y0(n);
    for (int i = 1; i <= n; ++i) y0[i] = problem.y0[i - 1];
    ode(y0, 0, problem.f);
    ode.SetTolerances(problem.absolute, relative);
    QorVector y = ode(problem.tEnd);
    worst = 0;
    for (int i = 1; i <= n; ++i) {
      double scale = relative * std::fabs(problem.reference[i - 1]) + problem.absolute;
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
