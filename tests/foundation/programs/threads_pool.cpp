// The runtime's pool threads that serve the calling thread are its own, never load, whoever
// opened the region that last used them. Run with OMP_WAIT_POLICY=active, so that the pool's
// threads spin between regions, on an idle machine (else it is skipped): right after the
// program's own region of every core, and again once a smaller team of the library's has made
// the runtime replace part of its pool, the library's team has every core.
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "orvanum.h"
#include "startup_check.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// A region of the program's own, of the thread count, with next to nothing to do.
void ProgramRegion() {
  int threads = 0;
#pragma omp parallel
  {
#pragma omp atomic
    threads += 1;
  }
  STARTUP_CHECK(threads == omp_get_max_threads());
}

// The largest team of decisions right after the program's region, each taken where the
// system counted no more running threads than the program's, just before and just after, and
// at least one such; 0 where other work ran at every attempt. A passing thread of the system
// between the counts may still cut one decision, never all of them.
int TeamAfterProgramRegion() {
  const int cores = omp_get_num_procs();
  int largest = 0;
  for (int attempt = 0; attempt < 100 && largest < cores; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(11));
    ProgramRegion();
    const int before = QorPlatformRunningThreads();
    const int team = QorTeamThreads(qorTeamOperations);
    if (std::max(before, QorPlatformRunningThreads()) <= cores) largest = std::max(largest, team);
  }
  return largest;
}

// Exits as skipped where the machine never was idle.
constexpr int skipped = 77;

}  // namespace

int main() {
  const int cores = omp_get_num_procs();
  if (cores < 2) return skipped;
  omp_set_num_threads(cores);
  omp_set_dynamic(0);
  ProgramRegion();
  // The pool's threads spin: the system counts them running.
  STARTUP_CHECK(QorPlatformRunningThreads() >= cores);
  const int first = TeamAfterProgramRegion();
  // A team of half the cores: the GNU runtime ends the pool's other threads, and the program's
  // next region starts new ones, which no region of the library has met.
  QorRunTeam(cores / 2, [](int, int) {});
  const int afterSmallerTeam = TeamAfterProgramRegion();
  if (first == 0 || afterSmallerTeam == 0) {
    std::fprintf(stderr, "skipped: other work kept running on this machine\n");
    return skipped;
  }
  STARTUP_CHECK(first == cores);
  STARTUP_CHECK(afterSmallerTeam == cores);
  return startupFailures == 0 ? 0 : 2;
}
