/*
 * Tests the arrays of integer and double vectors. Rows take their sizes from a vector of sizes,
 * start zeroed and can each grow on their own. Out-of-range rows are reported and give empty
 * results, and the object counters follow construction and destruction, rows included. The
 * print-out lists each element by row and position.
 */
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class VectorArrayTest : public QorTest {};

TEST_F(VectorArrayTest, RowsTakeTheirSizesAndStartAtZero) {
  // Sizes (2, 0, 3, -1) give four rows, with the -1 row empty like the 0 row. The 7 is kept as the
  // column count.
  QorVectorIntArray A(7, QorVectorInt(4, 2, 0, 3, -1));
  EXPECT_EQ(A.NumRows(), 4);
  EXPECT_EQ(A.NumColumns(), 7);
  const int sizes[] = {2, 0, 3, 0};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(A.RowSize(i), sizes[i - 1]) << i;
    EXPECT_EQ(Values(A[i]), std::vector<int>(sizes[i - 1], 0)) << i;
  }
  A[3][2] = 9;
  // Rows are separate vectors, so appending to row 1 grows only that row.
  A[1].Append(5);
  EXPECT_EQ(Values(A[3]), (std::vector<int>{0, 9, 0}));
  EXPECT_EQ(A.RowSize(1), 3);

  QorVectorArray V(2, QorVectorInt(2, 1, 2));
  V[2][2] = 0.5;
  EXPECT_EQ(Values(V[2]), (std::vector<double>{0, 0.5}));
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(VectorArrayTest, RowsOutsideTheArrayAreReported) {
  // Two rows of one element each. Row 3 is out of range, so the call is reported and returns 0.
  QorVectorIntArray A(0, QorVectorInt(2, 1, 1));
  QorVectorIntArray empty;
  EXPECT_EQ(A.RowSize(3), 0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVectorIntArray class\n\nIndex out of range\n\nFunction: RowSize"));
  EXPECT_EQ(empty[1].Size(), 0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVectorIntArray class\n\nIndex out of range\n\nOperator: []"));
  QorVectorArray V;
  // V[0] on an empty array gives an empty vector, and the append does not reach the array.
  V[0].Append(1.0);
  EXPECT_EQ(V[0].Size(), 0);
  EXPECT_EQ(V.RowSize(1), 0);
}

TEST_F(VectorArrayTest, CountersFollowConstructionAndDestruction) {
  int created = QorVectorIntArray::createdObjects, live = QorVectorIntArray::liveObjects;
  int vectorsLive = QorVectorInt::liveObjects;
  {
    QorVectorIntArray empty;
    QorVectorIntArray A(3, QorVectorInt(2, 1, 1));
    EXPECT_EQ(empty.GetObjectNumber(), created + 1);
    EXPECT_EQ(A.GetObjectNumber(), created + 2);
    EXPECT_EQ(QorVectorIntArray::liveObjects, live + 2);
  }
  EXPECT_EQ(QorVectorIntArray::liveObjects, live);
  // Destroying an array also destroys its rows and the temporary size vector, so the vector count
  // returns to where it was.
  EXPECT_EQ(QorVectorInt::liveObjects, vectorsLive);
  int arraysLive = QorVectorArray::liveObjects;
  { QorVectorArray V; }
  EXPECT_EQ(QorVectorArray::liveObjects, arraysLive);
}

TEST_F(VectorArrayTest, PrintOutsListEveryElementByRowAndPosition) {
  QorVectorIntArray A(5, QorVectorInt(3, 2, 0, 1));
  A[1][2] = -4;
  A[3][1] = 12;
  // Every element of every row is printed, zeros included, as row, position and value. Row 2 has
  // no elements and prints nothing.
  A.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorVectorIntArray No." + std::to_string(A.GetObjectNumber()) +
                              "\nnumRows or numVectors 3\nnumColumns 5"
                              "\n    1     1     0\n    1     2     -4\n    3     1     12");
  QorVectorArray V(1, QorVectorInt(1, 1));
  V[1][1] = 0.25;
  V.QorPrint();
  EXPECT_EQ(TakeOutput(),
            "\nQorVectorArray No." + std::to_string(V.GetObjectNumber()) +
                "\nnumVectors 1\nnumColumns 1\n    1     1       2.500000000000000e-01");
  QorVectorArray empty;
  empty.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorVectorArray No." + std::to_string(empty.GetObjectNumber()) +
                              "\nnumVectors 0\nnumColumns 0");
}

}  // namespace
