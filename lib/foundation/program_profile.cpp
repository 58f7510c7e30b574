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
