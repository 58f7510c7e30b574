#include "foundation/program_profile.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "foundation/messages.h"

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

int ThreadsIfItPays(bool pays) {
  if (!pays || !QorParallelEnabled() || omp_in_parallel()) return 1;
  return QorThreadCount();
}

}  // namespace

int QorRegionThreads(long long operations) {
  return ThreadsIfItPays(operations >= qorRegionOperations);
}

int QorRegionThreadsForSeconds(double seconds) {
  return ThreadsIfItPays(seconds >= qorRegionSeconds);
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
  // Where no region could open there is nothing to decide, and nothing is timed.
  if (last_ < 0) return {1, QorRegionThreadsForSeconds(HUGE_VAL) > 1};
  const double estimate = previous_ < 0 ? last_ : std::min(last_, previous_);
  const double batch = count * estimate;
  const bool timed = batch >= qorRegionSeconds / sparseTiming || ++untimed_ % sparseTiming == 0;
  return {QorRegionThreadsForSeconds(batch), timed && QorRegionThreadsForSeconds(HUGE_VAL) > 1};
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
