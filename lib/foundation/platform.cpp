#include "foundation/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfenv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
#if defined(__x86_64__)
static unsigned long long startTicks;
static std::atomic<double> secondsPerTick{0};
#endif

void QorPlatformStartClock() {
  programStart = std::chrono::steady_clock::now();
#if defined(__x86_64__)
  startTicks = __rdtsc();
  secondsPerTick.store(0, std::memory_order_relaxed);
#endif
}

double QorPlatformWallSeconds() {
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - programStart;
  return elapsed.count();
}

double QorPlatformCounterSeconds() {
#if defined(__x86_64__)
  const double rate = secondsPerTick.load(std::memory_order_relaxed);
  const unsigned long long before = __rdtsc() - startTicks;
  if (rate > 0) return static_cast<double>(before) * rate;
  // After a millisecond the reads' own errors stay below a thousandth of the rate; the wall
  // clock is read between two counter reads, and a rate is taken only where nothing came
  // between them.
  const double wall = QorPlatformWallSeconds();
  const unsigned long long after = __rdtsc() - startTicks;
  if (wall >= 1e-3 && after > before && after - before < before / 1000)
    secondsPerTick.store(wall / (0.5 * (static_cast<double>(before) + after)),
                         std::memory_order_relaxed);
  return wall;
#else
  return QorPlatformWallSeconds();
#endif
}

// The text of a small file of /proc, or an empty text.
template <size_t N>
static const char *ProcText(const char *path, char (&text)[N]) {
  text[0] = '\0';
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  const ssize_t length = read(fd, text, N - 1);
  close(fd);
  text[std::max<ssize_t>(length, 0)] = '\0';
  return text;
}

int QorPlatformThreadId() {
  thread_local const int id = static_cast<int>(syscall(SYS_gettid));
  return id;
}

bool QorPlatformInitialThread() { return QorPlatformThreadId() == getpid(); }

int QorPlatformOnlineCores() {
  static const int cores = static_cast<int>(std::max(0L, sysconf(_SC_NPROCESSORS_ONLN)));
  return cores;
}

// The fourth field of /proc/loadavg is "runnable/all" scheduling entities.
int QorPlatformRunningThreads() {
  char text[128];
  double averages[3];
  int running;
  return std::sscanf(ProcText("/proc/loadavg", text), "%lf %lf %lf %d", &averages[0],
                     &averages[1], &averages[2], &running) == 4
             ? running
             : 0;
}

// The fields of a stat file that follow the command name, which ends at the last closing
// parenthesis (the name itself may hold any character): the state first. Null where there is
// no such file.
template <size_t N>
static const char *StatFields(const char *path, char (&text)[N]) {
  const char *name = std::strrchr(ProcText(path, text), ')');
  return name && name[1] == ' ' ? name + 2 : nullptr;
}

// From the line "Threads:" of the process's status, which the system keeps as one number (the
// stat file sums over every thread and costs more the more threads there are).
int QorPlatformProcessThreadCount() {
  char text[4096];
  const char *line = std::strstr(ProcText("/proc/self/status", text), "\nThreads:");
  return line ? std::atoi(line + sizeof "\nThreads:" - 1) : 0;
}

void QorPlatformProcessThreads(std::vector<int> *threads) {
  threads->clear();
  DIR *tasks = opendir("/proc/self/task");
  if (!tasks) return;
  while (const dirent *task = readdir(tasks))
    if (const int tid = std::atoi(task->d_name)) threads->push_back(tid);
  closedir(tasks);
}

QorThreadState QorPlatformThreadState(int tid) {
  char path[sizeof "/proc/self/task//stat" + 12], text[512];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", tid);
  const char *fields = StatFields(path, text);
  if (!fields) return QorThreadState::gone;
  return fields[0] == 'R' ? QorThreadState::running : QorThreadState::waiting;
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
