// What this machine's cores give together: independent multiply-adds held in registers, one
// total split evenly among the threads. With OMP_NUM_THREADS=1 and =8 side by side it is the
// ceiling of any arithmetic-bound kernel's gain from eight threads here, below eight where cores
// share their floating-point units (simultaneous multithreading, a hypervisor's virtual cores)
// or run slower when all of them work.
#include <benchmark/benchmark.h>
#include <omp.h>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// Multiply-add steps in all, shared among the threads.
constexpr long long totalSteps = 1LL << 24;

// Twelve independent chains, enough to keep every arithmetic unit busy despite the latency.
struct Chains {
  template <class V>
  [[gnu::always_inline]] static inline double Run(long long steps) {
    constexpr int chains = 12;
    V a[chains];
#pragma GCC unroll 12
    for (int k = 0; k < chains; ++k) a[k] = V{} + (1.0 + k * 1e-3);
    const V m = V{} + 0.999999, c = V{} + 1e-6;
    for (long long s = 0; s < steps; ++s)
#pragma GCC unroll 12
      for (int k = 0; k < chains; ++k) a[k] = a[k] * m + c;
    double sum = 0;
    for (int k = 0; k < chains; ++k)
      for (int lane = 0; lane < static_cast<int>(sizeof(V) / sizeof(double)); ++lane)
        sum += a[k][lane];
    return sum;
  }
};

void MultiplyAdds(benchmark::State &state) {
  const int threads = omp_get_max_threads();
  double (*const chains)(long long) = QorVectorPathKernel<Chains, long long>();
  double sink = 0;
  for (auto _ : state) {
#pragma omp parallel num_threads(threads) reduction(+ : sink)
    {
      const QorChunk share = QorSplit(static_cast<int>(totalSteps), omp_get_thread_num(), threads,
                                      QorSplitRule::balanced);
      sink += chains(share.last - share.first + 1);
    }
  }
  benchmark::DoNotOptimize(sink);
  state.counters["threads"] = threads;
}
BENCHMARK(MultiplyAdds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
