#include "foundation/threads.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

int QorEnabledThreadCount() { return QorParallelEnabled() ? QorThreadCount() : 1; }

QorMeasured &QorMachineLoad() {
  static QorMeasured load;
  return load;
}

bool QorDynamicThreads() {
  static const bool set = std::getenv("OMP_DYNAMIC") != nullptr;
  return !set || omp_get_dynamic();
}

long long QorOperationsOfSeconds(double seconds) {
  // To the nearest operation, so that a cost of exactly the cut-off reaches it.
  const double operations = seconds * qorOperationsPerSecond + 0.5;
  if (!(operations >= 1)) return 0;
  return operations < 9e18 ? static_cast<long long>(operations) : 9000000000000000000LL;
}

// The operating system's numbers of the threads of the calling thread's teams, by thread number
// (0 where not known): each team thread writes its own entry, the caller reads them after.
struct QorTeamRecord {
  std::vector<int> threads;
};

namespace {

thread_local QorTeamRecord teamRecord;

// Reading the machine's load costs a few microseconds per thread of the team, so a reading
// serves the calling thread this long.
constexpr double loadSensingSeconds = 0.01;

struct LoadReading {
  int busy = 0;
  double at = -HUGE_VAL;
};
thread_local LoadReading loadReading;

int BusyCores() {
  const QorMeasured &load = QorMachineLoad();
  if (load.Pinned()) return static_cast<int>(load.PinnedValue());
  const double now = QorClockSeconds();
  if (std::fabs(now - loadReading.at) >= loadSensingSeconds) {
    const std::vector<int> &own = teamRecord.threads;
    loadReading.busy = QorPlatformOtherRunningThreads(own.data(), static_cast<int>(own.size()));
    loadReading.at = now;
  }
  return loadReading.busy;
}

}  // namespace

QorTeamRecord *QorTeamRecordOf(int threads) {
  if (static_cast<int>(teamRecord.threads.size()) < threads) teamRecord.threads.resize(threads);
  return &teamRecord;
}

void QorJoinTeam(QorTeamRecord *team, int thread) {
  if (thread < static_cast<int>(team->threads.size()))
    team->threads[thread] = QorPlatformThreadId();
}

int QorTeamThreads(long long operations) {
  if (operations < qorTeamOperations || !QorParallelEnabled() || omp_in_parallel()) return 1;
  const int threads = QorThreadCount();
  if (threads <= 1 || !QorDynamicThreads()) return threads;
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
  // Whether a team could ever open, without sensing the load; asked only where a batch is timed,
  // since cheap batches come by the thousand.
  auto teamPossible = [] {
    return QorParallelEnabled() && !omp_in_parallel() && QorThreadCount() > 1;
  };
  // Nothing known yet: the calling thread evaluates, timed where a team could ever open.
  if (last_ < 0) return {1, teamPossible()};
  // An evaluation is taken to cost at least a nanosecond, so that a clock that did not move
  // still brings the next timing round.
  const double estimate = previous_ < 0 ? last_ : std::min(last_, previous_);
  const long long batch = QorOperationsOfSeconds(count * std::max(estimate, 1e-9));
  if (batch >= qorTeamOperations) return {QorTeamThreads(batch), teamPossible()};
  untimedSeconds_ += count * std::max(estimate, 1e-9);
  const long long untimed = QorOperationsOfSeconds(untimedSeconds_);
  if (batch < qorTeamOperations / sparseTiming && untimed < qorTeamOperations / sparseTiming)
    return {1, false};
  untimedSeconds_ = 0;
  return {1, teamPossible()};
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
