/*
 * Checks the block-matrix classes. Empty tridiagonal and diagonal block matrices print their
 * number and zero dimensions. QorMatrixBlocks refuses more blocks than variables, and keeps each
 * block row as a list sorted by block column, where setting an existing block replaces it. It
 * prints its pattern and then its blocks in row order, and it reports out-of-range lookups.
 * QorMatricesExistence prints its dimensions, pattern and legend, and tracks live objects.
 */
#include <string>

#include "support/qor_test.h"

namespace {

class BlockMatricesTest : public QorTest {};

const std::string dimensionError = "\nDimension check failure\n";

TEST_F(BlockMatricesTest, EmptyStoredRowsPrintNumberAndZeroDimensions) {
  QorMatrixTridiagonalBlocks tridiagonal;
  QorMatrixDiagonalBlocks diagonal;
  // Discards whatever construction printed, so the next comparison sees only the two prints.
  TakeOutput();
  tridiagonal.QorPrint();
  diagonal.QorPrint();
  EXPECT_EQ(TakeOutput(),
            "\nQorMatrixTridiagonalBlocks No." + std::to_string(tridiagonal.GetObjectNumber()) +
                "\n\nrows 0 columns 0\n" + "\nQorMatrixDiagonalBlocks No." +
                std::to_string(diagonal.GetObjectNumber()) + "\n\nrows 0 columns 0\n");
  tridiagonal.MakeEmpty();
  EXPECT_EQ(tridiagonal.Rows(), 0);
}

TEST_F(BlockMatricesTest, BlocksRefuseMoreBlocksThanVariablesAndStayEmpty) {
  QorMatrixBlocks blocks;
  int before = blocks.GetObjectNumber();
  blocks.Initialize(3, 5);
  EXPECT_EQ(TakeOutput(), FatalText("QorMatrixBlocks class\nnumDiagonalMatrices > NumVariables"));
  // The refused Initialize still takes a new object number.
  EXPECT_EQ(blocks.GetObjectNumber(), before + 1);
  EXPECT_EQ(blocks.numBlocks, 0);
  // After the refusal there are no blocks, so any lookup is out of range and is reported.
  EXPECT_EQ(blocks(1, 1), nullptr);
  EXPECT_EQ(TakeOutput(), FatalText("QorMatrixBlocks class\n" + dimensionError + "\nOperator: ()"));
}

TEST_F(BlockMatricesTest, BlocksFindInsertAndPrintInRowOrder) {
  QorMatrixBlocks blocks;
  blocks.Initialize(6, 3);
  EXPECT_EQ(blocks.numVariables, 6);
  EXPECT_EQ(blocks.numBlocks, 3);
  blocks.SetBlock(1, 3, QorMatrix(1, 1, 13.));
  blocks.SetBlock(1, 1, QorMatrix(1, 1, 11.));
  blocks.SetBlock(3, 2, QorMatrix(1, 1, 32.));
  // Setting (1, 3) again replaces that block: the lookup reads 130, and row 1 still lists only two
  // nodes.
  blocks.SetBlock(1, 3, QorMatrix(1, 1, 130.));
  EXPECT_EQ(blocks(2, 2), nullptr);
  ASSERT_NE(blocks(1, 3), nullptr);
  EXPECT_EQ((*blocks(1, 3))[1][1], 130.);
  EXPECT_EQ(blocks.BlockExists(3, 2), 1);
  EXPECT_EQ(blocks.BlockExists(3, 3), 0);
  // The row list is sorted by block column.
  const QorMatrixBlockNode *node = blocks.FirstInRow(1);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->column, 1);
  EXPECT_EQ(node->next->column, 3);
  EXPECT_EQ(node->next->next, nullptr);
  EXPECT_EQ(TakeOutput(), "");

  blocks.QorPrint();
  std::string out = TakeOutput();
  // The pattern opens the print with one line per block row: + marks a diagonal block, x an
  // off-diagonal one and . an absent one, as the existence legend below spells out. rfind at
  // position 0 tests that out starts with this pattern.
  EXPECT_EQ(out.rfind("\n+.x\n...\n.x.", 0), 0u) << out;
  size_t a11 = out.find("\n\nQorMatrix A[1][1]");
  size_t a13 = out.find("\n\nQorMatrix A[1][3]");
  size_t a32 = out.find("\n\nQorMatrix A[3][2]");
  EXPECT_TRUE(a11 != std::string::npos && a11 < a13 && a13 < a32 && a32 != std::string::npos);

  EXPECT_EQ(blocks(2, 0), nullptr);
  EXPECT_EQ(TakeOutput(), FatalText("QorMatrixBlocks class\n" + dimensionError + "\nOperator: ()"));
  // Row 4 lies past the three block rows: the answer is 0 and a report is printed.
  EXPECT_EQ(blocks.BlockExists(4, 1), 0);
  EXPECT_NE(TakeOutput(), "");
}

TEST_F(BlockMatricesTest, ExistencePrintsDimensionsPatternAndLegend) {
  int alive = QorMatricesExistence::liveObjects;
  {
    QorMatricesExistence pattern;
    EXPECT_EQ(QorMatricesExistence::liveObjects, alive + 1);
    pattern.Initialize(2, 3);
    // dimensions is indexed from 1 and printed as each row's n; row 2 is never set and prints 0.
    pattern.dimensions[1] = 4;
    pattern.SetExisting(1, 1);
    pattern.SetExisting(2, 3);
    pattern.SetExisting(1, 2);
    EXPECT_EQ(pattern.Exists(1, 2), 1);
    EXPECT_EQ(pattern.Exists(2, 2), 0);
    TakeOutput();
    pattern.QorPrint();
    EXPECT_EQ(TakeOutput(), "\nQorMatricesExistence No." +
                                std::to_string(pattern.GetObjectNumber()) +
                                "\nDimensions of Diagonal Matrices\nrow 1 n 4\nrow 2 n 0"
                                "\n\nrows 2 columns 3\n+x.\n..x\n"
                                "\nLegend\n+ Existing diagonal element"
                                "\nx Existing non-diagonal element\n. Non-existing element\n\n");
    // Row 3 is past the two rows that were initialized, so the call is reported.
    pattern.SetExisting(3, 1);
    EXPECT_NE(TakeOutput(), "");
  }
  EXPECT_EQ(QorMatricesExistence::liveObjects, alive);
}

}  // namespace
