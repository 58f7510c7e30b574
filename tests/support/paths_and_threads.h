// The sweep under which an operation must give the same bits: every instruction-set path the
// machine has, 1, 2, 3 and 8 threads, qorParallel 0 and 1.
#ifndef ORVANUM_TESTS_PATHS_AND_THREADS_H
#define ORVANUM_TESTS_PATHS_AND_THREADS_H

#include <omp.h>

#include <cstring>
#include <string>

#include "orvanum.h"

// Which combinations a sweep runs: all of them, or the serial branch once per path (with one
// thread), where the thread count cannot matter to an operation with qorParallel 0.
enum class QorSweep { everyCombination, serialOnce };

// check(where) under each setting of the sweep, `where` naming it for failure messages;
// afterwards the widest path, the thread count and qorParallel 1 are back.
template <class Check>
void OnEveryPathAndThreadCount(QorSweep sweep, Check check) {
  const int savedThreads = omp_get_max_threads();
  for (int path = 0; path < QorVectorPathCount(); ++path) {
    QorSelectVectorPath(path);
    for (int threads : {1, 2, 3, 8})
      for (int parallel : {0, 1}) {
        if (sweep == QorSweep::serialOnce && parallel == 0 && threads > 1) continue;
        omp_set_num_threads(threads);
        qorParallel = parallel;
        check(" path " + std::to_string(path) + " threads " + std::to_string(threads) +
              " parallel " + std::to_string(parallel));
      }
  }
  QorSelectVectorPath(QorVectorPathCount() - 1);
  omp_set_num_threads(savedThreads);
  qorParallel = 1;
}

template <class Check>
void OnEveryPathAndThreadCount(Check check) {
  OnEveryPathAndThreadCount(QorSweep::everyCombination, check);
}

inline bool SameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

#endif
