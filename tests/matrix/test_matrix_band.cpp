/*
 * Tests the band matrices QorMatrixBand and QorMatrixIntBand: their storage layout and width
 * clamping, refused shapes, object numbering, checked access, diagonals, conversion from a sparse
 * matrix, extremes, print-outs, text and binary files, and products. Each test runs under the
 * QorThreadsTest fixture, which captures error and print text that TakeOutput returns and clears,
 * so a test compares that text with FatalText of the expected message. The helpers Element, Block
 * and SameBits read a band as a full matrix, copy its raw block, and compare bit patterns. The
 * product tests rebuild each result with plain reference loops and require the library's bits to
 * match for every parallel setting, thread count and vector path.
 */
#include <omp.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

// Adds nothing of its own; output capture and thread handling come from QorThreadsTest.
class MatrixBandTest : public QorThreadsTest {};

// Message fragments. DimensionError joins the class header, this failure line and a "kind and
// name" line such as "\nFunction: Load".
const std::string bandClass = "QorMatrixBand class\n";
const std::string intBandClass = "QorMatrixIntBand class\n";
const std::string dimensionMessage = "\nDimension check failure\n";

// For example, DimensionError(bandClass, "\nFunction: Initialize") gives FatalText of
// "QorMatrixBand class\n\nDimension check failure\n\nFunction: Initialize".
std::string DimensionError(const std::string &classText, const std::string &kindAndName) {
  return FatalText(classText + dimensionMessage + kindAndName);
}

// Element (i, j) of the full matrix, 0 outside the band.
double Element(const QorMatrixBand &A, int i, int j) {
  // Reads only between FirstColumn(i) and LastColumn(i), so slots outside row i's band are never
  // indexed.
  return j >= A.FirstColumn(i) && j <= A.LastColumn(i) ? A[i][j] : 0.0;
}

// The element type comes from the pointer that Block() returns, with const dropped, so one helper
// serves both double and int bands.
template <class Band>
std::vector<typename std::remove_const_t<std::remove_pointer_t<decltype(Band().Block())>>> Block(
    const Band &A) {
  // Copies all Size() slots, including slot 0 before row 1 and the corner slots that lie outside
  // the matrix.
  return {A.Block(), A.Block() + A.Size()};
}

// Compares bit patterns rather than values, so a change in rounding or summation order shows, and
// a NaN compares equal to a NaN with the same bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Element by element with 1-based indices; a shape mismatch counts as different.
bool SameBits(const QorMatrix &A, const QorMatrix &B) {
  if (A.Rows() != B.Rows() || A.Columns() != B.Columns()) return false;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j)
      if (!SameBits(A[i][j], B[i][j])) return false;
  return true;
}

// Compares widths, size and the whole raw block, so slot 0 and the corner slots must match too.
bool SameBits(const QorMatrixBand &A, const QorMatrixBand &B) {
  return A.Lower() == B.Lower() && A.Upper() == B.Upper() && A.Size() == B.Size() &&
         std::memcmp(A.Block(), B.Block(), A.Size() * sizeof(double)) == 0;
}

// Storage

TEST_F(MatrixBandTest, ShapesClampWidthsAndPlaceRowsInTheBlock) {
  // storedLower and storedUpper are the widths expected after clamping to n - 1; a row count of
  // zero or less gives widths 0.
  struct Case {
    int rows, columns, lower, upper;
    int storedLower, storedUpper;
  };
  // The cases cover a lower width of 7 on a 5 by 5 matrix, stored as 4; widths on a 1 by 1 matrix,
  // stored as 0; zero rows; and -3 rows with 2 columns, which is expected to give an empty matrix
  // without any message.
  for (const Case &c : {Case{5, 5, 7, 2, 4, 2}, Case{5, 5, 1, 1, 1, 1}, Case{1, 1, 3, 3, 0, 0},
                        Case{4, 4, 0, 0, 0, 0}, Case{0, 0, 2, 2, 0, 0}, Case{-3, 2, 1, 1, 0, 0}}) {
    SCOPED_TRACE(c.rows);
    QorMatrixBand A(c.rows, c.columns, c.lower, c.upper);
    // Columns are expected to equal the clamped row count whatever columns were passed.
    const int n = std::max(c.rows, 0);
    EXPECT_EQ(A.Rows(), n);
    EXPECT_EQ(A.Columns(), n);
    EXPECT_EQ(A.Lower(), c.storedLower);
    EXPECT_EQ(A.Upper(), c.storedUpper);
    // Width is lower + upper + 1. For 5 rows and widths 4 and 2 that is 7, and Size is 5 * 7 + 1 =
    // 36, one leading slot plus n rows of Width slots.
    EXPECT_EQ(A.Width(), n > 0 ? c.storedLower + c.storedUpper + 1 : 0);
    EXPECT_EQ(A.Size(), n > 0 ? n * A.Width() + 1 : 0);
    // Row i holds its band in slots (i - 1) width + 1 .. i width, in column order.
    for (int i = 1; i <= n; ++i)
      for (int j = i - A.Lower(); j <= i + A.Upper(); ++j)
        EXPECT_EQ(&A[i][j] - A.Block(), (i - 1) * A.Width() + 1 + j - (i - A.Lower()));
    // A new band starts with every slot at zero.
    for (double x : Block(A)) EXPECT_EQ(x, 0.0);
  }
  EXPECT_EQ(TakeOutput(), "");
}

// Each case must print its error, leave Rows at 0 and never allocate a block. INT_MAX / 2 rows
// with widths of 5 are expected to fail as no room in the heap.
TEST_F(MatrixBandTest, BadShapesAreRefusedAndNeverAllocated) {
  const std::string initialize = "\nFunction: Initialize";
  struct Case {
    int rows, columns, lower, upper;
    std::string error;
  };
  const Case cases[] = {
      {3, 4, 1, 1, DimensionError(bandClass, initialize)},
      {3, 3, -1, 1, DimensionError(bandClass, initialize)},
      {3, 3, 1, -2, DimensionError(bandClass, initialize)},
      {INT_MAX / 2, INT_MAX / 2, 5, 5, FatalText(bandClass + "\nNo room in heap\n" + initialize)},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX,
       FatalText(bandClass + "\nNo room in heap\n" + initialize)},
  };
  for (const Case &c : cases) {
    QorMatrixBand A(c.rows, c.columns, c.lower, c.upper);
    EXPECT_EQ(TakeOutput(), c.error);
    EXPECT_EQ(A.Rows(), 0);
    EXPECT_EQ(A.Block(), nullptr);
    // For the int band, only the presence of some message is checked.
    QorMatrixIntBand B(c.rows, c.columns, c.lower, c.upper);
    EXPECT_NE(TakeOutput(), "");
    EXPECT_EQ(B.Rows(), 0);
  }
  // A refused re-initialization leaves the matrix as it was.
  QorMatrixBand A = RandomBand(4, 1, 2, 1);
  const std::vector<double> before = Block(A);
  // A negative lower width is refused, and the old block must survive unchanged.
  ChangeDimensions(4, 4, -1, 0, &A);
  EXPECT_EQ(TakeOutput(), DimensionError(bandClass, initialize));
  EXPECT_EQ(Block(A), before);
}

// Each class keeps its own createdObjects counter, so the int band C is numbered from ints and not
// from bands.
TEST_F(MatrixBandTest, NumbersComeFromEachClassCounterAndStayThroughReshaping) {
  const int bands = QorMatrixBand::createdObjects, ints = QorMatrixIntBand::createdObjects;
  QorMatrixBand A, B(3, 3, 1, 1);
  QorMatrixIntBand C;
  // Copy construction takes a new number, bands + 3.
  QorMatrixBand D(B);
  EXPECT_EQ(A.GetObjectNumber(), bands + 1);
  EXPECT_EQ(B.GetObjectNumber(), bands + 2);
  EXPECT_EQ(D.GetObjectNumber(), bands + 3);
  EXPECT_EQ(C.GetObjectNumber(), ints + 1);
  // ChangeDimensions, assignment, MakeEmpty and ExchangeStorage move data and shapes but keep each
  // object's number. The final count shows that none of them created another band.
  ChangeDimensions(6, 6, 2, 0, &B);
  A = B;
  MakeEmpty(&D);
  ExchangeStorage(&A, &D);
  EXPECT_EQ(A.GetObjectNumber(), bands + 1);
  EXPECT_EQ(B.GetObjectNumber(), bands + 2);
  EXPECT_EQ(D.GetObjectNumber(), bands + 3);
  EXPECT_EQ(A.Rows(), 0);
  EXPECT_EQ(D.Rows(), 6);
  EXPECT_EQ(D.Lower(), 2);
  EXPECT_EQ(QorMatrixBand::createdObjects, bands + 3);
}

// Covers copy construction, self-assignment and assignment into a band of another shape, each
// expected to reproduce the raw block exactly.
TEST_F(MatrixBandTest, ReshapingCopiesAndClearing) {
  QorMatrixBand A = RandomBand(5, 2, 1, 2);
  const std::vector<double> original = Block(A);
  QorMatrixBand B(A);
  EXPECT_EQ(Block(B), original);
  A = A;
  EXPECT_EQ(Block(A), original);
  QorMatrixBand C(2, 2, 0, 0);
  C = A;
  EXPECT_EQ(Block(C), original);
  // Same shape: the storage stays and is cleared.
  const double *storage = C.Block();
  // Widths 1 and 2 become 2 and 1, which keeps Width 4 and Size 21, so the same storage is reused
  // and zeroed.
  ChangeDimensions(5, 5, 2, 1, &C);
  EXPECT_EQ(C.Block(), storage);
  for (double x : Block(C)) EXPECT_EQ(x, 0.0);
  // A lower width of 9 is clamped to n - 1 = 4.
  C.Reinitialize(5, 5, 9, 1);
  EXPECT_EQ(C.Lower(), 4);
  B.SetZero();
  for (double x : Block(B)) EXPECT_EQ(x, 0.0);
  // Zero rows empty the band and release its block, with no message.
  ChangeDimensions(0, 5, 1, 1, &B);
  EXPECT_EQ(B.Rows(), 0);
  EXPECT_EQ(B.Block(), nullptr);
  EXPECT_EQ(TakeOutput(), "");
}

// Access

TEST_F(MatrixBandTest, AccessChecksTheBand) {
  // Band with lower width 2 and upper width 1: row i holds columns i - 2 through i + 1 that lie
  // within 1 through 5.
  QorMatrixBand A(5, 5, 2, 1);
  const std::string error = DimensionError(bandClass, "\nOperator: ()");
  struct Case {
    int i, j;
    bool inside;
  };
  // (3, 1) and (3, 4) sit on the band edges; (3, 5) and (4, 1) lie one step outside; (1, 0), (5,
  // 6), (6, 5) and (0, 1) lie outside the matrix itself.
  for (const Case &c :
       {Case{1, 0, false}, Case{1, 1, true}, Case{3, 1, true}, Case{3, 4, true}, Case{3, 5, false},
        Case{4, 1, false}, Case{5, 6, false}, Case{6, 5, false}, Case{0, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.j));
    // A refused write prints the error but must not land in the block; the sum check below
    // confirms it.
    A(c.i, c.j) = 7.0;
    EXPECT_EQ(TakeOutput(), c.inside ? "" : error);
    const QorMatrixBand &constant = A;
    // Read through a const reference, a refused position reports the error, which the next
    // TakeOutput discards, and yields 0.0.
    EXPECT_EQ(constant(c.i, c.j), c.inside ? 7.0 : 0.0);
    TakeOutput();
  }
  // Refused writes went nowhere near the block.
  double sum = 0.0;
  for (double x : Block(A)) sum += x;
  // Three accepted writes of 7 give 21, so no refused write reached any slot, padding included.
  EXPECT_EQ(sum, 21.0);
  QorMatrixIntBand B(3, 3, 1, 1);
  B(1, 3) = 1;
  EXPECT_EQ(TakeOutput(), DimensionError(intBandClass, "\nOperator: ()"));
}

TEST_F(MatrixBandTest, DiagonalsFillTheirElementsFromTheTop) {
  QorMatrixBand A(5, 5, 2, 1);
  // The vector form fills a diagonal from its top element. Diagonal -2 has three elements, (3, 1),
  // (4, 2) and (5, 3), which get 1, 2 and 3, so the expected value equals j.
  A.SetDiagonal(-2, QorVector(3, 1.0, 2.0, 3.0));
  // The scalar form fills the whole diagonal; a float argument is accepted.
  A.SetDiagonal(1, 4.5f);
  A.SetDiagonal(0, -1.0);
  EXPECT_EQ(TakeOutput(), "");
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double expected = j == i - 2 ? j : j == i + 1 ? 4.5 : j == i ? -1.0 : 0.0;
      EXPECT_EQ(Element(A, i, j), expected) << i << "," << j;
    }
  const std::string error = DimensionError(bandClass, "\nFunction: SetDiagonal");
  // Diagonals -3 and 2 lie outside widths 2 and 1, and diagonal -1 has 4 elements, not 3, so all
  // three calls are refused.
  A.SetDiagonal(-3, 1.0);
  EXPECT_EQ(TakeOutput(), error);
  A.SetDiagonal(2, 1.0);
  EXPECT_EQ(TakeOutput(), error);
  A.SetDiagonal(-1, QorVector(3));
  EXPECT_EQ(TakeOutput(), error);
  QorMatrixIntBand B(3, 3, 1, 0);
  // With lower width 1, diagonal -1 of a 3 by 3 matrix has the two elements (2, 1) and (3, 2).
  B.SetDiagonal(-1, QorVectorInt(2, 8, 9));
  B.SetDiagonal(0, 5);
  EXPECT_EQ(B[2][1], 8);
  EXPECT_EQ(B[3][2], 9);
  EXPECT_EQ(B[3][3], 5);
  B.SetDiagonal(1, 5);
  EXPECT_EQ(TakeOutput(), DimensionError(intBandClass, "\nFunction: SetDiagonal"));
}

TEST_F(MatrixBandTest, ASparseMatrixGivesTheNarrowestBandHoldingItsElements) {
  // Element (3, 1) makes the lower width 2 and (2, 4) the upper width 2. (5, 5) holds an explicit
  // zero.
  QorMatrixSparse S(5, 5);
  S(1, 1) = 1.5;
  S(3, 1) = -2.0;
  S(2, 4) = 4.0;
  S(5, 5) = 0.0;
  QorMatrixBand A(S), B(2, 2, 1, 1);
  // Construction and assignment from the sparse matrix must give the same shape and elements.
  B = S;
  for (const QorMatrixBand *M : {&A, &B}) {
    EXPECT_EQ(M->Rows(), 5);
    EXPECT_EQ(M->Lower(), 2);
    EXPECT_EQ(M->Upper(), 2);
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) EXPECT_EQ(Element(*M, i, j), S.GetValue(i, j)) << i << j;
  }
  // A non-square sparse matrix is refused with one message; the empty one gives an empty band
  // without any message.
  QorMatrixBand D(QorMatrixSparse(3, 4)), E(QorMatrixSparse{});
  EXPECT_EQ(TakeOutput(), DimensionError(bandClass, "\nFunction: Initialize"));
  EXPECT_EQ(D.Rows(), 0);
  EXPECT_EQ(E.Rows(), 0);
}

// Extremes

TEST_F(MatrixBandTest, ExtremesOfDoublesTakeTheFirstOccurrence) {
  QorMatrixBand A(4, 4, 1, 1);
  // Only the band part of this table is copied into A; the zeros outside widths 1 and 1 are never
  // written.
  const double values[4][4] = {{-3, -1, 0, 0}, {-1, -5, -2, 0}, {0, -5, -4, -2}, {0, 0, -6, -1}};
  for (int i = 1; i <= 4; ++i)
    for (int j = A.FirstColumn(i); j <= A.LastColumn(i); ++j) A(i, j) = values[i - 1][j - 1];
  int i = -1, j = -1;
  // With positions asked for, only band elements are scanned, row by row. -1 is at (1, 2), (2, 1)
  // and (4, 4), and the first, (1, 2), is reported.
  EXPECT_EQ(A.Max(&i, &j), -1.0);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 2);
  // Either position pointer may be null; here only the row, 4 of (4, 3), is reported.
  EXPECT_EQ(A.Min(&i, nullptr), -6.0);
  EXPECT_EQ(i, 4);
  EXPECT_EQ(A.MaxAbs(nullptr, &j), 6.0);
  EXPECT_EQ(j, 3);
  // 1 is the smallest magnitude, first found at (1, 2).
  EXPECT_EQ(A.MinAbs(&i, &j), 1.0);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 2);
  // Without positions the zeros outside the band count.
  EXPECT_EQ(A.Max(), 0.0);
  EXPECT_EQ(A.MinAbs(), 0.0);
  EXPECT_EQ(A.Min(), -6.0);
  // A full band has no such zeros, and element (1, 1) beyond the float range is found.
  QorMatrixBand F(2, 2, 1, 1);
  F.SetDiagonal(0, -1e300);
  F.SetDiagonal(1, -2e300);
  F.SetDiagonal(-1, -3e300);
  EXPECT_EQ(F.Max(), -1e300);
  EXPECT_EQ(F.MinAbs(), 1e300);
  // -3e300 is at (2, 1), below the diagonal.
  EXPECT_EQ(F.Min(&i, &j), -3e300);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(j, 1);
  // MaxAbs starts from 0: an all-zero matrix leaves the positions alone.
  i = j = -1;
  // Every magnitude is 0 and never exceeds the starting 0, so the positions keep their -1.
  EXPECT_EQ(QorMatrixBand(3, 3, 1, 1).MaxAbs(&i, &j), 0.0);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(j, -1);
  // An empty band gives minus the largest float for Max and the largest float for MinAbs.
  EXPECT_EQ(QorMatrixBand().Max(&i), -3.4028234663852886e38);
  EXPECT_EQ(QorMatrixBand().MinAbs(), 3.4028234663852886e38);
  const double v[] = {-2.0, 0.5, -0.25};
  // Plain array form: the magnitudes are 2, 0.5 and 0.25, and the smallest is 0.25.
  EXPECT_EQ(QorMinAbs(3, v), 0.25);
}

// Ties here report the last occurrence in row order, unlike the double band.
TEST_F(MatrixBandTest, ExtremesOfIntsTakeTheLastOccurrence) {
  QorMatrixIntBand A(3, 3, 1, 1);
  A(1, 1) = 1;
  A(1, 2) = 7;
  A(2, 1) = -7;
  A(2, 2) = 2;
  A(2, 3) = 3;
  A(3, 2) = 7;
  A(3, 3) = -1;
  int i = 0, j = 0;
  // 7 is at (1, 2) and (3, 2); the later (3, 2) is reported.
  EXPECT_EQ(A.Max(&i, &j), 7);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(A.Min(&i, &j), -7);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(j, 1);
  // Magnitude 7 occurs at (1, 2), (2, 1) and (3, 2); again the last is reported.
  EXPECT_EQ(A.MaxAbs(&i, &j), 7);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 2);
  // Magnitude 1 is at (1, 1) and (3, 3), so the row is 3.
  EXPECT_EQ(A.MinAbs(&i, nullptr), 1);
  EXPECT_EQ(i, 3);
  A(1, 1) = INT_MIN;
  // The magnitude of INT_MIN is reported as INT_MAX.
  EXPECT_EQ(A.MaxAbs(&i, &j), INT_MAX);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(A.Min(), INT_MIN);
  // An empty int band gives 0, and the positions are expected to stay at 0.
  EXPECT_EQ(QorMatrixIntBand().Max(&i, &j), 0);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(j, 0);
}

// Print-outs

TEST_F(MatrixBandTest, PrintOutsShowTheBand) {
  QorMatrixBand A(3, 3, 1, 0);
  A(1, 1) = 1.0;
  A(2, 1) = -2.5;
  A(3, 3) = 3.0;
  // Each stored element takes a 23-character field, and positions outside the band print a
  // 23-character dot field. Zeros inside the band still print as numbers.
  A.QorPrint();
  const std::string number = std::to_string(A.GetObjectNumber());
  const std::string dot = "           .           ";
  EXPECT_EQ(TakeOutput(), "\nQorMatrixBand No." + number +
                              "\nrows 3 columns 3\nlowerBand 1 upperBand 0\n"
                              "   1.00000000000000e+00" +
                              dot + dot +
                              "\n"
                              "  -2.50000000000000e+00   0.00000000000000e+00" +
                              dot + "\n" + dot +
                              "   0.00000000000000e+00   3.00000000000000e+00\n");
  A.PrintStructure();
  // The structure comes from band positions, not values: the diagonal shows '+', the lower band
  // 'x' and outside '.'. Zero elements (2, 2) and (3, 2) still show as band.
  EXPECT_EQ(TakeOutput(), "\nQorMatrixBand No." + number + "\nrows 3 columns 3\n+..\nx+.\n.x+\n");
  QorMatrixIntBand B(2, 2, 0, 1);
  B(1, 2) = -12;
  B.QorPrint();
  // Int elements take 5-character fields, and positions outside the band show '.'.
  EXPECT_EQ(TakeOutput(), "\nQorMatrixIntBand No." + std::to_string(B.GetObjectNumber()) +
                              "\nrows 2 columns 2\nlowerBand 0 upperBand 1\n"
                              "    0  -12\n    .    0\n");
}

// Files

std::string Ints(std::initializer_list<int32_t> values) {
  std::string text;
  // Native-endian 32-bit ints, matching the binary file header and int blocks.
  for (int32_t v : values) text.append(reinterpret_cast<const char *>(&v), sizeof v);
  return text;
}

std::string Doubles(int n, double value) {
  std::string text;
  // Repeats value n times as raw double bytes for binary block data.
  for (int k = 0; k < n; ++k) text.append(reinterpret_cast<const char *>(&value), sizeof value);
  return text;
}

TEST_F(MatrixBandTest, FilesRoundTrip) {
  ScratchFile text("band.txt"), binary("band.bin");
  // The shapes include widths at or beyond n - 1 (3 and 3 on 4 rows) and a 1 by 1 band.
  for (const QorMatrixBand &A : {RandomBand(6, 2, 1, 3), RandomBand(4, 3, 3, 4),
                                 RandomBand(1, 0, 0, 5), RandomBand(7, 0, 2, 6)}) {
    A.Save(text.Name());
    A.Save('b', binary.Name());
    QorMatrixBand B(text.Name()), C('b', binary.Name());
    EXPECT_EQ(B.Lower(), A.Lower());
    EXPECT_EQ(B.Upper(), A.Upper());
    ASSERT_EQ(B.Size(), A.Size());
    // Text keeps values only to within 1e-15, so slots are compared with a tolerance.
    for (int k = 0; k < A.Size(); ++k) EXPECT_NEAR(B.Block()[k], A.Block()[k], 1e-15);
    // Binary files reproduce every bit of the block.
    EXPECT_TRUE(SameBits(C, A));
    QorMatrixBand D(2, 2, 1, 1), E;
    // Load must reshape bands of another shape, or empty ones, to the file's shape.
    Load(&D, text.Name());
    Load(&E, 'b', binary.Name());
    EXPECT_EQ(Block(D), Block(B));
    EXPECT_TRUE(SameBits(E, A));
  }
  // The text form, line by line; the binary form keeps the corner slots.
  QorMatrixIntBand I(3, 3, 1, 0);
  I.SetDiagonal(0, 4);
  I.SetDiagonal(-1, -1);
  I.Save(text.Name());
  // The text form is a header of rows, columns and widths, then one line per row holding only band
  // elements inside the matrix: 1, 2 and 2 values here.
  EXPECT_EQ(text.Read(), " 3 3 1 0\n 4\n -1 4\n -1 4\n");
  // Binary is four int32 header values and then all Size slots, 2 * 2 + 1 = 5, with slot 0 first.
  // The 9 in slot 0 survives a load and a save.
  binary.Write(Ints({2, 2, 1, 0, 9, 1, 2, 3, 4}));
  QorMatrixIntBand J('b', binary.Name());
  EXPECT_EQ(Block(J), (std::vector<int>{9, 1, 2, 3, 4}));
  J.Save('b', binary.Name());
  EXPECT_EQ(binary.Read(), Ints({2, 2, 1, 0, 9, 1, 2, 3, 4}));
  QorMatrixIntBand K(text.Name());
  EXPECT_EQ(Block(K), Block(I));
  QorMatrixBand(2, 2, 0, 1).Save(text.Name());
  // Double text form: row 1 holds columns 1 and 2, and row 2 holds only column 2.
  EXPECT_EQ(text.Read(),
            " 2 2 0 1\n  0.000000000000000e+00  0.000000000000000e+00\n"
            "  0.000000000000000e+00\n");
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixBandTest, BadFilesAreReportedAndLeaveTheMatrix) {
  ScratchFile file("bad_band");
  const std::string name = file.Name();
  const std::string readText = "\nCan't read FILE\n";
  struct Case {
    std::string content;
    bool binary;
    std::string constructorError, loadError;
  };
  const std::string dimensionConstructor = DimensionError(bandClass, "\nConstructor: FILE");
  const std::string dimensionLoad = DimensionError(bandClass, "\nFunction: Load");
  // Text errors name the file and binary ones don't. The first text case has 6 of the 2 + 3 + 2 =
  // 7 values needed.
  const Case cases[] = {
      {" 3 3 1 1\n 1 2\n 3 4 5\n 6", false,
       FatalText(bandClass + readText + name + "\nConstructor: FILE"),
       FatalText(bandClass + readText + name + "\nFunction: Load")},
      {" 3 3 -1 1\n 1 2 3 4 5 6 7", false, dimensionConstructor, dimensionLoad},
      {" 3 4 1 1\n 1 2 3 4 5 6 7", false, dimensionConstructor, dimensionLoad},
      {" 0 0 1 1\n", false, dimensionConstructor, ""},
      {" 2000000000 2000000000 1 1\n 1 2 3", false,
       FatalText(bandClass + readText + name + "\nConstructor: FILE"),
       FatalText(bandClass + readText + name + "\nFunction: Load")},
      {" 3 3 1 x\n", false, FatalText(bandClass + readText + name + "\nConstructor: FILE"),
       FatalText(bandClass + readText + name + "\nFunction: Load")},
      {Ints({3, 3, 1}), true, FatalText(bandClass + readText + "\nConstructor: FILE"),
       FatalText(bandClass + readText + "\nFunction: Load")},
      {Ints({3, 3, 1, -1}) + Doubles(10, 1.0), true, dimensionConstructor, dimensionLoad},
      {Ints({3, 3, 1, 1}) + Doubles(9, 1.0), true,
       FatalText(bandClass + readText + "\nConstructor: FILE"),
       FatalText(bandClass + readText + "\nFunction: Load")},
      {Ints({1000000, 1000000, 100, 100}) + Doubles(3, 1.0), true,
       FatalText(bandClass + readText + "\nConstructor: FILE"),
       FatalText(bandClass + readText + "\nFunction: Load")},
      // Widths whose sum with 1 passes the largest int.
      {"1073741825 1073741825 1073741824 1073741824\n 1 2 3", false,
       FatalText(bandClass + readText + name + "\nConstructor: FILE"),
       FatalText(bandClass + readText + name + "\nFunction: Load")},
      {Ints({1073741825, 1073741825, 1073741824, 1073741824}) + Doubles(3, 1.0), true,
       FatalText(bandClass + readText + "\nConstructor: FILE"),
       FatalText(bandClass + readText + "\nFunction: Load")},
      {Ints({INT_MAX, INT_MAX, INT_MAX, INT_MAX}) + Doubles(3, 1.0), true,
       FatalText(bandClass + readText + "\nConstructor: FILE"),
       FatalText(bandClass + readText + "\nFunction: Load")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.content);
    file.Write(c.content);
    QorMatrixBand A = c.binary ? QorMatrixBand('b', file.Name()) : QorMatrixBand(file.Name());
    EXPECT_EQ(TakeOutput(), c.constructorError);
    EXPECT_EQ(A.Rows(), 0);
    QorMatrixBand B = RandomBand(3, 1, 1, 9);
    const std::vector<double> before = Block(B);
    if (c.binary)
      Load(&B, 'b', file.Name());
    else
      Load(&B, file.Name());
    EXPECT_EQ(TakeOutput(), c.loadError);
    // Every failed Load must leave B's block as it was.
    if (!c.loadError.empty()) {
      EXPECT_EQ(Block(B), before);
    }
  }
  const std::string missing = "no_such_dir/band";
  // A missing file can't be opened in either mode; the message names the file in both.
  QorMatrixBand A(missing.c_str()), B('b', missing.c_str());
  const std::string open = bandClass + "\nCan't open FILE\n" + missing;
  EXPECT_EQ(TakeOutput(),
            FatalText(open + "\nConstructor: FILE") + FatalText(open + "\nConstructor: FILE"));
  Load(&A, missing.c_str());
  Load(&A, 'b', missing.c_str());
  EXPECT_EQ(TakeOutput(),
            FatalText(open + "\nFunction: Load") + FatalText(open + "\nFunction: Load *"));
  A.Save(missing.c_str());
  EXPECT_EQ(TakeOutput(), FatalText(open + "\nFunction: Save"));
}

// Products

// The plain loops of the definitions: each element summed from 0 in increasing j.
QorMatrix PlainProduct(const QorMatrix &A, const QorMatrixBand &B) {
  // Column k of B has band rows k - Upper through k + Lower, so only those j add to C[i][k]; j
  // runs upward from a sum of 0.0, the order the library's results must match bit for bit.
  QorMatrix C(A.Rows(), B.Columns());
  for (int i = 1; i <= A.Rows(); ++i)
    for (int k = 1; k <= B.Columns(); ++k) {
      double sum = 0.0;
      for (int j = std::max(1, k - B.Upper()); j <= std::min(A.Columns(), k + B.Lower()); ++j)
        sum += A[i][j] * B[j][k];
      C[i][k] = sum;
    }
  return C;
}

// Row i of A has band columns i - Lower through i + Upper, clipped to 1 through n.
QorMatrix PlainProduct(const QorMatrixBand &A, const QorMatrix &B) {
  QorMatrix C(A.Rows(), B.Columns());
  for (int i = 1; i <= A.Rows(); ++i)
    for (int k = 1; k <= B.Columns(); ++k) {
      double sum = 0.0;
      for (int j = std::max(1, i - A.Lower()); j <= std::min(A.Columns(), i + A.Upper()); ++j)
        sum += A[i][j] * B[j][k];
      C[i][k] = sum;
    }
  return C;
}

QorMatrixBand PlainProduct(const QorMatrixBand &A, const QorMatrixBand &B) {
  const int n = A.Rows();
  // The product's widths are the sums of the factors' widths, clamped by the constructor to n - 1.
  QorMatrixBand C(n, n, A.Lower() + B.Lower(), A.Upper() + B.Upper());
  for (int i = 1; i <= n; ++i)
    for (int k = C.FirstColumn(i); k <= C.LastColumn(i); ++k) {
      double sum = 0.0;
      // j must lie in row i's band of A and in column k's band of B, so the range is the overlap
      // of both, clipped to 1 through n.
      const int first = std::max({1, i - A.Lower(), k - B.Upper()});
      const int last = std::min({n, i + A.Upper(), k + B.Lower()});
      for (int j = first; j <= last; ++j) sum += A[i][j] * B[j][k];
      C[i][k] = sum;
    }
  return C;
}

struct BandShape {
  int n, lower, upper;
};

// The shapes include a 1 by 1 band, one-sided bands, widths n - 1 on 9 rows, and widths 5 on 3
// rows, which are clamped.
const BandShape productShapes[] = {{1, 0, 0}, {4, 1, 1},  {7, 2, 0},   {7, 0, 3},
                                   {9, 8, 8}, {30, 3, 5}, {65, 20, 1}, {3, 5, 5}};

TEST_F(MatrixBandTest, VectorProductsFollowThePlainLoop) {
  unsigned seed = 20;
  for (const BandShape &s : productShapes) {
    SCOPED_TRACE(s.n);
    const QorMatrixBand A = RandomBand(s.n, s.lower, s.upper, seed++);
    const QorVector x = RandomVector(s.n, seed++);
    QorVector y, z;
    Product(A, x, &y);
    TProduct(A, x, &z);
    ASSERT_EQ(y.Size(), s.n);
    ASSERT_EQ(z.Size(), s.n);
    for (int i = 1; i <= s.n; ++i) {
      double sum = 0.0, transposedSum = 0.0;
      // y[i] sums row i's band in column order from 0.0.
      for (int j = A.FirstColumn(i); j <= A.LastColumn(i); ++j) sum += A[i][j] * x[j];
      for (int k = 1; k <= s.n; ++k)
        if (i >= A.FirstColumn(k) && i <= A.LastColumn(k)) transposedSum += A[k][i] * x[k];
      EXPECT_TRUE(SameBits(y[i], sum)) << i;
      EXPECT_TRUE(SameBits(z[i], transposedSum)) << i;
    }
    QorVector inPlace(x);
    // The in-place forms overwrite x and must equal the results written to a separate vector.
    Product(A, &inPlace);
    EXPECT_EQ(inPlace, y);
    inPlace = x;
    TProduct(A, &inPlace);
    EXPECT_EQ(inPlace, z);
  }
  EXPECT_EQ(TakeOutput(), "");
}

// Product(D, B), Product(A, E) and Product(A, B) bitwise those of the plain loops, with and
// without the parallel branch, on 1, 2, 3 and 8 threads.
void ExpectPlainLoopBitsOnAnyThreads(const QorMatrixBand &A, const QorMatrixBand &B,
                                     const QorMatrix &D, const QorMatrix &E) {
  // The reference results are computed once and reused for all eight combinations.
  const QorMatrix denseBand = PlainProduct(D, B), bandDense = PlainProduct(A, E);
  const QorMatrixBand bandBand = PlainProduct(A, B);
  for (int parallel : {0, 1})
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::to_string(parallel) + " " + std::to_string(threads));
      // qorParallel switches the parallel branch and omp_set_num_threads sets the team size; both
      // are left at their last values, 1 and 8.
      qorParallel = parallel;
      omp_set_num_threads(threads);
      QorMatrix C1, C2;
      QorMatrixBand C3;
      Product(D, B, &C1);
      Product(A, E, &C2);
      Product(A, B, &C3);
      EXPECT_TRUE(SameBits(C1, denseBand));
      EXPECT_TRUE(SameBits(C2, bandDense));
      EXPECT_TRUE(SameBits(C3, bandBand));
    }
}

TEST_F(MatrixBandTest, MatrixProductsFollowThePlainLoopForEveryThreadCount) {
  unsigned seed = 40;
  for (const BandShape &s : productShapes) {
    SCOPED_TRACE(std::to_string(s.n) + " " + std::to_string(s.lower) + " " +
                 std::to_string(s.upper));
    const QorMatrixBand A = RandomBand(s.n, s.lower, s.upper, seed++);
    // B swaps A's widths and adds 1 to its upper width, so the two factors differ in shape. D has
    // n + 2 rows and n columns; E has 3 columns.
    const QorMatrixBand B = RandomBand(s.n, s.upper, s.lower + 1, seed++);
    const QorMatrix D = RandomRectangularMatrix(s.n + 2, s.n, seed++),
                    E = RandomRectangularMatrix(s.n, 3, seed++);
    ExpectPlainLoopBitsOnAnyThreads(A, B, D, E);
  }
  EXPECT_EQ(TakeOutput(), "");
}

// Magnitudes over many decades, so that another order of the sums would show.
double Spread(double value, int i, int j) { return value * std::pow(10.0, (3 * i + j) % 11 - 5); }

QorMatrix SpreadRectangular(int rows, int columns, unsigned seed) {
  QorMatrix A = RandomRectangularMatrix(rows, columns, seed);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) A[i][j] = Spread(A[i][j], i, j);
  return A;
}

QorMatrixBand SpreadBand(int n, int lower, int upper, unsigned seed) {
  QorMatrixBand A = RandomBand(n, lower, upper, seed);
  for (int i = 1; i <= n; ++i)
    for (int j = A.FirstColumn(i); j <= A.LastColumn(i); ++j) A[i][j] = Spread(A[i][j], i, j);
  return A;
}

// Bands wide enough for the grouped passes, a dense factor wide enough for every vector width,
// and a zero coefficient meeting an infinity: that term is added (giving NaN), not skipped.
TEST_F(MatrixBandTest, WideProductsFollowThePlainLoopOnEveryPathAndThreadCount) {
  const double inf = std::numeric_limits<double>::infinity();
  const BandShape shapes[] = {{7, 6, 6}, {65, 7, 9}, {64, 63, 63}, {100, 40, 0}, {257, 30, 25}};
  unsigned seed = 80;
  for (const BandShape &s : shapes) {
    SCOPED_TRACE(std::to_string(s.n) + " " + std::to_string(s.lower) + " " +
                 std::to_string(s.upper));
    QorMatrixBand A = SpreadBand(s.n, s.lower, s.upper, seed++);
    QorMatrixBand B = SpreadBand(s.n, s.upper + 3, s.lower, seed++);
    QorMatrix D = SpreadRectangular(s.n + 2, s.n, seed++), E = SpreadRectangular(s.n, 37, seed++);
    // z is the middle index, for example 4 for n = 7.
    const int z = (s.n + 1) / 2;
    // 0 * inf must give NaN in C2[z][1] from A[z][z] * E[z][1], and in C1[1][z] from D[1][z] *
    // B[z][z], so a product that skipped zero coefficients would differ.
    A[z][z] = 0.0;
    D[1][z] = 0.0;
    B[z][z] = inf;
    E[z][1] = inf;
    EXPECT_TRUE(std::isnan(PlainProduct(A, E)[z][1]));
    // Every vector path is run with each parallel setting and thread count, and each must match
    // the plain loops bit for bit.
    for (int path = 0; path < QorVectorPathCount(); ++path) {
      SCOPED_TRACE(path);
      QorSelectVectorPath(path);
      ExpectPlainLoopBitsOnAnyThreads(A, B, D, E);
    }
  }
  QorSelectVectorPath(QorVectorPathCount() - 1);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixBandTest, ProductsIntoAnInputEqualThoseIntoAnotherMatrix) {
  const QorMatrixBand A = RandomBand(6, 1, 2, 60), B = RandomBand(6, 2, 0, 61);
  const QorMatrix D = RandomRectangularMatrix(6, 6, 62);
  QorMatrixBand AB, AA;
  Product(A, B, &AB);
  Product(A, A, &AA);
  // The one-pointer forms write into the factor they point at: left becomes left * B, right
  // becomes A * right, and both becomes both * both.
  QorMatrixBand left(A), right(B), both(A);
  const int leftNumber = left.GetObjectNumber();
  Product(&left, B);
  Product(A, &right);
  Product(&both);
  EXPECT_TRUE(SameBits(left, AB));
  EXPECT_TRUE(SameBits(right, AB));
  EXPECT_TRUE(SameBits(both, AA));
  // Writing into an input keeps its object number.
  EXPECT_EQ(left.GetObjectNumber(), leftNumber);
  QorMatrix DA, AD;
  Product(D, A, &DA);
  Product(A, D, &AD);
  QorMatrix first(D), second(D);
  // Dense forms: first becomes D * A, and second becomes A * D.
  Product(&first, A);
  Product(A, &second);
  EXPECT_TRUE(SameBits(first, DA));
  EXPECT_TRUE(SameBits(second, AD));
  // Widths add up to at most n - 1.
  QorMatrixBand T1 = RandomBand(4, 1, 1, 63), T2 = RandomBand(4, 1, 1, 64), P;
  // 1 + 1 = 2 fits under n - 1 = 3, so the widths add in full.
  Product(T1, T2, &P);
  EXPECT_EQ(P.Lower(), 2);
  EXPECT_EQ(P.Upper(), 2);
  QorMatrixBand F1 = RandomBand(3, 2, 2, 65);
  // 2 + 2 = 4 exceeds n - 1 = 2 and is clamped to 2.
  Product(&F1);
  EXPECT_EQ(F1.Lower(), 2);
  EXPECT_EQ(F1.Upper(), 2);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixBandTest, ScalarProductsScaleTheWholeBlock) {
  QorMatrixBand A = RandomBand(5, 1, 2, 70), B;
  Product(-0.5, A, &B);
  // Slot 0 is skipped; every band slot must be exactly -0.5 times A's.
  for (int k = 1; k < A.Size(); ++k) EXPECT_EQ(B.Block()[k], -0.5 * A.Block()[k]);
  Product(-0.5, &A);
  // The in-place form must match the other result over the whole block, slot 0 included.
  EXPECT_TRUE(SameBits(A, B));
}

TEST_F(MatrixBandTest, ProductsOfMismatchedDimensionsAreRefused) {
  const QorMatrixBand A = RandomBand(4, 1, 1, 80);
  // A is 4 by 4 while x has 3 elements, so both vector products are refused and y keeps its values
  // 1 and 2.
  const QorVector x(3);
  QorVector y(2, 1.0, 2.0);
  QorMatrix C(2, 2, 1.0, 2.0, 3.0, 4.0);
  const QorMatrix before(C);
  QorMatrixBand E = RandomBand(3, 1, 1, 81);
  const std::string product = DimensionError(bandClass, "\nFunction: Product");
  Product(A, x, &y);
  EXPECT_EQ(TakeOutput(), product);
  TProduct(A, x, &y);
  EXPECT_EQ(TakeOutput(), DimensionError(bandClass, "\nFunction: TProduct"));
  EXPECT_EQ(Values(y), (std::vector<double>{1.0, 2.0}));
  // The dense factors don't match A's 4 rows or columns, so C must stay unchanged.
  Product(A, QorMatrix(3, 2), &C);
  EXPECT_EQ(TakeOutput(), product);
  Product(QorMatrix(2, 3), A, &C);
  EXPECT_EQ(TakeOutput(), product);
  EXPECT_EQ(C, before);
  // E is 3 by 3 against A's 4, so the in-place product is refused and E keeps 3 rows.
  Product(A, &E);
  EXPECT_EQ(TakeOutput(), product);
  EXPECT_EQ(E.Rows(), 3);
}

}  // namespace
