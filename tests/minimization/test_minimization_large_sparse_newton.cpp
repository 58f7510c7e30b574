/*
 * Tests a sparse Newton minimizer for large problems, set up with a start point, a symmetric
 * sparsity pattern and an objective. The set-up swaps the caller's vector and pattern into the
 * object, leaving the caller's objects empty, and a later set-up hands the previous ones back. The
 * next call runs the search, and `GetSolution` fills the point and returns its value. Objectives
 * use 1-based `QorVector` indexing, and every pattern is the tridiagonal one built by
 * `SetTridiagonal`.
 */
#include <cmath>
#include <limits>
#include <string>

#include "support/qor_test.h"

namespace {

class MinimizationLargeSparseNewtonTest : public QorTest {};

// A tridiagonal pattern of order n with zero values.
void SetTridiagonal(int n, QorMatrixSparseSymmetricLocked *G) {
  // Only the positions matter: the diagonal `d` has n entries, the off-diagonal values `v`, rows
  // `r` and columns `c` have n - 1.
  QorVector d(n), v(n - 1);
  QorVectorInt r(n - 1), c(n - 1);
  // 1-based: the entries are (i+1, i), so for n = 3 they are (2, 1) and (3, 2), the subdiagonal.
  for (int i = 1; i < n; ++i) r[i] = i + 1, c[i] = i;
  (*G)(&d, &r, &c, &v);
}

// The chained functions of the sparse example: minimum 1 at x = 1.
double Chain(QorVector &x) {
  // Each term couples x[i] and x[i+1], which is why a tridiagonal pattern fits. At x = 1 every
  // term is 0, leaving f = 1.
  double f = 1;
  for (int i = 1; i < x.Size(); ++i)
    f += 3 * (x[i + 1] - x[i]) * (x[i + 1] - x[i]) + (1 - x[i]) * (1 - x[i]);
  return f;
}

double ChainedRosenbrockLike(QorVector &x) {
  double f = 1;
  for (int i = 1; i < x.Size(); ++i) {
    // At x = 1, a = 1 - 1 = 0 and b = 0, so the minimum is 1.
    const double a = x[i + 1] - x[i] * x[i], b = 1 - x[i];
    f += 5 * a * a + b * b;
  }
  return f;
}

// Separable: minimum 2 at x_i = i / n.
double Separable(QorVector &x) {
  double f = 2;
  const int n = x.Size();
  for (int i = 1; i <= n; ++i) {
    const double e = x[i] - static_cast<double>(i) / n;
    // The quartic term keeps the Hessian from being constant; e = 0 at x_i = i / n gives f = 2.
    f += e * e * (1 + e * e);
  }
  return f;
}

double NotANumber(QorVector &) { return std::numeric_limits<double>::quiet_NaN(); }

struct Case {
  const char *name;
  double (*f)(QorVector &);
  int n;
  double fMin;
  // Expected coordinate i of the minimizer for a problem of order n.
  double (*xMin)(int i, int n);
  double pointTolerance;
};

double One(int, int) { return 1.0; }
double Fraction(int i, int n) { return static_cast<double>(i) / n; }

TEST_F(MinimizationLargeSparseNewtonTest, ReachesKnownMinima) {
  // Larger problems get looser point tolerances.
  const Case cases[] = {{"chain", Chain, 10, 1, One, 1e-3},
                        {"chain", Chain, 200, 1, One, 1e-2},
                        {"chained Rosenbrock-like", ChainedRosenbrockLike, 100, 1, One, 2e-2},
                        {"chained Rosenbrock-like", ChainedRosenbrockLike, 1000, 1, One, 2e-2},
                        {"separable", Separable, 1000, 2, Fraction, 1e-2}};
  for (const Case &c : cases) {
    // Starts from zero, which the set-up test below also relies on.
    QorVector x0(c.n);
    QorMatrixSparseSymmetricLocked G;
    SetTridiagonal(c.n, &G);
    QorMinimizationLargeSparseNewton m;
    m(&x0, &G, c.f);
    // In every run here the result is false, including the one with a NaN objective.
    EXPECT_FALSE(m());
    QorVector x;
    const double f = m.GetSolution(&x);
    ASSERT_EQ(x.Size(), c.n);
    EXPECT_NEAR(f, c.fMin, 1e-4) << c.name << " " << c.n;
    for (int i = 1; i <= c.n; ++i)
      ASSERT_NEAR(x[i], c.xMin(i, c.n), c.pointTolerance) << c.name << " " << c.n << " " << i;
    // At least 3 iterations, and fewer than 5 n.
    EXPECT_GE(m.TotalIterations(), 3);
    EXPECT_LT(m.TotalIterations(), 5 * c.n);
  }
  // No run may print fatal text.
  EXPECT_EQ(TakeOutput().find("Fatal"), std::string::npos);
}

TEST_F(MinimizationLargeSparseNewtonTest, SetUpExchangesAndASecondSetUpHandsBack) {
  QorVector x0(10);
  QorMatrixSparseSymmetricLocked G;
  SetTridiagonal(10, &G);
  QorMinimizationLargeSparseNewton m;
  m(&x0, &G, Chain);
  // The set-up took the caller's vector and pattern, leaving both empty.
  EXPECT_EQ(x0.Size(), 0);
  EXPECT_EQ(G.Rows(), 0);
  QorVector x1(10);
  x1 = 0.5;
  QorMatrixSparseSymmetricLocked H;
  SetTridiagonal(10, &H);
  m(&x1, &H, Chain);
  EXPECT_EQ(x1.Size(), 10);
  // The vector handed back is the zero start point of the first set-up.
  EXPECT_EQ(x1[1], 0.0);  // the first start point
  EXPECT_EQ(H.Rows(), 10);
  // 9 entries for order 10: the n - 1 subdiagonal positions set by `SetTridiagonal`.
  EXPECT_EQ(H.Entries(), 9);

  QorVector wrong(9);
  // A start point of order 9 against a pattern of order 10 fails the dimension check and leaves
  // both objects as they were.
  m(&wrong, &H, Chain);  // a pattern of another order is refused, nothing exchanged
  EXPECT_EQ(wrong.Size(), 9);
  EXPECT_EQ(H.Rows(), 10);
  EXPECT_NE(TakeOutput().find("Dimension check failure"), std::string::npos);
}

TEST_F(MinimizationLargeSparseNewtonTest, ARunContinuesOnlyOnAProblemOfTheSameSize) {
  QorVector x0(10);
  QorMatrixSparseSymmetricLocked G;
  SetTridiagonal(10, &G);
  QorMinimizationLargeSparseNewton m;
  m(&x0, &G, Chain);
  m();
  const int afterFirst = m.TotalIterations();
  QorVector x1(10);
  QorMatrixSparseSymmetricLocked H;
  SetTridiagonal(10, &H);
  m(&x1, &H, Chain);
  m();
  // A new set-up of the same order continues from the current state, so the total keeps growing.
  EXPECT_GE(m.TotalIterations(), afterFirst + 1);  // kept counting from the current point
  QorVector x2(20);
  QorMatrixSparseSymmetricLocked K;
  SetTridiagonal(20, &K);
  // A set-up of another order still reaches the minimum 1 at order 20.
  m(&x2, &K, Chain);
  m();
  QorVector x;
  EXPECT_NEAR(m.GetSolution(&x), 1.0, 1e-4);
  EXPECT_EQ(x.Size(), 20);
  EXPECT_LT(m.TotalIterations(), afterFirst + 100);
}

TEST_F(MinimizationLargeSparseNewtonTest, AValueThatIsNotANumberEndsTheRun) {
  QorVector x0(50);
  QorMatrixSparseSymmetricLocked G;
  SetTridiagonal(50, &G);
  QorMinimizationLargeSparseNewton m;
  m(&x0, &G, NotANumber);
  EXPECT_FALSE(m());
  // A NaN objective ends the run after exactly 3 iterations.
  EXPECT_EQ(m.TotalIterations(), 3);
}

TEST_F(MinimizationLargeSparseNewtonTest, PrintOut) {
  QorVector x0(3);
  QorMatrixSparseSymmetricLocked G;
  SetTridiagonal(3, &G);
  QorMinimizationLargeSparseNewton m;
  m(&x0, &G, Chain);
  m.SetTrace(1);
  m();
  // Discards the trace printed while running, so only the printout is checked.
  TakeOutput();
  m.QorPrint();
  const std::string out = TakeOutput();
  EXPECT_EQ(
      out.rfind("\n============================================\nStarting point\n=============="
                "\nxOpt\nQorVector No.",
                0),
      0u);
  EXPECT_NE(out.find("\n\nFunction Value 1.0000"), std::string::npos);
  EXPECT_NE(out.find("\n======================\nNumber of threads: "), std::string::npos);
}

}  // namespace
