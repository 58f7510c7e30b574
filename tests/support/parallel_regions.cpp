#include "support/parallel_regions.h"

#include <dlfcn.h>
#include <omp.h>

#include <atomic>

namespace {

std::atomic<long long> regions{0};

}  // namespace

// The compiler turns every `#pragma omp parallel` (with its loop or not) into a call of this
// entry of the runtime. Defined in the program, it is the one the library's calls reach; it
// counts and passes the region on to the runtime's own.
extern "C" void GOMP_parallel(void (*body)(void *), void *data, unsigned threads, unsigned flags) {
  using Entry = void (*)(void (*)(void *), void *, unsigned, unsigned);
  static const Entry runtime = reinterpret_cast<Entry>(dlsym(RTLD_NEXT, "GOMP_parallel"));
  ++regions;
  runtime(body, data, threads, flags);
}

long long ParallelRegionsOpened() { return regions.load(); }

bool ParallelRegionsCounted() {
  return RegionsOpenedBy([] {
           int threads = 0;
#pragma omp parallel num_threads(2)
           {
#pragma omp atomic write
             threads = omp_get_num_threads();
           }
           (void)threads;
         }) == 1;
}
