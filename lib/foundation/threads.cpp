#include "foundation/threads.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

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

void QorMeasured::Pin(double value) {
  if (!(value >= 0) || !std::isfinite(value)) {
    QorReportError("class QorMeasured\n", QOR_OUT_OF_SCOPE, qorKindFunction, "Pin");
    return;
  }
  pinned_.store(value, std::memory_order_relaxed);
}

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

namespace {

// The threads of the library's teams open now, across the process.
std::atomic<int> threadsInTeams{0};

// The runtime keeps pool threads for the regions a thread opens (the GNU runtime one pool per
// opening thread, LLVM's one for the process), which spin for a while after each region before
// they sleep. Those that have served the calling thread's regions compete for no core its next
// team would not take, whoever opened the region that last used them: they are its own. The
// library learns them from the regions it opens.
struct Pool {
  std::vector<int> threads;  // thread numbers, each once, the calling thread not among them
  // The process's threads outside the pool and the calling thread when last counted.
  int strangers = 0;
};
thread_local Pool pool;

void Remember(int thread) {
  if (thread != 0 && thread != QorPlatformThreadId() &&
      std::find(pool.threads.begin(), pool.threads.end(), thread) == pool.threads.end())
    pool.threads.push_back(thread);
}

// The pool's threads that run now, counted up to `most`; threads that have ended leave the pool.
int PoolRunning(int most) {
  int running = 0;
  for (size_t k = 0; k < pool.threads.size() && running < most;) {
    switch (QorPlatformThreadState(pool.threads[k])) {
      case QorThreadState::running:
        ++running;
        ++k;
        break;
      case QorThreadState::waiting:
        ++k;
        break;
      case QorThreadState::gone:
        pool.threads[k] = pool.threads.back();
        pool.threads.pop_back();
        break;
    }
  }
  return running;
}

// The threads that run now, other than the calling thread and its pool's.
int OthersRunning() {
  const int running = QorPlatformRunningThreads() - 1;
  return running <= 0 ? 0 : running - PoolRunning(running);
}

// Whether the process has gained threads the pool does not hold since they were last counted:
// the program's own regions may have brought pool threads that no region of the library has
// met yet (called where others run, when every thread of the pool has just been read).
bool StrangersAppeared() {
  const int strangers =
      QorPlatformProcessThreads() - 1 - static_cast<int>(pool.threads.size());
  const bool appeared = strangers > pool.strangers;
  pool.strangers = strangers;
  return appeared;
}

// The cores that other work keeps busy, read afresh. Where new threads of the process run, a
// region of the thread count with nothing to do meets the pool's threads, and the reading is
// taken again without them.
int SensedBusyCores(int threads) {
  const int busy = OthersRunning();
  if (busy == 0 || !StrangersAppeared()) return busy;
  qor_threads::OpenRegion(threads, [](void *, int, int) {}, nullptr);
  return OthersRunning();
}

// Reading the machine's load costs a few microseconds per thread of the pool, so a reading
// serves the calling thread this long.
constexpr double loadSensingSeconds = 0.01;

struct LoadReading {
  int busy = 0;
  double at = -HUGE_VAL;
};
thread_local LoadReading loadReading;

// The cores that other work keeps busy, for a team of at most `threads`: the pinned load, else
// the threads of the teams open elsewhere in the process and no fewer than were sensed. Nothing
// is sensed where those teams leave no core to share, nor where this process may use only
// some of the cores (the system's count then also covers cores it cannot use, whose work does
// not compete with it): the runtime's count of the cores it may use tells, not the calling
// thread's binding to places.
int BusyCores(int threads) {
  const int cores = omp_get_num_procs();
  const double pinned = QorMachineLoad().PinnedValue();
  if (pinned >= 0) return static_cast<int>(std::min<double>(pinned, cores));
  const int inTeams = threadsInTeams.load(std::memory_order_relaxed);
  if (cores - inTeams <= 1 || cores < QorPlatformOnlineCores()) return inTeams;
  const double now = QorClockSeconds();
  if (std::fabs(now - loadReading.at) >= loadSensingSeconds) {
    loadReading.busy = SensedBusyCores(threads);
    loadReading.at = now;
  }
  return std::max(loadReading.busy, inTeams);
}

}  // namespace

void qor_threads::OpenRegion(int threads, void (*run)(void *, int, int), void *body) {
  struct Member {
    int thread = 0;
    std::exception_ptr failure;
  };
  std::vector<Member> members(threads);
  threadsInTeams.fetch_add(threads, std::memory_order_relaxed);
#pragma omp parallel num_threads(threads)
  {
    Member &member = members[omp_get_thread_num()];
    member.thread = QorPlatformThreadId();
    try {
      run(body, omp_get_thread_num(), omp_get_num_threads());
    } catch (...) {
      member.failure = std::current_exception();
    }
  }
  threadsInTeams.fetch_sub(threads, std::memory_order_relaxed);
  for (const Member &member : members) Remember(member.thread);
  for (const Member &member : members)
    if (member.failure) std::rethrow_exception(member.failure);
}

int QorTeamThreads(long long operations) {
  if (operations < qorTeamOperations || !QorParallelEnabled() || omp_in_parallel()) return 1;
  const int threads = QorThreadCount();
  if (threads <= 1 || !QorDynamicThreads()) return threads;
  const int busy = BusyCores(threads);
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
  const double pinned = PinnedValue();
  if (pinned >= 0) return {QorTeamThreads(QorOperationsOfSeconds(count * pinned)), false};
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
