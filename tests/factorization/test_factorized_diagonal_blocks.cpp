/*
 * Checks the block-iterative solver that holds each diagonal block in a form of its kind and
 * sweeps the coupling between blocks. BlockSystem builds a dense matrix with one diagonal block
 * per spec plus sparse coupling and hands each block with its coupling rows to the solver; tests
 * compare its iterates with dense Gauss on the same matrix. Further tests cover iteration counts,
 * divergence, placement of a sparse block, refused kinds, sizes and indices, the start vector,
 * object numbers and printing.
 */
#include <random>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

using Kind = QorFactorizedDiagonalBlocksAndSparse::BlockKind;

namespace {

// One diagonal block: the form it is given in and its number of rows.
struct BlockSpec {
  Kind kind;
  int size;
};

// A dense matrix whose diagonal blocks have the shapes of their kinds and a diagonal of 4 + k,
// and whose coupling elements are few and of size at most `coupling`, so that the sweeps
// contract fast when `coupling` is small.
class BlockSystem {
 public:
  // first_ records each block's 1-based first row while n_ sums the sizes; sizes 1, 3, 4, 3, 2, 2,
  // 3 give first rows 1, 2, 5, 9, 12, 14, 16 and n = 18.
  BlockSystem(const std::vector<BlockSpec> &specs, double coupling, unsigned seed) : specs_(specs) {
    for (const BlockSpec &s : specs_) {
      first_.push_back(n_ + 1);
      n_ += s.size;
    }
    A_ = QorMatrix(n_, n_);
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    // Blocks are filled before the coupling, so both draw from one generator in a fixed order and
    // a seed always rebuilds the same matrix.
    for (size_t k = 0; k < specs_.size(); ++k) FillBlock(k, uniform, generator);
    // Coupling lies only between different blocks where i + 2 j is a multiple of 5; (1, 2)
    // qualifies and links block 1 to block 2.
    for (int i = 1; i <= n_; ++i)
      for (int j = 1; j <= n_; ++j)
        if (BlockOf(i) != BlockOf(j) && (i + 2 * j) % 5 == 0)
          A_[i][j] = coupling * uniform(generator);
  }

  int Size() const { return n_; }
  const QorMatrix &Dense() const { return A_; }

  // Block k (1-based) into F in the form of its kind.
  void Insert(int k, QorFactorizedDiagonalBlocksAndSparse *F) const {
    const BlockSpec &s = specs_[k - 1];
    const int f = first_[k - 1];
    // This block's coupling rows, in the columns of all n variables.
    QorMatrixSparse C = Coupling(k - 1);
    switch (s.kind) {
      case Kind::scalarBlock:
        F->SetDiagonalBlock(k, A_[f][f], &C);
        break;
      case Kind::genericBlock: {
        QorMatrix B(s.size, s.size, f, f, A_);
        F->SetDiagonalBlock(k, &B, &C);
        break;
      }
      case Kind::bandBlock: {
        // Band blocks are tridiagonal, as InShape sets, so widths 1 and 1 hold every filled
        // element.
        QorMatrixBand B(s.size, s.size, 1, 1);
        for (int i = 1; i <= s.size; ++i)
          for (int j = B.FirstColumn(i); j <= B.LastColumn(i); ++j) B[i][j] = At(f, i, j);
        F->SetDiagonalBlock(k, &B, &C);
        break;
      }
      case Kind::sparseBlock: {
        QorMatrixSparse B(s.size, s.size);
        for (int i = 1; i <= s.size; ++i)
          for (int j = 1; j <= s.size; ++j)
            if (At(f, i, j) != 0.0) B(i, j) = At(f, i, j);
        F->SetDiagonalBlock(k, &B, &C);
        break;
      }
      case Kind::leftBlock: {
        QorMatrixLeft L(s.size, s.size);
        // Left and symmetric blocks take only the lower triangle, right blocks only the upper;
        // FillBlock made the symmetric block's upper half a mirror of its lower.
        for (int i = 1; i <= s.size; ++i)
          for (int j = 1; j <= i; ++j) L(i, j) = At(f, i, j);
        F->SetDiagonalBlock(k, &L, &C);
        break;
      }
      case Kind::rightBlock: {
        QorMatrixRight R(s.size, s.size);
        for (int i = 1; i <= s.size; ++i)
          for (int j = i; j <= s.size; ++j) R(i, j) = At(f, i, j);
        F->SetDiagonalBlock(k, &R, &C);
        break;
      }
      case Kind::symmetricBlock: {
        QorMatrixSymmetric S(s.size, s.size);
        for (int i = 1; i <= s.size; ++i)
          for (int j = 1; j <= i; ++j) S(i, j) = At(f, i, j);
        F->SetDiagonalBlock(k, &S, &C);
        break;
      }
      default:
        break;
    }
  }

  void InsertAll(QorFactorizedDiagonalBlocksAndSparse *F) const {
    for (int k = 1; k <= static_cast<int>(specs_.size()); ++k) Insert(k, F);
  }

  // Takes a 0-based index, unlike Insert; row i is the block's i-th global row with in-block
  // entries left out, so only coupling remains.
  QorMatrixSparse Coupling(size_t k) const {
    QorMatrixSparse C(specs_[k].size, n_);
    for (int i = 1; i <= specs_[k].size; ++i)
      for (int j = 1; j <= n_; ++j) {
        const int row = first_[k] + i - 1;
        if (BlockOf(j) != k && A_[row][j] != 0.0) C(i, j) = A_[row][j];
      }
    return C;
  }

 private:
  // Element (i, j), counted from 1, of the block starting at row and column f.
  double At(int f, int i, int j) const { return A_[f + i - 1][f + j - 1]; }
  // 0-based block holding 1-based row i, by scanning first_: with first rows 1, 2, 5, 9, ... row 9
  // gives 3 and row 8 gives 2.
  size_t BlockOf(int i) const {
    size_t k = 0;
    while (k + 1 < first_.size() && first_[k + 1] <= i) ++k;
    return k;
  }
  // Whether (i, j) lies in the shape of a kind: tridiagonal for band and sparse, a triangle for
  // left and right, anything otherwise.
  bool InShape(Kind kind, int i, int j) const {
    switch (kind) {
      case Kind::bandBlock:
      case Kind::sparseBlock:
        return i - j <= 1 && j - i <= 1;
      case Kind::leftBlock:
        return j <= i;
      case Kind::rightBlock:
        return j >= i;
      default:
        return true;
    }
  }
  template <class Uniform>
  void FillBlock(size_t k, Uniform &uniform, std::mt19937 &generator) {
    const int f = first_[k];
    for (int i = 1; i <= specs_[k].size; ++i)
      for (int j = 1; j <= (specs_[k].kind == Kind::symmetricBlock ? i : specs_[k].size); ++j) {
        if (!InShape(specs_[k].kind, i, j)) continue;
        const double v = i == j ? 4.0 + k : uniform(generator);
        A_[f + i - 1][f + j - 1] = v;
        if (specs_[k].kind == Kind::symmetricBlock) A_[f + j - 1][f + i - 1] = v;
      }
  }

  std::vector<BlockSpec> specs_;
  std::vector<int> first_;
  int n_ = 0;
  QorMatrix A_;
};

// One block of each of the seven kinds, 18 variables in all.
const std::vector<BlockSpec> everyKind = {{Kind::scalarBlock, 1},   {Kind::genericBlock, 3},
                                          {Kind::bandBlock, 4},     {Kind::sparseBlock, 3},
                                          {Kind::leftBlock, 2},     {Kind::rightBlock, 2},
                                          {Kind::symmetricBlock, 3}};

double ScaledDistance(const QorVector &x, const QorVector &reference) {
  return (x - reference).Norm2() / reference.Norm2();
}

}  // namespace

class FactorizedDiagonalBlocksTest : public QorTest {};

// Every kind of block in one system, solved against Gauss on the assembled matrix; the sparse
// block of width 1 is held as a band, so kind 4 comes from the placement test below.
TEST_F(FactorizedDiagonalBlocksTest, ConvergesToTheDenseSolutionWithEveryKindOfBlock) {
  for (unsigned seed : {1u, 2u, 3u}) {
    BlockSystem system(everyKind, 0.05, seed);
    const int n = system.Size();
    QorFactorizedDiagonalBlocksAndSparse F(n, static_cast<int>(everyKind.size()));
    system.InsertAll(&F);
    for (int k = 1; k <= 7; ++k)
      EXPECT_EQ(F.GetBlockKind(k), k == 4 ? Kind::bandBlock : everyKind[k - 1].kind);
    const QorVector b = RandomVector(n, seed + 10);
    QorVector reference = b;
    QorFactorizedGauss G(system.Dense());
    Solve(G, &reference);
    QorVector x = b;
    Solve(F, &x);
    EXPECT_LE(F.GetIterations(), F.GetMaximumIterations());
    EXPECT_LT(ScaledDistance(x, reference), 1e-6) << "seed " << seed;
    // The next solve starts from the kept iterate and converges at once.
    QorVector again = b;
    Solve(F, &again);
    EXPECT_EQ(F.GetIterations(), 1);
    EXPECT_LT(ScaledDistance(again, reference), 1e-6);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(FactorizedDiagonalBlocksTest, WithoutCouplingConvergesInTheSecondIteration) {
  // With coupling 0 the blocks are independent: the result matches dense Gauss to 1e-13 after two
  // iterations.
  BlockSystem system(everyKind, 0.0, 4);
  QorFactorizedDiagonalBlocksAndSparse F(system.Size(), 7);
  system.InsertAll(&F);
  QorVector x = RandomVector(system.Size(), 5);
  QorVector reference = x;
  QorFactorizedGauss G(system.Dense());
  Solve(G, &reference);
  Solve(F, &x);
  EXPECT_EQ(F.GetIterations(), 2);
  EXPECT_LT(ScaledDistance(x, reference), 1e-13);
}

// Coupling much stronger than the diagonal: the sweeps diverge, the iterate is returned with
// the iteration count beyond the maximum and a warning.
TEST_F(FactorizedDiagonalBlocksTest, ReportsASystemItCannotSolve) {
  BlockSystem system(everyKind, 40.0, 6);
  QorFactorizedDiagonalBlocksAndSparse F(system.Size(), 7);
  system.InsertAll(&F);
  QorVector x = RandomVector(system.Size(), 7);
  Solve(F, &x);
  // On divergence the count passes the maximum by one, and the warning in this run names 18
  // iterations.
  EXPECT_EQ(F.GetIterations(), F.GetMaximumIterations() + 1);
  EXPECT_NE(Output().find("QorFactorizedDiagonalBlocksAndSparse class\nSolve has not converged in "
                          "18 iterations"),
            std::string::npos);
}

TEST_F(FactorizedDiagonalBlocksTest, PlacesASparseBlockByItsBandWidths) {
  // (100, 1) gives lower width 99 and (1, 1 + upper) upper width 99 or 100; widths 99 and 99 are
  // kept as a band, 100 above as a sparse block.
  for (int upper : {99, 100}) {
    const int n = 101;
    QorMatrixSparse A(n, n);
    for (int i = 1; i <= n; ++i) A(i, i) = 2.0;
    A(100, 1) = 0.5;
    A(1, 1 + upper) = 0.5;
    QorVector ones(n);
    ones = 1.0;
    QorVector x;
    // The right side is A times ones, so every unknown must come back 1; the coupling C holds no
    // elements.
    Product(A, ones, &x);
    QorFactorizedDiagonalBlocksAndSparse F(n, 1);
    QorMatrixSparse C(n, n);
    F.SetDiagonalBlock(1, &A, &C);
    EXPECT_EQ(F.GetBlockKind(1), upper == 99 ? Kind::bandBlock : Kind::sparseBlock);
    // The solver takes A over and leaves it with no rows.
    EXPECT_EQ(A.Rows(), 0);
    Solve(F, &x);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(x[i], 1.0, 1e-13) << i;
  }
}

TEST_F(FactorizedDiagonalBlocksTest, RefusesWrongKindsAndSizes) {
  QorFactorizedDiagonalBlocksAndSparse F(4, 2);
  QorMatrix A(3, 3);
  A.SetDiagonal(0, 2.0);
  QorMatrixSparse C(3, 4);
  // Block 1 becomes generic; TakeOutput clears whatever that call printed.
  F.SetDiagonalBlock(1, &A, &C);
  EXPECT_EQ(F.GetBlockKind(1), Kind::genericBlock);
  TakeOutput();
  // The kind is checked before the row count, whatever the coupling rows given.
  for (int rows : {1, 3}) {
    QorMatrixSparse C1(rows, 4);
    F.SetDiagonalBlock(1, 5.0, &C1);
    EXPECT_EQ(TakeOutput(), FatalText("QorFactorizedDiagonalBlocksAndSparse class\nImpossible to "
                                      "Insert a different element"));
  }
  // Replacing it with a scalar is refused in the same way.
  F.ReplaceDiagonalBlock(1, 5.0);
  EXPECT_EQ(
      TakeOutput(),
      FatalText(
          "QorFactorizedDiagonalBlocksAndSparse class\nImpossible to Insert a different element"));
  const std::string index =
      FatalText("QorFactorizedDiagonalBlocksAndSparse class\n\nIndex out of range\n");
  // Five coupling columns do not match the 4 variables, and index 3 exceeds 2 blocks; both are
  // index errors.
  QorMatrixSparse wide(1, 5);
  F.SetDiagonalBlock(2, 1.0, &wide);
  EXPECT_EQ(TakeOutput(), index);
  QorMatrixSparse one(1, 4);
  F.SetDiagonalBlock(3, 1.0, &one);
  EXPECT_EQ(TakeOutput(), index);
  // A zero scalar is singular and is not stored, leaving block 2 undefined.
  F.SetDiagonalBlock(2, 0.0, &one);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorizedDiagonalBlocksAndSparse class\nSingular Matrix 2"));
  EXPECT_EQ(F.GetBlockKind(2), Kind::undefined);
  QorMatrix small(2, 2);
  // A 2 by 2 matrix cannot replace the 3 by 3 block 1, so it is refused and keeps its rows.
  F.ReplaceDiagonalBlock(1, &small);
  EXPECT_EQ(TakeOutput(), index);
  EXPECT_EQ(small.Rows(), 2);
  QorVector b(4);
  Solve(F, &b);
  EXPECT_EQ(
      TakeOutput(),
      FatalText(
          "QorFactorizedDiagonalBlocksAndSparse class\nDiagonal Matrix 2 is not initialized"));
  // Block sizes 3 + 2 that overrun the 4 variables are refused before any piece is read.
  QorFactorizedDiagonalBlocksAndSparse H(4, 2);
  QorMatrix A1(3, 3), A2(2, 2);
  A1.SetDiagonal(0, 1.0);
  A2.SetDiagonal(0, 1.0);
  QorMatrixSparse C1(3, 4), C2(2, 4);
  H.SetDiagonalBlock(1, &A1, &C1);
  H.SetDiagonalBlock(2, &A2, &C2);
  Solve(H, &b);
  EXPECT_EQ(TakeOutput(), index);
  QorVector shortX(3);
  // A start vector shorter than the 4 variables is refused.
  H.SetStartX(&shortX);
  EXPECT_EQ(
      TakeOutput(),
      FatalText("QorFactorizedDiagonalBlocksAndSparse class\n\nIndex out of range\nSetStartX"));
  // More blocks than variables is refused at construction.
  QorFactorizedDiagonalBlocksAndSparse tooMany(2, 3);
  EXPECT_EQ(TakeOutput(), index);
}

TEST_F(FactorizedDiagonalBlocksTest, StartVectorNumberAndPrint) {
  QorFactorizedDiagonalBlocksAndSparse F(2, 2);
  const int number = F.GetObjectNumber();
  QorMatrixSparse C1(1, 2), C2(1, 2);
  C1(1, 2) = 1.0;
  // Scalar blocks 2 and 4, with C1 coupling x2 into row 1 with weight 1.
  F.SetDiagonalBlock(1, 2.0, &C1);
  F.SetDiagonalBlock(2, 4.0, &C2);
  // Started at the solution of 2 x1 + x2 = 4, 4 x2 = 8, the first test already passes.
  QorVector start(2, 1.0, 2.0);
  // The solver takes the start vector over and leaves it empty.
  F.SetStartX(&start);
  EXPECT_EQ(start.Size(), 0);
  QorVector x(2, 4.0, 8.0);
  Solve(F, &x);
  EXPECT_EQ(F.GetIterations(), 1);
  EXPECT_EQ(Values(x), (std::vector<double>{1.0, 2.0}));
  F.QorPrint();
  // The print lists each block's kind; scalar blocks show as double.
  EXPECT_EQ(TakeOutput(),
            "\nQorFactorizedDiagonalBlocksAndSparse No. " + std::to_string(number) +
                "\nNumber of Variables 2\nNumber of Diagonal Matrices 2\nDiagonal matrices type\n"
                "\n 1 double\n 2 double");
  // Reshaping to 3 variables and 1 block keeps the object number and leaves the block undefined.
  ChangeDimensions(3, 1, &F);
  EXPECT_EQ(F.GetObjectNumber(), number);
  F.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorFactorizedDiagonalBlocksAndSparse No. " + std::to_string(number) +
                              "\nNumber of Variables 3\nNumber of Diagonal Matrices 1"
                              "\nDiagonal matrices type\n\n 1 Undefined");
}
