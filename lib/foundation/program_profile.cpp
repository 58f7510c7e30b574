#include "foundation/program_profile.h"

#include <omp.h>

#include "foundation/messages.h"

bool QorParallelEnabled() { return qorProgramProfile.openMP && qorParallel != 0; }

int QorThreadCount() {
  if (!qorProgramProfile.openMP) return 1;
  int count = 1;
#pragma omp parallel
  {
#pragma omp single
    count = omp_get_num_threads();
  }
  return count;
}

int QorCurrentThread() { return omp_get_thread_num(); }

int QorCurrentThreadCount() { return omp_get_num_threads(); }

QorRowChunk QorRowChunkOfThread(int m, int thread, int threads) {
  int size = m / threads;
  if (size == 0) return thread == 0 ? QorRowChunk{1, m} : QorRowChunk{1, 0};
  int first = thread * size + 1;
  int last = thread == threads - 1 ? m : first + size - 1;
  return {first, last};
}
