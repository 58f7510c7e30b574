// The library's whole thread policy: how a piece of work decides its threads, how it is split
// among them, and how a run pins what is measured on the machine to decide.
//
// - Decide: every region asks QorTeamThreads with the work it carries, in element operations
//   (known sizes), or in the measured seconds of a user's function converted by
//   QorOperationsOfSeconds. Below the one cut-off qorTeamOperations the calling thread works
//   alone; above it the team is the thread count, cut to the cores that other work leaves free
//   while dynamic adjustment is on.
// - Other work: the library's other callers count at once, before any reading of the machine
//   shows them: the threads of the teams they have open, and each caller that decided within a
//   reading's time and opened no team, which works alone. The rest is sensed from /proc, at most
//   every 10 ms per calling thread: every thread that runs, but the calling thread and the
//   threads of its runtime pool. The pool spins for a while after each region, and serves the
//   calling thread's next team whoever opened the region that last used it: its threads are
//   learned in each region the library opens, and on the process's initial thread, where
//   programs open regions of their own, also in a region with nothing to do, opened where new
//   threads of the process run that could be the pool's and could change the team.
// - Start and end pools rarely: the runtime starts and ends pool threads at a cost of
//   milliseconds. A thread that the program starts opens its first team, which starts its pool,
//   only once it has asked for 64 times the cut-off in all; a cut team that would leave out pool
//   threads that still spin, which the runtime would end, opens only for work of that size.
// - Open: every region opens through QorRunTeam, which keeps count of the threads in the
//   library's teams across the process and meets the pool's threads.
// - Split: rows or columns go to the threads of a team by QorSplit.
// - Pin: what is measured (the machine's load, the cost of a user's function, a solver's
//   timings) is a QorMeasured, which a run that must not depend on the machine pins.
//
// The choice moves work between threads and never changes the order of any operation, so the
// results are the same whatever the team.
#ifndef ORVANUM_FOUNDATION_THREADS_H
#define ORVANUM_FOUNDATION_THREADS_H

#include <atomic>
#include <cstring>

#include "foundation/platform.h"

// True when an operation's parallel branch may run: the program is built for threads and
// `qorParallel` is set.
bool QorParallelEnabled();
// The number of threads a parallel region would get: 1 in a serial program or inside a region.
// Read from the runtime's settings, without opening a region.
int QorThreadCount();
// The thread count an operation reports and keeps work space for where its own rules fix one
// (a product's path choice, a solver's workers): QorThreadCount while the parallel branch may
// run, else 1, never cut by the machine's load.
int QorEnabledThreadCount();

// A quantity measured on the machine to decide who computes, which a run that must not depend
// on the machine pins: Pin(value) fixes it, Unpin() measures again. Any thread may pin, unpin
// or read it at any time.
class QorMeasured {
 public:
  QorMeasured() = default;
  QorMeasured(const QorMeasured &other) : pinned_(other.PinnedValue()) {}
  QorMeasured &operator=(const QorMeasured &other) {
    pinned_.store(other.PinnedValue(), std::memory_order_relaxed);
    return *this;
  }
  // A value that is not a finite number >= 0 is refused with an error, the pin left as it was.
  void Pin(double value);
  void Unpin() { pinned_.store(-1, std::memory_order_relaxed); }
  // The pinned value, negative while none is pinned.
  double PinnedValue() const { return pinned_.load(std::memory_order_relaxed); }
  bool Pinned() const { return PinnedValue() >= 0; }
  // The pinned value, else what was measured.
  double ValueOr(double measured) const {
    const double pinned = PinnedValue();
    return pinned >= 0 ? pinned : measured;
  }

 private:
  std::atomic<double> pinned_{-1};
};

// The cores that other work keeps busy: counted and sensed as above, or pinned (the tests pin 0, so
// that a team is as large as a test asks for; a pin above the cores online means that every core is
// busy).
QorMeasured &QorMachineLoad();

// Whether teams follow the machine's load (OpenMP's dynamic adjustment): on while OMP_DYNAMIC
// is not set; where it is set, as the runtime says (omp_get_dynamic, which omp_set_dynamic
// changes). Off, a team has exactly the thread count, and nothing is sensed.
bool QorDynamicThreads();

// A team costs microseconds on an idle machine, but on a busy one it waits at its barriers for
// threads the system has set aside, often for a millisecond or more. The one cut-off: work
// below this many element operations (a multiply and an add, a compared or copied element;
// about half a millisecond of the library's fastest kernels) stays on the calling thread.
inline constexpr long long qorTeamOperations = 2000000;
// The operations a measured second of a user's function counts as. Its timings are noisier
// than counted work, and each thread works on its own copy of the point, so at this rate a batch
// opens a team only from 2 ms on.
inline constexpr double qorOperationsPerSecond = 1e9;
long long QorOperationsOfSeconds(double seconds);

// The team for work of `operations` element operations: 1 below the cut-off, with the parallel
// branch off, in a serial program or inside a team; else the thread count, cut to the cores
// other work leaves free while dynamic adjustment is on (a larger team would wait at every
// barrier for threads the system has set aside; with no core free, 1).
int QorTeamThreads(long long operations);

// How items 1..m are split among T threads, each thread taking one contiguous chunk:
// - remainderLast: T chunks of floor(m / T) items, the last thread taking the remainder; with
//   fewer items than threads, thread 0 takes them all (the library's row split);
// - balanced: chunk sizes differ by at most one, the larger ones first (the runtime's static
//   schedule).
// With a granule g, the items go in groups of g (the last group may be shorter), which are
// split as above. An empty chunk has first > last.
enum class QorSplitRule { remainderLast, balanced };
struct QorChunk {
  int first;
  int last;
};
QorChunk QorSplit(int m, int thread, int threads, QorSplitRule rule = QorSplitRule::remainderLast,
                  int granule = 1);

namespace qor_threads {

// Opens one region of `threads` threads, each calling run(body, thread, team), and throws on
// the first exception a thread caught.
void OpenRegion(int threads, void (*run)(void *body, int thread, int team), void *body);

}  // namespace qor_threads

// Runs body(thread, team) on each thread of one region of `threads` threads, or body(0, 1) on
// the calling thread for 1. The body may hold barriers. An exception from the body on any
// thread is thrown on to the caller after the region (none may leave it).
template <class Body>
void QorRunTeam(int threads, Body body) {
  if (threads <= 1) {
    body(0, 1);
    return;
  }
  qor_threads::OpenRegion(
      threads,
      [](void *opened, int thread, int team) { (*static_cast<Body *>(opened))(thread, team); },
      &body);
}

// Runs work(first, last) over rows firstRow..lastRow, `operations` element operations in all,
// split by the library's row split among the team QorTeamThreads gives. Each row is handled by
// one thread only, so results do not depend on the number of threads.
template <class Work>
void QorParallelRows(int firstRow, int lastRow, long long operations, Work work) {
  const int m = lastRow - firstRow + 1;
  if (m <= 0) return;
  QorRunTeam(QorTeamThreads(operations), [&](int thread, int team) {
    const QorChunk chunk = QorSplit(m, thread, team);
    if (chunk.first <= chunk.last) work(firstRow + chunk.first - 1, firstRow + chunk.last - 1);
  });
}

// Runs work(begin, end) over the element ranges of 0..count-1, stretches of 2^16 elements shared
// among threads as QorParallelRows shares rows (one element operation each): a large block is
// then cleared or copied by the threads, whose bandwidth, and first touch of fresh pages, one
// core would hold back. The ranges do not overlap, so each element is written once.
template <class Work>
void QorParallelStretches(long long count, Work work) {
  constexpr long long stretch = 1 << 16;
  const int stretches = static_cast<int>((count + stretch - 1) / stretch);
  QorParallelRows(1, stretches, count, [&](int first, int last) {
    work((first - 1) * stretch, last * stretch < count ? last * stretch : count);
  });
}

// Sets elements 0..count-1 from `elements` on to zero (bit pattern 0), by stretches as above.
template <class T>
void QorParallelClear(T *elements, long long count) {
  QorParallelStretches(count, [=](long long begin, long long end) {
    std::memset(elements + begin, 0, static_cast<size_t>(end - begin) * sizeof(T));
  });
}

// The cost of one evaluation of a user's function, measured on batches of evaluations by the
// wall clock, and from it the team a batch is shared among. A batch the system interrupted
// looks dearer than it is, so the estimate is the smaller of the last two measurements. While
// batches are far too cheap for a team, a batch is timed again only once those since the last
// timing are estimated at 1 / `sparseTiming` of the cut-off: the clock then costs a negligible
// share of the work. Pinned, the cost is the pinned seconds and nothing is timed.
class QorEvaluationCost : public QorMeasured {
 public:
  struct Plan {
    int threads;  // 1: on the calling thread
    bool timed;   // the calling thread's share is timed and recorded
  };

  // The plan for a batch of `count` evaluations: on the calling thread while nothing is known.
  Plan PlanBatch(int count);
  // `count` evaluations took `seconds` on one thread.
  void Record(double seconds, int count);
  // Forgets what was measured (a pin stays).
  void Reset();

 private:
  static constexpr int sparseTiming = 16;
  double last_ = -1, previous_ = -1;
  double untimedSeconds_ = 0;
};

// Runs work(thread, first, last) over evaluations 1..count split among the threads by `rule`,
// at most `workers` of them, when the measured cost pays for a team; else work(0, 1, count) on
// the calling thread. Thread 0's share is timed into `cost` as the plan says; with one worker
// there is nothing to decide and nothing is timed.
template <class Work>
void QorShareEvaluations(QorEvaluationCost *cost, int count, int workers, QorSplitRule rule,
                         Work work) {
  if (workers <= 1) return work(0, 1, count);
  const QorEvaluationCost::Plan plan = cost->PlanBatch(count);
  const int threads = workers < plan.threads ? workers : plan.threads;
  auto run = [&](int thread, int first, int last, bool timed) {
    if (!timed) return work(thread, first, last);
    const double start = QorPlatformCounterSeconds();
    work(thread, first, last);
    cost->Record(QorPlatformCounterSeconds() - start, last - first + 1);
  };
  // Where thread 0's chunk holds every evaluation, the others would only wait.
  if (threads <= 1 || QorSplit(count, 0, threads, rule).last >= count)
    return run(0, 1, count, plan.timed);
  QorRunTeam(threads, [&](int thread, int team) {
    const QorChunk chunk = QorSplit(count, thread, team, rule);
    if (chunk.first <= chunk.last) run(thread, chunk.first, chunk.last, thread == 0 && plan.timed);
  });
}

#endif
