#include <omp.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/platform.h"
#include "support/qor_test.h"

extern char **environ;

namespace {

class ThreadsTest : public QorThreadsTest {};

// The library's row split, the runtime's static schedule, and both over groups of items.
TEST_F(ThreadsTest, SplitsCoverEveryItemOnceInContiguousChunks) {
  using Rule = QorSplitRule;
  struct Case {
    int m, threads;
    Rule rule;
    int granule;
    std::vector<QorChunk> chunks;
  } cases[] = {
      {10, 3, Rule::remainderLast, 1, {{1, 3}, {4, 6}, {7, 10}}},
      {9, 3, Rule::remainderLast, 1, {{1, 3}, {4, 6}, {7, 9}}},
      {2, 4, Rule::remainderLast, 1, {{1, 2}, {1, 0}, {1, 0}, {1, 0}}},
      {5, 1, Rule::remainderLast, 1, {{1, 5}}},
      {4, 4, Rule::remainderLast, 1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {10, 3, Rule::balanced, 1, {{1, 4}, {5, 7}, {8, 10}}},
      {11, 3, Rule::balanced, 1, {{1, 4}, {5, 8}, {9, 11}}},
      {2, 4, Rule::balanced, 1, {{1, 1}, {2, 2}, {3, 2}, {3, 2}}},
      // Groups of 32 columns: 100 columns are 4 groups, the last one of 4 columns.
      {100, 3, Rule::balanced, 32, {{1, 64}, {65, 96}, {97, 100}}},
      {100, 2, Rule::remainderLast, 32, {{1, 64}, {65, 100}}},
      {40, 3, Rule::balanced, 32, {{1, 32}, {33, 40}, {65, 40}}},
  };
  for (const Case &c : cases) {
    for (int t = 0; t < c.threads; ++t) {
      const QorChunk chunk = QorSplit(c.m, t, c.threads, c.rule, c.granule);
      EXPECT_EQ(chunk.first, c.chunks[t].first) << c.m << " items, thread " << t;
      EXPECT_EQ(chunk.last, c.chunks[t].last) << c.m << " items, thread " << t;
    }
  }
}

TEST_F(ThreadsTest, ParallelRowsVisitEachRowExactlyOnce) {
  for (int parallel : {0, 1}) {
    for (int threads : {1, 2, 3, 8}) {
      qorParallel = parallel;
      omp_set_num_threads(threads);
      std::vector<int> visits(21, 0);
      QorParallelRows(3, 20, qorTeamOperations, [&](int first, int last) {
        for (int i = first; i <= last; ++i) visits[i]++;
      });
      for (int i = 0; i <= 20; ++i) EXPECT_EQ(visits[i], i >= 3 ? 1 : 0) << "row " << i;
    }
  }
  omp_set_num_threads(4);
}

// Every element once, in stretches that stay inside the block, with or without threads; a
// cleared block is all zeros.
TEST_F(ThreadsTest, StretchesCoverEachElementOnce) {
  for (long long count : {0LL, 1LL, 65536LL, 65537LL, qorTeamOperations + 12345}) {
    for (int threads : {1, 3, 8}) {
      omp_set_num_threads(threads);
      std::vector<unsigned char> visits(static_cast<size_t>(count), 0);
      QorParallelStretches(count, [&](long long begin, long long end) {
        ASSERT_TRUE(0 <= begin && begin < end && end <= count) << begin << ".." << end;
        for (long long e = begin; e < end; ++e) ++visits[static_cast<size_t>(e)];
      });
      EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), count) << count << ", " << threads;
      std::vector<double> block(static_cast<size_t>(count), -1.5);
      QorParallelClear(block.data(), count);
      EXPECT_EQ(std::count(block.begin(), block.end(), 0.0), count);
    }
  }
  omp_set_num_threads(4);
}

TEST_F(ThreadsTest, SerialSwitchTakesTheSerialBranch) {
  qorParallel = 0;
  EXPECT_FALSE(QorParallelEnabled());
  int calls = 0;
  QorParallelRows(1, 100, qorTeamOperations, [&](int first, int last) {
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 100);
    ++calls;
  });
  EXPECT_EQ(calls, 1);
  qorParallel = 1;
  EXPECT_TRUE(QorParallelEnabled());
}

// The one decision: known operations, or seconds of a user's function converted at the one
// rate, at and around the cut-off.
TEST_F(ThreadsTest, ATeamOpensOnlyForWorkThatPaysForIt) {
  static_assert(qorTeamOperations == 2000000 && qorTeamSeconds == 2e-3,
                "2e6 operations and 2 ms of a user's function are the same cut-off");
  struct Case {
    const char *what;
    int parallel, threads;
    long long operations;
    double seconds;
    int expected;
  } cases[] = {
      {"at the cut-off", 1, 4, qorTeamOperations, qorTeamSeconds, 4},
      {"far above it", 1, 4, 1LL << 40, 1e3, 4},
      {"just below it", 1, 4, qorTeamOperations - 1, qorTeamSeconds * 0.999, 1},
      {"no work", 1, 4, 0, 0, 1},
      {"switch off", 0, 4, qorTeamOperations, qorTeamSeconds, 1},
      {"one thread", 1, 1, qorTeamOperations, qorTeamSeconds, 1},
  };
  for (const Case &c : cases) {
    qorParallel = c.parallel;
    omp_set_num_threads(c.threads);
    EXPECT_EQ(QorTeamThreads(c.operations), c.expected) << c.what;
    EXPECT_EQ(QorTeamThreads(QorOperationsOfSeconds(c.seconds)), c.expected) << c.what;
  }
  EXPECT_EQ(QorOperationsOfSeconds(-1), 0);
  EXPECT_EQ(QorOperationsOfSeconds(HUGE_VAL), 9000000000000000000LL);
  qorParallel = 1;
  omp_set_num_threads(4);
  int inside = 0;
  QorRunTeam(2, [&](int thread, int) {
    if (thread == 0) inside = QorTeamThreads(qorTeamOperations);
  });
  EXPECT_EQ(inside, 1);
}

// Each thread of a team runs the body once with its number and the team's size; an exception
// on a worker reaches the caller after the team.
TEST_F(ThreadsTest, ATeamRunsTheBodyOnEachThreadAndPassesExceptionsOn) {
  for (int threads : {1, 3, 8}) {
    std::vector<int> seen(threads, 0);
    QorRunTeam(threads, [&](int thread, int team) {
      EXPECT_EQ(team, threads);
      ++seen[thread];
    });
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), threads) << threads;
  }
  EXPECT_THROW(QorRunTeam(3,
                          [](int thread, int) {
                            if (thread == 2) throw std::runtime_error("worker");
                          }),
               std::runtime_error);
}

// Dynamic adjustment on, whatever OMP_DYNAMIC says.
void AdjustTeamsToTheLoad() {
  if (!QorDynamicThreads()) omp_set_dynamic(1);
}

// Where other work keeps cores busy, a team takes only the cores left free, and at least one
// thread; on an idle machine it has the thread count as set.
TEST_F(ThreadsTest, TeamsFitTheCoresLeftFree) {
  AdjustTeamsToTheLoad();
  const int cores = omp_get_num_procs();
  omp_set_num_threads(cores + 2);
  struct Case {
    const char *what;
    double busy;
    int expected;
  } cases[] = {
      {"idle machine", 0, cores + 2},         {"one core busy", 1, std::max(1, cores - 1)},
      {"every core busy", 1.0 * cores, 1},    {"more work than cores", cores + 5.0, 1},
      {"far more than an int holds", 3e9, 1}, {"the largest double", 1.7976931348623157e308, 1},
  };
  for (const Case &c : cases) {
    QorMachineLoad().Pin(c.busy);
    EXPECT_EQ(QorTeamThreads(qorTeamOperations), c.expected) << c.what;
    EXPECT_EQ(QorTeamThreads(qorTeamOperations - 1), 1) << c.what;
  }
}

// Whether this process may run on every core online: the cores it inherited from the process
// that started it (CTest), which the runtime's binding of threads to places does not change.
bool StartedOnEveryCore() {
  cpu_set_t cores;
  return sched_getaffinity(getppid(), sizeof cores, &cores) == 0 &&
         CPU_COUNT(&cores) >= sysconf(_SC_NPROCESSORS_ONLN);
}

// Threads of this program outside every team, each spinning on a core until the object goes.
class SpinningThreads {
 public:
  explicit SpinningThreads(int count) {
    for (int k = 0; k < count; ++k)
      threads_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~SpinningThreads() {
    stop_ = true;
    for (std::thread &thread : threads_) thread.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// The team for work at the cut-off with the load sensed afresh: dynamic adjustment on, a
// reading of the calling thread outlived.
int SensedTeam() {
  AdjustTeamsToTheLoad();
  QorMachineLoad().Unpin();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return QorTeamThreads(qorTeamOperations);
}

// Busy loops of other processes and threads of this one outside the calling thread's pool
// compete for the cores: spinning on every core, they leave a team of one thread. Where the
// process may use only some of the cores, nothing is sensed and the team has the thread count.
TEST_F(ThreadsTest, OtherProcessesAndThreadsOutsideThePoolCountAsLoad) {
  const int cores = omp_get_num_procs();
  omp_set_num_threads(cores);
  const int expected = StartedOnEveryCore() ? 1 : cores;
  {
    std::vector<pid_t> busy;
    for (int k = 0; k < cores; ++k) {
      char shell[] = "sh", option[] = "-c", loop[] = "while :; do :; done";
      char *const argv[] = {shell, option, loop, nullptr};
      pid_t pid;
      if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv, environ) == 0) busy.push_back(pid);
    }
    ASSERT_EQ(busy.size(), static_cast<size_t>(cores));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(QorPlatformRunningThreads(), cores);
    EXPECT_EQ(SensedTeam(), expected) << "busy processes";
    for (pid_t pid : busy) kill(pid, SIGKILL);
    for (pid_t pid : busy) waitpid(pid, nullptr, 0);
  }
  const SpinningThreads spinning(cores);
  EXPECT_EQ(SensedTeam(), expected) << "spinning threads of this process";
}

// A team another thread of the process holds open keeps its threads busy, whether they run or
// wait: the calling thread's team fits the cores they leave, before any reading shows them.
TEST_F(ThreadsTest, TeamsOpenElsewhereInTheProcessKeepTheirCores) {
  const int cores = omp_get_num_procs();
  if (cores < 2) GTEST_SKIP() << "one core";
  omp_set_num_threads(cores);
  const int held = cores / 2 + 1;
  std::atomic<int> arrived{0}, team{0};
  std::atomic<bool> release{false};
  std::thread holder([&] {
    omp_set_dynamic(0);
    QorRunTeam(held, [&](int, int threads) {
      team = threads;
      ++arrived;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  });
  while (team == 0 || arrived < team) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(team, held);
  EXPECT_LE(SensedTeam(), std::max(1, cores - held));
  release = true;
  holder.join();
}

// Other threads that have just decided for work of their own and opened no team work alone: the
// calling thread's team fits the cores they leave, though they sleep when it reads the machine.
// Each round the callers decide anew, then the calling thread at once; the smallest team of a few
// rounds is taken, so that one round the system held up does not decide.
TEST_F(ThreadsTest, CallersWorkingAloneCountAtOnce) {
  const int cores = omp_get_num_procs();
  if (cores < 2) GTEST_SKIP() << "one core";
  omp_set_num_threads(cores);
  AdjustTeamsToTheLoad();
  QorMachineLoad().Unpin();
  const int others = cores / 2;
  std::atomic<int> round{0}, decided{0};
  std::vector<std::thread> callers;
  for (int k = 0; k < others; ++k)
    callers.emplace_back([&] {
      AdjustTeamsToTheLoad();
      for (int seen = 0;;) {
        const int now = round.load();
        if (now < 0) return;
        if (now == seen) {
          std::this_thread::sleep_for(std::chrono::microseconds(100));
          continue;
        }
        seen = now;
        QorTeamThreads(qorTeamOperations);
        ++decided;
      }
    });
  constexpr int rounds = 5;
  int least = cores;
  for (int r = 1; r <= rounds; ++r) {
    decided = 0;
    round = r;
    while (decided < others) {
    }
    least = std::min(least, QorTeamThreads(qorTeamOperations));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  round = -1;
  for (std::thread &caller : callers) caller.join();
  EXPECT_LE(least, cores - others);
}

// A thread that the program starts works alone until the work it has asked for pays for
// starting its pool (64 times the cut-off), whatever the machine; a pin decides at once.
TEST_F(ThreadsTest, AStartedThreadStartsItsPoolOnlyForWorkThatPaysForIt) {
  QorMachineLoad().Unpin();
  auto started = [] {
    omp_set_num_threads(4);
    AdjustTeamsToTheLoad();
  };
  std::vector<int> teams;
  std::thread([&] {
    started();
    for (int k = 1; k < 64; ++k) teams.push_back(QorTeamThreads(qorTeamOperations));
  }).join();
  EXPECT_EQ(teams, std::vector<int>(63, 1));
  int pinned = 0;
  std::thread([&] {
    started();
    QorMachineLoad().Pin(0);
    pinned = QorTeamThreads(qorTeamOperations);
  }).join();
  EXPECT_EQ(pinned, 4);
}

// A pin that is not a finite number >= 0 is refused and leaves the pin as it was.
TEST_F(ThreadsTest, APinIsAFiniteNumberAtLeastZero) {
  QorMeasured measured;
  EXPECT_FALSE(measured.Pinned());
  EXPECT_EQ(measured.ValueOr(5), 5);
  measured.Pin(2);
  for (double refused : {-1.0, -0.5, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    measured.Pin(refused);
    EXPECT_EQ(TakeOutput(), FatalText("class QorMeasured\n\nOut of Scope\n\nFunction: Pin"))
        << refused;
    EXPECT_EQ(measured.PinnedValue(), 2) << refused;
  }
  measured.Pin(0);
  EXPECT_EQ(measured.ValueOr(5), 0);
  measured.Unpin();
  EXPECT_FALSE(measured.Pinned());
  EXPECT_EQ(TakeOutput(), "");
}

// The plan for a batch follows the smaller of the last two measurements, or the pinned cost.
TEST_F(ThreadsTest, EvaluationCostPlansFromTheMeasuredCost) {
  const double S = qorTeamSeconds;
  struct Case {
    const char *what;
    int parallel;
    std::vector<double> measured;  // seconds of one evaluation, one batch each
    double pinned;                 // negative: none
    int count;
    QorEvaluationCost::Plan plan;
  } cases[] = {
      {"nothing measured", 1, {}, -1, 10, {1, true}},
      {"costly", 1, {S / 10, S / 10}, -1, 10, {4, true}},
      {"costly, one evaluation short", 1, {S / 10, S / 10}, -1, 9, {1, true}},
      {"one measurement", 1, {S}, -1, 1, {4, true}},
      {"cheap after costly", 1, {S, S / 1000}, -1, 1, {1, false}},
      {"one interrupted batch", 1, {S / 1000, S}, -1, 1, {1, false}},
      {"only the last two count", 1, {S / 1000, S, S}, -1, 1, {4, true}},
      {"pinned", 1, {S / 1000}, S / 10, 10, {4, false}},
      {"pinned, measurements ignored", 1, {}, S / 1000, 999, {1, false}},
      {"switch off", 0, {S, S}, -1, 10, {1, false}},
  };
  omp_set_num_threads(4);
  for (const Case &c : cases) {
    qorParallel = c.parallel;
    QorEvaluationCost cost;
    if (c.pinned >= 0) cost.Pin(c.pinned);
    for (double seconds : c.measured) cost.Record(3 * seconds, 3);
    if (c.pinned >= 0) cost.Record(10 * S, 1);
    const QorEvaluationCost::Plan plan = cost.PlanBatch(c.count);
    EXPECT_EQ(plan.threads, c.plan.threads) << c.what;
    EXPECT_EQ(plan.timed, c.plan.timed) << c.what;
  }
  qorParallel = 1;
  // Batches of 10 far too cheap for a region: timed again once those since the last timing are
  // estimated at a sixteenth of the cut-off, an evaluation counting as at least a nanosecond.
  struct Sparse {
    const char *what;
    double seconds;  // of one evaluation
    int batches, timed;
  } sparse[] = {
      {"an eighth of that a batch", S / 1280, 80, 10},
      {"a clock that did not move", 0, 13000, 1},  // 10 ns a batch: the 12500th
  };
  for (const Sparse &c : sparse) {
    QorEvaluationCost cheap;
    cheap.Record(10 * c.seconds, 10);
    int timed = 0;
    for (int batch = 0; batch < c.batches; ++batch) timed += cheap.PlanBatch(10).timed;
    EXPECT_NEAR(timed, c.timed, 1) << c.what;
  }
}

}  // namespace
