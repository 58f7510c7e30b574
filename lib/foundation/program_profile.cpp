#include "foundation/program_profile.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "foundation/messages.h"
#include "foundation/platform.h"

bool QorParallelEnabled() { return qorProgramProfile.openMP && qorParallel != 0; }

// What a region opened here would get: one thread once the levels of active regions are used
// up, else the runtime's setting within its thread limit.
int QorThreadCount() {
  if (!qorProgramProfile.openMP || omp_get_active_level() >= omp_get_max_active_levels()) return 1;
  return std::max(1, std::min(omp_get_max_threads(), omp_get_thread_limit()));
}

int QorCurrentThread() { return omp_get_thread_num(); }

int QorCurrentThreadCount() { return omp_get_num_threads(); }

namespace {

// Reading the machine's load costs tens of microseconds, so a reading serves this long.
constexpr double loadSensingSeconds = 0.01;

std::atomic<int> pinnedLoad{-1};
std::atomic<int> sensedLoad{0};
std::atomic<double> sensedAt{-HUGE_VAL};

int BusyCores() {
  const int pinned = pinnedLoad.load(std::memory_order_relaxed);
  if (pinned >= 0) return pinned;
  const double now = QorClockSeconds();
  if (std::fabs(now - sensedAt.load(std::memory_order_relaxed)) >= loadSensingSeconds) {
    sensedLoad.store(QorPlatformOtherRunningThreads(), std::memory_order_relaxed);
    sensedAt.store(now, std::memory_order_relaxed);
  }
  return sensedLoad.load(std::memory_order_relaxed);
}

// Whether a region opened now could have more than one thread, without sensing the load.
bool RegionPossible() {
  return QorParallelEnabled() && !omp_in_parallel() && QorThreadCount() > 1;
}

}  // namespace

int QorFreeThreads() {
  if (!RegionPossible()) return 1;
  const int threads = QorThreadCount(), busy = BusyCores();
  return busy == 0 ? threads : std::max(1, std::min(threads, omp_get_num_procs() - busy));
}

int QorRegionThreads(long long operations) {
  return operations >= qorRegionOperations ? QorFreeThreads() : 1;
}

int QorRegionThreadsForSeconds(double seconds) {
  return seconds >= qorRegionSeconds ? QorFreeThreads() : 1;
}

void QorPinMachineLoad(int busyCores) {
  pinnedLoad.store(busyCores, std::memory_order_relaxed);
  sensedAt.store(-HUGE_VAL, std::memory_order_relaxed);
}

QorRowChunk QorRowChunkOfThread(int m, int thread, int threads) {
  int size = m / threads;
  if (size == 0) return thread == 0 ? QorRowChunk{1, m} : QorRowChunk{1, 0};
  int first = thread * size + 1;
  int last = thread == threads - 1 ? m : first + size - 1;
  return {first, last};
}

QorRowChunk QorStaticChunkOfThread(int m, int thread, int threads) {
  const int size = m / threads, larger = m % threads;
  const int first = thread * size + std::min(thread, larger) + 1;
  return {first, first + size + (thread < larger ? 1 : 0) - 1};
}

QorEvaluationCost::Plan QorEvaluationCost::PlanBatch(int count) {
  if (pinned_) return {QorRegionThreadsForSeconds(count * last_), false};
  // Nothing known yet: the calling thread evaluates, timed where a region could ever open.
  if (last_ < 0) return {1, RegionPossible()};
  // An evaluation is taken to cost at least a nanosecond, so that a clock that did not move
  // still brings the next timing round.
  const double estimate = previous_ < 0 ? last_ : std::min(last_, previous_);
  const double batch = count * std::max(estimate, 1e-9);
  if (batch >= qorRegionSeconds) return {QorRegionThreadsForSeconds(batch), RegionPossible()};
  untimedSeconds_ += batch;
  if (batch < qorRegionSeconds / sparseTiming && untimedSeconds_ < qorRegionSeconds / sparseTiming)
    return {1, false};
  untimedSeconds_ = 0;
  return {1, RegionPossible()};
}

void QorEvaluationCost::Record(double seconds, int count) {
  if (pinned_ || count <= 0) return;
  previous_ = last_;
  last_ = std::max(0.0, seconds) / count;
}

void QorEvaluationCost::Pin(double seconds) {
  last_ = std::max(0.0, seconds);
  previous_ = -1;
  pinned_ = true;
}
