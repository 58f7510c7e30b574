// QorMatrixSymmetricBand: the row layout for the band widths that matter, element access and
// its refusals, the diagonals, re-sizing, and the product against the symmetric product of the
// same matrix, bit for bit.
#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/symmetric_data.h"

namespace {

class SymmetricBandTest : public QorTest {};

// Every fatal text of the class starts with this line; the expected messages below add the reason
// and the refusing function to it.
const std::string classText = "QorMatrixSymmetricBand class\n";

// The band of width w of a random symmetric matrix, in both classes.
void RandomBand(int n, int w, unsigned seed, QorMatrixSymmetricBand *B, QorMatrixSymmetric *S) {
  *S = RandomSymmetric(n, seed);
  ChangeDimensions(n, n, w, B);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      // Elements more than w below the diagonal are zeroed in S, so both classes hold the same
      // matrix; for n = 4, w = 1 that zeroes (3, 1), (4, 1) and (4, 2).
      if (i - j > w)
        (*S)[i][j] = 0.0;
      else
        (*B)(i, j) = (*S)[i][j];
    }
}

}  // namespace

TEST_F(SymmetricBandTest, LayoutOfTheRows) {
  struct Case {
    int n, w;
    // Element (i, j) sits at block[offset_i + j]. The first w + 1 rows form a packed triangle,
    // then each row adds w: for n = 5, w = 2, rows 4 and 5 start at 5 and 7, so (4, 2) is
    // block[7].
    std::vector<int> offsets;  // row pointer i - block start, i = 1..n
  };
  for (const Case &c : {Case{4, 0, {0, 0, 0, 0}}, Case{4, 1, {0, 1, 2, 3}},
                        Case{5, 2, {0, 1, 3, 5, 7}}, Case{4, 3, {0, 1, 3, 6}}}) {
    QorMatrixSymmetricBand B(c.n, c.n, c.w);
    // Size counts n(w + 1) + 1 slots, 16 for n = 5, w = 2, though the rows reach only 12 of them
    // from block[1] on.
    EXPECT_EQ(B.Size(), c.n * (c.w + 1) + 1);
    for (int i = 1; i <= c.n; ++i) EXPECT_EQ(B[i] - B.Block(), c.offsets[i - 1]) << c.n << c.w;
  }
  // Width n - 1 stores the packed triangle of the symmetric matrix, then an unused tail.
  QorMatrixSymmetricBand B(3, 3, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9);
  // Values fill the block from block[1] in row order, 1 | 2 3 | 4 5 6, so (3, 1) is the fourth.
  EXPECT_EQ(B(3, 1), 4.0);
  EXPECT_EQ(B(3, 3), 6.0);
  // Size is 10 here, and the last three values fill the tail, so the constructor takes Size() - 1
  // values.
  EXPECT_EQ(B.Block()[9], 9.0);
  // Too few values.
  QorMatrixSymmetricBand C(3, 3, 1, 1.0, 2.0);
  // Order 3, width 1 takes 3 · 2 = 6 values; with two the matrix is left empty.
  EXPECT_EQ(C.Rows(), 0);
  EXPECT_EQ(
      TakeOutput(),
      FatalText(classText + "\nDimension check failure\n\nConstructor: QorMatrixSymmetricBand"));
  // A width above the order keeps every row pointer inside the table.
  QorMatrixSymmetricBand W(2, 2, 5);
  W(2, 1) = 3.0;
  EXPECT_EQ(W(2, 1), 3.0);
}

TEST_F(SymmetricBandTest, AccessDiagonalsAndRefusals) {
  QorMatrixSymmetricBand B(4, 4, 1);
  // Only j <= i inside the band is addressable: (1, 2) lies above the diagonal, (3, 1) two below
  // it, (5, 5) beyond the order.
  B(1, 2);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nIndex out of range\n\nOperator: ()"));
  B(3, 1);
  B(5, 5);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nIndex out of range\n\nOperator: ()") +
                              FatalText(classText + "\nIndex out of range\n\nOperator: ()"));
  // Diagonal -1 is the first below the main one: its three values go to (2, 1), (3, 2), (4, 3).
  B.SetDiagonal(-1, QorVector(3, 1.0, 2.0, 3.0));
  EXPECT_EQ(B(4, 3), 3.0);
  // Diagonal +1 names the same stored elements as -1, and a scalar fills each of them.
  B.SetDiagonal(1, 7.0);
  EXPECT_EQ(B(2, 1), 7.0);
  B.SetDiagonal(0, QorVector(4, 1.0, 1.0, 1.0, 1.0));
  EXPECT_EQ(B(4, 4), 1.0);
  // Diagonal 2 lies outside width 1, and 2 values do not match the 3 elements of diagonal 1; both
  // are refused.
  B.SetDiagonal(2, 1.0);
  B.SetDiagonal(1, QorVector(2));
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nIndex out of range\nSetDiagonal") +
                              FatalText(classText + "\nIndex out of range\nSetDiagonal"));
  QorMatrixSymmetricBand N(3, 3, -1);
  EXPECT_EQ(N.Rows(), 0);
  EXPECT_EQ(TakeOutput(),
            FatalText(classText + "\nDimension check failure\n\nFunction: Initialize"));
}

TEST_F(SymmetricBandTest, ReSizingKeepsNumberAndCounters) {
  QorMatrixSymmetricBand B(3, 3, 1);
  B(2, 1) = 5.0;
  const int number = B.GetObjectNumber();
  const int created = QorMatrixSymmetricBand::createdObjects,
            alive = QorMatrixSymmetricBand::liveObjects;
  // Re-sizing works on B itself: its number and the class's created and live counts stay as they
  // were.
  ChangeDimensions(6, 6, 2, &B);
  EXPECT_EQ(B.GetObjectNumber(), number);
  EXPECT_EQ(QorMatrixSymmetricBand::createdObjects, created);
  EXPECT_EQ(QorMatrixSymmetricBand::liveObjects, alive);
  // 6 · (2 + 1) + 1 = 19.
  EXPECT_EQ(B.Size(), 19);
  ChangeDimensions(6, 6, 2, &B, 1);
  B(6, 4) = 1.0;
  // A re-size without the trailing argument clears the elements, so (6, 4) reads 0 again.
  ChangeDimensions(6, 6, 2, &B);
  EXPECT_EQ(B(6, 4), 0.0);
  ChangeDimensions(6, 5, 2, &B);
  EXPECT_EQ(TakeOutput(),
            FatalText(classText + "\nDimension check failure\n\nFunction: ChangeDimensions"));
}

TEST_F(SymmetricBandTest, ProductEqualsTheSymmetricProductBitForBit) {
  for (int n : {1, 2, 7, 30}) {
    for (int w : {0, 1, 3, n - 1}) {
      // For n = 1 only width 0 runs, twice; for n = 2 widths 0 and 1.
      if (w < 0 || w > n - 1) continue;
      QorMatrixSymmetricBand B;
      QorMatrixSymmetric S;
      RandomBand(n, w, n + w, &B, &S);
      QorVector x = RandomVector(n, 4), y, z, xx(x);
      Product(B, x, &y);
      Product(S, x, &z);
      // Exact equality needs the band product to add the same terms in the same order as the
      // symmetric product of the zeroed S.
      EXPECT_EQ(Values(y), Values(z)) << "n " << n << " w " << w;
      // With the output as its own input the result must still equal z.
      Product(B, xx, &xx);
      EXPECT_EQ(Values(xx), Values(z));
    }
  }
  QorMatrixSymmetricBand B(3, 3, 1);
  QorVector x(2), y;
  Product(B, x, &y);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nDimension check failure\n\nFunction: Product"));
}

TEST_F(SymmetricBandTest, Print) {
  QorMatrixSymmetricBand B(2, 2, 1, 1.0, 2.0, 3.0, 0.0);
  B.QorPrint();
  // Each stored element prints with its row and column, rows split by a blank line; the value 0 in
  // the block after (2, 2) is not printed.
  EXPECT_EQ(TakeOutput(), "\nQorMatrixSymm No." + std::to_string(B.GetObjectNumber()) +
                              "\nrows 2 cols 2\n\n1 1   1.00000000000000e+00\n"
                              "\n2 1   2.00000000000000e+00\n2 2   3.00000000000000e+00\n");
}
