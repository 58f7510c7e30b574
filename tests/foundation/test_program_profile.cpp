#include <omp.h>

#include <vector>

#include "support/qor_test.h"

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

// The plan for a batch follows the smaller of the last two measurements, or the pinned cost; a
// batch far too cheap for a region is timed once in 16.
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
  QorEvaluationCost cheap;
  cheap.Record(1e-9, 1);
  int timed = 0;
  for (int batch = 0; batch < 32; ++batch) timed += cheap.PlanBatch(10).timed;
  EXPECT_EQ(timed, 2);
}

}  // namespace
