// Constrained least squares against independent oracles: the KKT system of the equality
// constraints, the normal equations of the weighted problem, and brute-force enumeration of the
// active sets of the non-negative, bounded and least-distance problems, all in long double.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

using ::testing::HasSubstr;

class LeastSquaresTest : public QorTest {};

using Column = std::vector<long double>;
using Dense = std::vector<Column>;  // 0-based rows

// M y = r by Gauss-Jordan with partial pivoting; false when a pivot vanishes.
bool SolveDense(Dense M, Column r, Column *y) {
  // The matrix and right-hand side are taken by value, so elimination never changes the caller's
  // copies. For n = 0 no loop runs and an empty y is returned with true.
  const size_t n = r.size();
  for (size_t k = 0; k < n; ++k) {
    size_t best = k;
    for (size_t i = k + 1; i < n; ++i)
      if (std::fabs(M[i][k]) > std::fabs(M[best][k])) best = i;
    // An absolute threshold: a column whose best remaining entry is below it is treated as
    // singular, and the enumerators then skip that active set.
    if (std::fabs(M[best][k]) < 1e-14L) return false;
    std::swap(M[k], M[best]);
    std::swap(r[k], r[best]);
    // Every other row is eliminated, above as well as below the pivot, so M ends diagonal and no
    // back-substitution is needed.
    for (size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      long double m = M[i][k] / M[k][k];
      // Starting at k is enough because row k is already zero in the columns before k.
      for (size_t j = k; j < n; ++j) M[i][j] -= m * M[k][j];
      r[i] -= m * r[k];
    }
  }
  y->resize(n);
  for (size_t i = 0; i < n; ++i) (*y)[i] = r[i] / M[i][i];
  return true;
}

QorMatrix Random(int rows, int columns, unsigned seed) {
  return QorMatrix(rows, columns, RandomMatrix(std::max(rows, columns), seed));
}

// Returns |A x - b|^2 in long double; A and b are 1-based while x is 0-based, hence x[j - 1].
long double SquaredResidual(const QorMatrix &A, const std::vector<long double> &x,
                            const QorVector &b) {
  long double sum = 0.0L;
  for (int i = 1; i <= A.Rows(); ++i) {
    long double r = -static_cast<long double>(b[i]);
    for (int j = 1; j <= A.Columns(); ++j) r += A[i][j] * x[j - 1];
    sum += r * r;
  }
  return sum;
}

// Copies a 1-based QorVector into the 0-based long double form that SquaredResidual expects.
std::vector<long double> AsLong(const QorVector &x) {
  std::vector<long double> v;
  for (int i = 1; i <= x.Size(); ++i) v.push_back(x[i]);
  return v;
}

// The least squares over box bounds by enumeration: every variable free, at its lower or at
// its upper bound (infinite bounds are never taken); the smallest residual among the feasible.
long double BestBoxedResidual(const QorMatrix &A, const QorVector &b, const QorVector &lo,
                              const QorVector &hi) {
  const int n = A.Columns();
  long double best = std::numeric_limits<long double>::infinity();
  // One pattern per base-3 code; with n at most 4 in these tests that is at most 81 patterns.
  int combinations = 1;
  for (int i = 0; i < n; ++i) combinations *= 3;
  for (int code = 0; code < combinations; ++code) {
    std::vector<int> state(n);
    // Base-3 digits give each variable's state: 0 free, 1 at lower, 2 at upper. For n = 2, code 5
    // gives digits 2, 1: variable 0 at its upper bound, variable 1 at its lower.
    for (int i = 0, c = code; i < n; ++i, c /= 3) state[i] = c % 3;
    std::vector<long double> x(n, 0.0L);
    std::vector<int> freeIndex;
    bool possible = true;
    for (int i = 0; i < n; ++i) {
      if (state[i] == 0) freeIndex.push_back(i);
      long double bound = state[i] == 1 ? lo[i + 1] : hi[i + 1];
      // A pattern that puts a variable on an infinite bound is dropped, so with hi infinite only
      // free or at-lo patterns remain.
      if (state[i] != 0 && std::isinf(bound)) possible = false;
      if (state[i] != 0) x[i] = bound;
    }
    if (!possible) continue;
    const size_t k = freeIndex.size();
    Dense M(k, Column(k, 0.0L));
    Column rhs(k, 0.0L), y;
    // Normal equations of the free variables with the fixed ones moved right: M = A_F^T A_F and
    // rhs = A_F^T (b - A_fixed x_fixed).
    for (size_t p = 0; p < k; ++p) {
      for (int r = 1; r <= A.Rows(); ++r) {
        long double fixed = b[r];
        for (int j = 0; j < n; ++j)
          if (state[j] != 0) fixed -= A[r][j + 1] * x[j];
        rhs[p] += A[r][freeIndex[p] + 1] * fixed;
        for (size_t q = 0; q < k; ++q)
          M[p][q] += static_cast<long double>(A[r][freeIndex[p] + 1]) * A[r][freeIndex[q] + 1];
      }
    }
    // A singular free block skips the pattern; with k = 0 every variable is fixed and nothing is
    // solved.
    if (k > 0 && !SolveDense(M, rhs, &y)) continue;
    for (size_t p = 0; p < k; ++p) x[freeIndex[p]] = y[p];
    bool feasible = true;
    for (int i = 0; i < n; ++i)
      if (x[i] < lo[i + 1] - 1e-12L || x[i] > hi[i + 1] + 1e-12L) feasible = false;
    // The tests only require the solver's residual to be no larger than this minimum plus a small
    // slack.
    if (feasible) best = std::min(best, SquaredResidual(A, x, b));
  }
  return best;
}

// Bounds are checked with 1e-13 slack; the index is streamed so a failure names the component.
void ExpectWithin(const QorVector &x, const QorVector &lo, const QorVector &hi) {
  for (int i = 1; i <= x.Size(); ++i) {
    EXPECT_GE(x[i], lo[i] - 1e-13) << i;
    EXPECT_LE(x[i], hi[i] + 1e-13) << i;
  }
}

QorVector Filled(int n, double value) {
  QorVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = value;
  return v;
}

TEST_F(LeastSquaresTest, NonNegativeLeastSquaresReachesTheBestActiveSet) {
  const double inf = std::numeric_limits<double>::infinity();
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // n runs 1 to 4; m is 6, except when seed is a multiple of 5, when m = n - 1, or 1 for n = 1.
    // For example, seed 5 gives n = 2, m = 1, and seed 20 gives n = 1, m = 1: underdetermined
    // systems.
    const int n = 1 + seed % 4, m = seed % 5 == 0 ? n - 1 + (n == 1) : 6;
    QorMatrix A = Random(m, n, seed);
    QorVector b = RandomVector(m, 100 + seed);
    QorVector x = NonNegativeLinearLeastSquares(A, b);
    ASSERT_EQ(x.Size(), n) << seed;
    // An infinite upper bound turns the box check and the enumeration into plain non-negativity.
    ExpectWithin(x, Filled(n, 0.0), Filled(n, inf));
    long double best = BestBoxedResidual(A, b, Filled(n, 0.0), Filled(n, inf));
    EXPECT_LE(SquaredResidual(A, AsLong(x), b), best + 1e-12L) << seed;
  }
  // No seed may make the solver print anything.
  EXPECT_EQ(Output(), "");
}

TEST_F(LeastSquaresTest, NonNegativeLeastSquaresCases) {
  QorMatrix I(2, 2, 1, 0, 0, 1);
  QorVector b(2, 1.0, -1.0);
  // The unconstrained solution (1, -1) has a negative second entry; clamping it to 0 leaves (1, 0)
  // exactly.
  EXPECT_EQ(Values(NonNegativeLinearLeastSquares(I, b)), (std::vector<double>{1.0, 0.0}));
  // Already non-negative: the plain least-squares solution.
  QorMatrix A(3, 2, 1, 0, 0, 1, 1, 1);
  // Rows e1, e2 and e1 + e2 with c = (1, 2, 3): the normal equations [[2,1],[1,2]] x = (4, 5) give
  // x = (1, 2), which fits every row.
  QorVector c(3, 1.0, 2.0, 3.0), x = NonNegativeLinearLeastSquares(A, c);
  EXPECT_NEAR(x[1], 1.0, 1e-14);
  EXPECT_NEAR(x[2], 2.0, 1e-14);
  // A duplicated column: its variable is 0 from the dependent column, with no step length to take.
  QorMatrix D(3, 3, 1, 1, 0, 2, 2, 1, 0, 0, 1);
  // Columns 1 and 2 are equal, so only their sum s is fixed. s = 1 fits rows 1 and 2, and row 3
  // asks for x3 = -1, so the non-negative optimum has x3 = 0.
  QorVector d(3, 1.0, 2.0, -1.0), y = NonNegativeLinearLeastSquares(D, d);
  // The huge upper bound makes ExpectWithin check non-negativity only.
  ExpectWithin(y, Filled(3, 0.0), Filled(3, 1e300));
  EXPECT_NEAR(y[1] + y[2], 1.0, 1e-14);
  EXPECT_EQ(y[3], 0.0);
}

TEST_F(LeastSquaresTest, BoundedLeastSquaresReachesTheBestActiveSet) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // n runs 1 to 4 against m = 5 to 7 rows, so each unbounded problem is overdetermined.
    const int n = 1 + seed % 4, m = 5 + seed % 3;
    QorMatrix A = Random(m, n, seed + 200);
    QorVector b = RandomVector(m, seed + 300);
    // Scaling b moves the unbounded solution away from the origin, so the small box around it
    // tends to make bounds active.
    for (int i = 1; i <= m; ++i) b[i] *= 4.0;
    QorVector lo = RandomVector(n, seed + 400), hi = RandomVector(n, seed + 500);
    for (int i = 1; i <= n; ++i) {
      lo[i] = -0.5 + 0.2 * lo[i];
      hi[i] = 0.5 + 0.2 * hi[i];
    }
    QorVector x = LinearLeastSquaresWithBounds(A, b, lo, hi);
    ASSERT_EQ(x.Size(), n) << seed;
    ExpectWithin(x, lo, hi);
    EXPECT_LE(SquaredResidual(A, AsLong(x), b), BestBoxedResidual(A, b, lo, hi) + 1e-12L) << seed;
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(LeastSquaresTest, BoundedLeastSquaresCases) {
  // Reversed bounds are exchanged in the caller's vectors.
  QorMatrix A(2, 1, 1, 1);
  // A is a column of ones with b = (8, 8), so the unbounded x is 8. With the bounds swapped to [0,
  // 5], x clamps to 5. lo and hi are changed in place.
  QorVector b(2, 8.0, 8.0), lo(1, 5.0), hi(1, 0.0);
  QorVector x = LinearLeastSquaresWithBounds(A, b, lo, hi);
  EXPECT_EQ(lo[1], 0.0);
  EXPECT_EQ(hi[1], 5.0);
  EXPECT_EQ(x[1], 5.0);
  // Fewer rows than columns: the minimum-norm solution, reported when it breaks a bound.
  QorMatrix W(1, 2, 1, 1);
  // One row x1 + x2 = 2: the minimum-norm solution (1, 1) lies inside [-5, 5], so nothing is
  // printed.
  QorVector c(1, 2.0), l2(2, -5.0, -5.0), h2(2, 5.0, 5.0);
  QorVector y = LinearLeastSquaresWithBounds(W, c, l2, h2);
  EXPECT_NEAR(y[1], 1.0, 1e-15);
  EXPECT_EQ(Output(), "");
  // Lowering the first upper bound to 0.5 puts the minimum-norm x1 = 1 outside the box. The
  // message is printed and the unbounded answer is still returned.
  h2[1] = 0.5;
  y = LinearLeastSquaresWithBounds(W, c, l2, h2);
  EXPECT_EQ(TakeOutput(), FatalText("The number of rows is lower than the number of columns"));
  EXPECT_NEAR(y[1], 1.0, 1e-15);
  // The weighted form is the bounded form of (W A, W b).
  QorMatrix B = Random(5, 3, 7);
  QorVector e = RandomVector(5, 8), l3 = Filled(3, -0.1), h3 = Filled(3, 0.1);
  // Exact equality is expected, so scaling the rows by the weights must give the same arithmetic
  // as the explicit products.
  QorMatrixDiagonal weights(5, 1.0, 2.0, 3.0, 0.5, 4.0);
  QorMatrix WB;
  QorVector We;
  Product(weights, B, &WB);
  Product(weights, e, &We);
  EXPECT_EQ(Values(WeightedLinearLeastSquaresWithBounds(B, e, weights, l3, h3)),
            Values(LinearLeastSquaresWithBounds(WB, We, l3, h3)));
}

// min |A x - b| subject to C x = d against the KKT system [A^T A C^T; C 0] [x; l] = [A^T b; d].
TEST_F(LeastSquaresTest, EqualityConstrainedLeastSquaresSolvesTheKKTSystem) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    // n runs 3 to 5, r = 1 + seed % (n - 1) stays between 1 and n - 1, and m = n + 2. For example,
    // seed 1 gives n = 4, r = 2, m = 6.
    const int n = 3 + seed % 3, r = 1 + seed % (n - 1), m = n + 2;
    QorMatrix A = Random(m, n, seed + 600), C = Random(r, n, seed + 700);
    QorVector b = RandomVector(m, seed + 800), d = RandomVector(r, seed + 900);
    QorVector x = LinearLeastSquaresWithEqualities(A, b, C, d);
    ASSERT_EQ(x.Size(), n);
    // The unknowns are x followed by r multipliers. The top-left block is A^T A, the off-diagonal
    // blocks are C^T and C, and the bottom-right block stays zero.
    Dense K(n + r, Column(n + r, 0.0L));
    Column rhs(n + r, 0.0L), solution;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j)
        for (int k = 1; k <= m; ++k) K[i][j] += static_cast<long double>(A[k][i + 1]) * A[k][j + 1];
      for (int k = 1; k <= m; ++k) rhs[i] += static_cast<long double>(A[k][i + 1]) * b[k];
      for (int k = 0; k < r; ++k) K[i][n + k] = K[n + k][i] = C[k + 1][i + 1];
    }
    for (int k = 0; k < r; ++k) rhs[n + k] = d[k + 1];
    // The random A of full column rank and C of full row rank are expected to make the KKT matrix
    // nonsingular.
    ASSERT_TRUE(SolveDense(K, rhs, &solution));
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(x[i], static_cast<double>(solution[i - 1]), 1e-12);
    // The handing-over form: the same x, C empty, d the minimum-norm solution of C x = d.
    QorMatrix C2(C);
    QorVector d2(d);
    // The pointer overload works on copies, so C and d stay intact for the LQ check below.
    QorVector x2 = LinearLeastSquaresWithEqualities(A, b, &C2, &d2);
    EXPECT_EQ(Values(x2), Values(x));
    EXPECT_EQ(C2.Rows(), 0);
    QorFactorizedLQ F(C);
    QorVector x0(d);
    Solve(F, &x0);
    EXPECT_EQ(Values(d2), Values(x0));
  }
  // A = I, b = 0: the minimum-norm solution of C x = d; C of full rank: its solution.
  QorMatrix I(3, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1), C(1, 3, 1, 2, 2);
  QorVector zero(3), d(1, 9.0);
  QorVector x = LinearLeastSquaresWithEqualities(I, zero, C, d);
  EXPECT_NEAR(x[1], 1.0, 1e-15);
  EXPECT_NEAR(x[2], 2.0, 1e-15);
  // A square diagonal C fixes x alone: diag(2, 4, 8) x = (2, 4, 8) gives x = (1, 1, 1) whatever
  // the objective.
  QorMatrix square(3, 3, 2, 0, 0, 0, 4, 0, 0, 0, 8);
  QorVector e(3, 2.0, 4.0, 8.0);
  std::vector<double> ones = Values(LinearLeastSquaresWithEqualities(I, zero, square, e));
  for (double v : ones) EXPECT_NEAR(v, 1.0, 1e-15);
}

TEST_F(LeastSquaresTest, WeightedLeastSquaresSolvesTheWeightedNormalEquations) {
  QorMatrix A = Random(6, 3, 11);
  QorVector b = RandomVector(6, 12);
  QorMatrixDiagonal W(6, 1.0, 10.0, 0.1, 3.0, 1.0, 7.0);
  QorVector x = WeightedLinearLeastSquares(A, b, W);
  Dense M(3, Column(3, 0.0L));
  Column rhs(3, 0.0L), y;
  for (int k = 1; k <= 6; ++k) {
    // The weights multiply rows of A and b, so the normal equations carry each weight squared.
    long double w2 = static_cast<long double>(W.GetValue(k)) * W.GetValue(k);
    for (int i = 0; i < 3; ++i) {
      rhs[i] += w2 * A[k][i + 1] * b[k];
      for (int j = 0; j < 3; ++j) M[i][j] += w2 * A[k][i + 1] * A[k][j + 1];
    }
  }
  ASSERT_TRUE(SolveDense(M, rhs, &y));
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(x[i], static_cast<double>(y[i - 1]), 1e-12);
}

// The least norm under G x >= h by enumeration: for each set S of active rows, x = G_S^T l
// with G_S G_S^T l = h_S; the smallest feasible norm.
long double BestLeastDistance(const QorMatrix &G, const QorVector &h) {
  const int m = G.Rows(), n = G.Columns();
  long double best = std::numeric_limits<long double>::infinity();
  // One subset per bitmask; with m at most 4 that is at most 16 subsets. The empty subset gives x
  // = 0.
  for (int set = 0; set < (1 << m); ++set) {
    std::vector<int> S;
    for (int i = 0; i < m; ++i)
      if (set & (1 << i)) S.push_back(i + 1);
    const size_t k = S.size();
    Dense M(k, Column(k, 0.0L));
    Column rhs(k), l;
    // rhs = h_S and M is the Gram matrix G_S G_S^T.
    for (size_t p = 0; p < k; ++p) {
      rhs[p] = h[S[p]];
      for (size_t q = 0; q < k; ++q)
        for (int j = 1; j <= n; ++j) M[p][q] += static_cast<long double>(G[S[p]][j]) * G[S[q]][j];
    }
    // Multipliers of either sign are accepted. A candidate counts only if it satisfies every row
    // of G x >= h within 1e-12.
    if (k > 0 && !SolveDense(M, rhs, &l)) continue;
    std::vector<long double> x(n, 0.0L);
    for (size_t p = 0; p < k; ++p)
      for (int j = 1; j <= n; ++j) x[j - 1] += G[S[p]][j] * l[p];
    bool feasible = true;
    long double norm = 0.0L;
    for (int i = 1; i <= m; ++i) {
      long double g = 0.0L;
      for (int j = 1; j <= n; ++j) g += G[i][j] * x[j - 1];
      if (g < h[i] - 1e-12L) feasible = false;
    }
    // norm holds the squared norm, so it is compared with Dot(x, x).
    for (long double v : x) norm += v * v;
    if (feasible) best = std::min(best, norm);
  }
  // Infinity means no subset gave a feasible point; the test reads that as an incompatible system.
  return best;
}

TEST_F(LeastSquaresTest, LeastDistanceProgrammingFindsTheShortestFeasiblePoint) {
  QorMatrix one(1, 1, 1.0);
  QorVector h1(1, 1.0);
  // A single row x >= 1: the shortest feasible point is 1.
  EXPECT_NEAR(LeastDistanceProgramming(one, h1)[1], 1.0, 1e-15);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const int n = 2 + seed % 2, m = 2 + seed % 3;
    QorMatrix G = Random(m, n, seed + 1000);
    QorVector h = RandomVector(m, seed + 1100);
    QorVector x = LeastDistanceProgramming(G, h);
    const long double best = BestLeastDistance(G, h);
    // With no feasible candidate, an empty result and the incompatibility message are expected
    // instead of a point.
    if (std::isinf(best)) {
      EXPECT_EQ(x.Size(), 0) << seed;
      EXPECT_EQ(TakeOutput(),
                FatalText("Incompatible system in LeastDistanceProgramming function"));
      continue;
    }
    ASSERT_EQ(x.Size(), n) << seed;
    QorVector g = G * x;
    for (int i = 1; i <= m; ++i) EXPECT_GE(g[i], h[i] - 1e-12) << seed;
    ExpectRelClose(Dot(x, x), static_cast<double>(best), 1e-13, "squared norm");
  }
  // With bounds: the bounds as rows of G.
  QorMatrix G = Random(2, 3, 1200);
  QorVector h = RandomVector(2, 1201), lo(3, -0.2, 0.1, -1.0), hi(3, 0.3, 0.9, 1.0);
  QorVector x = LeastDistanceProgramming(lo, hi, G, h);
  // Eight rows: the two of G, then x_i >= lo_i, then -x_i >= -hi_i, so the brute force sees the
  // box as ordinary constraints.
  QorMatrix all(8, 3);
  QorVector hAll(8);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 3; ++j) all[i][j] = G[i][j];
    hAll[i] = h[i];
  }
  for (int i = 1; i <= 3; ++i) {
    all[2 + i][i] = 1.0;
    hAll[2 + i] = lo[i];
    all[5 + i][i] = -1.0;
    hAll[5 + i] = -hi[i];
  }
  ExpectWithin(x, lo, hi);
  ExpectRelClose(Dot(x, x), static_cast<double>(BestLeastDistance(all, hAll)), 1e-13, "norm");
  EXPECT_EQ(Output(), "");
}

TEST_F(LeastSquaresTest, IncompatibleAndMisshapenInputsAreReported) {
  // The rows x >= 1 and -x >= 0 together ask for x >= 1 and x <= 0.
  QorMatrix G(2, 1, 1.0, -1.0);
  QorVector h(2, 1.0, 0.0);
  EXPECT_EQ(LeastDistanceProgramming(G, h).Size(), 0);
  EXPECT_EQ(TakeOutput(), FatalText("Incompatible system in LeastDistanceProgramming function"));
  QorVector none;
  // Empty bound vectors are rejected before any solve.
  LeastDistanceProgramming(none, none, G, h);
  EXPECT_EQ(TakeOutput(), FatalText("xMin with zero dimensions"));
  QorMatrix A(3, 2);
  // b has 2 entries against 3 rows of A.
  QorVector b(2);
  EXPECT_EQ(NonNegativeLinearLeastSquares(A, b).Size(), 0);
  EXPECT_EQ(TakeOutput(), FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: "
                                    "NonNegativeLinearLeastSquares"));
  QorMatrix X;
  SolveSquare(QorMatrix(2, 3), b, &X);
  EXPECT_EQ(TakeOutput(),
            FatalText("\n\nERROR!!!\n\nDimension check failure\n\nFunction: SolveSquare"));
}

// Row i of X solves the square system of rows 1 .. n-1 and row n-1+i.
TEST_F(LeastSquaresTest, SolveSquareSolvesEachSquareSystem) {
  // With m = 7 and n = 4, X gets m - n + 1 = 4 rows.
  const int m = 7, n = 4;
  QorMatrix A = Random(m, n, 1300);
  QorVector b = RandomVector(m, 1301);
  QorMatrix X;
  SolveSquare(A, b, &X);
  ASSERT_EQ(X.Rows(), m - n + 1);
  ASSERT_EQ(X.Columns(), n);
  for (int i = 1; i <= m - n + 1; ++i) {
    QorMatrix square(n, n);
    QorVector rhs(n);
    for (int k = 1; k <= n; ++k) {
      // The first n - 1 rows are shared by every system. For example, system 1 uses rows 1 to 4
      // and system 4 uses rows 1, 2, 3 and 7.
      int row = k < n ? k : n - 1 + i;
      for (int j = 1; j <= n; ++j) square[k][j] = A[row][j];
      rhs[k] = b[row];
    }
    QorVector x = X.GetRow(i), r = square * x - rhs;
    EXPECT_LT(r.NormInfinity(), 1e-13) << i;
  }
  // n x n: one row, the solution of A x = b; X may be A itself.
  QorMatrix S = Random(3, 3, 1302);
  // x is solved from S before SolveSquare overwrites S with its own result, so the order of these
  // calls matters.
  QorVector c = RandomVector(3, 1303), x(c);
  Solve(S, &x);
  SolveSquare(S, c, &S);
  // The dependent row's message is silenced for the run only.
  EXPECT_EQ(qorPrintFlag, 'Y');
  ASSERT_EQ(S.Rows(), 1);
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(S[1][j], x[j], 1e-13);
  EXPECT_EQ(Output(), "");
}

}  // namespace
