/*
 * Tests the packed storage of a triangle and the QorPackedMatrix shell over it. The block holds
 * order (order + 1) / 2 elements after an unused element 0. Row(i)[j] addresses element (i, j) by
 * its true 1-based column: upper triangles are stored row by row from the diagonal, lower ones row
 * by row up to it. Sizes past what an int can count are refused, and copy, compare, resize,
 * exchange and clear act on the block. A minimal subclass then checks object numbering, live
 * counts and text and binary files.
 */
#include <climits>
#include <cstring>
#include <string>

#include "matrix/packed_triangle.h"
#include "support/qor_test.h"

namespace {

class PackedTriangleTest : public QorTest {};

const char *const classText = "Packed class\n";

// Every stored element (i, j) set to 10 i + j through the row pointers.
template <QorTriangle shape>
void Fill(QorPackedTriangle<shape> *T) {
  for (int i = 1; i <= T->Order(); ++i)
    for (int j = T->FirstColumn(i); j <= T->LastColumn(i); ++j) T->Row(i)[j] = 10 * i + j;
}

template <QorTriangle shape>
std::vector<double> BlockValues(const QorPackedTriangle<shape> &T) {
  return std::vector<double>(T.Block() + 1, T.Block() + T.Size());
}

TEST_F(PackedTriangleTest, RowPointersAddressTrueColumnsInRowOrder) {
  QorPackedTriangle<QorTriangle::upper> R;
  QorPackedTriangle<QorTriangle::lower> L;
  ASSERT_TRUE(R.Allocate(3, classText, "Initialize"));
  ASSERT_TRUE(L.Allocate(3, classText, "Initialize"));
  // 3 (3 + 1) / 2 = 6 elements plus element 0.
  EXPECT_EQ(R.Size(), 7);
  EXPECT_EQ(L.Size(), 7);
  Fill(&R);
  Fill(&L);
  EXPECT_EQ(BlockValues(R), (std::vector<double>{11, 12, 13, 22, 23, 33}));
  EXPECT_EQ(BlockValues(L), (std::vector<double>{11, 21, 22, 31, 32, 33}));
  EXPECT_EQ(R.Block()[0], 0.0);
  ASSERT_TRUE(R.Allocate(1, classText, "Initialize"));
  // Reallocating to order 1 gives one element plus element 0.
  EXPECT_EQ(R.Size(), 2);
}

TEST_F(PackedTriangleTest, SizesAnIntCannotCountAreRefused) {
  // 65535 x 65536 / 2 + 1 = 2147450881 still fits an int. Order 65536 gives 2147516417, past
  // INT_MAX, hence -1.
  EXPECT_EQ(qor_packed_triangle::BlockSize(65535), 65535LL * 65536 / 2 + 1);
  EXPECT_EQ(qor_packed_triangle::BlockSize(65536), -1);
  // (2^31 - 1) 2^30 = 2^61 - 2^30 elements.
  EXPECT_EQ(qor_packed_triangle::Elements(INT_MAX), (1LL << 61) - (1LL << 30));
  EXPECT_EQ(qor_packed_triangle::BlockSize(INT_MAX), -1);
  QorPackedTriangle<QorTriangle::lower> L;
  ASSERT_TRUE(L.Allocate(2, classText, "Initialize"));
  // The refused allocation prints the heap message and leaves L empty, with order 0 and no block,
  // rather than at the order 2 it had.
  EXPECT_FALSE(L.Allocate(70000, classText, "Initialize"));
  EXPECT_EQ(TakeOutput(),
            FatalText(std::string(classText) + "\nNo room in heap\n" + "\nFunction: Initialize"));
  EXPECT_EQ(L.Order(), 0);
  EXPECT_EQ(L.Block(), nullptr);
}

TEST_F(PackedTriangleTest, CopyExchangeAndResize) {
  QorPackedTriangle<QorTriangle::upper> A, B;
  ASSERT_TRUE(A.Allocate(3, classText, "Initialize"));
  Fill(&A);
  ASSERT_TRUE(B.CopyFrom(A, classText, "Initialize"));
  EXPECT_TRUE(B.SameElements(A));
  B.Row(3)[3] = -0.0;
  A.Row(3)[3] = 0.0;
  // -0.0 and 0.0 compare equal as doubles, yet SameElements tells them apart.
  EXPECT_FALSE(B.SameElements(A));
  double *block = B.Block();
  // Resizing to the order it already has keeps the same block.
  ASSERT_TRUE(B.Resize(3, classText, "Initialize"));
  EXPECT_EQ(B.Block(), block);
  QorPackedTriangle<QorTriangle::upper> C;
  C.Exchange(&B);
  EXPECT_EQ(C.Block(), block);
  EXPECT_EQ(B.Order(), 0);
  C.Clear();
  // Clear zeroes the 6 elements and keeps the order.
  EXPECT_EQ(BlockValues(C), std::vector<double>(6, 0.0));
}

// The least a packed class gives: its texts.
class PackedLower : public QorPackedMatrix<PackedLower, QorTriangle::lower> {
 public:
  [[maybe_unused]] static constexpr const char *className = "PackedLower";
  static constexpr const char *classText = "PackedLower class\n";
  static constexpr QorPackedFileTexts fileTexts = {false, false};
  using QorPackedMatrix::QorPackedMatrix;
  void QorPrint() override {}
};

TEST_F(PackedTriangleTest, ShellCopiesNumbersAndFilesRoundTrip) {
  int live = PackedLower::liveObjects;
  PackedLower A(3, 3);
  Fill(&A.Packed());
  // Element 0 is set too, and the binary comparison below covers all 7 doubles, element 0
  // included.
  A.Packed().Block()[0] = 0.5;
  PackedLower B(A);
  EXPECT_EQ(B.GetObjectNumber(), A.GetObjectNumber() + 1);
  EXPECT_EQ(PackedLower::liveObjects, live + 2);
  EXPECT_TRUE(B.Equals(A));
  ScratchFile text("packed.txt"), binary("packed.bin");
  A.Save(text.Name());
  A.Save('b', binary.Name());
  EXPECT_EQ(text.Read().substr(0, 7), " 3 3\n  ");
  PackedLower C('b', binary.Name());
  // 8 bytes come ahead of the block's 7 doubles.
  EXPECT_EQ(binary.Read().size(), 8u + 8u * 7u);
  EXPECT_EQ(std::memcmp(C.Packed().Block(), A.Packed().Block(), 7 * sizeof(double)), 0);
  int number = B.GetObjectNumber();
  B.ChangeDimensions(1, 1, 0);
  B.Load(text.Name());
  EXPECT_EQ(B.GetObjectNumber(), number);
  EXPECT_TRUE(B.Equals(A));
  // 12 bytes are too few for the 64 that a 3 x 3 file takes, so Load fails and B keeps A's
  // elements.
  binary.Write(Bytes({3, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3, 4}));
  B.Load('b', binary.Name());
  EXPECT_TRUE(B.Equals(A));
  EXPECT_EQ(TakeOutput(), FatalText("PackedLower class\n\nCan't read FILE\n\nFunction: Load"));
}

}  // namespace
