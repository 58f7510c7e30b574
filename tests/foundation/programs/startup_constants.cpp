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
  STARTUP_CHECK(qorVersionDate == 20261212);
  STARTUP_CHECK(QorGetVersionDate() == 20261212);
  // The matrix-vector product forks only in threaded programs; here it runs serially.
  QorMatrix A(2, 3, 1, 2, 3, 4, 5, 6);
  QorVector x(3, 1, -1, 2), y;
  Product(A, x, &y);
  STARTUP_CHECK(y == QorVector(2, 5, 11));
  // QR and LQ start with the precision 1.19e-6: a column 5e-7 out of the span of the other is
  // dependent here, while the other programs' 1e-7 keeps it.
  QorFactorizedQR F(2, 2, 1, 1, 0, 5e-7);
  QorFactorizedLQ G(2, 2, 1, 0, 1, 5e-7);
  STARTUP_CHECK(F.IsSingular() == 1);
  STARTUP_CHECK(G.IsSingular() == 1);
  return startupFailures == 0 ? 0 : 2;
}
