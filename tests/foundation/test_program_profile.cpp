#include <omp.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/platform.h"
#include "support/qor_test.h"

extern char **environ;

namespace {

class ProgramProfileTest : public QorTest {};

TEST_F(ProgramProfileTest, RowChunksCoverEveryRowOnceInContiguousBlocks) {
  struct Case {
    int m, threads;
    std::vector<QorRowChunk> chunks;
  } cases[] = {
      {10, 3, {{1, 3}, {4, 6}, {7, 10}}},
      {9, 3, {{1, 3}, {4, 6}, {7, 9}}},
      {2, 4, {{1, 2}, {1, 0}, {1, 0}, {1, 0}}},
      {5, 1, {{1, 5}}},
      {4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
  };
  for (const Case &c : cases) {
    for (int t = 0; t < c.threads; ++t) {
      QorRowChunk chunk = QorRowChunkOfThread(c.m, t, c.threads);
      EXPECT_EQ(chunk.first, c.chunks[t].first) << c.m << " rows, thread " << t;
      EXPECT_EQ(chunk.last, c.chunks[t].last) << c.m << " rows, thread " << t;
    }
  }
}

TEST_F(ProgramProfileTest, ParallelRowsVisitEachRowExactlyOnce) {
  for (int parallel : {0, 1}) {
    for (int threads : {1, 2, 3, 8}) {
      qorParallel = parallel;
      omp_set_num_threads(threads);
      std::vector<int> visits(21, 0);
      QorParallelRows(3, 20, qorRegionOperations, [&](int first, int last) {
        for (int i = first; i <= last; ++i) visits[i]++;
      });
      for (int i = 0; i <= 20; ++i) EXPECT_EQ(visits[i], i >= 3 ? 1 : 0) << "row " << i;
    }
  }
  omp_set_num_threads(4);
}

// Every element once, in stretches that stay inside the block, with or without threads; a
// cleared block is all zeros.
TEST_F(ProgramProfileTest, StretchesCoverEachElementOnce) {
  for (long long count : {0LL, 1LL, 65536LL, 65537LL, qorRegionOperations + 12345}) {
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

TEST_F(ProgramProfileTest, SerialSwitchTakesTheSerialBranch) {
  qorParallel = 0;
  EXPECT_FALSE(QorParallelEnabled());
  int calls = 0;
  QorParallelRows(1, 100, qorRegionOperations, [&](int first, int last) {
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 100);
    ++calls;
  });
  EXPECT_EQ(calls, 1);
  qorParallel = 1;
  EXPECT_TRUE(QorParallelEnabled());
}

TEST_F(ProgramProfileTest, ARegionOpensOnlyForWorkThatPaysForIt) {
  struct Case {
    const char *what;
    int parallel, threads;
    long long operations;
    double seconds;
    int expected;
  } cases[] = {
      {"at the cut-offs", 1, 4, qorRegionOperations, qorRegionSeconds, 4},
      {"just below them", 1, 4, qorRegionOperations - 1, qorRegionSeconds * 0.999, 1},
      {"switch off", 0, 4, qorRegionOperations, qorRegionSeconds, 1},
      {"one thread", 1, 1, qorRegionOperations, qorRegionSeconds, 1},
  };
  for (const Case &c : cases) {
    qorParallel = c.parallel;
    omp_set_num_threads(c.threads);
    EXPECT_EQ(QorRegionThreads(c.operations), c.expected) << c.what;
    EXPECT_EQ(QorRegionThreadsForSeconds(c.seconds), c.expected) << c.what;
  }
  qorParallel = 1;
  omp_set_num_threads(4);
  int inside = 0;
#pragma omp parallel num_threads(2)
  if (QorCurrentThread() == 0) inside = QorRegionThreads(qorRegionOperations);
  EXPECT_EQ(inside, 1);
}

// Where other processes keep cores busy, a team takes only the cores left free, and at least
// one thread; on an idle machine it has the thread count as set.
TEST_F(ProgramProfileTest, TeamsFitTheCoresLeftFree) {
  const int cores = omp_get_num_procs();
  omp_set_num_threads(cores + 2);
  struct Case {
    const char *what;
    int busy, expected;
  } cases[] = {
      {"idle machine", 0, cores + 2},
      {"one core busy", 1, std::max(1, cores - 1)},
      {"every core busy", cores, 1},
      {"more work than cores", cores + 5, 1},
  };
  for (const Case &c : cases) {
    QorPinMachineLoad(c.busy);
    EXPECT_EQ(QorFreeThreads(), c.expected) << c.what;
    EXPECT_EQ(QorRegionThreads(qorRegionOperations), c.expected) << c.what;
    EXPECT_EQ(QorRegionThreads(qorRegionOperations - 1), 1) << c.what;
  }
  QorPinMachineLoad(0);
  omp_set_num_threads(4);
}

// Busy loops of other processes are sensed where this process may use every core (in a CPU
// set the system's count is not this process's competition, and nothing is sensed); a sensed
// team has between one thread and the thread count.
TEST_F(ProgramProfileTest, OtherProcessesBusyLoopsAreSensed) {
  cpu_set_t cores;
  ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
  const bool everyCore = CPU_COUNT(&cores) >= sysconf(_SC_NPROCESSORS_ONLN);
  constexpr int loops = 3;
  std::vector<pid_t> busy;
  for (int k = 0; k < loops; ++k) {
    char shell[] = "sh", option[] = "-c", loop[] = "while :; do :; done";
    char *const argv[] = {shell, option, loop, nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv, environ) == 0) busy.push_back(pid);
  }
  ASSERT_EQ(busy.size(), static_cast<size_t>(loops));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (everyCore)
    EXPECT_GE(QorPlatformOtherRunningThreads(), loops);
  else
    EXPECT_EQ(QorPlatformOtherRunningThreads(), 0);
  for (pid_t pid : busy) kill(pid, SIGKILL);
  for (pid_t pid : busy) waitpid(pid, nullptr, 0);
  QorPinMachineLoad(-1);
  const int sensed = QorFreeThreads();
  EXPECT_GE(sensed, 1);
  EXPECT_LE(sensed, QorThreadCount());
}

// The plan for a batch follows the smaller of the last two measurements, or the pinned cost.
TEST_F(ProgramProfileTest, EvaluationCostPlansFromTheMeasuredCost) {
  const double S = qorRegionSeconds;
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
