#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

class FactorizedSparseGaussTest : public QorTest {};

const std::string gaussClass = "QorFactorizedSparseGauss class\n";
const std::string destroyed = FatalText(gaussClass + "QorMatrix Destroyed");

QorMatrixSparse Sparse(const QorMatrix &D) {
  QorMatrixSparse A;
  A = D;
  return A;
}

// A random nonsingular pattern: random couplings of about the given density on a diagonal that
// may be small, so that pivoting and ordering both matter.
QorMatrix RandomSystem(int n, double density, unsigned seed) {
  QorMatrix D = RandomSparseMatrix(n, n, density, seed);
  QorVector d = RandomVector(n, seed + 1);
  for (int i = 1; i <= n; ++i) D[i][i] = 5.0 * n * density * d[i] + (d[i] < 0 ? -1.0 : 1.0);
  return D;
}

// The five-point Laplacian on a k x k grid.
QorMatrixSparse Laplacian(int k) {
  QorMatrixSparse A(k * k, k * k);
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      int i = r * k + c + 1;
      A(i, i) = 4.0;
      if (c > 0) A(i, i - 1) = -1.0;
      if (c < k - 1) A(i, i + 1) = -1.0;
      if (r > 0) A(i, i - k) = -1.0;
      if (r < k - 1) A(i, i + k) = -1.0;
    }
  return A;
}

// ||A x - b|| / (||A|| ||x||), infinity norms, A^T when transposed.
double ResidualRatio(const QorMatrix &A, const QorVector &x, const QorVector &b,
                     bool transposed = false) {
  QorVector r;
  if (transposed)
    TProduct(A, x, &r);
  else
    Product(A, x, &r);
  r -= b;
  double norm = 0.0;
  for (int i = 1; i <= A.Rows(); ++i) {
    double sum = 0.0;
    for (int j = 1; j <= A.Columns(); ++j) sum += std::fabs(transposed ? A[j][i] : A[i][j]);
    norm = std::max(norm, sum);
  }
  return r.NormInfinity() / (norm * x.NormInfinity());
}

// The multipliers are kept in single precision, which limits the solves to about 1e-6; the
// one-shot solve keeps double multipliers.
TEST_F(FactorizedSparseGaussTest, SolvesAgreeWithTheDenseSolution) {
  for (auto [n, density] : std::vector<std::tuple<int, double>>{
           {1, 1.0}, {2, 1.0}, {5, 0.4}, {12, 0.25}, {30, 0.1}, {60, 0.08}}) {
    QorMatrix D = RandomSystem(n, density, 3 * n);
    QorVector b = RandomVector(n, n), x = b, xt = b, exact, exactT;
    Solve(D, b, &exact);
    TransposeSolve(D, b, &exactT);
    QorFactorizedSparseGauss F(Sparse(D));
    Solve(F, &x);
    TransposeSolve(F, &xt);
    EXPECT_LT(ResidualRatio(D, x, b), 1e-6) << n;
    EXPECT_LT(ResidualRatio(D, xt, b, true), 1e-6) << n;
    for (int i = 1; i <= n; ++i) {
      EXPECT_NEAR(x[i], exact[i], 1e-5 * exact.NormInfinity()) << n;
      EXPECT_NEAR(xt[i], exactT[i], 1e-5 * exactT.NormInfinity()) << n;
    }
    QorMatrix B(n, 2), BT(n, 2);
    B.SetColumn(1, b);
    B.SetColumn(2, 2.0 * b);
    BT = B;
    Solve(F, &B);
    TransposeSolve(F, &BT);
    EXPECT_EQ(B.GetColumn(1), x);
    EXPECT_EQ(BT.GetColumn(1), xt);
    EXPECT_LT(ResidualRatio(D, B.GetColumn(2), 2.0 * b), 1e-6);

    QorFactorizedSparseGauss once(Sparse(D));
    QorVector y = b;
    SolveAndDestroy(once, &y);
    EXPECT_LT(ResidualRatio(D, y, b), 1e-10) << n;
    EXPECT_EQ(std::make_tuple(once.Rows(), once.Columns(), once.GetFactoredFlag()),
              std::make_tuple(0, 0, 0));

    QorFactorizedSparseGauss plain(Sparse(D));
    plain.NonOrdering();
    QorVector z = b;
    Solve(plain, &z);
    EXPECT_LT(ResidualRatio(D, z, b), 1e-6) << n;
  }
  EXPECT_EQ(TakeOutput(), "");
}

// A dominant random system with its rows shuffled, and a tiny element put on every diagonal
// position: well conditioned, but the natural order offers a negligible pivot at every step.
QorMatrix ShuffledSystem(int n, double density, unsigned seed) {
  QorMatrix D = RandomSystem(n, density, seed), S(n, n);
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  QorVector tiny = RandomVector(n, seed + 2);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) S[i][j] = D[order[i - 1]][j];
    S[i][i] += 1e-9 * tiny[i];
  }
  return S;
}

// The one-shot solve pivots as the factorization does: its scaled residual stays at the level
// of a backward stable solve, and the solution that of the dense solve.
TEST_F(FactorizedSparseGaussTest, TheOneShotSolveIsStableOnBadlyOrderedSystems) {
  qorParallel = 0;  // the dense reference solves are too small to share
  struct Case {
    int n;
    double density;
    bool shuffled, ordered;
  };
  for (Case c :
       {Case{60, 0.08, false, true}, Case{60, 0.08, true, true}, Case{60, 0.08, true, false},
        Case{400, 0.01, false, true}, Case{400, 0.01, true, true}, Case{400, 0.01, true, false}}) {
    const unsigned seed = 7 * c.n + (c.shuffled ? 1 : 0);
    QorMatrix D =
        c.shuffled ? ShuffledSystem(c.n, c.density, seed) : RandomSystem(c.n, c.density, seed);
    QorVector b = RandomVector(c.n, seed + 3), x = b, exact;
    Solve(D, b, &exact);
    QorFactorizedSparseGauss F(Sparse(D));
    if (!c.ordered) F.NonOrdering();
    SolveAndDestroy(F, &x);
    const double scaled = ResidualRatio(D, x, b) / (c.n * 2.220446049250313e-16);
    EXPECT_LT(scaled, 30.0) << c.n << ' ' << c.shuffled << ' ' << c.ordered;
    QorVector error = x - exact;
    EXPECT_LT(error.NormInfinity(), 1e-11 * exact.NormInfinity())
        << c.n << ' ' << c.shuffled << ' ' << c.ordered;
  }
  // A negligible leading element: the second row must take the pivot. The solution is
  // x1 = 1 / (1 - 3e-14), x2 = 2 - x1.
  QorFactorizedSparseGauss F(2, 2);
  F.NonOrdering();
  F(1, 1) = 3e-14;
  F(1, 2) = F(2, 1) = F(2, 2) = 1.0;
  QorVector x(2, 1.0, 2.0);
  SolveAndDestroy(F, &x);
  const double x1 = 1.0 / (1.0 - 3e-14);
  EXPECT_NEAR(x[1], x1, 4e-16);
  EXPECT_NEAR(x[2], 2.0 - x1, 4e-16);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(FactorizedSparseGaussTest, TheLaplacianOfAGridIsSolvedAccurately) {
  QorMatrixSparse A = Laplacian(12);
  int n = A.Rows();
  QorVector b = RandomVector(n, 5), x = b, y;
  QorMatrix D(n, n);
  for (int i = 1; i <= n; ++i)
    for (const QorSparseElement *e = A.GetRowHead(i); e; e = e->next) D[i][e->column] = e->value;
  QorFactorizedSparseGauss F(A);
  Solve(F, &x);
  EXPECT_LT(ResidualRatio(D, x, b), 1e-6);
  Product(A, x, &y);
  EXPECT_GE(F.GetCorrectDigits(), 5);
  // The factors hold at least the matrix and at most its band (k on each side of the diagonal).
  EXPECT_GE(F.CountStoredElements(), A.CountStoredElements());
  EXPECT_LE(F.CountStoredElements(), n * (2 * 12 + 1));
}

TEST_F(FactorizedSparseGaussTest, TheIdentityNeedsNoExchangeAndIsExact) {
  QorFactorizedSparseGauss F(4, 4);
  for (int i = 1; i <= 4; ++i) F(i, i) = 1.0;
  QorVector b(4, 1.0, -2.0, 3.5, 0.25), x = b;
  Solve(F, &x);
  EXPECT_EQ(x, b);
  int index = -1;
  double value = -1.0;
  EXPECT_EQ(F.CheckAccuracy(&index, &value), 0.0);
  EXPECT_EQ(std::make_tuple(index, value, F.GetCorrectDigits()), std::make_tuple(1, 1.0, 16));
  EXPECT_EQ(F.CountStoredElements(), 4);  // U is the identity, L has nothing
}

// Without ordering, the pivot row of each step shows as the first row of U.
TEST_F(FactorizedSparseGaussTest, PivotRowsMustWinByMoreThanTheThreshold) {
  struct Case {
    double c, d;  // row 2; row 1 is (1, 1) with measure 0.5
    bool exchanged;
  };
  for (Case k : {Case{0.55, 0.45, false}, Case{0.6, 0.4, true}, Case{0.5, 0.5, false}}) {
    QorFactorizedSparseGauss F(2, 2);
    F.NonOrdering();
    F(1, 1) = F(1, 2) = 1.0;
    F(2, 1) = k.c;
    F(2, 2) = k.d;
    QorVector x(2, 1.0, 1.0);
    Solve(F, &x);
    TakeOutput();
    F.QorPrint();
    std::string grid = TakeOutput();
    std::string firstRow = grid.substr(grid.find("columns 2\n") + 10);
    firstRow = firstRow.substr(0, firstRow.find('\n'));
    EXPECT_EQ(firstRow.find("1.00000000000000e+00") == std::string::npos, k.exchanged) << k.c;
  }
  // Row 1 starts in column 2: its measure counts as 0 and row 2 takes the pivot.
  QorFactorizedSparseGauss F(2, 2);
  F.NonOrdering();
  F(1, 2) = 1.0;
  F(2, 1) = 1.0;
  F(2, 2) = 1.0;
  QorVector x(2, 3.0, 5.0);
  Solve(F, &x);
  EXPECT_EQ(Values(x), (std::vector<double>{2.0, 3.0}));
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(FactorizedSparseGaussTest, CountsAndTheAccuracyCheckFollowTheFactorization) {
  QorFactorizedSparseGauss F(4, 4);
  F.NonOrdering();
  for (int i = 1; i <= 4; ++i) {
    F(i, i) = 4.0;
    if (i > 1) F(i, i - 1) = -1.0;
    if (i < 4) F(i, i + 1) = -1.0;
  }
  EXPECT_EQ(F.CountStoredElements(), 10);
  EXPECT_TRUE(F.PrepOnlySolve());
  EXPECT_EQ(F.CountStoredElements(), 10);  // U: 4 + 3, L: 3
  double first = F.CheckAccuracy(nullptr, nullptr);
  EXPECT_EQ(F.CheckAccuracy(nullptr, nullptr), first);
  EXPECT_LT(F.GetMaxDeviation(), 1e-5);
  F.PrintElementPositions();
  EXPECT_EQ(TakeOutput(),
            "\n4 4\n1 1\n1 2\n2 2\n2 3\n3 3\n3 4\n4 4"
            "\n\n*** Left Matrix ***\n4 4\n2 1\n3 2\n4 3");
  QorVector x(4, 1.0, 2.0, 3.0, 4.0), y;
  Product(F, x, &y);
  EXPECT_EQ(TakeOutput(), destroyed);
  F(1, 1) = 2.0;
  F.RemoveElement(1, 1);
  F.ClearRow(1);
  EXPECT_EQ(TakeOutput(), destroyed + destroyed + destroyed);
  SolveAndDestroy(F, &x);
  EXPECT_EQ(TakeOutput(), FatalText(gaussClass + "QorMatrix Destroyed\nFunction: SolveAndDestroy"));

  QorFactorizedSparseGauss G(2, 2);
  G(1, 1) = 2.0;
  G(2, 2) = 3.0;
  G(1, 2) = 1.0;
  QorVector u(2, 1.0, 1.0);
  EXPECT_EQ(Values(G * u), (std::vector<double>{3.0, 3.0}));
  QorSparseFreeList list;
  G.MoveElementsToFreeList(&list.head);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(G.CountStoredElements(), 0);
  G.InsertStoredElement(1, 1, 5.0, &list.head);
  EXPECT_EQ(list.Count(), 2);
  G.InsertStoredElement(3, 1, 5.0, &list.head);
  EXPECT_EQ(TakeOutput(), FatalText(gaussClass + "\nDimension check failure\n\nOperator: ()"));
}

// A refilled matrix with the kept order: its elements are put in that order before factoring,
// so that the solution is that of the new matrix.
TEST_F(FactorizedSparseGaussTest, NonReorderingReusesTheOrderForANewMatrix) {
  QorMatrix D1 = RandomSystem(25, 0.15, 1), D2 = D1;
  for (int i = 1; i <= 25; ++i)
    for (int j = 1; j <= 25; ++j)
      if (D2[i][j] != 0.0) D2[i][j] = D2[i][j] * (1.0 + 0.1 * ((i + j) % 3));
  QorFactorizedSparseGauss F(Sparse(D1));
  QorVector b = RandomVector(25, 2), x = b;
  Solve(F, &x);
  EXPECT_LT(ResidualRatio(D1, x, b), 1e-6);
  QorSparseFreeList list;
  int factors = F.CountStoredElements();
  F.MoveElementsToFreeList(&list.head);
  EXPECT_EQ(list.Count(), factors);
  for (int i = 1; i <= 25; ++i)
    for (int j = 1; j <= 25; ++j)
      if (D2[i][j] != 0.0) F.InsertStoredElement(i, j, D2[i][j], &list.head);
  EXPECT_EQ(list.Count() + F.CountStoredElements(), factors) << "the refill took from the list";
  F.NonReordering();
  x = b;
  Solve(F, &x);
  EXPECT_LT(ResidualRatio(D2, x, b), 1e-6);
  EXPECT_EQ(TakeOutput(), "");

  QorFactorizedSparseGauss fresh(3, 3);
  fresh.NonReordering();
  EXPECT_EQ(TakeOutput(), FatalText(gaussClass + "Matrix not ordered\nFunction: NonReordering"));
  fresh.NonOrdering();
  fresh.NonReordering();
  QorFactorizedSparseGauss G(Sparse(D1));
  QorVector c = b;
  Solve(G, &c);
  G.NonOrdering();
  EXPECT_EQ(TakeOutput(),
            FatalText(gaussClass + "Matrix not ordered\nFunction: NonReordering") +
                FatalText(gaussClass + "Matrix already ordered\nFunction: NonOrdering"));
}

TEST_F(FactorizedSparseGaussTest, SingularAndMisshapenMatricesAreRefused) {
  QorFactorizedSparseGauss twins(3, 3);
  twins(1, 1) = twins(1, 2) = 1.0;
  twins(2, 1) = twins(2, 2) = 1.0;
  twins(3, 3) = 1.0;
  twins.NonOrdering();
  QorVector b(3, 1.0, 1.0, 1.0);
  Solve(twins, &b);
  EXPECT_EQ(TakeOutput(), FatalText("Singular matrix"));
  Solve(twins, &b);
  EXPECT_EQ(TakeOutput(), FatalText(gaussClass + "QorMatrix Destroyed\nFunction: PrepOnlySolve"));

  QorFactorizedSparseGauss emptyRow(3, 3);
  emptyRow.NonOrdering();
  emptyRow(1, 1) = emptyRow(2, 2) = 1.0;
  Solve(emptyRow, &b);
  EXPECT_EQ(TakeOutput(), FatalText("Singular matrix"));

  QorFactorizedSparseGauss wide(2, 3);
  EXPECT_EQ(TakeOutput(),
            FatalText(gaussClass + "\nDimension check failure\n\nFunction: Initialize"));
  QorVector two(2);
  Solve(wide, &two);
  EXPECT_EQ(TakeOutput(),
            FatalText(gaussClass + "\nDimension check failure\n\nFunction: PrepOnlySolve"));
  QorFactorizedSparseGauss F(2, 2);
  Solve(F, &b);
  ChangeDimensions(2, 3, &F);
  QorMatrixSparse tall(3, 2);
  ReplaceQorMatrixWithQorFactorized(&tall, &F);
  QorFactorizedSparseGauss copy(F);
  EXPECT_EQ(TakeOutput(),
            FatalText(gaussClass + "\nDimension check failure\n\nFunction: Solve") +
                FatalText(gaussClass + "\nDimension check failure\n\nFunction: ChangeDimensions") +
                FatalText(gaussClass + "\nDimension check failure\n" +
                          "\nFunction: ReplaceQorMatrixWithQorFactorized") +
                FatalText("\n" + gaussClass + "Uses copy-initializer constructor\n" +
                          " QorFactorizedSparseGauss N. " + std::to_string(F.GetObjectNumber())));
}

TEST_F(FactorizedSparseGaussTest, TakeOverAndFilesBringTheMatrixIn) {
  QorMatrix D = RandomSystem(10, 0.3, 8);
  QorMatrixSparse A = Sparse(D);
  ScratchFile file("sparse_gauss.txt");
  A.Save(file.Name());
  QorFactorizedSparseGauss fromFile(file.Name()), taken;
  int number = taken.GetObjectNumber();
  ReplaceQorMatrixWithQorFactorized(&A, &taken);
  EXPECT_EQ(std::make_tuple(A.Rows(), A.Columns(), A.CountStoredElements()),
            std::make_tuple(0, 0, 0));
  EXPECT_EQ(taken.GetObjectNumber(), number);
  QorVector b = RandomVector(10, 1), x = b, y = b;
  Solve(fromFile, &x);
  Solve(taken, &y);
  EXPECT_LT(ResidualRatio(D, x, b), 1e-6);
  EXPECT_LT(ResidualRatio(D, y, b), 1e-6);
  EXPECT_EQ(TakeOutput(), "");
  file.Write(" 2 2\n1 1 1.0\n2 2");
  QorFactorizedSparseGauss truncated(file.Name());
  QorFactorizedSparseGauss missing("no_such_sparse_gauss.txt");
  file.Write("");
  QorFactorizedSparseGauss empty(file.Name());
  EXPECT_EQ(TakeOutput(),
            FatalText(gaussClass + "\nCan't read FILE\n" + file.Name() + "\nConstructor: FILE") +
                FatalText(gaussClass + "\nCan't open FILE\nno_such_sparse_gauss.txt" +
                          "\nConstructor: FILE") +
                FatalText(gaussClass + " EOF"));
}

}  // namespace
