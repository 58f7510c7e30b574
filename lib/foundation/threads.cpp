#include "foundation/threads.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "foundation/messages.h"
#include "foundation/platform.h"
#include "foundation/program_profile.h"
#include "foundation/utilities.h"

bool QorParallelEnabled() { return qorProgramProfile.openMP && qorParallel != 0; }

// What a region opened here would get: one thread once the levels of active regions are used
// up, else the runtime's setting within its thread limit.
int QorThreadCount() {
  if (!qorProgramProfile.openMP || omp_get_active_level() >= omp_get_max_active_levels()) return 1;
  return std::max(1, std::min(omp_get_max_threads(), omp_get_thread_limit()));
}

int QorCurrentThread() { return omp_get_thread_num(); }

int QorCurrentThreadCount() { return omp_get_num_threads(); }

QorMeasured &QorMachineLoad() {
  static QorMeasured load;
  return load;
}

long long QorOperationsOfSeconds(double seconds) {
  // To the nearest operation, so that a cost of exactly the cut-off reaches it.
  const double operations = seconds * qorOperationsPerSecond + 0.5;
  if (!(operations >= 1)) return 0;
  return operations < 9e18 ? static_cast<long long>(operations) : 9000000000000000000LL;
}

namespace {

// Reading the machine's load costs tens of microseconds, so a reading serves this long.
constexpr double loadSensingSeconds = 0.01;

std::atomic<int> sensedLoad{0};
std::atomic<double> sensedAt{-HUGE_VAL};

int BusyCores() {
  const QorMeasured &load = QorMachineLoad();
  if (load.Pinned()) return static_cast<int>(load.PinnedValue());
  const double now = QorClockSeconds();
  if (std::fabs(now - sensedAt.load(std::memory_order_relaxed)) >= loadSensingSeconds) {
    sensedLoad.store(QorPlatformOtherRunningThreads(), std::memory_order_relaxed);
    sensedAt.store(now, std::memory_order_relaxed);
  }
  return sensedLoad.load(std::memory_order_relaxed);
}

}  // namespace

int QorTeamThreads(long long operations) {
  if (operations < qorTeamOperations || !QorParallelEnabled() || omp_in_parallel()) return 1;
  const int threads = QorThreadCount();
  if (threads <= 1) return threads;
  const int busy = BusyCores();
  return busy == 0 ? threads : std::max(1, std::min(threads, omp_get_num_procs() - busy));
}

QorChunk QorSplit(int m, int thread, int threads, QorSplitRule rule, int granule) {
  if (granule > 1) {
    const QorChunk groups = QorSplit((m + granule - 1) / granule, thread, threads, rule);
    return {(groups.first - 1) * granule + 1, std::min(m, groups.last * granule)};
  }
  if (rule == QorSplitRule::balanced) {
    const int size = m / threads, larger = m % threads;
    const int first = thread * size + std::min(thread, larger) + 1;
    return {first, first + size + (thread < larger ? 1 : 0) - 1};
  }
  const int size = m / threads;
  if (size == 0) return thread == 0 ? QorChunk{1, m} : QorChunk{1, 0};
  const int first = thread * size + 1;
  return {first, thread == threads - 1 ? m : first + size - 1};
}

QorEvaluationCost::Plan QorEvaluationCost::PlanBatch(int count) {
  if (Pinned()) return {QorTeamThreads(QorOperationsOfSeconds(count * PinnedValue())), false};
  // Whether a team could ever open, without sensing the load.
  const bool teamPossible = QorParallelEnabled() && !omp_in_parallel() && QorThreadCount() > 1;
  // Nothing known yet: the calling thread evaluates, timed where a team could ever open.
  if (last_ < 0) return {1, teamPossible};
  // An evaluation is taken to cost at least a nanosecond, so that a clock that did not move
  // still brings the next timing round.
  const double estimate = previous_ < 0 ? last_ : std::min(last_, previous_);
  const long long batch = QorOperationsOfSeconds(count * std::max(estimate, 1e-9));
  if (batch >= qorTeamOperations) return {QorTeamThreads(batch), teamPossible};
  untimedSeconds_ += count * std::max(estimate, 1e-9);
  const long long untimed = QorOperationsOfSeconds(untimedSeconds_);
  if (batch < qorTeamOperations / sparseTiming && untimed < qorTeamOperations / sparseTiming)
    return {1, false};
  untimedSeconds_ = 0;
  return {1, teamPossible};
}

void QorEvaluationCost::Record(double seconds, int count) {
  if (Pinned() || count <= 0) return;
  previous_ = last_;
  last_ = std::max(0.0, seconds) / count;
}

void QorEvaluationCost::Reset() {
  last_ = previous_ = -1;
  untimedSeconds_ = 0;
}
