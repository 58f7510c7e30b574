// Iterative refinement of a solution, shared by the factorization families. Internal to the
// library.
#ifndef ORVANUM_FACTORIZATION_REFINEMENT_H
#define ORVANUM_FACTORIZATION_REFINEMENT_H

#include "foundation/array_kernels.h"
#include "foundation/vector.h"

namespace qor_refinement {

// x = the solution of A x = b, then up to ten corrections d solving A d = b - A x. It stops when
// a correction falls below 10 eps of the solution, and gives back the previous solution when
// the first correction exceeds half of it or a later one does not shrink (the refinement
// diverges). solve(&v) overwrites v with the solution; residual(x, &r) gives r = b - A x.
template <class Solve, class Residual>
void Refine(const QorVector &b, QorVector *x, Solve solve, Residual residual) {
  const int n = b.Size();
  *x = b;
  if (x->Size() != n) return;
  solve(x);
  constexpr double eps = 2.220446049250313e-16;
  QorVector xPrev(*x), r(n);
  if (xPrev.Size() != n || r.Size() != n) return;
  double dnPrev = 0.0;
  for (int k = 1; k <= 10; ++k) {
    residual(xPrev, &r);
    *x = r;
    solve(x);
    double dn = ArrayMaxAbs(n, x->FirstElementAddress());
    double xn = ArrayMaxAbs(n, xPrev.FirstElementAddress());
    bool diverges = k == 1 ? !(dn <= 0.5 * xn) : dn >= dnPrev;
    if (diverges) {
      *x = xPrev;
      return;
    }
    dnPrev = dn;
    ArraySum(n, xPrev.FirstElementAddress(), x->FirstElementAddress());
    *x = xPrev;
    if (dn < 10.0 * eps * xn) return;
  }
}

}  // namespace qor_refinement

#endif
