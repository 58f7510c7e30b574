/*
 * Builds QorMatrixSparseSymmetricLocked matrices from a diagonal plus lists of strictly lower
 * entries, and checks each operation against a result found another way. Products are compared
 * with a dense long-double product, and difference gradients and Hessians with a known quadratic.
 * Diagonals, band counts and envelopes are compared with hand counts, orderings with fixed
 * permutations, and both conjugate gradient solvers with the known solution or the recomputed
 * residual. Pattern keeps a matrix as plain lists, so the same lists can build several matrices
 * and a dense copy. Failure paths are checked through the text TakeOutput collects, compared with
 * FatalText of the expected pieces.
 */
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class MatrixSparseSymmetricLockedTest : public QorTest {};

using Locked = QorMatrixSparseSymmetricLocked;

// Pieces of the expected error text; most fatal messages here join the class line, the kind of
// failure and the function or operator name.
const std::string classText = "class QorMatrixSparseSymmetricLocked\n";
const std::string dimensionMessage = "\nDimension check failure\n";
// Expected exactly as it stands, without FatalText, when a solve meets curvature that is not
// positive.
const std::string notDefinite = "\nWarning!!\nNon positive definite matrix";

// A pattern given as lists, built into a matrix (which empties the lists).
struct Pattern {
  std::vector<double> diagonal;
  std::vector<int> rows, columns;
  std::vector<double> values;

  // Copies each list into a temporary library vector and hands the four to operator(). Those
  // temporaries are what the matrix takes over and empties, so a const Pattern can build any
  // number of matrices.
  void Build(Locked *A) const {
    QorVector d(static_cast<int>(diagonal.size()), diagonal.data());
    QorVectorInt r(static_cast<int>(rows.size()), rows.data());
    QorVectorInt c(static_cast<int>(columns.size()), columns.data());
    QorVector v(static_cast<int>(values.size()), values.data());
    (*A)(&d, &r, &c, &v);
  }
  // The same matrix as a dense table, for reference products.
  std::vector<std::vector<double>> Dense() const {
    const size_t n = diagonal.size();
    // Row and column 0 stay unused, so a[i][j] is indexed from 1 like the library's vectors.
    std::vector<std::vector<double>> a(n + 1, std::vector<double>(n + 1, 0.0));
    for (size_t i = 1; i <= n; ++i) a[i][i] = diagonal[i - 1];
    for (size_t k = 0; k < rows.size(); ++k) {
      // Each entry goes into both triangles and adds rather than sets, so a pair repeated in a
      // random pattern counts twice, as the product test expects of the matrix. For example,
      // order5's (3,2)=5 puts 5 at a[3][2] and at a[2][3].
      a[rows[k]][columns[k]] += values[k];
      a[columns[k]][rows[k]] += values[k];
    }
    return a;
  }
};

// The ten-variable test system of the sparse minimization example: its solution is all ones.
const Pattern testSystem = {{20, 21, 22, 23, 24, 25, 26, 27, 28, 29},
                            {2, 3, 4, 5, 6, 7, 8, 9, 10, 4, 5, 6, 7, 8, 9, 10},
                            {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7},
                            {9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1}};
// Equals A times the all-ones vector, row by row: row 1 is 20 + 9 (entry (2,1)) + 1 (entry (4,1))
// = 30.
const QorVector testRightHandSide(10, 30., 39., 38., 38., 37., 36., 35., 33., 32., 31.);

// Order 5 with entries (3,2)=5, (4,2)=2, (5,1)=6 and (4,1)=1; the diagonal, band, envelope and
// ordering checks below are worked from these four.
const Pattern order5 = {{1, 2, 3, 4, 5}, {3, 4, 5, 4}, {2, 2, 1, 1}, {5, 2, 6, 1}};
// Order 13 with 22 lower entries, used for the Cuthill-McKee order and its envelope sums.
const Pattern order13 = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
    {5, 5, 6, 7, 7, 7, 8, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12, 12, 12, 12, 13},
    {2, 3, 4, 2, 3, 5, 3, 4, 6, 3, 5, 8, 2, 5, 7, 2, 3, 5, 7, 8, 10, 1},
    {1, 2, 4, 2, 3, 6, 6, 4, 6, 4, 3, 4, 7, 1, 6, 4, 2, 5, 7, 8, 6, 5}};

// A random pattern of order n with about 3 n entries (repeated pairs included).
Pattern RandomPattern(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Pattern p;
  // The diagonal is random in [-1, 1), so these matrices may be indefinite; they serve only the
  // product and ordering checks.
  for (int i = 1; i <= n; ++i) p.diagonal.push_back(value(random));
  for (int k = 0; k < 3 * n; ++k) {
    // Row in 2..n and column in 1..row-1, so every entry lies strictly below the diagonal and
    // inside the order. n must be at least 2, since n-1 is a divisor. With n = 2, all six entries
    // land on (2,1).
    const int r = 2 + static_cast<int>(random() % (n - 1));
    p.rows.push_back(r);
    p.columns.push_back(1 + static_cast<int>(random() % (r - 1)));
    p.values.push_back(value(random));
  }
  return p;
}

// The five-point Laplacian on a k x k grid, row by row.
Pattern Laplacian(int k) {
  Pattern p;
  p.diagonal.assign(static_cast<size_t>(k) * k, 4.0);
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j) {
      // Nodes run row by row from 1. For k = 3, node 5 (i = 2, j = 2) gets -1 at (5,4) to its left
      // and at (5,2) above, giving 2k(k-1) off-diagonal entries in all.
      const int node = (i - 1) * k + j;
      if (j > 1) p.rows.push_back(node), p.columns.push_back(node - 1), p.values.push_back(-1);
      if (i > 1) p.rows.push_back(node), p.columns.push_back(node - k), p.values.push_back(-1);
    }
  return p;
}

// True when p holds each of 1..size exactly once; a value out of range or seen twice fails, and an
// empty list passes.
bool IsPermutation(const std::vector<int> &p) {
  std::vector<char> seen(p.size() + 1, 0);
  for (int i : p) {
    if (i < 1 || i > static_cast<int>(p.size()) || seen[i]) return false;
    seen[i] = 1;
  }
  return true;
}

TEST_F(MatrixSparseSymmetricLockedTest, SetUpTakesTheVectorsOverAndRefusesBadLists) {
  QorVector d(5, 1., 2., 3., 4., 5.), v(4, 5., 2., 6., 1.);
  QorVectorInt r(4, 3, 4, 5, 4), c(4, 2, 2, 1, 1);
  Locked A(&d, &r, &c, &v);
  EXPECT_EQ(A.Rows(), 5);
  EXPECT_EQ(A.Columns(), 5);
  EXPECT_EQ(A.Entries(), 4);
  // The matrix has taken over all four vectors, leaving each one empty.
  EXPECT_EQ(d.Size() + r.Size() + c.Size() + v.Size(), 0);

  // c2 is one entry short of r2, so the call fails before anything is taken over, and B stays of
  // order 0.
  QorVector d2(5), v2(4);
  QorVectorInt r2(4, 3, 4, 5, 4), c2(3, 2, 2, 1);
  Locked B;
  B(&d2, &r2, &c2, &v2);
  EXPECT_EQ(TakeOutput(), FatalText(classText + dimensionMessage + "\nFunction: operator()"));
  EXPECT_EQ(B.Rows(), 0);
  EXPECT_EQ(r2.Size(), 4);  // nothing was exchanged

  // An entry on or above the diagonal, or beyond the order, would be indexed unchecked.
  for (const auto &entry : std::vector<std::pair<int, int>>{{3, 3}, {2, 3}, {6, 1}, {2, 0}}) {
    QorVector d3(5), v3(1, 1.);
    QorVectorInt r3(1, entry.first), c3(1, entry.second);
    B(&d3, &r3, &c3, &v3);
    EXPECT_EQ(TakeOutput(),
              FatalText(classText + "\nIndex out of range\n" + "\nFunction: operator()"));
    EXPECT_EQ(B.Entries(), 0);
  }
}

TEST_F(MatrixSparseSymmetricLockedTest, ProductEqualsTheDenseProduct) {
  for (int n : {2, 7, 40}) {
    const Pattern p = RandomPattern(n, 11u + n);
    Locked A;
    p.Build(&A);
    QorVector x(n);
    for (int i = 1; i <= n; ++i) x[i] = std::sin(i);
    const auto a = p.Dense();
    QorVector y = A * x;
    ASSERT_EQ(y.Size(), n);
    for (int i = 1; i <= n; ++i) {
      long double expected = 0;
      // Reference row i, summed in long double from the dense copy and rounded once for the
      // comparison.
      for (int j = 1; j <= n; ++j) expected += static_cast<long double>(a[i][j]) * x[j];
      EXPECT_NEAR(y[i], static_cast<double>(expected), 1e-13) << n << " " << i;
    }
    Product(A, x, &x);  // the input read whole before it is overwritten
    // The aliased call must reproduce y bit for bit, not only within the tolerance above.
    for (int i = 1; i <= n; ++i) EXPECT_EQ(x[i], y[i]);
  }
  Locked A;
  order5.Build(&A);
  QorVector y;
  // A length-4 vector against order 5 must fail, naming the Product operator.
  Product(A, QorVector(4), &y);
  EXPECT_EQ(TakeOutput(), FatalText(classText + dimensionMessage + "\nOperator: Product"));
}

// The quadratic 0.5 x.Ax - b.x of the test system.
double Quadratic(QorVector &x) {
  // Built on the first call, while its order is still 0, and reused by every later call.
  static Locked A;
  if (A.Rows() == 0) testSystem.Build(&A);
  QorVector Ax = A * x;
  double f = 0;
  // f = 0.5 x.Ax - b.x has gradient Ax - b and Hessian A, the values the difference tests expect.
  for (int i = 1; i <= x.Size(); ++i) f += 0.5 * x[i] * Ax[i] - testRightHandSide[i] * x[i];
  return f;
}

TEST_F(MatrixSparseSymmetricLockedTest, DifferenceHessianOfAQuadraticReproducesItsMatrix) {
  // Same positions as the test system with every value zero, so any value H ends with comes from
  // the differences.
  Pattern zero = testSystem;
  zero.diagonal.assign(10, 0.0);
  zero.values.assign(16, 0.0);
  for (const double shift : {0.0, 3.0}) {
    Locked H;
    zero.Build(&H);
    QorVector x(10);
    // Expands at 0 and at all threes; for a quadratic both points must give the same Hessian.
    x = shift;
    const QorVector x0(x);
    H.CentralGradientAndHessian(x, Quadratic(x), Quadratic);
    // x is perturbed inside the call and must come back unchanged, bit for bit.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(x[i], x0[i]);
    QorVector g, d;
    H.GetGradient(&g);
    H.GetDiagonal(0, &d);
    Locked A;
    testSystem.Build(&A);
    const QorVector expectedGradient = A * x0 - testRightHandSide;
    for (int i = 1; i <= 10; ++i) {
      // The gradient tolerance grows with the size of the expected value.
      EXPECT_NEAR(g[i], expectedGradient[i], 1e-6 * (1 + std::fabs(expectedGradient[i])));
      EXPECT_NEAR(d[i], testSystem.diagonal[i - 1], 1e-4);
    }
    // Compares sub-diagonals 1 and 3, of 9 and 7 elements, with the matrix's own.
    for (int k : {1, 3}) {
      QorVector hk, ak;
      H.GetDiagonal(k, &hk);
      A.GetDiagonal(k, &ak);
      ASSERT_EQ(hk.Size(), 10 - k);
      for (int i = 1; i <= 10 - k; ++i) EXPECT_NEAR(hk[i], ak[i], 1e-4) << k << " " << i;
    }
  }
}

TEST_F(MatrixSparseSymmetricLockedTest, ForwardGradientOfAQuadratic) {
  Locked A;
  testSystem.Build(&A);
  QorVector x(10), g;
  // At x = 0 the gradient is -b. One-sided differences carry an error of first order in the step,
  // hence the loose 1e-2.
  A.ForwardGradient(x, Quadratic(x), Quadratic);
  A.GetGradient(&g);
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(g[i], -testRightHandSide[i], 1e-2);
}

TEST_F(MatrixSparseSymmetricLockedTest, DiagonalsBandAndEnvelope) {
  Locked A;
  order5.Build(&A);
  QorVector below, above;
  // Diagonal 1 below holds (2,1), (3,2), (4,3), (5,4) = 0, 5, 0, 0; diagonal -1 above must match
  // by symmetry.
  A.GetDiagonal(1, &below);
  A.GetDiagonal(-1, &above);
  EXPECT_EQ(Values(below), Values(above));
  EXPECT_EQ(Values(below), (std::vector<double>{0, 5, 0, 0}));
  // Diagonal 3 holds (4,1)=1 and (5,2)=0.
  A.GetDiagonal(3, &below);
  EXPECT_EQ(Values(below), (std::vector<double>{1, 0}));
  TakeOutput();
  // Order 5 has no diagonal 5, so this call must fail.
  A.GetDiagonal(5, &below);
  EXPECT_EQ(TakeOutput(), FatalText(classText + dimensionMessage + "GetDiagonal"));

  // Counts lower entries whose row minus column is at most the band. The distances are 1, 2, 4 and
  // 3, so band 3 counts 3 and band 4 counts all 4.
  EXPECT_EQ(A.CountInsideBand(3), 3);
  EXPECT_EQ(A.CountInsideBand(4), 4);
  QorVectorInt env;
  A.LowerEnvelope(&env);
  // Row i minus its first nonzero column, or 0 for a row with none: row 4 starts at column 1,
  // giving 3.
  EXPECT_EQ(Values(env), (std::vector<int>{0, 0, 1, 3, 4}));
  EXPECT_EQ(env.SumOfElements(), 8);
  Locked empty;
  EXPECT_EQ(empty.CountInsideBand(2), 0);
}

TEST_F(MatrixSparseSymmetricLockedTest, OrderingsMatchTheReferenceAndRenumberThePattern) {
  Locked A;
  order5.Build(&A);
  QorVectorInt order, env;
  // order[k] names the old node placed at position k. 5, 1, 4, 2, 3 turns the edges 5-1, 4-1, 4-2,
  // 3-2 into the path 1-2-3-4-5.
  A.ReverseCuthillMcKeeOrdering(&order);
  EXPECT_EQ(Values(order), (std::vector<int>{5, 1, 4, 2, 3}));
  const QorVector x(5, 1., -2., 3., 0.5, 7.);
  const QorVector y = A * x;
  A.Reorder(order);
  A.LowerEnvelope(&env);
  // Along the path each row reaches only its neighbour, so every row after the first has envelope
  // 1.
  EXPECT_EQ(Values(env), (std::vector<int>{0, 1, 1, 1, 1}));
  // The renumbered matrix maps the renumbered vector to the renumbered product.
  QorVector xNew(x), yNew(y);
  Reorder(&xNew, order);
  Reorder(&yNew, order);
  EXPECT_EQ(Values(A * xNew), Values(yNew));
  TakeOutput();
  A.QorPrint();
  char expected[200];
  // Two printed entries: old (3,2)=5 is now (5,4), and old (4,2)=2 is now (4,3), each as row,
  // column and value in the print's field widths.
  std::snprintf(expected, sizeof expected, "\n%5d %5d    %22.14e\n%5d %5d    %22.14e", 5, 4, 5., 4,
                3, 2.);
  EXPECT_NE(TakeOutput().find(expected), std::string::npos);

  Locked B;
  order13.Build(&B);
  B.LowerEnvelope(&env);
  EXPECT_EQ(env.SumOfElements(), 58);
  B.CuthillMcKeeOrdering(&order);
  EXPECT_EQ(Values(order), (std::vector<int>{1, 13, 4, 6, 9, 8, 3, 10, 12, 5, 7, 2, 11}));
  B.Reorder(order);
  B.LowerEnvelope(&env);
  // The Cuthill-McKee renumbering cuts the envelope sum from 58 to 23.
  EXPECT_EQ(env.SumOfElements(), 23);

  // A list of the right length whose values are not 1..13 is refused as out of range; a list of
  // the wrong length as a dimension failure.
  B.Reorder(QorVectorInt(13));
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nIndex out of range\n\nFunction: Reorder"));
  B.Reorder(QorVectorInt(3, 1, 2, 3));
  EXPECT_EQ(TakeOutput(), FatalText(classText + dimensionMessage + "\nFunction: Reorder"));
}

TEST_F(MatrixSparseSymmetricLockedTest, OrderingTiesAndComponents) {
  // Two paths 1-4 and 2-5-3, and node 6 alone: the lone node has the least degree and starts,
  // then each component from its lowest node of least degree.
  const Pattern p = {{1, 1, 1, 1, 1, 1}, {4, 5, 5}, {1, 2, 3}, {1, 1, 1}};
  Locked A;
  p.Build(&A);
  QorVectorInt order;
  // Degrees are 1 for nodes 1 to 4, 2 for node 5 and 0 for node 6.
  A.CuthillMcKeeOrdering(&order);
  EXPECT_EQ(Values(order), (std::vector<int>{6, 1, 4, 2, 5, 3}));
  for (int n : {9, 50}) {
    Locked B;
    RandomPattern(n, 3u * n).Build(&B);
    // Random patterns of order 9 and 50 only have to yield a permutation.
    B.ReverseCuthillMcKeeOrdering(&order);
    EXPECT_TRUE(IsPermutation(Values(order)));
  }
}

TEST_F(MatrixSparseSymmetricLockedTest, ConjugateGradientSolvesTheTestSystem) {
  Locked A;
  testSystem.Build(&A);
  // Ten iterations, the order, with a tolerance too tight to meet, so the solver stops at its
  // limit.
  A.SetMaxIterations(10);
  A.SetTolerance(1e-15);
  QorVector x, history;
  const int status = ConjugateGradient(A, testRightHandSide, &x, &history);
  EXPECT_EQ(status, 0);  // r.r is still about 1e-12 after ten iterations
  ASSERT_EQ(history.Size(), 10);
  // The first history value is r.r at the start, which from x = 0 is b.b: 30² + 39² + ... + 31² =
  // 12273.
  EXPECT_EQ(history[1], 12273);  // b.b
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(x[i], 1.0, 1e-10);

  A.SetMaxIterations(0);  // the order, 10, again
  QorVector y;
  EXPECT_EQ(ConjugateGradient(A, testRightHandSide, &y, nullptr), 0);
  // A limit of 0 takes the order, so this run repeats the one above bit for bit.
  EXPECT_EQ(Values(y), Values(x));
  A.SetMaxIterations(30);
  y = 1.0;  // the start is the solution: r.r is 0 at once
  // Status 1 when the start already meets the tolerance.
  EXPECT_EQ(ConjugateGradient(A, testRightHandSide, &y, nullptr), 1);
  QorVector b(testRightHandSide);
  const int aliased = ConjugateGradient(A, b, &b, nullptr);  // starts from b itself
  // More than one step, since b as a start is not the solution.
  EXPECT_GT(aliased, 1);
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(b[i], 1.0, 1e-12);
  QorVector zero(10), z(10);
  // A zero right side from a zero start stops at once, with status 1.
  EXPECT_EQ(ConjugateGradient(A, zero, &z, nullptr), 1);
  // None of these runs may print anything.
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixSparseSymmetricLockedTest, ConjugateGradientOnTheLaplacianByResidual) {
  const int k = 30, n = k * k;
  Locked A;
  Laplacian(k).Build(&A);
  QorVector b(n), x;
  for (int i = 1; i <= n; ++i) b[i] = std::cos(0.1 * i);
  // 900 unknowns; success is judged by the residual A x - b recomputed afterwards.
  const int status = ConjugateGradient(A, b, &x, nullptr);
  EXPECT_GT(status, 0);
  const QorVector r = A * x - b;
  EXPECT_LT(r.Norm2(), 1e-7 * b.Norm2());
}

TEST_F(MatrixSparseSymmetricLockedTest, PreconditionedConjugateGradientSolvesTheTestSystem) {
  Locked A;
  testSystem.Build(&A);
  A.SetMaxIterations(10);
  A.SetTolerance(1e-15);
  QorVector x, history;
  // A tridiagonal band as preconditioner gives status 8 on the test system.
  EXPECT_EQ(PreconditionedConjugateGradient(A, 1, testRightHandSide, &x, &history), 8);
  EXPECT_EQ(history[1], 12273);
  EXPECT_EQ(history[9], 0.0);  // not reached
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(x[i], 1.0, 1e-10);
  // With the whole matrix as its band, the preconditioner is the inverse: one step.
  QorVector y;
  EXPECT_EQ(PreconditionedConjugateGradient(A, 9, testRightHandSide, &y, nullptr), 2);
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(y[i], 1.0, 1e-13);
  QorVector b(testRightHandSide);
  A.SetMaxIterations(30);
  // Band 0 keeps only the diagonal; b serves as both right side and start.
  EXPECT_GT(PreconditionedConjugateGradient(A, 0, b, &b, nullptr), 0);
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(b[i], 1.0, 1e-10);
  EXPECT_EQ(TakeOutput(), "");
  // Bands below 0, or at or past the order 10, are refused with -1 and a dimension message.
  for (int m : {-1, 10}) {
    EXPECT_EQ(PreconditionedConjugateGradient(A, m, testRightHandSide, &y, nullptr), -1);
    EXPECT_EQ(TakeOutput(), FatalText(classText + dimensionMessage +
                                      "\nFunction: PreconditionedConjugateGradient"));
  }
}

TEST_F(MatrixSparseSymmetricLockedTest, PreconditionedConjugateGradientAgainstTheBandSolution) {
  // The Laplacian of a 1 x n grid is tridiagonal: the band solve gives its solution directly.
  const int n = 60;
  // Diagonal 2.5 with -1 beside it lies wholly within band 1, so the band preconditioner is its
  // exact inverse and the status is 2.
  Pattern chain;
  chain.diagonal.assign(n, 2.5);
  for (int i = 2; i <= n; ++i)
    chain.rows.push_back(i), chain.columns.push_back(i - 1), chain.values.push_back(-1);
  Locked A;
  chain.Build(&A);
  QorVector b(n);
  for (int i = 1; i <= n; ++i) b[i] = 1.0 / i;
  // The same tridiagonal matrix in band storage, factorized and solved directly for the reference.
  QorFactorizedSymmetricBand F(n, n, 1);
  F.SetDiagonal(0, 2.5);
  F.SetDiagonal(1, -1.0);
  QorVector expected;
  Solve(F, b, &expected);
  QorVector x;
  EXPECT_EQ(PreconditionedConjugateGradient(A, 1, b, &x, nullptr), 2);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(x[i], expected[i], 1e-13);

  const int k = 30;
  Locked L;
  Laplacian(k).Build(&L);
  QorVector c(k * k), y;
  for (int i = 1; i <= k * k; ++i) c[i] = std::cos(0.1 * i);
  // On the grid, band 1 holds only the left-right couplings; the ones at distance 30 lie outside
  // it, so more steps are needed and the residual decides.
  EXPECT_GT(PreconditionedConjugateGradient(L, 1, c, &y, nullptr), 0);
  EXPECT_LT((L * y - c).Norm2(), 1e-7 * c.Norm2());
}

TEST_F(MatrixSparseSymmetricLockedTest, IndefiniteOrFailingSolvesEndWithAFailure) {
  // Diagonal 1 and -1 with no off-diagonal entries.
  const Pattern indefinite = {{1, -1}, {}, {}, {}};
  Locked A;
  indefinite.Build(&A);
  QorVector x;
  // From x = 0, r = p = (0,1) and p.Ap = -1, so the first step already fails.
  EXPECT_EQ(ConjugateGradient(A, QorVector(2, 0., 1.), &x, nullptr), -1);
  EXPECT_EQ(TakeOutput(), notDefinite);
  const Pattern withNaN = {{1, NAN}, {}, {}, {}};
  Locked B;
  withNaN.Build(&B);
  // p.Ap = 1 + NaN is NaN, which must also count as not positive.
  EXPECT_EQ(ConjugateGradient(B, QorVector(2, 1., 1.), &x, nullptr), -1);
  EXPECT_EQ(TakeOutput(), notDefinite);
  // A right side of the wrong length fails before any step.
  EXPECT_EQ(ConjugateGradient(B, QorVector(3), &x, nullptr), -1);
  EXPECT_EQ(TakeOutput(),
            FatalText(classText + dimensionMessage + "\nFunction: ConjugateGradient"));
}

}  // namespace
