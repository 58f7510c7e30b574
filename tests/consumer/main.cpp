// Defines its profile, factors a 3 x 3 system whose solution is known and checks what it gets.
#include <cmath>
#include <cstdio>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

int main() {
  QorFactorizedGauss F(3, 3,
                       4., -2., 1.,
                       3., 6., -4.,
                       2., 1., 8.);
  // A (1, 2, 3).
  QorVector x(3, 3., 3., 28.);
  Solve(F, &x);
  const double expected[] = {1.0, 2.0, 3.0};
  int wrong = 0;
  for (int i = 1; i <= 3; ++i) {
    if (std::fabs(x[i] - expected[i - 1]) <= 1e-13) continue;
    std::fprintf(stderr, "x[%d] = %.17g instead of %g\n", i, x[i], expected[i - 1]);
    wrong = 1;
  }
  if (!wrong) std::printf("Solved: x = (1, 2, 3)\n");
  return wrong;
}
