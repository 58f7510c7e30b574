/*
 * Checks the QorMatrixInt class through the QorTest fixture, comparing each refused call's
 * captured output with the exact fatal text. Error and FileError build those texts, the second
 * with the file name between message and function, and Ints lays out int32 values as raw bytes for
 * the binary file cases. Most tests run a table of cases against a fresh copy of Square(),
 * checking the result and that the matrix or its object number survived. The extremes test
 * compares every Max and Min form with a scan written in the test itself. Views, row and column
 * editing, restructuring, file layouts, hostile files and print formats follow in turn.
 */
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

// Fixture with no members of its own; output capture and helpers come from QorTest.
class MatrixIntTest : public QorTest {};

// First line of the fatal texts built by Error and FileError.
const std::string intClass = "QorMatrixInt class\n";
const std::string indexMessage = "\nIndex out of range\n";
const std::string dimensionMessage = "\nDimension check failure\n";
const std::string readMessage = "\nCan't read FILE\n";
const std::string openMessage = "\nCan't open FILE\n";

std::string Error(const std::string &message, const std::string &kindAndName) {
  return FatalText(intClass + message + kindAndName);
}

// The file name goes between the message and the function name, as the text-file and open failures
// print it.
std::string FileError(const std::string &message, const std::string &fileName,
                      const std::string &kindAndName) {
  return FatalText(intClass + message + fileName + kindAndName);
}

// Int32 values as their in-memory bytes, for building binary files with a known layout.
std::string Ints(std::initializer_list<int32_t> values) { return RawBytes(values); }

// 3 x 3 with element (i, j) = 10 i + j.
QorMatrixInt Square() { return QorMatrixInt(3, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33); }

TEST_F(MatrixIntTest, ConstructorsFillTheirElementsAndRefuseMisfits) {
  const int values[] = {1, 2, 3, 4, 5, 6};
  // The array fills the matrix row by row: (1,2,3), then (4,5,6).
  EXPECT_EQ(Values(QorMatrixInt(2, 3, values)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Values(QorMatrixInt(2, 2)), (std::vector<int>{0, 0, 0, 0}));
  // A zero or negative dimension gives an empty matrix and, as the later TakeOutput shows, no
  // message.
  EXPECT_EQ(QorMatrixInt(0, 3).Rows(), 0);
  EXPECT_EQ(QorMatrixInt(-1, 3).Columns(), 0);
  QorMatrixInt A = Square();
  // The first two numbers give the block's size; with no start given, the block comes from the top
  // left: 11, 12, 21, 22.
  EXPECT_EQ(Values(QorMatrixInt(2, 2, A)), (std::vector<int>{11, 12, 21, 22}));
  // A 2 x 1 block starting at row 2, column 3: elements 23 and 33.
  EXPECT_EQ(Values(QorMatrixInt(2, 1, 2, 3, A)), (std::vector<int>{23, 33}));
  // A vector becomes a matrix with one column.
  QorMatrixInt column(QorVectorInt(3, 7, 8, 9));
  EXPECT_EQ(column.Columns(), 1);
  EXPECT_EQ(Values(column), (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(TakeOutput(), "");

  // Three values for four elements are refused, leaving an empty result.
  EXPECT_EQ(QorMatrixInt(2, 2, 1, 2, 3).Rows(), 0);
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nConstructor: QorMatrixInt"));
  // Four rows cannot come from a 3-row matrix; a 2 x 2 block at (3,3) would run past the edge and
  // is reported as an index failure instead.
  EXPECT_EQ(QorMatrixInt(4, 1, A).Rows(), 0);
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nConstructor: SubQorMatrix"));
  EXPECT_EQ(QorMatrixInt(2, 2, 3, 3, A).Rows(), 0);
  EXPECT_EQ(TakeOutput(), Error(indexMessage, "\nConstructor: SubQorMatrix"));
}

TEST_F(MatrixIntTest, ANamedResultKeepsItsStorageWhenCopied) {
  // Numbers come from createdObjects: A is created+1, B is created+2 and the && result is
  // created+3.
  int created = QorMatrixInt::createdObjects;
  int live = QorMatrixInt::liveObjects;
  {
    QorMatrixInt A(1, 2, 1, 2), B(1, 2, 3, 4);
    QorMatrixInt C = A && B;  // the result itself, with the number it was made with
    EXPECT_EQ(C.GetObjectNumber(), created + 3);
    // The copy is a new object, created+4.
    QorMatrixInt D(C);
    EXPECT_EQ(Values(C), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Values(D), Values(C));
    EXPECT_EQ(D.GetObjectNumber(), created + 4);
    int number = D.GetObjectNumber();
    D = A || B;  // an assignment copies and keeps the number
    EXPECT_EQ(D.GetObjectNumber(), number);
    EXPECT_EQ(Values(D), (std::vector<int>{1, 2, 3, 4}));
    // || joins side by side: two 1 x 2 matrices make one row of 4.
    EXPECT_EQ(D.Rows(), 1);
  }
  // liveObjects is back where it started, so the block's objects, operator results included, are
  // all destroyed.
  EXPECT_EQ(QorMatrixInt::liveObjects, live);
}

TEST_F(MatrixIntTest, AccessOutsideTheMatrixIsReportedAndTouchesNothing) {
  QorMatrixInt A = Square();
  // The const reference reaches the const operator().
  const QorMatrixInt &constant = A;
  struct Case {
    const char *what;
    std::function<void()> run;
    std::string text;
  } cases[] = {
      {"GetValue", [&] { EXPECT_EQ(A.GetValue(4, 1), 0); },
       Error(indexMessage, "\nFunction: GetValue")},
      {"()", [&] { A(0, 1) = 5; }, Error(indexMessage, "\nOperator: ()")},
      {"const ()", [&] { EXPECT_EQ(constant(1, 4), 0); }, Error(indexMessage, "\nOperator: ()")},
      {"SetValue", [&] { A.SetValue(1, 0, 5); }, Error(indexMessage, "\nFunction: SetValue")},
      {"GetRow", [&] { EXPECT_EQ(A.GetRow(4).Size(), 0); },
       Error(indexMessage, "\nFunction: GetRow")},
      {"GetColumn", [&] { EXPECT_EQ(A.GetColumn(0).Size(), 0); },
       Error(indexMessage, "\nFunction: GetColumn")},
      {"SetRow of a short vector", [&] { A.SetRow(1, QorVectorInt(2, 1, 2)); },
       Error(indexMessage, "\nFunction: SetRow")},
      {"SetColumn", [&] { A.SetColumn(4, 1); }, Error(indexMessage, "\nFunction: SetColumn")},
      {"GetDiagonal", [&] { EXPECT_EQ(A.GetDiagonal(3).Size(), 0); },
       Error(indexMessage, "\nFunction: GetDiagonal")},
      {"SetDiagonal", [&] { A.SetDiagonal(-3, 1); },
       Error(indexMessage, "\nFunction: SetDiagonal")},
      {"row view",
       [&] {
         QorVectorInt v;
         A.UseMatrixRowAsVector(0, &v);
       },
       Error(indexMessage, "\nFunction: UseMatrixRowAsVector")},
      {"CopyDataFromVector", [&] { CopyDataFromVector(&A, QorVectorInt(2, 1, 2)); },
       FatalText(dimensionMessage + "CopyDataFromVector")},
      {"MaxRow", [&] { EXPECT_EQ(A.MaxRow(4), 0); }, Error(indexMessage, "\nFunction: MaxRow")},
      {"MinAbsColumn", [&] { EXPECT_EQ(A.MinAbsColumn(0), 0); },
       Error(indexMessage, "\nFunction: MinAbsColumn")},
  };
  // Each case must print exactly its text and leave A equal to Square().
  for (const Case &c : cases) {
    c.run();
    EXPECT_EQ(TakeOutput(), c.text) << c.what;
    EXPECT_EQ(Values(A), Values(Square())) << c.what;
  }
}

TEST_F(MatrixIntTest, RowsColumnsAndDiagonalsAreReadAndWritten) {
  QorMatrixInt A = Square();
  EXPECT_EQ(Values(A.GetRow(2)), (std::vector<int>{21, 22, 23}));
  EXPECT_EQ(Values(A.GetColumn(3)), (std::vector<int>{13, 23, 33}));
  // Negative offsets go below the main diagonal: -1 gives (2,1) and (3,2), which are 21 and 32; +2
  // gives only (1,3), which is 13.
  EXPECT_EQ(Values(A.GetDiagonal(-1)), (std::vector<int>{21, 32}));
  EXPECT_EQ(Values(A.GetDiagonal(2)), (std::vector<int>{13}));
  QorVectorInt v;
  A.GetColumn(1, &v);
  EXPECT_EQ(Values(v), (std::vector<int>{11, 21, 31}));
  // Row 1 becomes 1 2 3, column 3 becomes zeros, the main diagonal 7 8 9 and the diagonal below it
  // 5, giving rows (7,2,0), (5,8,0), (31,5,9).
  A.SetRow(1, QorVectorInt(3, 1, 2, 3));
  A.SetColumn(3, 0);
  A.SetDiagonal(0, QorVectorInt(3, 7, 8, 9));
  A.SetDiagonal(-1, 5);
  EXPECT_EQ(Values(A), (std::vector<int>{7, 2, 0, 5, 8, 0, 31, 5, 9}));
  EXPECT_EQ(TakeOutput(), "");
}

// Unlike the QorMatrix form with a double, the scalar diagonal needs a square matrix.
TEST_F(MatrixIntTest, DiagonalsOfNonSquareMatricesAreRefused) {
  // A is 2 x 3; both diagonal calls are refused and leave it unchanged.
  QorMatrixInt A(2, 3, 1, 2, 3, 4, 5, 6);
  A.SetDiagonal(1, 5);
  EXPECT_EQ(TakeOutput(), FatalText(intClass + "No Square QorMatrixInt in SetDiagonal"));
  EXPECT_EQ(A.GetDiagonal(0).Size(), 0);
  EXPECT_EQ(TakeOutput(), FatalText(intClass + "No Square QorMatrixInt in GetDiagonal"));
  EXPECT_EQ(Values(A), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(MatrixIntTest, ViewsAssignmentsAndComparison) {
  QorMatrixInt A = Square();
  QorVectorInt all, row;
  // Both views share A's storage, so writes through them land in A: all at (1,1) and row at (2,3).
  A.UseMatrixAsVector(&all);
  A.UseMatrixRowAsVector(2, &row);
  all[1] = -1;
  row[3] = -23;
  EXPECT_EQ(A[1][1], -1);
  EXPECT_EQ(A[2][3], -23);
  EXPECT_EQ(all.Size(), 9);

  QorMatrixInt B;
  // Assignments below copy contents into B and keep its number, as checked after the first
  // assignment and after the resize.
  int number = B.GetObjectNumber();
  B = A;
  EXPECT_TRUE(B == A);
  EXPECT_EQ(B.GetObjectNumber(), number);
  B[3][3] = 0;
  EXPECT_TRUE(B != A);
  // A vector of 2 makes B a 2 x 1 matrix.
  B = QorVectorInt(2, 4, 5);
  EXPECT_EQ(B.Rows(), 2);
  EXPECT_EQ(Values(B), (std::vector<int>{4, 5}));
  B = 3;
  EXPECT_EQ(Values(B), (std::vector<int>{3, 3}));
  B.SetAllElements(0);
  EXPECT_EQ(Values(B), (std::vector<int>{0, 0}));
  CopyDataFromVector(&B, QorVectorInt(2, 8, 9));
  EXPECT_EQ(Values(B), (std::vector<int>{8, 9}));
  // Resizing to 1 x 3 leaves zeros and keeps the number.
  ChangeDimensions(1, 3, &B);
  EXPECT_EQ(Values(B), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(B.GetObjectNumber(), number);
  // The swap gives A the 1 x 3 storage of B and B the 3 x 3 storage of A.
  ExchangeStorage(&A, &B);
  EXPECT_EQ(A.Rows(), 1);
  EXPECT_EQ(B.Rows(), 3);
  MakeEmpty(&B);
  EXPECT_EQ(B.Rows(), 0);
}

// Every extreme against a scan written out here, on a matrix with ties and mixed signs.
TEST_F(MatrixIntTest, ExtremesTakeTheFirstOfEqualValues) {
  // Rows (5,-7,7,0), (-3,2,7,-7), (1,1,-2,6); 7 and -7 repeat, so ties and absolute values both
  // matter.
  QorMatrixInt A(3, 4, 5, -7, 7, 0, -3, 2, 7, -7, 1, 1, -2, 6);
  // Strict comparisons keep the first best value; at gets its 1-based position in row-major order.
  auto scan = [](std::vector<int> values, bool largest, bool absolute, int *at) {
    int best = 0;
    for (size_t k = 0; k < values.size(); ++k) {
      int x = absolute ? std::abs(values[k]) : values[k];
      if (k == 0 || (largest ? x > best : x < best)) {
        best = x;
        *at = static_cast<int>(k) + 1;
      }
    }
    return best;
  };
  // The order of the four kinds, matching each member-pointer table: Max, MaxAbs, Min, MinAbs.
  const bool kinds[4][2] = {{true, false}, {true, true}, {false, false}, {false, true}};
  using Whole = int (QorMatrixInt::*)(int *, int *) const;
  using Line = int (QorMatrixInt::*)(int, int *) const;
  using Each = void (QorMatrixInt::*)(QorVectorInt *, QorVectorInt *) const;
  const Whole whole[] = {&QorMatrixInt::Max, &QorMatrixInt::MaxAbs, &QorMatrixInt::Min,
                         &QorMatrixInt::MinAbs};
  const Line rowForms[] = {&QorMatrixInt::MaxRow, &QorMatrixInt::MaxAbsRow, &QorMatrixInt::MinRow,
                           &QorMatrixInt::MinAbsRow};
  const Line columnForms[] = {&QorMatrixInt::MaxColumn, &QorMatrixInt::MaxAbsColumn,
                              &QorMatrixInt::MinColumn, &QorMatrixInt::MinAbsColumn};
  const Each eachRow[] = {&QorMatrixInt::MaxEachRow, &QorMatrixInt::MaxAbsEachRow,
                          &QorMatrixInt::MinEachRow, &QorMatrixInt::MinAbsEachRow};
  const Each eachColumn[] = {&QorMatrixInt::MaxEachColumn, &QorMatrixInt::MaxAbsEachColumn,
                             &QorMatrixInt::MinEachColumn, &QorMatrixInt::MinAbsEachColumn};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const bool largest = kinds[k][0], absolute = kinds[k][1];
    int at = 0, i = 0, j = 0;
    // For Max, 7 first appears at position 3, giving (i, j) = ((3-1)/4 + 1, (3-1)%4 + 1) = (1, 3);
    // for MaxAbs, |-7| at position 2 gives (1, 2).
    int expected = scan(Values(A), largest, absolute, &at);
    EXPECT_EQ((A.*whole[k])(&i, &j), expected);
    EXPECT_EQ(i, (at - 1) / 4 + 1);
    EXPECT_EQ(j, (at - 1) % 4 + 1);
    QorVectorInt m, positions;
    (A.*eachRow[k])(&m, &positions);
    ASSERT_EQ(m.Size(), 3);
    for (int r = 1; r <= 3; ++r) {
      int jm = 0;
      // Each row's scan must agree with the single-row form and with that row's entry in both
      // per-row vectors.
      expected = scan(Values(A.GetRow(r)), largest, absolute, &at);
      EXPECT_EQ((A.*rowForms[k])(r, &jm), expected);
      EXPECT_EQ(jm, at);
      EXPECT_EQ(m[r], expected);
      EXPECT_EQ(positions[r], at);
    }
    (A.*eachColumn[k])(&m, &positions);
    ASSERT_EQ(m.Size(), 4);
    for (int c = 1; c <= 4; ++c) {
      int im = 0;
      expected = scan(Values(A.GetColumn(c)), largest, absolute, &at);
      EXPECT_EQ((A.*columnForms[k])(c, &im), expected);
      EXPECT_EQ(im, at);
      EXPECT_EQ(m[c], expected);
      EXPECT_EQ(positions[c], at);
    }
  }
  // An empty matrix returns 0 and leaves the index untouched.
  int i = -5;
  EXPECT_EQ(QorMatrixInt().Max(&i), 0);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixIntTest, RestructuringMovesWholeRowsAndColumns) {
  using Op = std::function<void(QorMatrixInt *)>;
  // Each case gives the operation, the expected row count and the expected elements, read row by
  // row.
  struct Case {
    const char *what;
    Op run;
    int rows;
    std::vector<int> elements;
  } cases[] = {
      {"ReverseRowOrder",
       [](QorMatrixInt *A) { ReverseRowOrder(A); },
       3,
       {31, 32, 33, 21, 22, 23, 11, 12, 13}},
      {"ReverseColumnOrder",
       [](QorMatrixInt *A) { ReverseColumnOrder(A); },
       3,
       {13, 12, 11, 23, 22, 21, 33, 32, 31}},
      {"TransposeInPlace",
       [](QorMatrixInt *A) { TransposeInPlace(A); },
       3,
       {11, 21, 31, 12, 22, 32, 13, 23, 33}},
      {"AntiTranspose",
       [](QorMatrixInt *A) { AntiTranspose(A); },
       3,
       {33, 23, 13, 32, 22, 12, 31, 21, 11}},
      {"ReverseRanking",
       [](QorMatrixInt *A) { ReverseRanking(A); },
       3,
       {33, 32, 31, 23, 22, 21, 13, 12, 11}},
      {"SwapColumns",
       [](QorMatrixInt *A) { A->SwapColumns(1, 3); },
       3,
       {13, 12, 11, 23, 22, 21, 33, 32, 31}},
      {"MoveRow",
       [](QorMatrixInt *A) { A->MoveRow(3, 1); },
       3,
       {31, 32, 33, 11, 12, 13, 21, 22, 23}},
      {"MoveColumn",
       [](QorMatrixInt *A) { A->MoveColumn(1, 3); },
       3,
       {12, 13, 11, 22, 23, 21, 32, 33, 31}},
      {"ReorderRows",
       [](QorMatrixInt *A) { ReorderRows(A, QorVectorInt(3, 2, 2, 1)); },
       3,
       {21, 22, 23, 21, 22, 23, 11, 12, 13}},
      {"ReorderColumns",
       [](QorMatrixInt *A) { ReorderColumns(A, QorVectorInt(3, 3, 1, 2)); },
       3,
       {13, 11, 12, 23, 21, 22, 33, 31, 32}},
      {"InsertRow",
       [](QorMatrixInt *A) { A->InsertRow(2, QorVectorInt(3, 1, 2, 3)); },
       4,
       {11, 12, 13, 1, 2, 3, 21, 22, 23, 31, 32, 33}},
      {"InsertRowAtEnd",
       [](QorMatrixInt *A) { A->InsertRowAtEnd(0); },
       4,
       {11, 12, 13, 21, 22, 23, 31, 32, 33, 0, 0, 0}},
      {"InsertColumn",
       [](QorMatrixInt *A) { A->InsertColumn(0, 9); },
       3,
       {9, 11, 12, 13, 9, 21, 22, 23, 9, 31, 32, 33}},
      {"InsertColumnAtEnd",
       [](QorMatrixInt *A) { A->InsertColumnAtEnd(QorVectorInt(3, 1, 2, 3)); },
       3,
       {11, 12, 13, 1, 21, 22, 23, 2, 31, 32, 33, 3}},
      {"AppendRowsFromMatrix of itself",
       [](QorMatrixInt *A) { A->AppendRowsFromMatrix(QorVectorInt(2, 3, 1), *A); },
       5,
       {11, 12, 13, 21, 22, 23, 31, 32, 33, 31, 32, 33, 11, 12, 13}},
      {"RemoveRow", [](QorMatrixInt *A) { A->RemoveRow(2); }, 2, {11, 12, 13, 31, 32, 33}},
      {"RemoveColumn", [](QorMatrixInt *A) { A->RemoveColumn(1); }, 3, {12, 13, 22, 23, 32, 33}},
      {"RemoveRows skipping outside entries",
       [](QorMatrixInt *A) { A->RemoveRows(QorVectorInt(3, 3, 9, 1)); },
       1,
       {21, 22, 23}},
      {"RemoveColumns",
       [](QorMatrixInt *A) { A->RemoveColumns(QorVectorInt(2, 1, 3)); },
       3,
       {12, 22, 32}},
  };
  // Each case runs on a fresh Square() and must keep its number and print nothing. MoveRow(3, 1)
  // puts row 3 first and shifts the others down; ReorderRows takes new row k from old row v[k], so
  // (2,2,1) repeats row 2; InsertColumn(0, 9) puts the new column first; AppendRowsFromMatrix
  // appends rows 3 and 1 of A itself; RemoveRows passes over the 9 that lies outside.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QorMatrixInt A = Square();
    int number = A.GetObjectNumber();
    c.run(&A);
    EXPECT_EQ(A.Rows(), c.rows);
    EXPECT_EQ(Values(A), c.elements);
    EXPECT_EQ(A.GetObjectNumber(), number);
    EXPECT_EQ(TakeOutput(), "");
  }

  QorMatrixInt wide(2, 3, 1, 2, 3, 4, 5, 6);
  // A 2 x 3 matrix transposes to 3 x 2.
  TransposeInPlace(&wide);
  EXPECT_EQ(wide.Rows(), 3);
  EXPECT_EQ(Values(wide), (std::vector<int>{1, 4, 2, 5, 3, 6}));
  QorMatrixInt empty;
  // Inserting row 2 into an empty matrix puts a zero row 1 before it.
  empty.InsertRow(2, QorVectorInt(2, 5, 6));
  EXPECT_EQ(Values(empty), (std::vector<int>{0, 0, 5, 6}));

  // wide is now 3 x 2, so AntiTranspose refuses.
  AntiTranspose(&wide);
  EXPECT_EQ(TakeOutput(), FatalText("AntiTranspose only square matrices"));
  QorMatrixInt A = Square();
  // The repeated 2 is refused by the deletion step, which reports itself as DeleteElements.
  A.RemoveRows(QorVectorInt(2, 2, 2));
  EXPECT_EQ(TakeOutput(),
            FatalText(intClass + "The elements in QorVectorInt must be different\nFunction: "
                                 "DeleteElements"));
  // A 2-element row does not fit 3 columns.
  A.InsertRow(1, QorVectorInt(2, 1, 2));
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nFunction: InsertRow"));
  // Row 4 does not exist in a 3-row source.
  A.AppendRowsFromMatrix(QorVectorInt(1, 4), A);
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nFunction: AppendRowsFromMatrix"));
  // && is refused for 3 against wide's 2 columns, || for 3 against 2 rows.
  EXPECT_EQ((A && wide).Rows(), 0);
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nOperator: &&"));
  EXPECT_EQ((A || QorMatrixInt(2, 2)).Rows(), 0);
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nOperator: ||"));
  // None of the refused calls changed A.
  EXPECT_EQ(Values(A), Values(Square()));
}

TEST_F(MatrixIntTest, TextAndBinaryFilesHaveTheirLayoutAndRoundTrip) {
  QorMatrixInt A(2, 3, 1, -2, 3, 40, 5, -600);
  ScratchFile text("matrix_int.txt"), binary("matrix_int.bin");
  A.Save(text.Name());
  // Text layout: rows and columns on the first line, then one line per row, each number after a
  // space.
  EXPECT_EQ(text.Read(), " 2 3\n 1 -2 3\n 40 5 -600\n");
  A.Save('b', binary.Name());
  // Binary layout: rows, columns, a zero int32, then the six elements, for nine int32 values of 4
  // bytes each.
  EXPECT_EQ(binary.Read(), Ints({2, 3, 0, 1, -2, 3, 40, 5, -600}));
  EXPECT_EQ(binary.Read().size(), 36u);

  EXPECT_TRUE(QorMatrixInt(text.Name()) == A);
  EXPECT_TRUE(QorMatrixInt('b', binary.Name()) == A);
  QorMatrixInt B(1, 1);
  int number = B.GetObjectNumber();
  Load(&B, text.Name());
  EXPECT_TRUE(B == A);
  // B is resized first, so the binary Load must replace the 5 x 5 shape rather than fill it.
  ChangeDimensions(5, 5, &B);
  Load(&B, 'b', binary.Name());
  EXPECT_TRUE(B == A);
  EXPECT_EQ(B.GetObjectNumber(), number);

  // An empty matrix writes only its two zero dimensions.
  QorMatrixInt().Save('b', binary.Name());
  EXPECT_EQ(binary.Read(), Ints({0, 0}));
  // A text file with 0 rows loads as an empty matrix without a message, while the binary file with
  // zero dimensions is reported as a dimension failure.
  text.Write(" 0 4\n");
  EXPECT_EQ(QorMatrixInt(text.Name()).Rows(), 0);
  EXPECT_EQ(TakeOutput(), "");
  EXPECT_EQ(QorMatrixInt('b', binary.Name()).Rows(), 0);
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nConstructor: FILE"));
}

TEST_F(MatrixIntTest, HostileFilesAreRefusedAndLeaveTheMatrixAsItWas) {
  // Each malformed text or binary file must be refused by both the constructor and Load.
  struct Case {
    const char *what;
    bool binary;
    std::string content;
  } cases[] = {
      {"empty text", false, ""},
      {"one dimension", false, " 2\n"},
      {"dimension beyond int", false, " 99999999999 1\n 1"},
      {"dimensions too large for the file", false, " 40000 40000\n 1 2"},
      {"too few elements", false, " 2 2\n 1 2 3"},
      {"a double for an int", false, " 1 2\n 1.5 2"},
      {"empty binary", true, ""},
      {"short dimensions", true, Ints({2})},
      {"truncated block", true, Ints({2, 2, 0, 1, 2, 3})},
      {"huge dimensions", true, Ints({INT_MAX, INT_MAX, 0, 1})},
  };
  ScratchFile file("matrix_int_hostile.dat");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    file.Write(c.content);
    // Text read failures name the file; binary ones do not.
    auto expected = [&](const std::string &kindAndName) {
      return c.binary ? Error(readMessage, kindAndName)
                      : FileError(readMessage, file.Name(), kindAndName);
    };
    QorMatrixInt A = c.binary ? QorMatrixInt('b', file.Name()) : QorMatrixInt(file.Name());
    EXPECT_EQ(A.Rows(), 0);
    EXPECT_EQ(TakeOutput(), expected("\nConstructor: FILE"));
    // A failed Load keeps the previous 1 x 2 contents.
    QorMatrixInt kept(1, 2, 7, 8);
    if (c.binary)
      Load(&kept, 'b', file.Name());
    else
      Load(&kept, file.Name());
    EXPECT_EQ(Values(kept), (std::vector<int>{7, 8}));
    EXPECT_EQ(TakeOutput(), expected("\nFunction: Load"));
  }
  const char *missing = "no_such_dir/matrix_int.txt";
  QorMatrixInt A(1, 1, 1);
  // Open failures name the path, for Load and for Save alike.
  Load(&A, 'b', missing);
  EXPECT_EQ(TakeOutput(), FileError(openMessage, missing, "\nFunction: Load *"));
  A.Save(missing);
  EXPECT_EQ(TakeOutput(), FileError(openMessage, missing, "\nFunction: Save"));
  // /dev/full opens but refuses writes, so Save reports a write failure, without the file name.
  A.Save("/dev/full");
  EXPECT_EQ(TakeOutput(), Error("\nCan't write FILE\n", "\nFunction: Save"));
}

TEST_F(MatrixIntTest, PrintOutsShowTheElementsByPositionRowsAndColumns) {
  QorMatrixInt A(2, 2, 1, -20, 300, 4);
  // The header says QorMatrix, not QorMatrixInt, and carries the object number.
  const std::string head =
      "\nQorMatrix No." + std::to_string(A.GetObjectNumber()) + "\nrows 2 columns 2\n";
  // One line per element: row, column and value, right-aligned.
  A.QorPrint();
  EXPECT_EQ(TakeOutput(), head +
                              "    1     1          1\n"
                              "    1     2        -20\n"
                              "    2     1        300\n"
                              "    2     2          4\n");
  // Row by row, each value in a field 11 characters wide.
  A.PrintRows();
  EXPECT_EQ(TakeOutput(), head + "\n          1        -20\n        300          4");
  // Column by column, so the values come out transposed: 1 and 300, then -20 and 4.
  A.PrintColumns();
  EXPECT_EQ(TakeOutput(), head + "\n          1        300\n        -20          4");
}

}  // namespace
