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
};

inline constexpr QorProgramProfile qorProfileOpenMP{true, false, false};
inline constexpr QorProgramProfile qorProfileSerial{false, false, false};
inline constexpr QorProgramProfile qorProfileSerialWithConstants{false, true, false};
inline constexpr QorProgramProfile qorProfileOlderVersion{false, true, true};

// Defined by every program (constant-initialized, so it holds before any start-up code runs).
extern const QorProgramProfile qorProgramProfile;

// True when an operation's parallel branch may run: the program is built for threads and
// `qorParallel` is set.
bool QorParallelEnabled();
// The number of threads a parallel region would get: 1 in a serial program.
int QorThreadCount();

#endif
