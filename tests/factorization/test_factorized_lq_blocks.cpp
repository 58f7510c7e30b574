/*
 * Tests the block LQ factorization of a matrix given as a grid of blocks. A BlockSystem builds the
 * dense matrix from block sizes and a list of present blocks. It hands copies of those blocks to
 * the factorization object, and the solutions are compared with Gauss and LQ solutions of the
 * assembled matrix. Other cases cover fill-in of absent blocks, the diagonal of L against the
 * determinant, the printed pattern, the destroyed state, refused indices and sizes, and assignment
 * from a QorMatrixBlocks.
 */
#include <cmath>
#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/solve_checks.h"

namespace {

// A block grid: the sizes of the block rows and the present blocks, each random with its
// diagonal blocks strengthened so that every Schur complement is well conditioned.
struct Grid {
  // One entry per block row, in order; block i spans sizes[i - 1] variables.
  std::vector<int> sizes;
  // 1-based (block row, block column) pairs; their order fixes which seed each block gets.
  std::vector<std::pair<int, int>> present;
};

// Holds the dense matrix together with the first variable of each block, so any block can be cut
// out again on demand.
class BlockSystem {
 public:
  // The first pass accumulates offsets. For example, sizes {2, 3, 1} give first_ = {1, 3, 6} and
  // n_ = 6.
  BlockSystem(const Grid &grid, unsigned seed) : grid_(grid) {
    for (int s : grid_.sizes) {
      first_.push_back(n_ + 1);
      n_ += s;
    }
    // A_ can only be sized once n_ is known; positions of absent blocks keep their constructed
    // values.
    A_ = QorMatrix(n_, n_);
    for (auto [i, j] : grid_.present) {
      // The seed rises once per present block, so the same grid and seed always rebuild the same
      // matrix.
      QorMatrix B = RandomRectangularMatrix(Size(i), Size(j), seed++);
      if (i == j)
        for (int d = 1; d <= Size(i); ++d) B[d][d] += 4.0;
      for (int r = 1; r <= Size(i); ++r)
        for (int c = 1; c <= Size(j); ++c) A_[First(i) + r - 1][First(j) + c - 1] = B[r][c];
    }
  }

  int Variables() const { return n_; }
  int Blocks() const { return static_cast<int>(grid_.sizes.size()); }
  const QorMatrix &Dense() const { return A_; }
  // A fresh copy of block (i, j), taken from A_ at the block's first row and column.
  QorMatrix Block(int i, int j) const {
    return QorMatrix(Size(i), Size(j), First(i), First(j), A_);
  }

  void InsertAll(QorFactorizedLQMatrixBlocks *F) const {
    for (auto [i, j] : grid_.present) {
      QorMatrix B = Block(i, j);
      // Insert empties the matrix it is given, so each call needs its own copy from Block.
      F->Insert(i, j, &B);
      EXPECT_EQ(B.Rows(), 0);
    }
  }
  void SetAll(QorMatrixBlocks *M) const {
    // Initialize must come before SetBlock, with the variable count and the number of block rows.
    M->Initialize(n_, Blocks());
    for (auto [i, j] : grid_.present) M->SetBlock(i, j, Block(i, j));
  }

 private:
  // Block indices are 1-based; the vectors are 0-based.
  int Size(int i) const { return grid_.sizes[i - 1]; }
  int First(int i) const { return first_[i - 1]; }

  Grid grid_;
  std::vector<int> first_;
  int n_ = 0;
  QorMatrix A_;
};

// A single block, a block diagonal, a full 2 x 2 grid, and two sparse grids with blocks on both
// sides of the diagonal. The tests below pick grids[3] and grids[4] by index.
const std::vector<Grid> grids = {
    {{3}, {{1, 1}}},
    {{2, 3, 1}, {{1, 1}, {2, 2}, {3, 3}}},
    {{2, 2}, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
    {{3, 1, 2, 4}, {{1, 1}, {1, 3}, {2, 1}, {2, 2}, {2, 4}, {3, 3}, {4, 1}, {4, 2}, {4, 4}}},
    {{2, 3, 2, 1, 3},
     {{1, 1}, {1, 2}, {1, 5}, {2, 2}, {3, 1}, {3, 3}, {3, 4}, {4, 2}, {4, 4}, {5, 3}, {5, 5}}}};

QorVector GaussSolution(const QorMatrix &A, const QorVector &b) {
  QorFactorizedGauss G(A);
  QorVector x = b;
  Solve(G, &x);
  return x;
}

QorVector LQSolution(const QorMatrix &A, const QorVector &b) {
  QorFactorizedLQ L(A);
  QorVector x = b;
  Solve(L, &x);
  return x;
}

// Relative 2-norm distance; it divides by the reference norm, so the reference must be nonzero.
double ScaledDistance(const QorVector &x, const QorVector &reference) {
  return (x - reference).Norm2() / reference.Norm2();
}

const std::string classText = "QorFactorizedLQMatrixBlocks class\n";

}  // namespace

class FactorizedLQBlocksTest : public QorTest {};

TEST_F(FactorizedLQBlocksTest, SolvesAsTheAssembledSystem) {
  // The seed also numbers the grid in failure messages.
  unsigned seed = 1;
  for (const Grid &grid : grids) {
    BlockSystem system(grid, seed);
    const int n = system.Variables();
    const QorVector b = RandomVector(n, seed + 100);
    QorFactorizedLQMatrixBlocks F(n, system.Blocks());
    system.InsertAll(&F);
    QorVector x = b;
    Solve(F, &x);
    EXPECT_EQ(F.GetBlockState(), QorFactorizedLQMatrixBlocks::factorized);
    EXPECT_LT(ResidualRatio(system.Dense(), x, b), 30.0) << "grid " << seed;
    EXPECT_LT(ScaledDistance(x, GaussSolution(system.Dense(), b)), 1e-12) << "grid " << seed;
    EXPECT_LT(ScaledDistance(x, LQSolution(system.Dense(), b)), 1e-12) << "grid " << seed;

    // A second right-hand side through the kept factorization, as on a fresh object.
    const QorVector c = RandomVector(n, seed + 200);
    QorVector y = c;
    Solve(F, &y);
    QorFactorizedLQMatrixBlocks fresh(n, system.Blocks());
    system.InsertAll(&fresh);
    QorVector z = c;
    Solve(fresh, &z);
    // Compared bit for bit: reusing the factorization must not change a single result.
    EXPECT_EQ(Values(y), Values(z));

    // The destroying solve does the same updates in the same order.
    QorFactorizedLQMatrixBlocks once(n, system.Blocks());
    system.InsertAll(&once);
    QorVector w = b;
    SolveAndDestroy(once, &w);
    EXPECT_EQ(Values(w), Values(x));
    // SolveAndDestroy releases every block.
    EXPECT_EQ(once.CountBlocks(), 0);
    ++seed;
  }
  EXPECT_EQ(Output(), "");
}

// The block LU gives det A = product of the determinants of the eliminated diagonal blocks,
// each equal up to sign to the product of the diagonal of its L.
TEST_F(FactorizedLQBlocksTest, DiagonalOfLGivesTheDeterminant) {
  BlockSystem system(grids[4], 9);
  QorFactorizedLQMatrixBlocks F(system.Variables(), system.Blocks());
  system.InsertAll(&F);
  QorVector d;
  F.GetDiagonal(&d);
  // Before factoring, there is no diagonal to return.
  EXPECT_EQ(d.Size(), 0);
  // A zero right-hand side; the solve is only there to factor.
  QorVector x(system.Variables());
  Solve(F, &x);
  F.GetDiagonal(&d);
  ASSERT_EQ(d.Size(), system.Variables());
  double product = 1.0;
  for (int i = 1; i <= d.Size(); ++i) product *= d[i];
  QorFactorizedGauss G(system.Dense());
  ExpectRelClose(std::fabs(product), std::fabs(G.Determinant()), 1e-12, "|det A|");
}

TEST_F(FactorizedLQBlocksTest, FillInCreatesMissingBlocks) {
  // (2, 2) absent: it is created as the Schur complement -A21 A11^-1 A12.
  BlockSystem system({{3, 2}, {{1, 1}, {1, 2}, {2, 1}}}, 3);
  QorFactorizedLQMatrixBlocks F(5, 2);
  system.InsertAll(&F);
  // BlockExists answers 0 for the absent block before the solve and 1 after it.
  EXPECT_EQ(F.BlockExists(2, 2), 0);
  const QorVector b = RandomVector(5, 4);
  QorVector x = b;
  Solve(F, &x);
  EXPECT_EQ(F.BlockExists(2, 2), 1);
  EXPECT_LT(ScaledDistance(x, GaussSolution(system.Dense(), b)), 1e-12);

  // A lower-left block whose target (2, 3) is absent: the pattern row turns "." into "+".
  BlockSystem three({{1, 2, 2}, {{1, 1}, {1, 3}, {2, 1}, {2, 2}, {3, 3}}}, 5);
  QorFactorizedLQMatrixBlocks G(5, 3);
  three.InsertAll(&G);
  QorVector y = b;
  Solve(G, &y);
  EXPECT_LT(ScaledDistance(y, GaussSolution(three.Dense(), b)), 1e-12);
  // Clears earlier output so that only QorPrint's text is compared.
  TakeOutput();
  G.QorPrint();
  // x marks a diagonal block, + a present block, . an absent one. Eliminating (2, 1) against (1,
  // 3) creates (2, 3).
  EXPECT_EQ(TakeOutput(), "\nQorFactorizedLQMatrixBlocks No. " +
                              std::to_string(G.GetObjectNumber()) +
                              "\nMatrices factorized\nx.+\n+x+\n..x");
}

TEST_F(FactorizedLQBlocksTest, PrintsThePatternBeforeFactoring) {
  QorFactorizedLQMatrixBlocks F(3, 2);
  QorMatrix A(2, 2), B(1, 2);
  A[1][1] = 1.0;
  F.Insert(1, 1, &A);
  F.Insert(2, 1, &B);
  F.QorPrint();
  const std::string out = TakeOutput();
  // rfind from position 0 returning 0 means the output starts with the pattern "x.\n+.", followed
  // by the first block.
  EXPECT_EQ(out.rfind("\nQorFactorizedLQMatrixBlocks No. " + std::to_string(F.GetObjectNumber()) +
                          "\nx.\n+.\n\nQorMatrix A[1][1]",
                      0),
            0u);
  EXPECT_NE(out.find("\n\nQorMatrix A[2][1]"), std::string::npos);
}

TEST_F(FactorizedLQBlocksTest, MissingDiagonalBlockStopsTheElimination) {
  QorFactorizedLQMatrixBlocks F(3, 2);
  QorMatrix A11(2, 2), A21(1, 2);
  A11.SetDiagonal(0, 1.0);
  F.Insert(1, 1, &A11);
  F.Insert(2, 1, &A21);
  QorVector b(3);
  Solve(F, &b);
  // The absent (2, 2) block stops the elimination partway.
  EXPECT_EQ(TakeOutput(), FatalText(classText + " SubQorMatrix 2 2 not defined"));
  // What the elimination left is refused, never used.
  Solve(F, &b);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nDimension check failure\n\nFunction:  Solve"));
}

TEST_F(FactorizedLQBlocksTest, DestroyedObjectRefusesFurtherUse) {
  BlockSystem system(grids[3], 11);
  QorFactorizedLQMatrixBlocks F(system.Variables(), system.Blocks());
  system.InsertAll(&F);
  // Before factoring, ConditionNumber answers 1.0 and prints a notice.
  EXPECT_EQ(F.ConditionNumber(), 1.0);
  EXPECT_NE(
      TakeOutput().find("\nThe QorFactorizedMatrixBlocksGauss has to be factored\nbefore using "
                        "ConditionNumber"),
      std::string::npos);
  QorVector b = RandomVector(system.Variables(), 12);
  SolveAndDestroy(F, &b);
  EXPECT_EQ(F.CountBlocks(), 0);
  EXPECT_EQ(F.GetBlockState(), QorFactorizedLQMatrixBlocks::destroyed);
  F.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorFactorizedLQMatrixBlocks No. " +
                              std::to_string(F.GetObjectNumber()) + "\nMatrices destroyed");
  Solve(F, &b);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "Matrices are not available for Solve"));
  SolveAndDestroy(F, &b);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "Matrices are not available for SolveAndDestroy"));
  QorMatrix A(1, 1);
  F.Insert(1, 1, &A);
  EXPECT_EQ(TakeOutput(), FatalText(classText + " Matrices are not available"));
  // After destruction, block access returns nullptr.
  EXPECT_EQ(F(1, 1), nullptr);
}

TEST_F(FactorizedLQBlocksTest, RefusesBadIndicesAndSizes) {
  QorFactorizedLQMatrixBlocks F(4, 2);
  QorMatrix A(2, 2), B(2, 2), C(3, 3), D(2, 2);
  A.SetDiagonal(0, 1.0);
  F.Insert(1, 1, &A);
  F.Insert(1, 1, &B);
  // A second insert at the same position is refused and leaves B untouched.
  EXPECT_EQ(TakeOutput(), FatalText(classText + "SubQorMatrix already existing row 1 column 1"));
  EXPECT_EQ(B.Rows(), 2);
  // Block row 3 lies outside a grid of 2.
  F.Insert(3, 1, &B);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nIndex out of range\n"));
  EXPECT_EQ(F(0, 1), nullptr);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nDimension check failure\n\nOperator: ()"));
  EXPECT_EQ(F.BlockExists(1, 3), 0);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nDimension check failure\n\nOperator: ()"));
  QorVector b(3);
  Solve(F, &b);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nIndex out of range\n\nFunction:  Solve"));
  SolveAndDestroy(F, &b);
  EXPECT_EQ(TakeOutput(),
            FatalText(classText + "\nIndex out of range\n\nFunction:  SolveAndDestroy"));
  // A 3 x 3 block in a row of 2 + 2 variables does not add up: refused before any piece is cut.
  C.SetDiagonal(0, 1.0);
  F.Insert(2, 2, &C);
  QorVector b4(4);
  Solve(F, &b4);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nDimension check failure\n\nFunction:  Solve"));
  // Deleting a present block, an absent one and an out-of-range one prints nothing and leaves only
  // (1, 1).
  F.DeleteBlock(2, 2);
  F.DeleteBlock(2, 2);
  F.DeleteBlock(7, 1);
  EXPECT_EQ(F.CountBlocks(), 1);
  EXPECT_EQ(TakeOutput(), "");
  D.SetDiagonal(0, 2.0);
  F.Insert(2, 2, &D);
  b4 = 2.0;
  Solve(F, &b4);
  const std::vector<double> expected = {2.0, 2.0, 1.0, 1.0};
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(b4[i], expected[i - 1], 1e-15);
  // Two variables cannot form three diagonal blocks.
  QorFactorizedLQMatrixBlocks tooMany(2, 3);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "numDiagonalMatrices > NumVariables"));
  QorFactorizedLQMatrixBlocks empty;
  QorVector none;
  Solve(empty, &none);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nIndex out of range\n\nFunction:  Solve"));
}

TEST_F(FactorizedLQBlocksTest, AssignsFromABlockMatrix) {
  BlockSystem system(grids[4], 21);
  QorMatrixBlocks M;
  system.SetAll(&M);
  QorFactorizedLQMatrixBlocks F;
  const int number = F.GetObjectNumber();
  F = M;
  EXPECT_EQ(F.GetObjectNumber(), number);
  // grids[4] has 11 present blocks, all copied, and the object number is kept.
  EXPECT_EQ(F.CountBlocks(), 11);
  const QorVector b = RandomVector(system.Variables(), 22);
  QorVector x = b;
  Solve(F, &x);
  EXPECT_LT(ScaledDistance(x, GaussSolution(system.Dense(), b)), 1e-12);
  EXPECT_GE(F.ConditionNumber(), 1.0);

  // I + c B, assembled densely.
  const double c = -0.125;
  // The result is left available rather than factored; the reference scales the dense matrix by c
  // and adds 1 to its diagonal.
  F.AssignScaledPlusIdentity(c, M);
  EXPECT_EQ(F.GetBlockState(), QorFactorizedLQMatrixBlocks::available);
  QorMatrix dense = system.Dense();
  Product(c, &dense);
  for (int i = 1; i <= dense.Rows(); ++i) dense[i][i] += 1.0;
  QorVector y = b;
  Solve(F, &y);
  EXPECT_LT(ScaledDistance(y, GaussSolution(dense, b)), 1e-12);
  EXPECT_EQ(Output(), "");
}
