// sparsemin_demo: the sparse symmetric matrix with a fixed pattern (envelopes, orderings,
// conjugate gradients written out and through the library, difference Hessians) and one large
// sparse Newton minimization in 10000 variables.
#include <cmath>

#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// f = 1 + sum of 3 (x_{i+1} - x_i)^2 + (1 - x_i)^2 over ten variables.
double Chain10(QorVector &x) {
  double f = 1.;
  for (int i = 1; i <= 9; ++i) {
    // At (1, ..., 1) every term vanishes and f = 1.
    const double a = x[i + 1] - x[i], b = 1. - x[i];
    f += 3. * a * a + b * b;
  }
  return f;
}

const QorVector &TestRightHandSide() {
  // A static local, built on the first call and shared by Quadratic10 and every example that asks
  // for b.
  static const QorVector b(10, 30., 39., 38., 38., 37., 36., 35., 33., 32., 31.);
  return b;
}

// f = 0.5 x.(A x) - b.x with the ten-variable test matrix.
double Quadratic10(QorVector &x) {
  // Rows of the lower triangle. The diagonal runs 20 to 29, the first subdiagonal 9 down to 1, and
  // the third subdiagonal holds ones: the same matrix BuildTestMatrix makes with zeros false. Each
  // diagonal entry exceeds the sum of the others in its row (row 5: 24 against 1 + 6 + 5 + 1 =
  // 13), so the matrix is positive definite.
  static const QorMatrixSymmetric A(10, 10,                               //
                                    20.,                                  //
                                    9., 21.,                              //
                                    0., 8., 22.,                          //
                                    1., 0., 7., 23.,                      //
                                    0., 1., 0., 6., 24.,                  //
                                    0., 0., 1., 0., 5., 25.,              //
                                    0., 0., 0., 1., 0., 4., 26.,          //
                                    0., 0., 0., 0., 1., 0., 3., 27.,      //
                                    0., 0., 0., 0., 0., 1., 0., 2., 28.,  //
                                    0., 0., 0., 0., 0., 0., 1., 0., 1., 29.);
  // The gradient is A x - b, so the minimizer solves the same system as Examples 4.4 to 4.7, and
  // at x = 0 the gradient is -b.
  return 0.5 * Dot(x, A * x) - Dot(TestRightHandSide(), x);
}

// f = 1 + sum of 5 (x_{i+1} - x_i^2)^2 + (1 - x_i)^2 over 10000 variables: each block of nine
// terms is summed on its own and then added to the total.
double LargeChain(QorVector &x) {
  const double *v = x.Elements();
  double f = 1.;
  // i takes the values 1, 10, ..., 9991, which makes 1111 blocks of nine, or 9999 terms; the last
  // j is 9999, paired with element 10000.
  for (int i = 1; i <= 9999; i += 9) {
    double block = 0.;
    for (int j = i; j < i + 9; ++j) {
      const double a = v[j + 1] - v[j] * v[j], b = 1. - v[j];
      block += 5. * a * a + b * b;
    }
    f += block;
  }
  return f;
}

// A matrix with the given pattern; the lists are taken over.
void Build(QorMatrixSparseSymmetricLocked *A, QorVector d, QorVectorInt rows, QorVectorInt columns,
           QorVector values) {
  (*A)(&d, &rows, &columns, &values);
}

// The ten-variable test matrix (values), or its pattern with zeros.
void BuildTestMatrix(QorMatrixSparseSymmetricLocked *A, bool zeros) {
  // z scales every value, so both modes give the same pattern of 16 off-diagonal entries: 9 on the
  // first subdiagonal (rows 2 to 10) and 7 on the third (rows 4 to 10).
  const double z = zeros ? 0. : 1.;
  Build(A,
        QorVector(10, 20. * z, 21. * z, 22. * z, 23. * z, 24. * z, 25. * z, 26. * z, 27. * z,
                  28. * z, 29. * z),
        QorVectorInt(16, 2, 3, 4, 5, 6, 7, 8, 9, 10, 4, 5, 6, 7, 8, 9, 10),
        QorVectorInt(16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7),
        QorVector(16, 9. * z, 8. * z, 7. * z, 6. * z, 5. * z, 4. * z, 3. * z, 2. * z, 1. * z, z, z,
                  z, z, z, z, z));
}

// The tridiagonal pattern of order 10 with zeros.
void BuildTridiagonal(QorMatrixSparseSymmetricLocked *A) {
  Build(A, QorVector(10), QorVectorInt(9, 2, 3, 4, 5, 6, 7, 8, 9, 10),
        QorVectorInt(9, 1, 2, 3, 4, 5, 6, 7, 8, 9), QorVector(9));
}

void BuildOrder5(QorMatrixSparseSymmetricLocked *A) {
  // Off-diagonal entries (3,2) = 5, (4,2) = 2, (5,1) = 6 and (4,1) = 1.
  Build(A, QorVector(5, 1., 2., 3., 4., 5.), QorVectorInt(4, 3, 4, 5, 4),
        QorVectorInt(4, 2, 2, 1, 1), QorVector(4, 5., 2., 6., 1.));
}

void PrintEnvelope(const QorMatrixSparseSymmetricLocked &A) {
  QorVectorInt env;
  A.LowerEnvelope(&env);
  env.PrintTitled("lowerEnvelope");
  QorPrintMessage("\nMax number of coefficients for Cholesky %d", env.SumOfElements());
}

// The envelope, the ordering, the renumbered matrix and its envelope.
void ReorderAndPrint(QorMatrixSparseSymmetricLocked *A, bool reverse) {
  PrintEnvelope(*A);
  QorVectorInt order;
  if (reverse)
    A->ReverseCuthillMcKeeOrdering(&order);
  else
    A->CuthillMcKeeOrdering(&order);
  // The matrix is renumbered in place, so the second PrintEnvelope shows the envelope after the
  // ordering.
  A->Reorder(order);
  A->PrintTitled("New matrix");
  order.PrintTitled("ordering");
  PrintEnvelope(*A);
}

void Example41() {
  QorPrintMessage("\n\n\n* Example 4.1 *");
  QorMatrixSparseSymmetricLocked A;
  BuildOrder5(&A);
  PrintEnvelope(A);
  QorPrintMessage("\nNumber of coefficients inside band %d: %d", 3, A.CountInsideBand(3));
}

void Example42() {
  QorPrintMessage("\n\n\n* Example 4.2 *");
  QorMatrixSparseSymmetricLocked A;
  BuildOrder5(&A);
  ReorderAndPrint(&A, true);
}

void Example43() {
  QorPrintMessage("\n\n\n* Example 4.3 *");
  QorMatrixSparseSymmetricLocked A;
  // Order 13 with 22 off-diagonal entries, given as rows, columns and values in matching
  // positions.
  Build(&A, QorVector(13, 1., 2., 3., 4., 5., 6., 7., 8., 9., 10., 11., 12., 13.),
        QorVectorInt(22, 5, 5, 6, 7, 7, 7, 8, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12, 12, 12, 12,
                     13),
        QorVectorInt(22, 2, 3, 4, 2, 3, 5, 3, 4, 6, 3, 5, 8, 2, 5, 7, 2, 3, 5, 7, 8, 10, 1),
        QorVector(22, 1., 2., 4., 2., 3., 6., 6., 4., 6., 4., 3., 4., 7., 1., 6., 4., 2., 5., 7.,
                  8., 6., 5.));
  ReorderAndPrint(&A, false);
}

void Example44() {
  QorPrintMessage("\n\n\n* Example 4.4 *");
  QorMatrixSparseSymmetricLocked A;
  BuildTestMatrix(&A, false);
  const QorVector &b = TestRightHandSide();
  QorVector x(10);
  // x starts at zero, so r = b and the first direction p is b.
  QorVector r = b - A * x;
  QorVector p(r);
  double rr = Dot(r, r);
  for (int i = 1; i <= 20; ++i) {
    QorPrintMessage("\ngamma %e", rr);
    // In exact arithmetic conjugate gradients end within 10 steps on order 10; the limit of 20
    // leaves room for rounding.
    if (std::fabs(rr) < 1e-15) break;
    const QorVector q = A * p;
    const double pq = Dot(p, q);
    // For a positive definite matrix p.q > 0 whenever p is nonzero; the test also keeps the next
    // line from dividing by zero.
    if (pq <= 0.) {
      QorShowWarning("Non positive definite matrix");
      break;
    }
    const double alpha = rr / pq;
    x += alpha * p;
    x.PrintTitled("x in iteration %d", i);
    r -= alpha * q;
    const double rrNext = Dot(r, r);
    // The new direction uses rrNext / rr before rr is overwritten; swapping the next two lines
    // would make beta 1.
    p = r + (rrNext / rr) * p;
    rr = rrNext;
  }
  x.PrintTitled("Solution");
}

// The status of a library solve with a limit of 10, its solution and its history.
void PrintSolve(int ok, QorVector &x, QorVector &history) {
  // The branches read ok as the iteration count when positive, as reaching the limit when 0, and
  // otherwise as a Hessian that is not positive definite.
  QorPrintMessage("\nOK %d", ok);
  if (ok > 0)
    x.PrintTitled("Solution in %d iterations", ok);
  else if (ok == 0)
    x.PrintTitled("Best Solution after %d iterations", 10);
  else
    QorPrintMessage("\nNon positive definite Hessian");
  history.PrintTitled("gamma");
}

void Example45() {
  QorPrintMessage("\n\n\n* Example 4.5 *");
  QorMatrixSparseSymmetricLocked A;
  BuildTestMatrix(&A, false);
  // The limit and tolerance are set on the matrix before the solve; the 10 that PrintSolve prints
  // matches this limit.
  A.SetMaxIterations(10);
  A.SetTolerance(1e-15);
  QorVector x, history;
  const int ok = ConjugateGradient(A, TestRightHandSide(), &x, &history);
  PrintSolve(ok, x, history);
}

void Example46() {
  QorPrintMessage("\n\n\n* Example 4.6 *");
  QorMatrixSparseSymmetricLocked A;
  BuildTestMatrix(&A, false);
  const QorVector &b = TestRightHandSide();
  QorFactorizedSymmetricBand M(10, 10, 1);
  QorVector diagonal;
  // Copies diagonals 0 and 1 of A into M, so M is the tridiagonal part of A, used as
  // preconditioner through Solve(&M, r, &z).
  for (int k = 0; k <= 1; ++k) {
    A.GetDiagonal(k, &diagonal);
    M.SetDiagonal(k, diagonal);
  }
  QorVector x(10), z;
  QorVector r = b - A * x;
  Solve(&M, r, &z);
  QorVector p(z);
  for (int i = 1; i <= 20; ++i) {
    const double rr = Dot(r, r);
    QorPrintMessage("\ngamma %e", rr);
    if (rr < 1e-15) break;
    const QorVector q = A * p;
    const double pq = Dot(p, q);
    if (pq <= 0.) {
      QorShowWarning("Non positive definite matrix");
      break;
    }
    const double rho = Dot(r, z);
    if (rho < 1e-15) break;
    const double alpha = rho / pq;
    x += alpha * p;
    x.PrintTitled("x in iteration %d", i);
    r -= alpha * q;
    Solve(&M, r, &z);
    // beta is the new r.z over the previous one, rho, which was computed before r changed.
    p = z + (Dot(r, z) / rho) * p;
  }
  x.PrintTitled("Solution");
}

void Example47() {
  QorPrintMessage("\n\n\n* Example 4.7 *");
  QorMatrixSparseSymmetricLocked A;
  BuildTestMatrix(&A, false);
  A.SetMaxIterations(10);
  A.SetTolerance(1e-15);
  QorVector x, history;
  const int ok = PreconditionedConjugateGradient(A, 1, TestRightHandSide(), &x, &history);
  PrintSolve(ok, x, history);
}

// Part 1: the difference Hessian of the quadratic on the test pattern.
void Example48Quadratic() {
  QorMatrixSparseSymmetricLocked H;
  BuildTestMatrix(&H, true);
  QorVector x(10), g;
  // The difference routine receives x, f(x) and f, and fills the zero pattern of H. Central
  // differences are exact on a quadratic up to rounding, so H should reproduce A, and the gradient
  // at 0 is -b.
  H.CentralGradientAndHessian(x, Quadratic10(x), Quadratic10);
  H.GetGradient(&g);
  g.PrintTitled("Gradient");
  H.PrintTitled("Hessian");
}

// Part 2: three truncated Newton steps for H z = -g of the chain at x = 0.5.
void Example48Newton(QorMatrixSparseSymmetricLocked &H, const QorVector &g) {
  QorVector z(10), r(g);
  // r is kept equal to H z + g, starting at g for z = 0; the search goes down the residual, and r
  // grows by alpha q.
  QorVector p = -r;
  QorVector prevision;
  double rr = Dot(r, r);
  int i = 1;
  for (; i <= 3; ++i) {
    QorPrintMessage("\nGamma %e", rr);
    z.PrintTitled("\nz %d", i);
    const QorVector q = H * p;
    const double pq = Dot(p, q);
    if (pq <= 0.) {
      QorShowWarning("Hessian non definite positive");
      // Negative curvature on the first step falls back to the first direction -g; later it keeps
      // the z reached so far.
      prevision = i == 1 ? p : z;
      break;
    }
    const double alpha = rr / pq;
    z += alpha * p;
    r += alpha * q;
    const double rrNext = Dot(r, r);
    QorPrintMessage("\ndelta %e", rrNext);
    if (rrNext < 1e-10) {
      prevision = z;
      break;
    }
    p = -r + (rrNext / rr) * p;
    rr = rrNext;
  }
  // i > 3 only when all three steps ran without a break.
  if (i > 3) prevision = z;
  prevision.PrintTitled("Prevision %d", i);
}

// Part 3: the same with the diagonal of H as preconditioner, up to 30 steps.
void Example48Preconditioned(QorMatrixSparseSymmetricLocked &H, const QorVector &g) {
  // Only diagonal 0 is copied, so M is the diagonal of H and each Solve divides r entrywise by it.
  QorFactorizedSymmetricBand M(10, 10, 0);
  QorVector diagonal;
  H.GetDiagonal(0, &diagonal);
  M.SetDiagonal(0, diagonal);
  M.PrintTitled("M");
  QorVector z(10), r(g), s;
  Solve(&M, r, &s);
  QorVector p = -s;
  QorVector prevision;
  double rs = Dot(r, s);
  int i = 1;
  for (; i <= 30; ++i) {
    QorPrintMessage("\nGamma %e", rs);
    z.PrintTitled("\nz %d", i);
    const QorVector q = H * p;
    const double pq = Dot(p, q);
    if (pq <= 0.) {
      QorShowWarning("Hessian non definite positive");
      // Unlike Example48Newton, the first-step fallback is -g rather than the preconditioned p =
      // -s.
      prevision = i == 1 ? -g : z;
      break;
    }
    const double alpha = rs / pq;
    z += alpha * p;
    r += alpha * q;
    Solve(&M, r, &s);
    const double rsNext = Dot(r, s);
    QorPrintMessage("\nGamma %e", rsNext);
    if (std::fabs(rsNext) < 1e-10) {
      prevision = z;
      break;
    }
    p = -s + (rsNext / rs) * p;
    rs = rsNext;
  }
  if (i > 30) prevision = z;
  prevision.PrintTitled("Prevision %d", i);
}

void Example48() {
  QorPrintMessage("\n\n\n* Example 4.8 *");
  Example48Quadratic();
  QorMatrixSparseSymmetricLocked H;
  // Chain10 couples only neighbouring variables, so the tridiagonal pattern holds every nonzero
  // Hessian entry.
  BuildTridiagonal(&H);
  QorVector x(10), g;
  // At x = 0.5 every difference term is 0 and every (1 - x_i)^2 is 0.25, so Chain10 = 1 + 9 * 0.25
  // = 3.25.
  x = 0.5;
  H.CentralGradientAndHessian(x, Chain10(x), Chain10);
  H.GetGradient(&g);
  Example48Newton(H, g);
  Example48Preconditioned(H, g);
}

void LargeMinimization() {
  const int n = 10000;
  QorPrintMessage("\ndefault constructor");
  QorMinimizationLargeSparseNewton m;
  QorPrintMessage("\noperator m(&x0,&G,FunctionName)");
  QorVector x0(n), diagonal(n), values(n - 1);
  QorVectorInt rows(n - 1), columns(n - 1);
  // rows[i] = i + 1 and columns[i] = i give the first subdiagonal, the tridiagonal pattern that
  // matches LargeChain's coupling of neighbours.
  for (int i = 1; i < n; ++i) {
    rows[i] = i + 1;
    columns[i] = i;
  }
  QorMatrixSparseSymmetricLocked G(&diagonal, &rows, &columns, &values);
  // m is given the addresses of x0 and G, which live until the function returns, past m() and the
  // print.
  m(&x0, &G, LargeChain);
  m();
  m.PrintTitled("Results");
}

}  // namespace

int main() {
  Example41();
  Example42();
  Example43();
  Example44();
  Example45();
  Example46();
  Example47();
  Example48();
  LargeMinimization();
  return 0;
}
