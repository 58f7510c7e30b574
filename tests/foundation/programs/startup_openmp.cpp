// A threaded program: no start-up constants, parallel loops follow `qorParallel`, and a
// parallel region gets the threads the environment gives (the test sets three).
#include "orvanum.h"
#include "startup_check.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

int main() {
  STARTUP_CHECK(qorMachEpsFloat == 0.0f);
  STARTUP_CHECK(qorQrLqPrecision == 0.0);
  STARTUP_CHECK(qorOutputFile != nullptr);
  STARTUP_CHECK(QorParallelEnabled());
  STARTUP_CHECK(QorThreadCount() == 3);
  qorParallel = 0;
  STARTUP_CHECK(!QorParallelEnabled());
  return startupFailures == 0 ? 0 : 2;
}
