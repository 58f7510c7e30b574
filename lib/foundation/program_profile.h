// What differs between the programs that link the one library: whether parallel loops may
// fork, whether start-up sets the floating-point control word and the machine constants, and
// which version texts the library shows. Each program defines `qorProgramProfile` in one line:
//   const QorProgramProfile qorProgramProfile = qorProfileOpenMP;
#ifndef ORVANUM_FOUNDATION_PROGRAM_PROFILE_H
#define ORVANUM_FOUNDATION_PROGRAM_PROFILE_H

#include <cstring>
#include <exception>
#include <vector>

#include "foundation/platform.h"
#include "foundation/utilities.h"

struct QorProgramProfile {
  bool openMP;            // parallel regions may use more than one thread
  bool startupConstants;  // control word and machine constants set before main
  bool olderVersion;      // the older library's version texts
  // The form of the robust simplex search: 'A' stops at a collapsed polytope and waits for a
  // key when a run meets a finished search; 'B' runs the collapse procedure with its trace;
  // 'C' runs it without that trace; '6' is the older library's form.
  char robustForm;
};

inline constexpr QorProgramProfile qorProfileOpenMP{true, false, false, 'B'};
inline constexpr QorProgramProfile qorProfileSerial{false, false, false, 'B'};
inline constexpr QorProgramProfile qorProfileSerialWithConstants{false, true, false, 'B'};
inline constexpr QorProgramProfile qorProfileOlderVersion{false, true, true, '6'};

// A profile with another form of the robust search, for a one-line program profile:
//   const QorProgramProfile qorProgramProfile = QorWithRobustForm(qorProfileOpenMP, 'A');
constexpr QorProgramProfile QorWithRobustForm(QorProgramProfile profile, char form) {
  profile.robustForm = form;
  return profile;
}

// Defined by every program (constant-initialized, so it holds before any start-up code runs).
extern const QorProgramProfile qorProgramProfile;

// True when an operation's parallel branch may run: the program is built for threads and
// `qorParallel` is set.
bool QorParallelEnabled();
// The number of threads a parallel region would get: 1 in a serial program or inside a region.
// Read from the runtime's settings, without opening a region.
int QorThreadCount();
// Inside a parallel region: this thread's number and the region's thread count.
int QorCurrentThread();
int QorCurrentThreadCount();

// A parallel region costs microseconds on an idle machine, but on a busy one its team waits at
// the barrier for threads the system has set aside, often for a millisecond or more. Work is
// shared among threads only when one thread would take well above that; below, the calling
// thread does it alone. The choice moves work between threads and never changes the order of
// any operation, so the results are the same either way.
inline constexpr double qorRegionSeconds = 2e-3;
// The cut-off for work of known size: element operations (a multiply and an add, a compared or
// copied element) that the library's fastest kernels do in about a quarter of qorRegionSeconds.
inline constexpr long long qorRegionOperations = 2000000;

// The threads a region opened now would have: the thread count when the parallel branch is
// enabled and no region is open yet, cut to the cores left free where other processes keep
// some busy. A larger team would wait at every barrier for threads the system has set aside,
// and its spinning threads would take cores from those with work; with no core free, 1.
int QorFreeThreads();
// The threads a region sharing work of `operations` element operations would have: the free
// threads when the work reaches the cut-off, else 1, for no region.
int QorRegionThreads(long long operations);
// The same for work that takes one thread `seconds`.
int QorRegionThreadsForSeconds(double seconds);
// Fixes the number of cores that other work keeps busy instead of sensing it from the system
// (sensed at most every few milliseconds), for runs whose teams must not depend on the
// machine's load; a negative count senses again.
void QorPinMachineLoad(int busyCores);

// The rows a thread takes when rows 1..m are split among T threads: T contiguous chunks of
// floor(m / T) rows, the last thread taking the remainder; with fewer rows than threads,
// thread 0 takes them all. An empty chunk has first > last.
struct QorRowChunk {
  int first;
  int last;
};
QorRowChunk QorRowChunkOfThread(int m, int thread, int threads);
// The runtime's static schedule of items 1..m among T threads: contiguous chunks whose sizes
// differ by at most one, the larger ones first.
QorRowChunk QorStaticChunkOfThread(int m, int thread, int threads);

// Runs work(first, last) over rows firstRow..lastRow, `operations` element operations in all:
// split as above among the threads of one parallel region when that pays (QorRegionThreads),
// else once over all of them. Each row is handled by one thread only, so results do not depend
// on the number of threads.
template <class Work>
void QorParallelRows(int firstRow, int lastRow, long long operations, Work work) {
  const int m = lastRow - firstRow + 1;
  if (m <= 0) return;
  const int threads = QorRegionThreads(operations);
  if (threads <= 1) {
    work(firstRow, lastRow);
    return;
  }
#pragma omp parallel num_threads(threads)
  {
    QorRowChunk chunk = QorRowChunkOfThread(m, QorCurrentThread(), QorCurrentThreadCount());
    if (chunk.first <= chunk.last) work(firstRow + chunk.first - 1, firstRow + chunk.last - 1);
  }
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
// wall clock, and from it the threads a batch is shared among. A batch the system interrupted
// looks dearer than it is, so the estimate is the smaller of the last two measurements. While
// batches are far too cheap for a region, a batch is timed again only once those since the last
// timing are estimated at 1 / `sparseTiming` of the cut-off: the clock then costs a negligible
// share of the work.
class QorEvaluationCost {
 public:
  struct Plan {
    int threads;  // 1: on the calling thread
    bool timed;   // the calling thread's share is timed and recorded
  };

  // The plan for a batch of `count` evaluations: on the calling thread while nothing is known.
  Plan PlanBatch(int count);
  // `count` evaluations took `seconds` on one thread.
  void Record(double seconds, int count);
  // Fixes the cost of one evaluation instead of measuring it (for runs that must not depend on
  // the machine's load).
  void Pin(double seconds);
  // Forgets what was measured or pinned.
  void Reset() { *this = QorEvaluationCost(); }

 private:
  static constexpr int sparseTiming = 16;
  double last_ = -1, previous_ = -1;
  bool pinned_ = false;
  double untimedSeconds_ = 0;
};

// Runs work(thread, first, last) over evaluations 1..count split among the threads by `chunkOf`
// (QorRowChunkOfThread or QorStaticChunkOfThread), at most `workers` of them, when the measured
// cost pays for a region; else work(0, 1, count) on the calling thread. Thread 0's share is
// timed into `cost` as the plan says; with one worker there is nothing to decide and nothing is
// timed. An exception from the work on any thread is thrown on to the caller after the region
// (none may leave it).
template <class Work>
void QorShareEvaluations(QorEvaluationCost *cost, int count, int workers,
                         QorRowChunk (*chunkOf)(int, int, int), Work work) {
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
  if (threads <= 1 || chunkOf(count, 0, threads).last >= count)
    return run(0, 1, count, plan.timed);
  std::vector<std::exception_ptr> failures(threads);
#pragma omp parallel num_threads(threads)
  {
    const int thread = QorCurrentThread();
    const int team = QorCurrentThreadCount() < threads ? QorCurrentThreadCount() : threads;
    try {
      const QorRowChunk chunk = chunkOf(count, thread, team);
      if (thread < team && chunk.first <= chunk.last)
        run(thread, chunk.first, chunk.last, thread == 0 && plan.timed);
    } catch (...) {
      failures[thread] = std::current_exception();
    }
  }
  for (std::exception_ptr &failure : failures)
    if (failure) std::rethrow_exception(failure);
}

#endif
