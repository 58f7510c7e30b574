/*
 * Exercises QorMatrixSparse, a matrix whose rows are linked lists of (column, value) elements,
 * against dense QorMatrix mirrors and against the exact text of its error reports. The helpers
 * walk the row lists directly through GetRowHead and next, so every comparison also checks that
 * columns ascend within each row. Each test builds matrices, calls the methods under study, then
 * compares element lists, dense forms and counts. Expected reports are matched in the order they
 * were written, by calling TakeOutput after each group of calls that should report.
 */
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

class MatrixSparseTest : public QorTest {};

// Both strings are pieces of report text; Error joins them with a message and the line naming the
// reporting operator or function.
const std::string sparseClass = "QorMatrixSparse class\n";
const std::string dimensionMessage = "\nDimension check failure\n";

// Builds the expected report: the class line, then the message, then the kind-and-name line,
// wrapped by FatalText. For example, Error(dimensionMessage, "\nFunction: GetValue") is the text
// expected after an out-of-range GetValue.
std::string Error(const std::string &message, const std::string &kindAndName) {
  return FatalText(sparseClass + message + kindAndName);
}

// Every stored element as (row, column, value), row by row in column order, as the lists
// hold them; checks the ascending order on the way.
std::vector<std::tuple<int, int, double>> Elements(const QorMatrixSparse &A) {
  std::vector<std::tuple<int, int, double>> elements;
  for (int i = 1; i <= A.Rows(); ++i) {
    // Valid columns start at 1, so starting at 0 lets the first element of a row pass the
    // ascending check.
    int previous = 0;
    for (const QorSparseElement *e = A.GetRowHead(i); e; e = e->next) {
      EXPECT_GT(e->column, previous) << "row " << i;
      previous = e->column;
      elements.emplace_back(i, e->column, e->value);
    }
  }
  return elements;
}

// The dense form of a sparse matrix.
QorMatrix Dense(const QorMatrixSparse &A) {
  QorMatrix D(A.Rows(), A.Columns());
  // Unstored positions keep the value QorMatrix(rows, columns) starts with, and comparisons with
  // dense matrices rely on that value being zero.
  for (auto [i, j, v] : Elements(A)) D[i][j] = v;
  return D;
}

// Packs 32-bit integers into a string as their raw bytes in machine byte order, to build binary
// files by hand; Ints({2, 2}) is eight bytes.
std::string Ints(std::initializer_list<int32_t> values) {
  std::string text;
  for (int32_t v : values) text.append(reinterpret_cast<const char *>(&v), sizeof v);
  return text;
}

// operator() stores a zero element when the position is absent, whereas GetValue and Existing only
// look and store nothing.
TEST_F(MatrixSparseTest, ReferenceOperatorInsertsWhereGetValueDoesNot) {
  QorMatrixSparse A(3, 4);
  EXPECT_EQ(A.GetValue(2, 3), 0.0);
  EXPECT_EQ(A.Existing(2, 3), 0);
  EXPECT_EQ(A.CountStoredElements(), 0);
  // Reading through A(2, 3) returns 0 but leaves a stored zero behind, which is why the count goes
  // from 0 to 1.
  EXPECT_EQ(A(2, 3), 0.0);
  EXPECT_EQ(A.Existing(2, 3), 1);
  EXPECT_EQ(A.CountStoredElements(), 1);
  A(2, 4) = 5.0;
  A(2, 1) = 7.0;  // a new head
  // The second SetValue on (2, 2) overwrites the first, leaving 3.0 and no duplicate element in
  // the row.
  A.SetValue(2, 2, -1.0);
  A.SetValue(2, 2, 3.0);
  EXPECT_EQ(Elements(A), (std::vector<std::tuple<int, int, double>>{
                             {2, 1, 7.0}, {2, 2, 3.0}, {2, 3, 0.0}, {2, 4, 5.0}}));
  // GetRow and GetColumn return dense vectors with zeros at unstored positions: row 2 has all four
  // columns, and column 4 holds 5 only in row 2.
  EXPECT_EQ(Values(A.GetRow(2)), (std::vector<double>{7, 3, 0, 5}));
  EXPECT_EQ(Values(A.GetColumn(4)), (std::vector<double>{0, 5, 0}));
  EXPECT_EQ(TakeOutput(), "");

  // Each bad index below must give exactly one report, in this order; A(4, 1) on a 3-row matrix
  // stores nothing.
  A(4, 1) = 1.0;
  A.SetValue(1, 0, 1.0);
  EXPECT_EQ(A.GetValue(0, 1), 0.0);
  EXPECT_EQ(A.Existing(1, 5), 0);
  EXPECT_EQ(A.GetRow(4).Size(), 0);
  EXPECT_EQ(A.GetColumn(0).Size(), 0);
  EXPECT_EQ(A.GetRowHead(9), nullptr);
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nOperator: ()") +
                              Error(dimensionMessage, "\nFunction: SetValue") +
                              Error(dimensionMessage, "\nFunction: GetValue") +
                              Error(dimensionMessage, "\nFunction: Existing") +
                              Error("\nIndex out of range\n", "\nFunction: GetRow") +
                              Error("\nIndex out of range\n", "\nFunction: GetColumn") +
                              Error(dimensionMessage, "\nFunction: "));
  // Still only the four elements of row 2, so none of the out-of-range calls stored anything.
  EXPECT_EQ(A.CountStoredElements(), 4);
}

// The offsets cover sub- and super-diagonals, diagonals wholly outside the matrix (k = 3 on 3x3, k
// = -5) and non-square shapes; the dense SetDiagonal is the reference.
TEST_F(MatrixSparseTest, SetDiagonalCoversEveryShapeAndOffset) {
  for (auto [rows, columns, k] : std::vector<std::tuple<int, int, int>>{
           {4, 4, -1}, {4, 4, 0}, {3, 5, 2}, {5, 3, -3}, {3, 3, 3}, {3, 3, -5}}) {
    QorMatrixSparse A(rows, columns);
    A.SetDiagonal(k, 2.5);
    QorMatrix expected(rows, columns);
    expected.SetDiagonal(k, 2.5);
    EXPECT_EQ(Dense(A), expected) << rows << "x" << columns << " k " << k;
    int count = 0;
    // Row i has an element at column i + k when that column lies in 1..columns. For 3x5 with k = 2
    // this gives columns 3, 4 and 5, so 3 elements; for 3x3 with k = 3 it gives none.
    for (int i = 1; i <= rows; ++i) count += (i + k >= 1 && i + k <= columns) ? 1 : 0;
    EXPECT_EQ(A.CountStoredElements(), count);
  }
}

// Random patterns against their dense mirror: values, rows, columns, counts and band measures.
TEST_F(MatrixSparseTest, CountsAndBandMeasuresAgreeWithTheDenseMirror) {
  // Density 1.0 on 1x1 gives a full matrix and 0.0 on 5x5 an empty one; the seed changes with the
  // shape.
  for (auto [rows, columns, density] : std::vector<std::tuple<int, int, double>>{
           {1, 1, 1.0}, {6, 6, 0.3}, {9, 4, 0.4}, {4, 11, 0.25}, {12, 12, 0.1}, {5, 5, 0.0}}) {
    QorMatrix D = RandomSparseMatrix(rows, columns, density, 7 + rows * columns);
    QorMatrixSparse A;
    // Assigning a dense matrix stores only its nonzero entries, as the totals below confirm by
    // counting the nonzeros of D.
    A = D;
    EXPECT_EQ(Dense(A), D);
    QorVectorInt r, c, nonEmpty, list;
    A.CountElementsInRowsAndColumns(&r, &c);
    A.MarkNonEmptyRows(&nonEmpty);
    int lower, upper;
    A.GetBandWidths(&lower, &upper);
    // Indexed from 1 like the matrices, so element 0 is never used.
    std::vector<int> rowCount(rows + 1), columnCount(columns + 1);
    int total = 0, expectLower = 0, expectUpper = 0;
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= columns; ++j) {
        EXPECT_EQ(A.GetValue(i, j), D[i][j]);
        if (D[i][j] == 0.0) continue;
        ++rowCount[i], ++columnCount[j], ++total;
        // The lower width is the largest i - j over stored elements and the upper width the
        // largest j - i, both floored at 0. A lone element at (3, 1) gives 2 and 0.
        expectLower = std::max(expectLower, i - j);
        expectUpper = std::max(expectUpper, j - i);
      }
    EXPECT_EQ(A.CountStoredElements(), total);
    for (int i = 1; i <= rows; ++i) {
      EXPECT_EQ(r[i], rowCount[i]);
      EXPECT_EQ(nonEmpty[i], rowCount[i] > 0 ? 1 : 0);
      EXPECT_EQ(Values(A.GetRow(i)), Values(D.GetRow(i)));
    }
    for (int j = 1; j <= columns; ++j) {
      EXPECT_EQ(c[j], columnCount[j]);
      EXPECT_EQ(Values(A.GetColumn(j)), Values(D.GetColumn(j)));
    }
    EXPECT_EQ(lower, expectLower);
    EXPECT_EQ(upper, expectUpper);

    // r and c still hold the counts from above. list should hold, in ascending order, each row
    // that has an element whose column holds no other element.
    A.FindRowsWithSingletonColumns(&r, &c, &list);
    std::vector<int> singletonRows;
    // A row is listed once, at its first singleton column, which is why the loop breaks.
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= columns; ++j)
        if (D[i][j] != 0.0 && columnCount[j] == 1) {
          singletonRows.push_back(i);
          break;
        }
    EXPECT_EQ(Values(list), singletonRows);

    int below, above;
    QorVectorInt belowByWidth, aboveByWidth;
    A.GetBandProfile(&below, &above, &belowByWidth, &aboveByWidth);
    // The per-width arrays are expected to have rows - 2 entries, for widths 1 to rows - 2, so a
    // matrix with fewer than three rows has none.
    ASSERT_EQ(belowByWidth.Size(), std::max(rows - 2, 0));
    // A lambda captures structured bindings by name only from C++20 on.
    auto outside = [&, rows = rows, columns = columns](int lowerWidth, int upperWidth, int *b,
                                                       int *a) {
      *b = *a = 0;
      // Adds to *b each stored element with i - j above lowerWidth, and to *a each with j - i
      // above upperWidth; with widths (1, 1), an element at (4, 1) has i - j = 3 and counts below.
      for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j)
          if (D[i][j] != 0.0) *b += i - j > lowerWidth, *a += j - i > upperWidth;
    };
    int b, a;
    // Widths 0 count every element strictly off the diagonal, which GetBandProfile reports as its
    // below and above totals.
    outside(0, 0, &b, &a);
    EXPECT_EQ(below, b);
    EXPECT_EQ(above, a);
    // k runs past both dimensions so that widths with nothing outside the band are covered too.
    for (int k = 0; k <= std::max(rows, columns) + 1; ++k) {
      outside(k, k, &b, &a);
      // Only widths 1 to rows - 2 have a slot in the per-width arrays.
      if (k >= 1 && k <= rows - 2) {
        EXPECT_EQ(belowByWidth[k], b) << "k " << k;
        EXPECT_EQ(aboveByWidth[k], a) << "k " << k;
      }
      // When k exceeds the column count, both band counters are expected to return 0 whatever the
      // dense tally is.
      EXPECT_EQ(A.CountElementsBelowBand(k), k > columns ? 0 : b);
      EXPECT_EQ(A.CountElementsAboveBand(k), k > columns ? 0 : a);
      int countedBelow, countedAbove;
      // The two sides get different widths, so exchanging the lower and upper arguments would be
      // caught.
      A.CountElementsOutsideBand(k, k + 1, &countedBelow, &countedAbove);
      outside(k, k + 1, &b, &a);
      EXPECT_EQ(countedBelow, b);
      EXPECT_EQ(countedAbove, a);
    }
  }
  // A matrix with only an upper element checks that the lower width is set to 0 and not left at
  // the -1 it starts with.
  QorMatrixSparse upperOnly(3, 3);
  upperOnly(1, 3) = 1.0;
  int lower = -1, upper = -1;
  upperOnly.GetBandWidths(&lower, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 2);
}

TEST_F(MatrixSparseTest, ScanVisitsEachElementOnceThenRestarts) {
  QorMatrixSparse A(4, 3);
  A(1, 2) = 1.0;
  A(3, 1) = 2.0;
  A(3, 3) = 3.0;
  int i, j;
  double value;
  std::vector<std::tuple<int, int, double>> seen;
  // Two passes show that the scan starts over by itself after the null return that ends a pass.
  for (int pass = 0; pass < 2; ++pass) {
    seen.clear();
    // Each call returns the address of the next element in row order and writes its position and
    // value; it returns null once the pass is over.
    while (double *address = A.ScanNextElement(&i, &j, &value)) {
      EXPECT_EQ(*address, value);
      seen.emplace_back(i, j, value);
    }
    EXPECT_EQ(seen, Elements(A)) << "pass " << pass;
    // The call that ended the pass wrote zeros; the next one starts a new pass.
    EXPECT_EQ(std::make_tuple(i, j, value), std::make_tuple(0, 0, 0.0));
  }
  // The address lets the caller change the value.
  *A.ScanNextElement(&i, &j, &value) = 9.0;
  EXPECT_EQ(A.GetValue(1, 2), 9.0);

  // On an empty matrix every call returns null.
  QorMatrixSparse empty(3, 3);
  for (int call = 0; call < 3; ++call) EXPECT_EQ(empty.ScanNextElement(&i, &j, &value), nullptr);
  // After an element is added, the next call still returns null; only ResetScan makes the scan see
  // the new element.
  empty(2, 2) = 1.0;
  EXPECT_EQ(empty.ScanNextElement(&i, &j, &value), nullptr);
  empty.ResetScan();
  EXPECT_NE(empty.ScanNextElement(&i, &j, &value), nullptr);
  QorMatrixSparse none;
  // MakeEmpty leaves a 0x0 matrix, on which the scan also returns null.
  MakeEmpty(&none);
  EXPECT_EQ(none.ScanNextElement(&i, &j, &value), nullptr);
}

// The cursor stands on an element that is then removed: the scan goes on with the next one
// instead of reading freed memory.
TEST_F(MatrixSparseTest, RemovingTheElementUnderTheCursorMovesTheCursorOn) {
  QorMatrixSparse A(3, 3);
  A(1, 1) = 1.0;
  A(1, 3) = 2.0;
  A(2, 2) = 3.0;
  A(3, 1) = 4.0;
  int i, j;
  double value;
  A.ScanNextElement(&i, &j, &value);  // the cursor now stands on (1, 3)
  // The removal must move the cursor on, so the next call returns (2, 2).
  A.RemoveElement(1, 3);
  ASSERT_NE(A.ScanNextElement(&i, &j, &value), nullptr);
  EXPECT_EQ(std::make_tuple(i, j, value), std::make_tuple(2, 2, 3.0));
  A.ClearRow(3);  // the cursor stood on (3, 1)
  EXPECT_EQ(A.ScanNextElement(&i, &j, &value), nullptr);
  EXPECT_EQ(std::make_tuple(i, j), std::make_tuple(0, 0));
  // After the null that ended the pass, the next two calls return (1, 1) and (2, 2), which leaves
  // the cursor on the new (3, 2).
  A(3, 2) = 5.0;
  A.ScanNextElement(&i, &j, &value);
  A.ScanNextElement(&i, &j, &value);  // on (3, 2)
  A.ClearColumn(2);
  EXPECT_EQ(A.ScanNextElement(&i, &j, &value), nullptr);
  EXPECT_EQ(Elements(A), (std::vector<std::tuple<int, int, double>>{{1, 1, 1.0}}));
}

TEST_F(MatrixSparseTest, CopiesAreIndependentAndSelfAssignmentKeepsTheMatrix) {
  QorMatrix D = RandomSparseMatrix(5, 6, 0.4, 3);
  QorMatrixSparse A;
  A = D;
  // These are snapshots of the class-wide counters. Constructing a copy adds one created and one
  // live object, and destroying it removes the live one.
  int created = QorMatrixSparse::createdObjects, alive = QorMatrixSparse::liveObjects;
  {
    QorMatrixSparse B(A);
    EXPECT_EQ(B.GetObjectNumber(), created + 1);
    EXPECT_EQ(QorMatrixSparse::liveObjects, alive + 1);
    EXPECT_EQ(Elements(B), Elements(A));
    // Changing the copy must leave A's elements untouched, so the two matrices share no list
    // nodes.
    B(1, 1) = 100.0;
    B.ClearRow(2);
    EXPECT_EQ(Dense(A), D);
  }
  EXPECT_EQ(QorMatrixSparse::liveObjects, alive);
  int number = A.GetObjectNumber();
  QorMatrixSparse &same = A;
  // Self-assignment through a reference must keep the contents.
  A = same;
  EXPECT_EQ(Dense(A), D);
  QorMatrixSparse C(2, 9);
  C(1, 1) = 1.0;
  int cNumber = C.GetObjectNumber();
  // Assignment keeps the target's own object number but replaces its 2x9 shape and element with
  // A's.
  C = A;
  EXPECT_EQ(C.GetObjectNumber(), cNumber);
  EXPECT_EQ(Dense(C), D);
  // ChangeDimensions drops every element but keeps the object number.
  ChangeDimensions(3, 2, &A);
  EXPECT_EQ(std::make_tuple(A.Rows(), A.Columns(), A.CountStoredElements(), A.GetObjectNumber()),
            std::make_tuple(3, 2, 0, number));
  MakeEmpty(&A);
  EXPECT_EQ(std::make_tuple(A.Rows(), A.Columns(), A.CountStoredElements(), A.GetObjectNumber()),
            std::make_tuple(0, 0, 0, number));
  A = C;
  EXPECT_EQ(Dense(A), D);
  // Only B and C were constructed in between; assignments create no new objects.
  EXPECT_EQ(QorMatrixSparse::createdObjects, created + 2);
  EXPECT_EQ(TakeOutput(), "");
}

// Elements recycled through a free list are neither lost nor duplicated.
TEST_F(MatrixSparseTest, FreeListFormsConserveElements) {
  QorMatrixSparse A;
  A = RandomSparseMatrix(6, 6, 0.5, 11);
  const int total = A.CountStoredElements();
  QorSparseFreeList list;
  // Each element is either in A or on the list, so this sum stays at total while elements only
  // move between them.
  auto conserved = [&]() { return A.CountStoredElements() + list.Count(); };
  // Removes the head of row 1, or asks for (1, 1) when row 1 is empty.
  A.RemoveElement(1, A.GetRowHead(1) ? A.GetRowHead(1)->column : 1, &list.head);
  A.ClearRow(2, &list.head);
  A.ClearColumn(3, &list.head);
  EXPECT_EQ(conserved(), total);
  for (int i = 1; i <= 6; ++i) A.InsertStoredElement(i, i, 1.0 * i, &list.head);
  // While the list can supply the inserted elements the sum stays at total; once the list runs
  // dry, the sum equals the stored count, hence the max.
  EXPECT_EQ(conserved(), std::max(total, A.CountStoredElements()));
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(A.GetValue(i, i), 1.0 * i);
  int before = conserved();
  const QorSparseElement *lastRowHead = A.GetRowHead(6);
  // Every element moves onto the list, row by row, so the list count equals the sum taken just
  // before.
  A.MoveElementsToFreeList(&list.head);
  EXPECT_EQ(A.CountStoredElements(), 0);
  EXPECT_EQ(list.Count(), before);
  // The last row's elements end up first on the list.
  EXPECT_EQ(list.head, lastRowHead);
  // Row 7 lies outside the 6x6 matrix; the call reports with the operator() text.
  A.InsertStoredElement(7, 1, 1.0, &list.head);
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nOperator: ()"));
  QorSparseElement *loose = nullptr;
  A.InsertStoredElement(1, 1, 1.0, &loose);
  A.ClearAll();
  // Removing an absent element puts nothing on the list, so loose stays null.
  A.RemoveElement(1, 1, &loose);
  EXPECT_EQ(loose, nullptr);
  A(1, 1) = 1.0;
  // This removal does put an element on loose; DeleteFreeList releases the list and sets its head
  // to null.
  A.RemoveElement(1, 1, &loose);
  DeleteFreeList(&loose);
  EXPECT_EQ(loose, nullptr);
}

TEST_F(MatrixSparseTest, PrintOutsFollowTheirLayouts) {
  QorMatrixSparse A(2, 3);
  A(1, 1) = 1.5;
  A(2, 3) = -2.0;
  // QorPrint writes a header with the object number and shape, then one line per element with row,
  // column and value in 15-significant-digit scientific form.
  A.QorPrint();
  std::string number = std::to_string(A.GetObjectNumber());
  EXPECT_EQ(TakeOutput(), "\n\nQorMatrixSparse No." + number + "\nrows 2 columns 3" +
                              "\n    1     1     1.50000000000000e+00" +
                              "\n    2     3    -2.00000000000000e+00");
  // PrintStructure draws one character per position: + for a stored diagonal element, x for a
  // stored off-diagonal one, and . for an absent one.
  A.PrintStructure();
  EXPECT_EQ(TakeOutput(), "\nQorMatrixSparse No." + number + "\nrows 2 columns 3\n\n+..\n..x\n" +
                              "\nLegend\n+ Existing diagonal element" +
                              "\nx Existing non-diagonal element\n. Non-existing element\n\n");
  // PrintElementPositions writes the shape and then each stored position, without values.
  A.PrintElementPositions();
  EXPECT_EQ(TakeOutput(), "\n2 3\n1 1\n2 3");
}

TEST_F(MatrixSparseTest, TextAndBinaryFilesRoundTrip) {
  // The all-zero 3x3 and the 0x0 cases check files that hold no triples.
  for (auto [rows, columns, density] :
       std::vector<std::tuple<int, int, double>>{{5, 7, 0.3}, {3, 3, 0.0}, {0, 0, 0.0}}) {
    QorMatrixSparse A;
    A = RandomSparseMatrix(rows, columns, density, 5);
    if (rows > 0) A(rows, 1) = 1.0 / 3.0;  // needs all 15 digits of the text form
    ScratchFile text("sparse_round_trip.txt"), binary("sparse_round_trip.bin");
    A.Save(text.Name());
    // 'b' selects the binary form.
    A.Save('b', binary.Name());
    // C starts as 9x9 with one element, so the load must replace both its shape and its contents.
    QorMatrixSparse B(text.Name()), C(9, 9);
    C(1, 1) = 4.0;
    Load(&C, 'b', binary.Name());
    EXPECT_EQ(std::make_tuple(B.Rows(), B.Columns()), std::make_tuple(rows, columns));
    // The binary form must reproduce values exactly, while the text form is compared within a
    // relative 1e-14.
    EXPECT_EQ(Elements(C), Elements(A));
    for (auto [i, j, v] : Elements(A)) EXPECT_NEAR(B.GetValue(i, j), v, 1e-14 * std::fabs(v));
    EXPECT_EQ(B.CountStoredElements(), A.CountStoredElements());
    EXPECT_EQ(TakeOutput(), "") << rows << "x" << columns;
  }
  QorMatrixSparse A(2, 2);
  A(1, 2) = 0.5;
  ScratchFile file("sparse_exact_form.txt");
  A.Save(file.Name());
  // The text layout is the shape with leading spaces, a blank line, then one triple per line.
  EXPECT_EQ(file.Read(), " 2 2\n\n1 2   5.00000000000000e-01");
  Load(&A, 'b', file.Name());  // not a binary file of a matrix: the count is far too large
  // The failed load leaves A as it was.
  EXPECT_EQ(A.GetValue(1, 2), 0.5);
  EXPECT_EQ(TakeOutput(),
            FatalText(sparseClass + "\nCan't read FILE\n" + file.Name() + "\nFunction: Load"));
}

TEST_F(MatrixSparseTest, TextTriplesMayComeInAnyOrderAndTheLastRepeatWins) {
  ScratchFile file("sparse_free_order.txt");
  file.Write("3 4\n3 4 1.0\t1 2 2.0\n\n3 1 3.0 3 4 -7.5\n");
  QorMatrixSparse A(file.Name());
  EXPECT_EQ(Elements(A),
            (std::vector<std::tuple<int, int, double>>{{1, 2, 2.0}, {3, 1, 3.0}, {3, 4, -7.5}}));
  EXPECT_EQ(TakeOutput(), "");
}

// A file that cannot be read whole is reported and leaves a Load target as it was; the
// constructor gives an empty matrix.
TEST_F(MatrixSparseTest, MalformedFilesAreReportedAndChangeNothing) {
  ScratchFile file("sparse_malformed.dat");
  const std::string name = file.Name();
  const std::string cantRead = sparseClass + "\nCan't read FILE\n" + name;
  const std::string outside = Error(dimensionMessage, "\nOperator: ()");
  // Each case gives the file content, whether Load reads it as binary, and the reports expected
  // from Load and from the file constructor. Binary cases are not tried with the constructor.
  struct Case {
    const char *what;
    std::string content;
    bool binary;
    std::string loadReport, constructorReport;
  };
  // The binary contents are built from header integers for rows, columns and element count,
  // followed by per-element row and column integers and the value bytes.
  const std::vector<Case> cases = {
      {"empty text", "", false, FatalText(sparseClass + " EOF"), FatalText(sparseClass + " EOF")},
      {"size not a number", "x 3", false, FatalText(cantRead + "\nFunction: Load"),
       FatalText(cantRead + "\nConstructor: FILE")},
      {"negative size", " -2 3\n", false, FatalText(cantRead + "\nFunction: Load"),
       FatalText(cantRead + "\nConstructor: FILE")},
      {"hostile size", " 2000000000 3\n", false, FatalText(cantRead + "\nFunction: Load"),
       FatalText(cantRead + "\nConstructor: FILE")},
      {"truncated triple", " 2 2\n1 1 1.0\n2 2", false, FatalText(cantRead + "\nFunction: Load"),
       FatalText(cantRead + "\nConstructor: FILE")},
      {"non-numeric value", " 2 2\n1 1 abc\n", false, FatalText(cantRead + "\nFunction: Load"),
       FatalText(cantRead + "\nConstructor: FILE")},
      {"row outside", " 2 2\n1 1 1.0\n3 1 1.0\n", false, outside, outside},
      {"column outside", " 2 2\n1 0 1.0\n", false, outside, outside},
      {"binary truncated header", Ints({2}), true, FatalText(cantRead + "\nFunction: Load"), ""},
      {"binary negative count", Ints({2, 2, -1}), true, FatalText(cantRead + "\nFunction: Load"),
       ""},
      {"binary huge count", Ints({2, 2, 1000000}) + Ints({1, 1, 1}), true,
       FatalText(cantRead + "\nFunction: Load"), ""},
      {"binary truncated values", Ints({2, 2, 1, 1, 1}) + "1234", true,
       FatalText(cantRead + "\nFunction: Load"), ""},
      {"binary position outside", Ints({2, 2, 1, 3, 1}) + std::string(8, '\0'), true, outside, ""},
      {"binary negative size", Ints({-1, 2, 0}), true, FatalText(cantRead + "\nFunction: Load"),
       ""},
  };
  for (const Case &c : cases) {
    file.Write(c.content);
    // A fresh 3x3 target with one element, so any partial change made by a failed load shows up in
    // the checks below.
    QorMatrixSparse A(3, 3);
    A(2, 1) = 4.0;
    int number = A.GetObjectNumber();
    if (c.binary)
      Load(&A, 'b', name.c_str());
    else
      Load(&A, name.c_str());
    EXPECT_EQ(TakeOutput(), c.loadReport) << c.what;
    EXPECT_EQ(std::make_tuple(A.Rows(), A.Columns(), A.GetObjectNumber()),
              std::make_tuple(3, 3, number))
        << c.what;
    EXPECT_EQ(Elements(A), (std::vector<std::tuple<int, int, double>>{{2, 1, 4.0}})) << c.what;
    // Only text cases are also tried with the file constructor.
    if (c.binary) continue;
    QorMatrixSparse B(name.c_str());
    EXPECT_EQ(TakeOutput(), c.constructorReport) << c.what;
    // After any failure the constructor leaves a 0x0 matrix with no elements, including the cases
    // where a position lies outside.
    EXPECT_EQ(std::make_tuple(B.Rows(), B.CountStoredElements()), std::make_tuple(0, 0));
  }
  // A missing file is reported as "Can't open" rather than "Can't read", once from the constructor
  // and once from Load.
  QorMatrixSparse missing("no_such_sparse_file.txt");
  QorMatrixSparse A(1, 1);
  Load(&A, "no_such_sparse_file.txt");
  EXPECT_EQ(TakeOutput(), FatalText(sparseClass + "\nCan't open FILE\nno_such_sparse_file.txt" +
                                    "\nConstructor: FILE") +
                              FatalText(sparseClass + "\nCan't open FILE\nno_such_sparse_file.txt" +
                                        "\nFunction: Load"));
}

}  // namespace
