// What differs between the programs that link the one library: whether parallel loops may
// fork, whether start-up sets the floating-point control word and the machine constants, and
// which version texts the library shows. Each program defines `qorProgramProfile` in one line:
//   const QorProgramProfile qorProgramProfile = qorProfileOpenMP;
#ifndef ORVANUM_FOUNDATION_PROGRAM_PROFILE_H
#define ORVANUM_FOUNDATION_PROGRAM_PROFILE_H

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
// The number of threads a parallel region would get: 1 in a serial program.
int QorThreadCount();
// Inside a parallel region: this thread's number and the region's thread count.
int QorCurrentThread();
int QorCurrentThreadCount();

// The rows a thread takes when rows 1..m are split among T threads: T contiguous chunks of
// floor(m / T) rows, the last thread taking the remainder; with fewer rows than threads,
// thread 0 takes them all. An empty chunk has first > last.
struct QorRowChunk {
  int first;
  int last;
};
QorRowChunk QorRowChunkOfThread(int m, int thread, int threads);

// Runs work(first, last) over rows firstRow..lastRow: split as above among the threads of one
// parallel region when the parallel branch is enabled, else once over all of them. Each row
// is handled by one thread only, so results do not depend on the number of threads.
template <class Work>
void QorParallelRows(int firstRow, int lastRow, Work work) {
  int m = lastRow - firstRow + 1;
  if (m <= 0) return;
  if (!QorParallelEnabled()) {
    work(firstRow, lastRow);
    return;
  }
#pragma omp parallel
  {
    QorRowChunk chunk = QorRowChunkOfThread(m, QorCurrentThread(), QorCurrentThreadCount());
    if (chunk.first <= chunk.last) work(firstRow + chunk.first - 1, firstRow + chunk.last - 1);
  }
}

#endif
