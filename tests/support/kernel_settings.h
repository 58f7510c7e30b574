// The settings under which a fast kernel must give the plain loop's bits: every instruction set
// the machine has, 1, 2, 3 and 8 threads with the parallel branch on, and the serial branch.
#ifndef ORVANUM_TESTS_KERNEL_SETTINGS_H
#define ORVANUM_TESTS_KERNEL_SETTINGS_H

#include <omp.h>

#include <string>

#include "orvanum.h"

// check(setting) under each setting, named for failure messages; afterwards the widest path,
// the thread count and qorParallel 1 are back.
template <class Check>
void ForEveryKernelSetting(Check check) {
  const int savedThreads = omp_get_max_threads();
  for (int path = 0; path < QorVectorPathCount(); ++path) {
    QorSelectVectorPath(path);
    for (int threads : {1, 2, 3, 8})
      for (int parallel : {0, 1}) {
        if (parallel == 0 && threads > 1) continue;
        qorParallel = parallel;
        omp_set_num_threads(threads);
        check(" path " + std::to_string(path) + " threads " + std::to_string(threads) +
              " parallel " + std::to_string(parallel));
      }
  }
  QorSelectVectorPath(QorVectorPathCount() - 1);
  omp_set_num_threads(savedThreads);
  qorParallel = 1;
}

#endif
