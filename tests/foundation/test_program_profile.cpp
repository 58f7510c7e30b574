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
      QorParallelRows(3, 20, [&](int first, int last) {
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
  QorParallelRows(1, 100, [&](int first, int last) {
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 100);
    ++calls;
  });
  EXPECT_EQ(calls, 1);
  qorParallel = 1;
  EXPECT_TRUE(QorParallelEnabled());
}

}  // namespace
