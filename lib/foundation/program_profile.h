// What differs between the programs that link the one library: whether parallel loops may
// fork (foundation/threads.h), whether start-up sets the floating-point control word and the
// machine constants, and which version texts the library shows. Each program defines
// `qorProgramProfile` in one line:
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

#endif
