#include "foundation/platform.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cfenv>
#include <chrono>
#include <cstdio>

extern char **environ;

void QorPlatformMessageBox(const char *title, const char *text) {
  std::fprintf(stderr, "%s: %s\n", title, text);
}

void QorPlatformWaitKey() {
  std::fflush(stdout);
  std::getchar();
}

void QorPlatformRunProgram(const char *name) {
  std::fflush(nullptr);
  char *const argv[] = {const_cast<char *>(name), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, name, nullptr, nullptr, argv, environ) != 0) return;
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

static double Seconds(const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; }

QorProcessTimes QorPlatformProcessTimes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {Seconds(usage.ru_utime), Seconds(usage.ru_stime)};
}

static std::chrono::steady_clock::time_point programStart;

void QorPlatformStartClock() { programStart = std::chrono::steady_clock::now(); }

double QorPlatformWallSeconds() {
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - programStart;
  return elapsed.count();
}

void QorPlatformSetFloatingPoint(QorFpTraps unmasked) {
  fedisableexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
  switch (unmasked) {
    case QOR_FP_TRAPS_NONE:
      break;
    case QOR_FP_TRAPS_ZERO_OVERFLOW:
      feenableexcept(FE_DIVBYZERO | FE_OVERFLOW);
      break;
    case QOR_FP_TRAPS_ALL:
      feenableexcept(FE_ALL_EXCEPT);
      break;
    case QOR_FP_TRAPS_ALL_BUT_UNDERFLOW_INEXACT:
      feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
      break;
  }
}
