// A program with start-up constants that leaves other traps and rounding behind and asks for
// mode 1 at exit: after main returns, the control object applies mode 1 again (zero divide and
// overflow trap, rounding to nearest). A check registered before the library's start-up runs
// after the library's exit work and sees the result.
#include <fenv.h>

#include <cstdio>
#include <cstdlib>

#include "orvanum.h"
#include "startup_check.h"

const QorProgramProfile qorProgramProfile = qorProfileSerialWithConstants;

void CheckModeAtExit() {
  const int traps = fegetexcept(), rounding = fegetround();
  if (traps != (FE_DIVBYZERO | FE_OVERFLOW) || rounding != FE_TONEAREST) {
    std::fprintf(stderr, "mode at exit: traps %#x, rounding %#x\n", traps, rounding);
    std::fflush(stderr);
    std::_Exit(3);
  }
}

// Built before the library's start-up code, so its exit handler runs after the library's.
struct ExitCheck {
  ExitCheck() { registered = std::atexit(CheckModeAtExit) == 0; }
  bool registered;
};
ExitCheck exitCheck;

int main() {
  STARTUP_CHECK(exitCheck.registered);
  STARTUP_CHECK(qorFloatingPointControl.mode == 0);
  STARTUP_CHECK(qorFloatingPointControl.modeAtExit == 0);
  STARTUP_CHECK(fegetexcept() == 0);
  feclearexcept(FE_ALL_EXCEPT);
  qorFloatingPointControl.SetMode(2);
  fesetround(FE_DOWNWARD);
  const int traps = fegetexcept();
  qorFloatingPointControl.modeAtExit = 1;
  STARTUP_CHECK(traps == (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW));
  return startupFailures == 0 ? 0 : 2;
}
