// A serial program with start-up constants: the control word is set and the machine
// constants hold their computed values before main.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "orvanum.h"
#include "startup_check.h"

const QorProgramProfile qorProgramProfile = qorProfileSerialWithConstants;

int main() {
  STARTUP_CHECK(qorMachEpsFloat == FLT_EPSILON);
  STARTUP_CHECK(qorMachEpsDouble == DBL_EPSILON);
  STARTUP_CHECK(qorPi == M_PI);
  STARTUP_CHECK(qorQrLqPrecision == 10.0 * static_cast<double>(FLT_EPSILON));
  STARTUP_CHECK(fegetexcept() == 0);
  STARTUP_CHECK(fegetround() == FE_TONEAREST);
  STARTUP_CHECK(qorOutputFile != nullptr);
  STARTUP_CHECK(!QorParallelEnabled());
  STARTUP_CHECK(QorThreadCount() == 1);
  STARTUP_CHECK(std::strcmp(QorVersionText(), "Version 6.1.20261212") == 0);
  STARTUP_CHECK(QorGetVersionDate() == 20261212);
  // The matrix-vector product forks only in threaded programs; here it runs serially.
  QorMatrix A(2, 3, 1, 2, 3, 4, 5, 6);
  QorVector x(3, 1, -1, 2), y;
  Product(A, x, &y);
  STARTUP_CHECK(y == QorVector(2, 5, 11));
  return startupFailures == 0 ? 0 : 2;
}
