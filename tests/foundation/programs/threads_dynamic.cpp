// Dynamic adjustment as the environment sets it, read at start-up: on while OMP_DYNAMIC is not
// set or is true, where teams follow the load; off where it is false, where a team has exactly
// the thread count set, with every core pinned busy or with threads of this program spinning on
// every core. Where the variable is set, omp_set_dynamic turns it either way.
#include <omp.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "orvanum.h"
#include "startup_check.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// The team for work at the cut-off with every core of the machine busy: pinned, or sensed
// while spinning threads of this program (outside any team) hold every core.
int TeamWithEveryCoreBusy(bool pinned) {
  if (pinned) {
    QorMachineLoad().Pin(omp_get_num_procs());
    return QorTeamThreads(qorTeamOperations);
  }
  QorMachineLoad().Unpin();
  std::atomic<bool> stop{false};
  std::vector<std::thread> spinners;
  for (int k = 0; k < omp_get_num_procs(); ++k)
    spinners.emplace_back([&] {
      while (!stop.load(std::memory_order_relaxed)) {
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int team = QorTeamThreads(qorTeamOperations);
  stop = true;
  for (std::thread &spinner : spinners) spinner.join();
  return team;
}

}  // namespace

int main() {
  const char *setting = std::getenv("OMP_DYNAMIC");
  const bool set = setting != nullptr;
  const bool dynamic = !set || std::strcmp(setting, "false") != 0;
  omp_set_num_threads(4);
  STARTUP_CHECK(QorDynamicThreads() == dynamic);
  STARTUP_CHECK(TeamWithEveryCoreBusy(true) == (dynamic ? 1 : 4));
  if (!dynamic) STARTUP_CHECK(TeamWithEveryCoreBusy(false) == 4);
  STARTUP_CHECK(QorTeamThreads(qorTeamOperations - 1) == 1);
  // The runtime's switch counts where the environment set the variable.
  omp_set_dynamic(!dynamic);
  STARTUP_CHECK(QorDynamicThreads() == (set ? !dynamic : true));
  return startupFailures == 0 ? 0 : 2;
}
