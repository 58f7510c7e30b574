// gillmurray_demo: the Newton step of a quadratic with a singular matrix through the Gill-Murray
// modified factorization, and the step clipped to a box.
#include <cmath>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileOlderVersion;

int main() {
  // Row 3 is zero: the matrix is singular and the factorization must correct it.
  QorMatrixSymmetric A(5, 5,
                       5.,
                       2., 4.,
                       0., 0., 0.,
                       0., 2., 0., 8.,
                       2., 0., 0., 1., 5.);
  QorVector eigenvalues;
  A.GetEigenvalues(&eigenvalues);
  eigenvalues.PrintTitled("Eigenvalues");

  QorFactorizedGillMurray G(A);
  QorVector b(5, -3., 2., 4., -1., 5.);
  QorVector x;
  Solve(G, b, &x);

  QorVector Ax;
  Product(A, x, &Ax);
  const double F = 0.5 * Dot(x, Ax) + Dot(b, x);
  x.PrintTitled("Solution F = %e", F);
  if (G.GetDefinitenessFlag() == -1) QorPrintMessage("\nCorrection By Gill-Murray");

  for (int i = 1; i <= x.Size(); ++i) {
    if (std::isnan(x[i]) || x[i] < 0.)
      x[i] = 0.;
    else if (x[i] > 10.)
      x[i] = 10.;
  }
  x.PrintTitled("xnew");
  return 0;
}
