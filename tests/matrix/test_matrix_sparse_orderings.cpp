#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

class MatrixSparseOrderingsTest : public QorTest {};

const std::string sparseClass = "QorMatrixSparse class\n";

QorMatrixSparse Sparse(const QorMatrix &D) {
  QorMatrixSparse A;
  A = D;
  return A;
}

bool IsPermutation(const QorVectorInt &p, int n) {
  std::vector<int> seen(n + 1);
  if (p.Size() != n) return false;
  for (int i = 1; i <= n; ++i) {
    if (p[i] < 1 || p[i] > n || seen[p[i]]) return false;
    seen[p[i]] = 1;
  }
  return true;
}

// The cycle (1,1) (1,2) (2,2) (2,3) (3,3) (3,4) (4,4) (4,1), all ones.
QorMatrixSparse Cycle() {
  QorMatrixSparse A(4, 4);
  for (int i = 1; i <= 4; ++i) {
    A(i, i) = 1.0;
    A(i, i % 4 + 1) = 1.0;
  }
  return A;
}

// A random pattern with a full diagonal, so that no row or column is empty.
QorMatrix RandomRegular(int n, double density, unsigned seed) {
  QorMatrix D = RandomSparseMatrix(n, n, density, seed);
  for (int i = 1; i <= n; ++i) D[i][i] = 10.0;
  return D;
}

TEST_F(MatrixSparseOrderingsTest, OrderingGaussFollowsItsRulesOnHandMadePatterns) {
  QorVectorInt rowPos, colPos;
  QorMatrixSparse diagonal(5, 5);
  diagonal.SetDiagonal(0, 2.0);
  diagonal.OrderingGauss(&rowPos, &colPos);
  EXPECT_EQ(Values(rowPos), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Values(colPos), (std::vector<int>{1, 2, 3, 4, 5}));

  // The full first row goes to the last position.
  QorMatrixSparse arrow(6, 6);
  arrow.SetDiagonal(0, 1.0);
  for (int j = 1; j <= 6; ++j) arrow(1, j) = arrow(j, 1) = 1.0;
  arrow.OrderingGauss(&rowPos, &colPos);
  EXPECT_EQ(rowPos[1], 6);
  EXPECT_TRUE(IsPermutation(rowPos, 6) && IsPermutation(colPos, 6));

  // Every row has 2 > 4 / 3 elements: row 1 is taken as dense with column 1 (equal ratios,
  // the first wins), then columns 2, 3, 4 each hold one row.
  Cycle().OrderingGauss(&rowPos, &colPos);
  EXPECT_EQ(Values(rowPos), (std::vector<int>{4, 1, 2, 3}));
  EXPECT_EQ(Values(colPos), (std::vector<int>{4, 1, 2, 3}));

  // Rows of one column come in increasing order of their counts; a zero column goes first.
  QorMatrixSparse A(3, 4);
  A(1, 1) = A(1, 3) = A(1, 4) = 1.0;
  A(2, 1) = 1.0;
  A(3, 2) = A(3, 3) = 1.0;
  // d = 1. Column 2 (count 1) with row 3; column 3 is left with row 1; column 4 is then
  // empty and goes next; column 1 last, with row 2.
  A.OrderingGauss(&rowPos, &colPos);
  EXPECT_EQ(Values(rowPos), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(Values(colPos), (std::vector<int>{4, 1, 2, 3}));
  EXPECT_EQ(TakeOutput(), "");

  QorMatrixSparse twoEmptyRows(3, 3);
  twoEmptyRows(1, 1) = 1.0;
  rowPos = QorVectorInt(1, 7);
  twoEmptyRows.OrderingGauss(&rowPos, &colPos);
  EXPECT_EQ(TakeOutput(), FatalText("TODO!! Problems in OrderingGauss\nTry with NonOrdering"));
  EXPECT_EQ(Values(rowPos), std::vector<int>{7});
  QorMatrixSparse oneEmptyRow(2, 2);
  oneEmptyRow(1, 1) = oneEmptyRow(1, 2) = 1.0;
  oneEmptyRow.OrderingGauss(&rowPos, &colPos);
  EXPECT_TRUE(IsPermutation(rowPos, 2));
  QorMatrixSparse empty;
  empty.OrderingGauss(&rowPos, &colPos);
  EXPECT_EQ(rowPos.Size(), 0);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixSparseOrderingsTest, OrderingsArePermutationsAndReorderTheElements) {
  for (int n : {1, 5, 20, 60}) {
    QorMatrix D = RandomRegular(n, 0.15, n);
    QorMatrixSparse A = Sparse(D);
    QorVectorInt rowPos, colPos, rowSeq, colSeq;
    A.OrderingGauss(&rowPos, &colPos);
    ASSERT_TRUE(IsPermutation(rowPos, n) && IsPermutation(colPos, n)) << n;
    QorMatrixSparse B;
    QorVectorInt bRows, bColumns;
    A.GetOrderedQorMatrixSparse(&B, &bRows, &bColumns);
    EXPECT_EQ(Values(bRows), Values(rowPos));
    QorMatrix R;
    A.GetOrderedQorMatrix(&R, &rowSeq, &colSeq);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(rowSeq[rowPos[i]], i);
      for (int j = 1; j <= n; ++j) {
        EXPECT_EQ(B.GetValue(rowPos[i], colPos[j]), D[i][j]);
        EXPECT_EQ(R[rowPos[i]][colPos[j]], D[i][j]);
      }
    }
    EXPECT_EQ(B.CountStoredElements(), A.CountStoredElements());

    A.OrderingDiagonal(&rowPos, &colPos);
    EXPECT_TRUE(IsPermutation(rowPos, n));
    EXPECT_EQ(Values(rowPos), Values(colPos));
    A.GetDiagonalOrderedQorMatrix(&R, &rowSeq, &colSeq);
    A.GetDiagonalOrderedQorMatrixSparse(&B, &bRows, &bColumns);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        EXPECT_EQ(R[rowPos[i]][colPos[j]], D[i][j]);
        EXPECT_EQ(B.GetValue(rowPos[i], colPos[j]), D[i][j]);
      }

    A.OrderingByRows(&rowSeq, &colSeq);
    EXPECT_TRUE(IsPermutation(rowSeq, n) && IsPermutation(colSeq, n)) << n;
  }
  // B may be the matrix itself.
  QorMatrix D = RandomRegular(8, 0.3, 4);
  QorMatrixSparse A = Sparse(D);
  QorVectorInt rowPos, colPos;
  A.GetOrderedQorMatrixSparse(&A, &rowPos, &colPos);
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(A.GetValue(rowPos[i], colPos[j]), D[i][j]);
  QorMatrixSparse(2, 3).OrderingDiagonal(&rowPos, &colPos);
  EXPECT_EQ(TakeOutput(), FatalText(sparseClass + "\nDimension check failure\n" +
                                    "\nFunction: OrderingDiagonal"));
}

TEST_F(MatrixSparseOrderingsTest, OrderingByRowsAndDiagonalOnTheCycle) {
  QorVectorInt rowSeq, colSeq, rowPos, colPos;
  Cycle().OrderingByRows(&rowSeq, &colSeq);
  EXPECT_EQ(Values(rowSeq), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Values(colSeq), (std::vector<int>{1, 2, 3, 4}));
  // Row 2 holds one element and comes first, with column 2; rows 1 and 3 are then left with
  // one column each.
  QorMatrixSparse A(3, 3);
  A(1, 1) = A(1, 2) = A(2, 2) = A(3, 2) = A(3, 3) = 1.0;
  A.OrderingByRows(&rowSeq, &colSeq);
  EXPECT_EQ(Values(rowSeq), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(Values(colSeq), (std::vector<int>{2, 1, 3}));
  Cycle().OrderingDiagonal(&rowPos, &colPos);
  EXPECT_EQ(Values(rowPos), (std::vector<int>{1, 2, 3, 4}));
  // The star: index 1 (product 3 x 6) waits until two leaves are gone (then 1 x 2, equal to
  // leaf 4's product, and first).
  QorMatrixSparse star(4, 4);
  star.SetDiagonal(0, 1.0);
  for (int i = 2; i <= 4; ++i) star(i, 1) = star(1, i) = 1.0;
  star.OrderingDiagonal(&rowPos, &colPos);
  EXPECT_EQ(Values(rowPos), (std::vector<int>{3, 1, 2, 4}));
}

// Symbolic elimination on a dense boolean mirror: every fill position a pivot reaches.
int FillOracle(const QorMatrix &D) {
  int n = D.Rows();
  std::vector<std::vector<char>> P(n + 1, std::vector<char>(n + 1));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) P[i][j] = D[i][j] != 0.0;
  for (int k = 1; k <= n; ++k)
    for (int i = k + 1; i <= n; ++i)
      if (P[i][k])
        for (int j = k + 1; j <= n; ++j)
          if (P[k][j]) P[i][j] = 1;
  int count = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) count += P[i][j];
  return count;
}

TEST_F(MatrixSparseOrderingsTest, GaussFillingUpCountsTheFill) {
  QorMatrixSparse tridiagonal(7, 7);
  for (int k = -1; k <= 1; ++k) tridiagonal.SetDiagonal(k, 1.0);
  EXPECT_EQ(tridiagonal.GaussFillingUp(), tridiagonal.CountStoredElements());
  QorMatrixSparse arrow(6, 6);
  arrow.SetDiagonal(0, 1.0);
  for (int j = 1; j <= 6; ++j) arrow(1, j) = arrow(j, 1) = 1.0;
  EXPECT_EQ(arrow.GaussFillingUp(), 36);
  for (int n : {3, 8, 15, 25})
    for (unsigned seed : {1u, 2u, 3u}) {
      QorMatrix D = RandomSparseMatrix(n, n, 0.2, seed * 100 + n);
      EXPECT_EQ(Sparse(D).GaussFillingUp(), FillOracle(D)) << n << " " << seed;
    }
  EXPECT_EQ(QorMatrixSparse(2, 3).GaussFillingUp(), 0);
  EXPECT_EQ(TakeOutput(),
            FatalText(sparseClass + "\nDimension check failure\n" + "\nFunction: GaussFillingUp"));
}

TEST_F(MatrixSparseOrderingsTest, SelectPivotColumnsTakesOneDistinctColumnPerRow) {
  QorMatrixSparse A(3, 3);
  A(1, 1) = 1.0;
  A(1, 2) = 3.0;
  A(2, 2) = 5.0;
  A(2, 3) = 1.0;
  A(3, 1) = 2.0;
  QorVector x(3, 1.0, 1.0, 10.0);
  QorVectorInt columns;
  EXPECT_EQ(A.SelectPivotColumns(x, &columns), 0);
  // Row 1: |3 x 1| wins column 2; row 2: column 2 taken, so column 3 (|1 x 10|); row 3: 1.
  EXPECT_EQ(Values(columns), (std::vector<int>{2, 3, 1}));
  QorMatrixSparse twins(2, 2);
  twins(1, 1) = twins(2, 1) = 1.0;
  EXPECT_EQ(twins.SelectPivotColumns(QorVector(2, 1.0, 1.0), &columns), 2);
  EXPECT_EQ(TakeOutput(), "\n\nRow 2 singular ??");
}

TEST_F(MatrixSparseOrderingsTest, CollinearRowsAreFoundByTheirCosine) {
  // Rows: (3, 4, 0), (6, 8, 0), (-3, -4, 0), (0, 0, 1), (4, -3, 0).
  QorMatrix D(5, 3, 3, 4, 0, 6, 8, 0, -3, -4, 0, 0, 0, 1, 4, -3, 0);
  QorMatrixSparse A = Sparse(D);
  QorVectorInt first, second;
  for (double tol : {1.0, 2.0, -1.0}) {
    A.FindCollinearRows(&first, &second, tol);
    EXPECT_EQ(Values(first), (std::vector<int>{1, 1, 2})) << tol;
    EXPECT_EQ(Values(second), (std::vector<int>{2, 3, 3})) << tol;
  }
  A.FindCollinearRowsPositive(&first, &second, 0.99);
  EXPECT_EQ(Values(first), std::vector<int>{1});
  EXPECT_EQ(Values(second), std::vector<int>{2});
  A.FindCollinearRowsNegative(&first, &second, -0.99);
  EXPECT_EQ(Values(first), (std::vector<int>{1, 2}));
  EXPECT_EQ(Values(second), (std::vector<int>{3, 3}));
  // With 0 every orthogonal pair passes too.
  A.FindCollinearRowsPositive(&first, &second, -5.0);
  EXPECT_EQ(first.Size(), 8);
}

TEST_F(MatrixSparseOrderingsTest, EliminateCollinearRowsRemovesTheParallelParts) {
  QorMatrixSparse A(3, 3);
  A(1, 1) = 3.0;
  A(1, 2) = 4.0;
  A(2, 1) = 6.0;
  A(2, 2) = 8.0;
  A(2, 3) = 1e-12;
  A(3, 3) = 1.0;
  QorVector b(3, 1.0, 2.0, 3.0);
  EXPECT_EQ(A.EliminateCollinearRows(&b, 0.999), 0);
  // Row 1 has fewer elements and is the pivot: row 2 loses twice row 1, b_2 loses 2 b_1.
  EXPECT_EQ(A.CountStoredElements(), 3);
  EXPECT_EQ(b[2], 0.0);
  EXPECT_EQ(A.GetValue(2, 1), 0.0);
  std::string out = TakeOutput();
  EXPECT_NE(out.find("\n>>>>>>>>>> nc 1"), std::string::npos);
  EXPECT_NE(out.find("\n minIc 2 ic 1"), std::string::npos);
  EXPECT_NE(out.find("\n>> sum 2.000000e+00"), std::string::npos);
  EXPECT_NE(out.find("EE dopo"), std::string::npos);
  // Every pair passes a tolerance of 0: the recomputations stop at their limit.
  QorMatrix D = RandomRegular(6, 0.5, 3);
  QorMatrixSparse B = Sparse(D);
  QorVector c = RandomVector(6, 3);
  EXPECT_EQ(B.EliminateCollinearRows(&c, 0.0), 1);
}

// Bounds: -1e30 and 1e30 stand for none.
TEST_F(MatrixSparseOrderingsTest, CompatibilityOfConstraintRowsWithTheBounds) {
  const double none = 1e30;
  // x1 + x2 = b with 0 <= x <= 1; a row with an unbounded x3; a zero row; 2 x1 - x2 = b.
  QorMatrixSparse A(7, 3);
  A(1, 1) = A(1, 2) = 1.0;
  A(2, 1) = A(2, 2) = 1.0;
  A(3, 1) = A(3, 2) = 1.0;
  A(4, 1) = 1.0;
  A(4, 3) = 5.0;
  A(5, 1) = 0.0;
  A(6, 1) = 2.0;
  A(6, 2) = -1.0;
  A(7, 1) = 1.0;
  QorVector b(7, 1.5, 3.0, -1.0, 100.0, 0.5, 2.0, 0.25);
  QorVector xL(3, 0.0, 0.0, -none), xU(3, 1.0, 1.0, none);
  QorVectorInt state;
  AnalyzeCompatibilities(A, b, xL, xU, &state);
  EXPECT_EQ(Values(state), (std::vector<int>{0, -2, -1, 0, -2, 0, 0}));
  AnalyzeCompatibilities(A, QorVector(2), xL, xU, &state);
  EXPECT_EQ(TakeOutput(), FatalText("\nDimension check failure\n AnalyzeCompatibilities"));
}

TEST_F(MatrixSparseOrderingsTest, DegenerationStatesFollowWhereTheVariablesSit) {
  QorMatrixSparse A(5, 3);
  A(1, 1) = A(1, 2) = 1.0;  // both at their upper bounds: all high
  A(2, 1) = 1.0;            // x1 high, x3 low (a < 0 at its upper bound)
  A(2, 3) = -2.0;
  A(3, 2) = 1.0;  // residual too large
  A(4, 1) = 1.0;  // x2 between its bounds
  A(4, 2) = 1.0;
  A(5, 3) = 3.0;  // x3 alone, at its upper bound with a > 0: all high
  QorVector xL(3, 0.0, 0.0, 0.0), xU(3, 1.0, 1.0, 1.0), x(3, 1.0, 1.0, 1.0);
  QorVector b(5, 2.0, -1.0, 5.0, 2.0, 3.0);
  QorVectorInt state, variables;
  AnalyzeEqualityDegeneration(A, b, xL, xU, x, &state, &variables);
  EXPECT_EQ(Values(state), (std::vector<int>{3, 2, 0, 3, 3}));
  EXPECT_EQ(Values(variables), (std::vector<int>{1, 2, 3}));
  AnalyzeInequalityDegeneration(A, b, xL, xU, x, &state, &variables);
  EXPECT_EQ(Values(state), (std::vector<int>{3, 2, 0, 3, 3}));
  x[2] = 0.5;
  b[1] = 1.5;
  b[4] = 1.5;
  AnalyzeEqualityDegeneration(A, b, xL, xU, x, &state, &variables);
  EXPECT_EQ(Values(state), (std::vector<int>{0, 2, 0, 0, 3}));
  EXPECT_EQ(Values(variables), std::vector<int>{3});
  A.ClearRow(5);
  AnalyzeEqualityDegeneration(A, b, xL, xU, x, &state, &variables);
  // Now only the second list: in row 2 |-2| beats 1, so x3.
  EXPECT_EQ(Values(state), (std::vector<int>{0, 2, 0, 0, 0}));
  EXPECT_EQ(Values(variables), std::vector<int>{3});
  QorMatrixSparse low(1, 2);
  low(1, 1) = low(1, 2) = 1.0;
  QorVector zero(2);
  AnalyzeInequalityDegeneration(low, QorVector(1, 0.0), QorVector(2), QorVector(2, 1.0, 1.0), zero,
                                &state, &variables);
  EXPECT_EQ(Values(state), std::vector<int>{4});
  AnalyzeEqualityDegeneration(A, b, xL, xU, QorVector(2), &state, &variables);
  EXPECT_EQ(TakeOutput(), FatalText("\nDimension check failure\n AnalyzeEqualityDegeneration"));
}

TEST_F(MatrixSparseOrderingsTest, VariablesAreMovedOffTheirBoundsUntilNoRowIsDegenerate) {
  // x1 + x2 - x3 - x4 = 0 at x = 1: two high, two low, weakly degenerate. Moving x1 down
  // leaves a residual, which ends it.
  QorMatrixSparse E(1, 4), I(0, 4);
  E(1, 1) = E(1, 2) = 1.0;
  E(1, 3) = E(1, 4) = -1.0;
  QorVector xL(4), xU(4, 1.0, 1.0, 1.0, 1.0), x(4, 1.0, 1.0, 1.0, 1.0);
  QorVectorInt chosen;
  EXPECT_EQ(FindVariablesForDegeneration(E, QorVector(1, 0.0), I, QorVector(), xL, xU, &x, &chosen),
            0);
  EXPECT_EQ(Values(chosen), std::vector<int>{1});
  EXPECT_EQ(x[1], 1.0 - 1e-4 * 2.0);
  EXPECT_EQ(TakeOutput(), "\n\niMax 1 nMax 1 kMax 1");
  // x1 + x2 = 2 at their upper bounds: strongly degenerate, nothing moves.
  QorMatrixSparse F(1, 4);
  F(1, 1) = F(1, 2) = 1.0;
  x = QorVector(4, 1.0, 1.0, 0.5, 0.5);
  EXPECT_EQ(FindVariablesForDegeneration(F, QorVector(1, 2.0), I, QorVector(), xL, xU, &x, &chosen),
            1);
  EXPECT_EQ(x[1], 1.0);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nFindVariablesForDegeneration Constraint Strongly degener");
}

}  // namespace
