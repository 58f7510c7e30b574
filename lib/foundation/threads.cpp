#include "foundation/threads.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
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

// The threads that call the library across the process, each in a place it takes at its first
// decision and gives back when it ends, with its thread number: callers, never a pool's threads.
// A caller holds there the time of its last decision until it opens a team: from its decision on
// it works, alone unless it opens one, and counts at once, before any reading shows it. Beyond
// the places, a caller is only sensed.
class Callers {
 public:
  Callers() {
    for (std::atomic<double> &at : decidedAt_) at.store(-HUGE_VAL, std::memory_order_relaxed);
  }
  // The calling thread decides at `now`. It stands among the callers before it counts the others,
  // so that of two callers deciding at once each sees the other.
  void Decide(double now) {
    const int mine = Mine();
    if (mine >= 0) decidedAt_[mine].store(now);
  }
  // The calling thread's team is open: its threads are counted as such.
  void Opened() {
    if (place.slot >= 0) decidedAt_[place.slot].store(-HUGE_VAL);
  }
  bool Known(int thread) const {
    for (const std::atomic<int> &caller : threads_)
      if (caller.load(std::memory_order_relaxed) == thread) return true;
    return false;
  }
  // The other callers that have decided since `since` and opened no team after.
  int WorkingAlone(double since) {
    const int mine = Mine();
    int alone = 0;
    for (int k = 0; k < places; ++k) alone += k != mine && decidedAt_[k].load() >= since;
    return alone;
  }

 private:
  static constexpr int places = 64;
  struct Place {
    int slot = -1;  // -2: every place was taken when the thread looked
    ~Place();
  };
  // The calling thread's place, taken at its first call; negative where there is none.
  int Mine();
  static thread_local Place place;
  std::atomic<int> threads_[places] = {};
  std::atomic<double> decidedAt_[places];
};
Callers callers;

thread_local Callers::Place Callers::place;

int Callers::Mine() {
  if (place.slot != -1) return place.slot;
  place.slot = -2;
  for (int k = 0; k < places && place.slot < 0; ++k) {
    int free = 0;
    if (threads_[k].compare_exchange_strong(free, QorPlatformThreadId())) place.slot = k;
  }
  return place.slot;
}

Callers::Place::~Place() {
  if (slot < 0) return;
  callers.decidedAt_[slot].store(-HUGE_VAL);
  callers.threads_[slot].store(0);
}

// The work that wins back the runtime's cost of starting pool threads, or of ending them and
// starting them again: milliseconds.
constexpr long long restartOperations = 64 * qorTeamOperations;

// The runtime keeps pool threads for the regions a thread opens (the GNU runtime one pool per
// opening thread, LLVM's one for the process), which spin for a while after each region before
// they sleep. Those that have served the calling thread's regions compete for no core its next
// team would not take, whoever opened the region that last used them: they are its own. The
// library learns them from the regions it opens.
struct Pool {
  std::vector<int> threads;  // thread numbers, each once, the calling thread not among them
  bool opened = false;       // the calling thread has opened a region of the library's
  long long asked = 0;       // the work it asked for before its first team, while short of
                             // restartOperations
  bool shrunk = false;       // threads of the pool have ended since the process was looked at
  // The process's other threads when the pool was last learned, none of them the pool's:
  // ascending thread numbers.
  std::vector<int> strangers;
  // The last look at the process's threads: their number, when it was, and how many of them
  // were newcomers (neither the calling thread nor the pool's nor strangers) that ran.
  int processThreads = -1;
  double lookedAt = -HUGE_VAL;
  int newcomersRunning = 0;
};
thread_local Pool pool;

bool InPool(int thread) {
  return std::find(pool.threads.begin(), pool.threads.end(), thread) != pool.threads.end();
}

// The calling thread and its pool.
bool Own(int thread) { return thread == QorPlatformThreadId() || InPool(thread); }

void Remember(int thread) {
  if (thread != 0 && !Own(thread)) pool.threads.push_back(thread);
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
        pool.shrunk = true;
        break;
    }
  }
  return running;
}

// What a reading of the machine tells: the cores that other work keeps busy, and the calling
// thread's pool threads that run (they spin for a while after each region).
struct Load {
  int busy = 0;
  int poolRunning = 0;
};

// The threads that run or wait for a core now, the calling thread and its pool's left out.
Load ReadLoad() {
  const int running = QorPlatformRunningThreads() - 1;
  if (running <= 0) return {};
  const int poolRunning = PoolRunning(running);
  return {running - poolRunning, poolRunning};
}

// Whether learning the pool could give a team that the load as read does not: at best every
// newcomer that runs is the pool's, a load of others the less and a running pool thread the
// more (a cut team that the pool's running threads exceed opens only for large work).
bool LearningMayHelp(const Load &load, int newcomers, int threads) {
  const int team = std::min(threads, omp_get_num_procs() - std::max(0, load.busy - newcomers));
  return team == threads || (team >= 2 && team > load.poolRunning + newcomers);
}

// Counts the newcomers that run: the process's threads (listed into `process`) that are neither
// the calling thread nor the pool's nor strangers nor callers, which the program's own regions
// may have brought as pool threads that no region of the library has met yet. A state costs
// microseconds to read, and a program may have hundreds of threads: only the newest
// newcomers' states are read (the program's last region started the pool threads the library
// has not met), a few times the cores.
void LookAtTheProcess(int processThreads, double now, std::vector<int> *process) {
  QorPlatformProcessThreads(process);
  std::vector<int> newcomers;
  for (int thread : *process)
    if (!Own(thread) && !std::binary_search(pool.strangers.begin(), pool.strangers.end(), thread) &&
        !callers.Known(thread))
      newcomers.push_back(thread);
  const size_t read = std::min(newcomers.size(), static_cast<size_t>(4 * omp_get_num_procs()));
  std::partial_sort(newcomers.begin(), newcomers.begin() + read, newcomers.end(),
                    std::greater<int>());
  pool.newcomersRunning =
      static_cast<int>(std::count_if(newcomers.begin(), newcomers.begin() + read, [](int thread) {
        return QorPlatformThreadState(thread) == QorThreadState::running;
      }));
  pool.processThreads = processThreads;
  pool.lookedAt = now;
  pool.shrunk = false;
}

// Opens a region of `threads` with nothing to do, which meets the pool's threads; the other
// threads of the process as listed are strangers from then on. Returns the load read again.
Load LearnThePool(int threads, const std::vector<int> &process) {
  qor_threads::OpenRegion(
      threads, [](void *, int, int) {}, nullptr);
  pool.strangers.clear();
  for (int thread : process)
    if (!Own(thread)) pool.strangers.push_back(thread);
  std::sort(pool.strangers.begin(), pool.strangers.end());
  pool.newcomersRunning = 0;
  return ReadLoad();
}

// Listing the process's threads costs a microsecond a thread: the process is looked at again
// where its number of threads has changed or the pool has lost threads (the runtime may have
// replaced them), else at most this often, and just before a region is opened to learn.
constexpr double lookingSeconds = 1;

// The load read afresh, the pool learned first where newcomers run that may be its threads and
// that could change the team. Only the process's initial thread learns: programs open their own
// regions there, while a thread that a program starts to call the library from has the pool of the
// library's regions, met in them, and a region opened to learn one would start threads that spin
// for nothing beside the program's other callers.
Load SensedLoad(int threads) {
  const Load load = ReadLoad();
  if (load.busy == 0 || !QorPlatformInitialThread()) return load;
  const int processThreads = QorPlatformProcessThreadCount();
  const double now = QorClockSeconds();
  const bool looked =
      processThreads != pool.processThreads || pool.shrunk || now - pool.lookedAt >= lookingSeconds;
  std::vector<int> process;
  if (looked) LookAtTheProcess(processThreads, now, &process);
  auto mayHelp = [&] {
    return pool.newcomersRunning > 0 && LearningMayHelp(load, pool.newcomersRunning, threads);
  };
  if (!mayHelp()) return load;
  if (!looked) {
    LookAtTheProcess(processThreads, now, &process);
    if (!mayHelp()) return load;
  }
  return LearnThePool(threads, process);
}

// Reading the machine's load costs a few microseconds per thread of the pool, so a reading
// serves the calling thread this long.
constexpr double loadSensingSeconds = 0.01;

// A thread's first team starts its pool, at a cost of milliseconds. A thread that the program
// started waits until it has asked for work that wins that back and works alone meanwhile: one
// with little to do, or one of many that the program starts together, whose first readings,
// taken before their siblings run, would each open a team. The initial thread, which lives as
// long as the program, does not wait.
bool PoolStartWaits(long long operations) {
  if (pool.opened || QorPlatformInitialThread() || pool.asked >= restartOperations) return false;
  pool.asked += operations;
  return pool.asked < restartOperations;
}

struct LoadReading {
  Load load;
  double at = -HUGE_VAL;
};
thread_local LoadReading loadReading;

// The load for a team of at most `threads` for work of `operations`: the pinned load; every core
// while the calling thread's pool waits to start; else the other callers of the library, which
// count at once, before any reading shows them (the threads of their open teams, and those that
// decided within a reading's time and work alone), and no fewer than were sensed. Nothing is
// sensed where they leave no core to share, nor where this process may use only some of the
// cores (the system's count then also covers cores it cannot use, whose work does not compete
// with it): the runtime's count of the cores it may use tells, not the calling thread's binding
// to places.
Load MachineLoad(int threads, long long operations) {
  const int cores = omp_get_num_procs();
  const double pinned = QorMachineLoad().PinnedValue();
  if (pinned >= 0) return {static_cast<int>(std::min<double>(pinned, cores)), 0};
  const double now = QorClockSeconds();
  callers.Decide(now);
  if (PoolStartWaits(operations)) return {cores, 0};
  const int others = threadsInTeams.load(std::memory_order_relaxed) +
                     callers.WorkingAlone(now - loadSensingSeconds);
  if (cores - others <= 1 || cores < QorPlatformOnlineCores()) return {others, 0};
  if (std::fabs(now - loadReading.at) >= loadSensingSeconds) {
    loadReading.load = SensedLoad(threads);
    loadReading.at = now;
  }
  return {std::max(loadReading.load.busy, others), loadReading.load.poolRunning};
}

}  // namespace

void qor_threads::OpenRegion(int threads, void (*run)(void *, int, int), void *body) {
  struct Member {
    int thread = 0;
    std::exception_ptr failure;
  };
  std::vector<Member> members(threads);
  threadsInTeams.fetch_add(threads, std::memory_order_relaxed);
  callers.Opened();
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
  pool.opened = true;
  for (const Member &member : members) Remember(member.thread);
  for (const Member &member : members)
    if (member.failure) std::rethrow_exception(member.failure);
}

int QorTeamThreads(long long operations) {
  if (operations < qorTeamOperations || !QorParallelEnabled() || omp_in_parallel()) return 1;
  const int threads = QorThreadCount();
  if (threads <= 1 || !QorDynamicThreads()) return threads;
  const Load load = MachineLoad(threads, operations);
  if (load.busy == 0) return threads;
  const int team = std::max(1, std::min(threads, omp_get_num_procs() - load.busy));
  // A team that leaves out threads of the pool that still spin makes the runtime end them, and
  // the next larger region start them again, at a cost of milliseconds: only large work wins
  // that back, and smaller work stays on the calling thread until they sleep.
  return team < threads && team <= load.poolRunning && operations < restartOperations ? 1 : team;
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
