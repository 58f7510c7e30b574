// Every piece of the library's start-up code, in the order it must run. Static initializers
// run in link order, so a program's own global objects are built before these, while the
// output file is still closed.
#include <cmath>
#include <cstdlib>

#include "foundation/machine.h"
#include "foundation/messages.h"
#include "foundation/platform.h"
#include "foundation/program_profile.h"

// The date written in the version text of the program's profile.
const int qorVersionDate = qorProgramProfile.olderVersion ? 20250314 : 20261212;

FILE *qorOutputFile = nullptr;
double qorMinusHuge = -1e30;

static bool ClockStarted() {
  QorPlatformStartClock();
  return true;
}
static const bool clockStarted = ClockStarted();

QorFloatingPointControl qorFloatingPointControl;

float qorMachEpsFloat = qorProgramProfile.startupConstants ? QorComputeMachEpsFloat() : 0.0f;
double qorMachEpsDouble =
    qorProgramProfile.startupConstants ? QorComputeMachEpsDouble() : 0.0;

QorOutputFileSelector qorOutputFileSelector;

double qorPi = qorProgramProfile.startupConstants ? 4.0 * std::atan(1.0) : 0.0;
double qorQrLqPrecision =
    qorProgramProfile.startupConstants ? 10.0 * QorComputeMachEpsFloat() : 0.0;

QorFloatingPointControl::QorFloatingPointControl() : mode(0), modeAtExit(0) {
  if (!qorProgramProfile.startupConstants) return;
  SetMode(mode);
  std::atexit([] { qorFloatingPointControl.SetMode(qorFloatingPointControl.modeAtExit); });
}

void QorFloatingPointControl::SetMode(int newMode) {
  switch (newMode) {
    case 0:
      QorPlatformSetFloatingPoint(QOR_FP_TRAPS_NONE);
      break;
    case 1:
      QorPlatformSetFloatingPoint(QOR_FP_TRAPS_ZERO_OVERFLOW);
      break;
    case 3:
      QorPlatformSetFloatingPoint(QOR_FP_TRAPS_ALL);
      break;
    default:
      QorPlatformSetFloatingPoint(QOR_FP_TRAPS_ALL_BUT_UNDERFLOW_INEXACT);
      break;
  }
}

float QorComputeMachEpsFloat() {
  float e = 1.0f;
  // volatile keeps every sum rounded to float
  for (volatile float sum = 1.0f + e; sum != 1.0f; sum = 1.0f + e) e /= 2.0f;
  return e < 1e-7f ? 1.1920929e-7f : 2.0f * e;
}

double QorComputeMachEpsDouble() {
  double e = 1.0;
  for (volatile double sum = 1.0 + e; sum != 1.0; sum = 1.0 + e) e /= 2.0;
  return 2.0 * e;
}
