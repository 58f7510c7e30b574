// A program built against the older library texts: constants as in the serial programs,
// the older version text and date (also as the int), the older form of the robust search.
#include <cfloat>
#include <cstring>

#include "orvanum.h"
#include "startup_check.h"

const QorProgramProfile qorProgramProfile = qorProfileOlderVersion;

int main() {
  STARTUP_CHECK(qorMachEpsFloat == FLT_EPSILON);
  STARTUP_CHECK(QorThreadCount() == 1);
  STARTUP_CHECK(std::strcmp(QorVersionText(), "Version 6.0.20250314") == 0);
  STARTUP_CHECK(qorVersionDate == 20250314);
  STARTUP_CHECK(QorGetVersionDate() == 20250314);
  STARTUP_CHECK(QorGetVersionMajor() == 6);
  STARTUP_CHECK(QorMinimizationRobust().GetForm() == '6');
  return startupFailures == 0 ? 0 : 2;
}
