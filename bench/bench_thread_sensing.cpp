// What the thread layer's sensing of the machine's load costs, and what the threads of one
// process cost each other:
// - Sensing: one sensing afresh, with 0, 64 or 512 extra threads of this process asleep (the
//   process then has 1, 65 or 513 threads; the "process_threads" counter tells).
// - AmortizedSensing: dense products C = A B of order 128 (128^3 element operations, just
//   above the region cut-off), batches with the load sensed as the library does it and with the
//   load pinned, in turn; "ratio" is the sensed batch's time over the pinned one's. The pinned
//   load is the one sensed before the batches: on a busy machine a team of every core would
//   wait at each barrier for the cores that others hold, and the sensed batch, whose teams are
//   cut, would look far cheaper for what its sensing costs it.
// - EightUserThreads: eight threads of the program, each factoring and solving its own matrix
//   of order 600 ten times, with the library's threads on and off in turn; "ratio" is the time
//   with them on over the time with them off.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "blas_reference.h"
#include "orvanum.h"
#include "support/random_data.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// The thread layer's calls, in one place.
// The operating system's numbers of the threads of a team of every thread, as the layer records
// its own team.
std::vector<int> TeamThreadIds() {
  std::vector<int> ids(static_cast<size_t>(QorThreadCount()));
  QorRunTeam(QorThreadCount(), [&](int thread, int) { ids[thread] = QorPlatformThreadId(); });
  return ids;
}
// One sensing of the load afresh (the busy cores), less that team, which the layer itself does
// at most every few milliseconds.
int SenseOnce() {
  static const std::vector<int> team = TeamThreadIds();
  return QorPlatformOtherRunningThreads(team.data(), static_cast<int>(team.size()));
}
// Fixes the busy cores the layer assumes instead of sensing them; a negative count senses again.
void PinLoad(int busyCores) {
  if (busyCores < 0)
    QorMachineLoad().Unpin();
  else
    QorMachineLoad().Pin(busyCores);
}

// Threads that only sleep on a condition variable until the object goes: they make the process
// larger without taking a core.
class SleepingThreads {
 public:
  explicit SleepingThreads(int count) {
    for (int t = 0; t < count; ++t)
      threads_.emplace_back([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_; });
      });
  }
  ~SleepingThreads() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread &thread : threads_) thread.join();
  }
  SleepingThreads(const SleepingThreads &) = delete;
  SleepingThreads &operator=(const SleepingThreads &) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// The process's thread count as the system reports it.
int ProcessThreads() {
  std::FILE *status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  int threads = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "Threads: %d", &threads) == 1) break;
  std::fclose(status);
  return threads;
}

// Runs `measured` and `baseline` once untimed, then once each per iteration, which goes first
// alternating, so that a change in the other work on the machine falls on both. The iteration's
// time is the measured run's; the counters give both mean times in milliseconds and the
// ratios of the means and of the least times (on a shared machine the least disturbed).
template <class Measured, class Baseline>
void TimeInTurn(benchmark::State &state, const char *measuredName, Measured measured,
                const char *baselineName, Baseline baseline) {
  measured();
  baseline();
  RunTimes mine, base;
  bool measuredFirst = true;
  for (auto _ : state) {
    if (!measuredFirst) base.Add(SecondsOf(baseline));
    const double seconds = SecondsOf(measured);
    mine.Add(seconds);
    if (measuredFirst) base.Add(SecondsOf(baseline));
    state.SetIterationTime(seconds);
    measuredFirst = !measuredFirst;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters[std::string(measuredName) + "_ms"] = 1e3 * mine.total / runs;
  state.counters[std::string(baselineName) + "_ms"] = 1e3 * base.total / runs;
  state.counters["ratio"] = mine.total / base.total;
  state.counters["least_ratio"] = mine.least / base.least;
}

void Sensing(benchmark::State &state) {
  const SleepingThreads sleeping(static_cast<int>(state.range(0)));
  state.counters["process_threads"] = ProcessThreads();
  for (auto _ : state) benchmark::DoNotOptimize(SenseOnce());
}

void AmortizedSensing(benchmark::State &state) {
  const SleepingThreads sleeping(static_cast<int>(state.range(0)));
  constexpr int n = 128, products = 200;
  qorParallel = 1;
  const QorMatrix A = RandomMatrix(n, 1), B = RandomMatrix(n, 2);
  QorMatrix C;
  const int busyCores = SenseOnce();
  auto batch = [&](bool sense) {
    return [&, sense] {
      PinLoad(sense ? -1 : busyCores);
      for (int p = 0; p < products; ++p) Product(A, B, &C);
    };
  };
  state.counters["pinned_busy_cores"] = busyCores;
  TimeInTurn(state, "sensed", batch(true), "pinned", batch(false));
  PinLoad(-1);
  state.counters["process_threads"] = ProcessThreads();
}

void EightUserThreads(benchmark::State &state) {
  constexpr int users = 8, n = 600, rounds = 10;
  std::vector<QorMatrix> matrices;
  for (int u = 0; u < users; ++u) matrices.push_back(RandomMatrix(n, 100 + u));
  const QorVector b = RandomVector(n, 54321);
  const int threads = omp_get_max_threads();
  auto run = [&](int parallel) {
    return [&, parallel] {
      qorParallel = parallel;
      std::vector<std::thread> team;
      for (int u = 0; u < users; ++u)
        team.emplace_back([&, u] {
          omp_set_num_threads(threads);
          QorFactorizedGauss F;
          QorVector x;
          for (int r = 0; r < rounds; ++r) {
            F.SetQorMatrix(matrices[u]);
            Solve(&F, b, &x);
          }
        });
      for (std::thread &user : team) user.join();
    };
  };
  state.counters["threads"] = threads;
  TimeInTurn(state, "parallel", run(1), "serial", run(0));
  qorParallel = 1;
}

BENCHMARK(Sensing)
    ->ArgName("extra_threads")
    ->Arg(0)
    ->Arg(64)
    ->Arg(512)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(AmortizedSensing)
    ->ArgName("extra_threads")
    ->Arg(0)
    ->Arg(64)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(16);
BENCHMARK(EightUserThreads)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
