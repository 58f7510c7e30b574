// What the thread layer's sensing of the machine's load costs, and what the threads of one
// process cost each other:
// - Sensing: one team decision with the load sensed afresh, with 0, 64 or 512 extra threads of
//   this process asleep (the process then has 1, 65 or 513 threads; the "process_threads"
//   counter tells).
// - AmortizedSensing: dense products C = A B of order 128 (128^3 element operations, just
//   above the region cut-off), batches with the load sensed as the library does it and with the
//   load pinned, in turn; "ratio" is the sensed batch's time over the pinned one's. The pinned
//   load is the one sensed before the batches: on a busy machine a team of every core would
//   wait at each barrier for the cores that others hold, and the sensed batch, whose teams are
//   cut, would look far cheaper for what its sensing costs it.
// - AfterProgramRegion: products of order 400, 11 ms apart so that each senses the load
//   afresh: 21 calls each right after the program's own region of the thread count (a trivial
//   body), then 21 alone, then 21 on one thread (qorParallel 0); "ratio" is the median time
//   after the program's region over the median alone, "worst_over_one" the slowest call of
//   either over the median one-thread call. Before them, 21 calls have their teams cut (the load
//   pinned at half the cores), as other work would cut them. pinned_busy -1 senses the load,
//   else pins it at that many busy cores for the calls timed.
// - EightUserThreads: eight threads of the program, each factoring and solving its own matrix
//   of order 600 ten times, with the library's threads on and off in turn; "ratio" is the time
//   with them on over the time with them off.
// - FreshObjectsPerThread: the same eight threads, each factoring its own matrix of order 600
//   `rounds` times with a new object each time (40: the steady state; 10: a burst of fresh
//   threads), 9 runs with the library's threads on and off in turn; "median_ratio" is the
//   median time with them on over the median with them off.
// - ComingAndGoingLoad: 80 products of order 1000 back to back on the initial thread, alone,
//   then beside a process that is busy for 100 ms and sleeps for 100 ms in turn, as background
//   work on any machine does; "ratio" is the mean call beside it over the mean alone,
//   "above_twice_median" the calls beside it that took over twice their median.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "blas_reference.h"
#include "orvanum.h"
#include "support/random_data.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// The thread layer's calls, in one place.
// The team of work at the cut-off with the load sensed afresh: the calling thread's last
// reading is left to expire first (untimed). Returns the seconds of the decision alone.
double SensingSeconds(int *team) {
  std::this_thread::sleep_for(std::chrono::microseconds(10500));
  const auto start = std::chrono::steady_clock::now();
  *team = QorTeamThreads(qorTeamOperations);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
int SensedTeam() {
  int team;
  SensingSeconds(&team);
  return team;
}
// Fixes the busy cores the layer assumes instead of sensing them so that a team has `team`
// threads; 0 senses again.
void PinLoadFor(int team) {
  if (team <= 0)
    QorMachineLoad().Unpin();
  else
    QorMachineLoad().Pin(team >= QorThreadCount() ? 0 : omp_get_num_procs() - team);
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

// The median of some times.
double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  return n == 0 ? 0 : n % 2 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
}

// Runs `measured` and `baseline` once untimed, then once each per iteration, which goes first
// alternating, so that a change in the other work on the machine falls on both. The iteration's
// time is the measured run's; the counters give both mean times in milliseconds and the
// ratios of the means, of the medians and of the least times (on a shared machine the least
// disturbed).
template <class Measured, class Baseline>
void TimeInTurn(benchmark::State &state, const char *measuredName, Measured measured,
                const char *baselineName, Baseline baseline) {
  measured();
  baseline();
  RunTimes mine, base;
  std::vector<double> mineTimes, baseTimes;
  auto add = [](RunTimes *times, std::vector<double> *all, double seconds) {
    times->Add(seconds);
    all->push_back(seconds);
  };
  bool measuredFirst = true;
  for (auto _ : state) {
    if (!measuredFirst) add(&base, &baseTimes, SecondsOf(baseline));
    const double seconds = SecondsOf(measured);
    add(&mine, &mineTimes, seconds);
    if (measuredFirst) add(&base, &baseTimes, SecondsOf(baseline));
    state.SetIterationTime(seconds);
    measuredFirst = !measuredFirst;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters[std::string(measuredName) + "_ms"] = 1e3 * mine.total / runs;
  state.counters[std::string(baselineName) + "_ms"] = 1e3 * base.total / runs;
  state.counters["ratio"] = mine.total / base.total;
  state.counters["median_ratio"] = Median(mineTimes) / Median(baseTimes);
  state.counters["least_ratio"] = mine.least / base.least;
}

void Sensing(benchmark::State &state) {
  const SleepingThreads sleeping(static_cast<int>(state.range(0)));
  state.counters["process_threads"] = ProcessThreads();
  int team = 0;
  for (auto _ : state) state.SetIterationTime(SensingSeconds(&team));
  state.counters["team"] = team;
}

void AmortizedSensing(benchmark::State &state) {
  const SleepingThreads sleeping(static_cast<int>(state.range(0)));
  constexpr int n = 128, products = 200;
  qorParallel = 1;
  const QorMatrix A = RandomMatrix(n, 1), B = RandomMatrix(n, 2);
  QorMatrix C;
  const int team = SensedTeam();
  auto batch = [&](bool sense) {
    return [&, sense] {
      PinLoadFor(sense ? 0 : team);
      for (int p = 0; p < products; ++p) Product(A, B, &C);
    };
  };
  state.counters["pinned_team"] = team;
  TimeInTurn(state, "sensed", batch(true), "pinned", batch(false));
  PinLoadFor(0);
  state.counters["process_threads"] = ProcessThreads();
}

// A region of the program's own, of the thread count, with next to nothing to do.
void ProgramRegion() {
  int threads = 0;
#pragma omp parallel
  {
#pragma omp atomic
    threads += 1;
  }
  benchmark::DoNotOptimize(threads);
}

void AfterProgramRegion(benchmark::State &state) {
  constexpr int n = 400, cutCalls = 21;
  const int pinnedBusy = static_cast<int>(state.range(0));
  qorParallel = 1;
  const QorMatrix A = RandomMatrix(n, 1), B = RandomMatrix(n, 2);
  QorMatrix C;
  QorMachineLoad().Pin(omp_get_num_procs() / 2);
  for (int k = 0; k < cutCalls; ++k) Product(A, B, &C);
  if (pinnedBusy < 0)
    QorMachineLoad().Unpin();
  else
    QorMachineLoad().Pin(pinnedBusy);
  auto call = [&](bool afterRegion, int parallel) {
    std::this_thread::sleep_for(std::chrono::milliseconds(11));
    if (afterRegion) ProgramRegion();
    qorParallel = parallel;
    return SecondsOf([&] { Product(A, B, &C); });
  };
  std::vector<double> after, alone, one;
  for (auto _ : state) {
    after.push_back(call(true, 1));
    state.SetIterationTime(after.back());
  }
  while (alone.size() < after.size()) alone.push_back(call(false, 1));
  while (one.size() < after.size()) one.push_back(call(false, 0));
  qorParallel = 1;
  QorMachineLoad().Unpin();
  const double slowest = std::max(*std::max_element(after.begin(), after.end()),
                                  *std::max_element(alone.begin(), alone.end()));
  state.counters["after_region_ms"] = 1e3 * Median(after);
  state.counters["alone_ms"] = 1e3 * Median(alone);
  state.counters["one_thread_ms"] = 1e3 * Median(one);
  state.counters["ratio"] = Median(after) / Median(alone);
  state.counters["worst_over_one"] = slowest / Median(one);
}

// Eight threads of the program started together, each running work on its own matrix of
// order 600 with the library's threads on and off in turn.
void TimeEightUsers(benchmark::State &state, const std::function<void(const QorMatrix &A)> &work) {
  constexpr int users = 8, n = 600;
  std::vector<QorMatrix> matrices;
  for (int u = 0; u < users; ++u) matrices.push_back(RandomMatrix(n, 100 + u));
  const int threads = omp_get_max_threads();
  auto run = [&](int parallel) {
    return [&, parallel] {
      qorParallel = parallel;
      std::vector<std::thread> team;
      for (int u = 0; u < users; ++u)
        team.emplace_back([&, u] {
          omp_set_num_threads(threads);
          work(matrices[u]);
        });
      for (std::thread &user : team) user.join();
    };
  };
  state.counters["threads"] = threads;
  TimeInTurn(state, "parallel", run(1), "serial", run(0));
  qorParallel = 1;
}

void EightUserThreads(benchmark::State &state) {
  constexpr int rounds = 10;
  const QorVector b = RandomVector(600, 54321);
  TimeEightUsers(state, [&](const QorMatrix &A) {
    QorFactorizedGauss F;
    QorVector x;
    for (int r = 0; r < rounds; ++r) {
      F.SetQorMatrix(A);
      Solve(&F, b, &x);
    }
  });
}

void FreshObjectsPerThread(benchmark::State &state) {
  const int rounds = static_cast<int>(state.range(0));
  TimeEightUsers(state, [&](const QorMatrix &A) {
    for (int r = 0; r < rounds; ++r) {
      QorFactorizedGauss F(A);
      F.PrepOnlySolve();
    }
  });
}

// The argument that makes this program the process of ComingAndGoingLoad: busy for 100 ms and
// asleep for 100 ms in turn until it is ended.
constexpr const char *comingAndGoingArgument = "--coming-and-going";

int ComingAndGoing() {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(100)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// This program started again as that process, until the object goes. It is spawned, not forked:
// a fork would mark every page of this process copy-on-write, and the first products after it
// would pay a fault for each page they write.
class ComingAndGoingProcess {
 public:
  ComingAndGoingProcess() {
    char *const argv[] = {const_cast<char *>("bench_thread_sensing"),
                          const_cast<char *>(comingAndGoingArgument), nullptr};
    if (posix_spawn(&pid_, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) pid_ = 0;
  }
  ~ComingAndGoingProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ComingAndGoingProcess(const ComingAndGoingProcess &) = delete;
  ComingAndGoingProcess &operator=(const ComingAndGoingProcess &) = delete;

 private:
  pid_t pid_ = 0;
};

void ComingAndGoingLoad(benchmark::State &state) {
  constexpr int n = 1000, calls = 80;
  qorParallel = 1;
  const QorMatrix A = RandomMatrix(n, 1), B = RandomMatrix(n, 2);
  QorMatrix C;
  auto times = [&] {
    std::vector<double> seconds;
    for (int k = 0; k < calls; ++k) seconds.push_back(SecondsOf([&] { Product(A, B, &C); }));
    return seconds;
  };
  Product(A, B, &C);
  std::vector<double> alone, beside;
  for (auto _ : state) {
    alone = times();
    {
      const ComingAndGoingProcess other;
      beside = times();
    }
    state.SetIterationTime(std::accumulate(beside.begin(), beside.end(), 0.0));
  }
  const double median = Median(beside);
  state.counters["alone_ms"] = 1e3 * std::accumulate(alone.begin(), alone.end(), 0.0) / calls;
  state.counters["beside_ms"] = 1e3 * std::accumulate(beside.begin(), beside.end(), 0.0) / calls;
  state.counters["ratio"] = state.counters["beside_ms"] / state.counters["alone_ms"];
  state.counters["above_twice_median"] = static_cast<double>(
      std::count_if(beside.begin(), beside.end(), [&](double t) { return t > 2 * median; }));
}

BENCHMARK(Sensing)
    ->ArgName("extra_threads")
    ->Arg(0)
    ->Arg(64)
    ->Arg(512)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(100);
BENCHMARK(AmortizedSensing)
    ->ArgName("extra_threads")
    ->Arg(0)
    ->Arg(64)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(16);
BENCHMARK(AfterProgramRegion)
    ->ArgName("pinned_busy")
    ->Arg(-1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(21);
BENCHMARK(EightUserThreads)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
BENCHMARK(FreshObjectsPerThread)
    ->ArgName("rounds")
    ->Arg(40)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK(ComingAndGoingLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], comingAndGoingArgument) == 0) return ComingAndGoing();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
