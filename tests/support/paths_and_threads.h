// Runs a check on every instruction-set path the machine has, with 1, 2, 3 and 8 threads and
// qorParallel 0 and 1; the fixture restores the widest path, the thread count and qorParallel.
#ifndef ORVANUM_TESTS_PATHS_AND_THREADS_H
#define ORVANUM_TESTS_PATHS_AND_THREADS_H

#include <omp.h>

#include <cstring>
#include <string>

#include "support/qor_test.h"

class QorPathsAndThreadsTest : public QorThreadsTest {
 protected:
  void TearDown() override {
    QorSelectVectorPath(QorVectorPathCount() - 1);
    qorParallel = 1;
    QorThreadsTest::TearDown();
  }

  // check(where) under each setting, `where` naming it.
  template <class Check>
  static void OnEveryPathAndThreadCount(Check check) {
    for (int path = 0; path < QorVectorPathCount(); ++path) {
      QorSelectVectorPath(path);
      for (int threads : {1, 2, 3, 8})
        for (int parallel : {0, 1}) {
          omp_set_num_threads(threads);
          qorParallel = parallel;
          check(" path " + std::to_string(path) + " threads " + std::to_string(threads) +
                " parallel " + std::to_string(parallel));
        }
    }
  }
};

inline bool SameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

#endif
