// The few services the library needs of the operating system, written for Linux: message
// boxes become one line on standard error, process times come from getrusage, the wall clock
// is monotonic, the threads that compete for the cores are read from /proc, and the
// floating-point control word maps onto <cfenv>.
#ifndef ORVANUM_FOUNDATION_PLATFORM_H
#define ORVANUM_FOUNDATION_PLATFORM_H

#include <vector>

// Writes "title: text" as one line to standard error and returns at once.
void QorPlatformMessageBox(const char *title, const char *text);

// Flushes standard output and reads one character from standard input; end of input counts
// as a key, so a program never hangs without a console.
void QorPlatformWaitKey();

// Runs the program of that fixed name, found on the search path, without a shell, and waits
// for it to end. A program that cannot be started is passed over: the caller's files are its
// result either way.
void QorPlatformRunProgram(const char *name);

// Processor times of this process in seconds.
struct QorProcessTimes {
  double user;
  double kernel;
};
QorProcessTimes QorPlatformProcessTimes();

// Seconds since program start from a monotonic clock; start-up marks the start.
void QorPlatformStartClock();
double QorPlatformWallSeconds();
// The same seconds from the processor's time-stamp counter where there is one: a read costs a
// third of the wall clock's under a hypervisor, for timing work of a microsecond. The counter's
// rate is taken from the wall clock once a millisecond has passed; until then, and without a
// counter, this is the wall clock.
double QorPlatformCounterSeconds();

// The operating system's number of the calling thread.
int QorPlatformThreadId();
// Whether the calling thread is the process's initial thread.
bool QorPlatformInitialThread();

// What the system tells of the threads that compete for its cores, each 0 (or gone) where it
// does not tell:
// - the cores online;
int QorPlatformOnlineCores();
// - the threads of the whole system that run or wait for a core right now;
int QorPlatformRunningThreads();
// - the number of this process's threads (a reading that costs the same for any number), and
//   their numbers (into `threads`, which is emptied first; a listing that costs microseconds a
//   thread);
int QorPlatformProcessThreadCount();
void QorPlatformProcessThreads(std::vector<int> *threads);
// - what thread `tid` of this process does: runs or waits for a core, waits for something
//   else, or has ended.
enum class QorThreadState { running, waiting, gone };
QorThreadState QorPlatformThreadState(int tid);

// Floating-point environment: all exceptions masked, round to nearest (x86-64 already computes
// doubles in 53 bits). `unmasked` selects which exceptions trap afterwards.
enum QorFpTraps {
  QOR_FP_TRAPS_NONE,
  QOR_FP_TRAPS_ZERO_OVERFLOW,
  QOR_FP_TRAPS_ALL,
  QOR_FP_TRAPS_ALL_BUT_UNDERFLOW_INEXACT
};
void QorPlatformSetFloatingPoint(QorFpTraps unmasked);

#endif
