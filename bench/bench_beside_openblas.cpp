// The library's threads beside those of the threaded OpenBLAS in one program: OpenBLAS's
// product and Gauss factorization with one solve of order 500 on 8 threads (its pthread build,
// whose threads keep spinning for a while after each call), then the library's, on 8 threads,
// in turn. Only the library's calls are timed; before, the same calls alone on one thread and
// on 8 ("openblas_ms" is the time of OpenBLAS's calls). The argument is the library's work: 0 the Gauss factorization with one solve, 1 the
// product, 2 both (their times added). "ratio" is the time beside OpenBLAS over the time alone
// on one thread, "least_ratio" the same of the least times.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <thread>

#include "blas_reference.h"
#include "orvanum.h"
#include "support/random_data.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

constexpr int n = 500, threads = 8, aloneRuns = 20;

template <class Work>
RunTimes TimeRuns(Work work) {
  work();
  RunTimes times;
  for (int run = 0; run < aloneRuns; ++run) times.Add(SecondsOf(work));
  return times;
}

void BesideOpenBLAS(benchmark::State &state) {
  const int work = static_cast<int>(state.range(0));
  const QorMatrix A = RandomMatrix(n, 1), B = RandomMatrix(n, 2);
  const QorVector b = RandomVector(n, 3);
  QorFactorizedGauss F;
  QorVector x, solution;
  QorMatrix C, reference(n, n);
  auto library = [&] {
    if (work != 1) {
      F.SetQorMatrix(A);
      Solve(&F, b, &x);
    }
    if (work != 0) Product(A, B, &C);
  };
  auto openBLAS = [&] {
    ReferenceProduct(A, false, B, false, &reference);
    solution = b;
    ReferenceFactorAndSolve(A, &solution);
  };
  qorParallel = 1;
  SetReferenceThreads(threads);
  // OpenBLAS's threads may still spin after an earlier benchmark's calls.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  omp_set_num_threads(1);
  const RunTimes one = TimeRuns(library);
  omp_set_num_threads(threads);
  const RunTimes eight = TimeRuns(library);
  RunTimes beside, theirs;
  for (auto _ : state) {
    theirs.Add(SecondsOf(openBLAS));
    const double seconds = SecondsOf(library);
    state.SetIterationTime(seconds);
    beside.Add(seconds);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["alone_1_ms"] = 1e3 * one.total / aloneRuns;
  state.counters["alone_8_ms"] = 1e3 * eight.total / aloneRuns;
  state.counters["beside_ms"] = 1e3 * beside.total / runs;
  state.counters["openblas_ms"] = 1e3 * theirs.total / runs;
  state.counters["ratio"] = beside.total / runs / (one.total / aloneRuns);
  state.counters["least_ratio"] = beside.least / one.least;
}

BENCHMARK(BesideOpenBLAS)
    ->ArgName("gauss_product_both")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
