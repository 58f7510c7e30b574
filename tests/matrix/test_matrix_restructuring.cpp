/*
 * Checks the QorMatrix operations that move, reorder, insert, remove and resample rows and
 * columns. Several tests run tables of cases: each case copies or builds a matrix and applies a
 * lambda. ExpectShape then compares rows, columns and row-order elements, with the case name
 * attached to every failure. Numbered fills element (i, j) with 10 i + j, so each expected list
 * reads as the positions its elements came from. Accepted calls must keep the object number and
 * print nothing. Refused calls must leave the matrix as built and print exactly the expected fatal
 * text.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class MatrixRestructuringTest : public QorTest {};

// These are pieces of the class's fatal messages that Error joins. For example,
// Error(indexMessage, "\nFunction: GetRow") gives "QorMatrix class\n\nIndex out of
// range\n\nFunction: GetRow" inside FatalText.
const std::string matrixClass = "QorMatrix class\n";
const std::string indexMessage = "\nIndex out of range\n";
const std::string dimensionMessage = "\nDimension check failure\n";

std::string Error(const std::string &message, const std::string &kindAndName) {
  return FatalText(matrixClass + message + kindAndName);
}

// The elements in row order.
std::vector<double> Elements(const QorMatrix &A) {
  // An empty matrix yields an empty vector, so a 0 x 0 result compares equal to {}.
  std::vector<double> values;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j) values.push_back(A[i][j]);
  return values;
}

// rows x columns with element (i, j) = 10 i + j, so that every element tells where it was.
QorMatrix Numbered(int rows, int columns) {
  QorMatrix A(rows, columns);
  // The code 10 i + j stays distinct while the columns stay below 10, as in every use here. With
  // zero rows or columns the loops do nothing.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) A[i][j] = 10 * i + j;
  return A;
}

struct Shape {
  int rows;
  int columns;
  std::vector<double> elements;
};

void ExpectShape(const QorMatrix &A, const Shape &expected, const std::string &what) {
  // The case name is streamed into each failure message, since one test runs many cases.
  EXPECT_EQ(A.Rows(), expected.rows) << what;
  EXPECT_EQ(A.Columns(), expected.columns) << what;
  EXPECT_EQ(Elements(A), expected.elements) << what;
}

TEST_F(MatrixRestructuringTest, ReshapingOperationsGiveTheExpectedMatrixAndKeepTheNumber) {
  // The first constructor argument is the length, so v2 is (7, 8) and v3 is (7, 8, 9). The same
  // holds for QorVectorInt in the tables.
  const QorVector v2(2, 7, 8), v3(3, 7, 8, 9);
  // start is copied before run, so each case begins from its own matrix. The lambdas that insert
  // v2 or v3 capture them by reference.
  struct Case {
    const char *what;
    QorMatrix start;
    std::function<void(QorMatrix &)> run;
    Shape expected;
  };
  // MoveRow and MoveColumn shift the lines in between rather than swap them: MoveRow(4, 1) turns
  // rows 11, 21, 31, 41 into 41, 11, 21, 31. A swap with an index outside leaves the matrix
  // unchanged and prints nothing. Insert positions are clamped: 0 or 1 puts the new row first, and
  // any position past the end puts it last. On an empty matrix, InsertRow(3, v) gives two zero
  // rows before v, and a negative position gives a single row. A scalar row or column leaves an
  // empty matrix 0 x 0.
  const Case cases[] = {
      {"MoveRow(4, 1)",
       Numbered(4, 2),
       [](QorMatrix &A) { A.MoveRow(4, 1); },
       {4, 2, {41, 42, 11, 12, 21, 22, 31, 32}}},
      {"MoveRow(1, 4)",
       Numbered(4, 2),
       [](QorMatrix &A) { A.MoveRow(1, 4); },
       {4, 2, {21, 22, 31, 32, 41, 42, 11, 12}}},
      {"MoveRow(2, 2)",
       Numbered(3, 1),
       [](QorMatrix &A) { A.MoveRow(2, 2); },
       {3, 1, {11, 21, 31}}},
      {"MoveColumn(3, 1)",
       Numbered(2, 3),
       [](QorMatrix &A) { A.MoveColumn(3, 1); },
       {2, 3, {13, 11, 12, 23, 21, 22}}},
      {"MoveColumn(1, 3)",
       Numbered(2, 3),
       [](QorMatrix &A) { A.MoveColumn(1, 3); },
       {2, 3, {12, 13, 11, 22, 23, 21}}},
      {"SwapRows(1, 3)",
       Numbered(3, 2),
       [](QorMatrix &A) { A.SwapRows(1, 3); },
       {3, 2, {31, 32, 21, 22, 11, 12}}},
      {"SwapRows(1, 5) outside",
       Numbered(4, 1),
       [](QorMatrix &A) { A.SwapRows(1, 5); },
       {4, 1, {11, 21, 31, 41}}},
      {"SwapRows(0, 2) outside",
       Numbered(4, 1),
       [](QorMatrix &A) { A.SwapRows(0, 2); },
       {4, 1, {11, 21, 31, 41}}},
      {"SwapRows(2, 2)",
       Numbered(4, 1),
       [](QorMatrix &A) { A.SwapRows(2, 2); },
       {4, 1, {11, 21, 31, 41}}},
      {"SwapColumns(1, 2)",
       Numbered(2, 2),
       [](QorMatrix &A) { A.SwapColumns(1, 2); },
       {2, 2, {12, 11, 22, 21}}},
      {"SwapColumns(1, 3) outside",
       Numbered(2, 2),
       [](QorMatrix &A) { A.SwapColumns(1, 3); },
       {2, 2, {11, 12, 21, 22}}},
      {"TransposeInPlace 2 x 3",
       Numbered(2, 3),
       [](QorMatrix &A) { TransposeInPlace(&A); },
       {3, 2, {11, 21, 12, 22, 13, 23}}},
      {"TransposeInPlace 2 x 2",
       Numbered(2, 2),
       [](QorMatrix &A) { TransposeInPlace(&A); },
       {2, 2, {11, 21, 12, 22}}},
      {"AntiTranspose 2 x 2",
       QorMatrix(2, 2, 1, 2, 3, 4),
       [](QorMatrix &A) { AntiTranspose(&A); },
       {2, 2, {4, 2, 3, 1}}},
      {"AntiTranspose 3 x 3",
       Numbered(3, 3),
       [](QorMatrix &A) { AntiTranspose(&A); },
       {3, 3, {33, 23, 13, 32, 22, 12, 31, 21, 11}}},
      {"ReverseRowOrder 3 x 2",
       Numbered(3, 2),
       [](QorMatrix &A) { ReverseRowOrder(&A); },
       {3, 2, {31, 32, 21, 22, 11, 12}}},
      {"ReverseColumnOrder 2 x 3",
       Numbered(2, 3),
       [](QorMatrix &A) { ReverseColumnOrder(&A); },
       {2, 3, {13, 12, 11, 23, 22, 21}}},
      // Values 1..6: the position of the k-th smallest receives the k-th largest, 7 - x.
      {"ReverseRanking",
       QorMatrix(2, 3, 3, 1, 2, 5, 4, 6),
       [](QorMatrix &A) { ReverseRanking(&A); },
       {2, 3, {4, 6, 5, 2, 3, 1}}},
      {"ReorderRows with a repeat",
       Numbered(3, 2),
       [](QorMatrix &A) { ReorderRows(&A, QorVectorInt(3, 3, 1, 3)); },
       {3, 2, {31, 32, 11, 12, 31, 32}}},
      {"ReorderColumns",
       Numbered(2, 3),
       [](QorMatrix &A) { ReorderColumns(&A, QorVectorInt(3, 2, 3, 1)); },
       {2, 3, {12, 13, 11, 22, 23, 21}}},
      {"ReorderByRowsAndColumns selects a sub-matrix",
       Numbered(3, 4),
       [](QorMatrix &A) {
         // Rows 3 and 1 and columns 4, 4 and 2 are picked, repeats allowed. The 3 x 4 matrix thus
         // becomes 2 x 3: 34 34 32 over 14 14 12.
         ReorderByRowsAndColumns(&A, QorVectorInt(2, 3, 1), QorVectorInt(3, 4, 4, 2));
       },
       {2, 3, {34, 34, 32, 14, 14, 12}}},
      {"InsertRow(0, v) first",
       Numbered(2, 2),
       [&](QorMatrix &A) { A.InsertRow(0, v2); },
       {3, 2, {7, 8, 11, 12, 21, 22}}},
      {"InsertRow(1, v) first",
       Numbered(2, 2),
       [&](QorMatrix &A) { A.InsertRow(1, v2); },
       {3, 2, {7, 8, 11, 12, 21, 22}}},
      {"InsertRow(2, v) before row 2",
       Numbered(2, 2),
       [&](QorMatrix &A) { A.InsertRow(2, v2); },
       {3, 2, {11, 12, 7, 8, 21, 22}}},
      {"InsertRow(rows + 5, v) last",
       Numbered(2, 2),
       [&](QorMatrix &A) { A.InsertRow(7, v2); },
       {3, 2, {11, 12, 21, 22, 7, 8}}},
      {"InsertRow(3, v) on an empty matrix",
       QorMatrix(),
       [&](QorMatrix &A) { A.InsertRow(3, v2); },
       {3, 2, {0, 0, 0, 0, 7, 8}}},
      {"InsertRow(-2, v) on an empty matrix",
       QorMatrix(),
       [&](QorMatrix &A) { A.InsertRow(-2, v2); },
       {1, 2, {7, 8}}},
      {"InsertRowAtEnd(v) on an empty matrix",
       QorMatrix(),
       [&](QorMatrix &A) { A.InsertRowAtEnd(v3); },
       {1, 3, {7, 8, 9}}},
      {"InsertRow(2, x)",
       Numbered(2, 2),
       [](QorMatrix &A) { A.InsertRow(2, 5.0); },
       {3, 2, {11, 12, 5, 5, 21, 22}}},
      {"InsertRow(1, x) on an empty matrix stays empty",
       QorMatrix(),
       [](QorMatrix &A) { A.InsertRow(1, 5.0); },
       {0, 0, {}}},
      {"InsertRowAtEnd(x)",
       Numbered(1, 2),
       [](QorMatrix &A) { A.InsertRowAtEnd(-1.0); },
       {2, 2, {11, 12, -1, -1}}},
      {"InsertColumn(0, v) first",
       Numbered(2, 2),
       [&](QorMatrix &A) { A.InsertColumn(0, v2); },
       {2, 3, {7, 11, 12, 8, 21, 22}}},
      {"InsertColumn(2, v)",
       Numbered(2, 2),
       [&](QorMatrix &A) { A.InsertColumn(2, v2); },
       {2, 3, {11, 7, 12, 21, 8, 22}}},
      {"InsertColumnAtEnd(v)",
       Numbered(2, 2),
       [&](QorMatrix &A) { A.InsertColumnAtEnd(v2); },
       {2, 3, {11, 12, 7, 21, 22, 8}}},
      {"InsertColumn(2, v) on an empty matrix",
       QorMatrix(),
       [&](QorMatrix &A) { A.InsertColumn(2, v3); },
       {3, 2, {0, 7, 0, 8, 0, 9}}},
      {"InsertColumn(9, x) last",
       Numbered(2, 1),
       [](QorMatrix &A) { A.InsertColumn(9, 4.0); },
       {2, 2, {11, 4, 21, 4}}},
      {"InsertColumnAtEnd(x) on an empty matrix stays empty",
       QorMatrix(),
       [](QorMatrix &A) { A.InsertColumnAtEnd(4.0); },
       {0, 0, {}}},
      {"AppendRowsFromMatrix",
       Numbered(1, 2),
       [](QorMatrix &A) { A.AppendRowsFromMatrix(QorVectorInt(3, 3, 1, 3), Numbered(3, 2)); },
       {4, 2, {11, 12, 31, 32, 11, 12, 31, 32}}},
      {"AppendRowsFromMatrix into an empty matrix",
       QorMatrix(),
       [](QorMatrix &A) { A.AppendRowsFromMatrix(QorVectorInt(1, 2), Numbered(3, 2)); },
       {1, 2, {21, 22}}},
      {"AppendRowsFromMatrix from itself",
       Numbered(2, 1),
       [](QorMatrix &A) { A.AppendRowsFromMatrix(QorVectorInt(2, 2, 1), A); },
       {4, 1, {11, 21, 21, 11}}},
      {"RemoveRow(2)",
       Numbered(3, 2),
       [](QorMatrix &A) { A.RemoveRow(2); },
       {2, 2, {11, 12, 31, 32}}},
      {"RemoveRow(4) outside",
       Numbered(3, 1),
       [](QorMatrix &A) { A.RemoveRow(4); },
       {3, 1, {11, 21, 31}}},
      {"RemoveRow of the last row",
       Numbered(1, 3),
       [](QorMatrix &A) { A.RemoveRow(1); },
       {0, 0, {}}},
      {"RemoveRows(2, 4)",
       Numbered(5, 1),
       [](QorMatrix &A) { A.RemoveRows(QorVectorInt(2, 2, 4)); },
       {3, 1, {11, 31, 51}}},
      {"RemoveRows unsorted, one outside",
       Numbered(5, 1),
       [](QorMatrix &A) { A.RemoveRows(QorVectorInt(3, 5, 9, 1)); },
       {3, 1, {21, 31, 41}}},
      {"RemoveRows of every row",
       Numbered(2, 2),
       [](QorMatrix &A) { A.RemoveRows(QorVectorInt(2, 2, 1)); },
       {0, 0, {}}},
      {"RemoveColumn(1)",
       Numbered(2, 3),
       [](QorMatrix &A) { A.RemoveColumn(1); },
       {2, 2, {12, 13, 22, 23}}},
      {"RemoveColumns(3, 1)",
       Numbered(2, 4),
       [](QorMatrix &A) { A.RemoveColumns(QorVectorInt(2, 3, 1)); },
       {2, 2, {12, 14, 22, 24}}},
  };
  // RemoveRows takes indices in any order and skips those outside. So (5, 9, 1) on five rows
  // removes rows 5 and 1, and removing every row leaves 0 x 0. AppendRowsFromMatrix with A as its
  // own source appends rows 2 and 1 as they were before the call.
  for (const Case &c : cases) {
    QorMatrix A(c.start);
    // The object number read before the call must be the same after it, even where the shape
    // changes.
    const int number = A.GetObjectNumber();
    c.run(A);
    ExpectShape(A, c.expected, c.what);
    EXPECT_EQ(A.GetObjectNumber(), number) << c.what;
    EXPECT_EQ(TakeOutput(), "") << c.what;
  }
}

TEST_F(MatrixRestructuringTest, TransposingTwiceIsTheIdentityAndCreatesNoObject) {
  // Square, wide, tall and single-row shapes, each transposed and transposed back.
  for (auto [rows, columns] : {std::pair{1, 1}, {3, 3}, {2, 5}, {5, 2}, {1, 4}}) {
    QorMatrix A = Numbered(rows, columns);
    const std::vector<double> before = Elements(A);
    const int number = A.GetObjectNumber();
    // createdObjects counts constructions so far, and liveObjects counts those not yet destroyed.
    // liveObjects coming back unchanged shows that the matrices built aside are gone after each
    // call.
    const int created = QorMatrix::createdObjects;
    const int live = QorMatrix::liveObjects;
    TransposeInPlace(&A);
    EXPECT_EQ(A.Rows(), columns);
    TransposeInPlace(&A);
    EXPECT_EQ(A.Rows(), rows);
    EXPECT_EQ(Elements(A), before);
    EXPECT_EQ(A.GetObjectNumber(), number);
    // A square matrix is transposed in place; any other is built aside twice.
    EXPECT_EQ(QorMatrix::createdObjects, created + (rows == columns ? 0 : 2));
    EXPECT_EQ(QorMatrix::liveObjects, live);
  }
}

TEST_F(MatrixRestructuringTest, RefusedOperationsReportAndLeaveTheMatrixAlone) {
  const std::string function = "\nFunction: ";
  struct Case {
    const char *what;
    std::function<void(QorMatrix &)> run;
    std::string text;
  };
  // A move from outside is reported from GetRow or GetColumn, and one to outside from SetRow or
  // SetColumn. ReorderRows and ReorderColumns need one entry per line, so three entries for four
  // rows, or four for three columns, are dimension failures. A list of the right length with an
  // entry outside is reported from GetRow or GetColumn.
  const Case cases[] = {
      {"MoveRow from outside", [](QorMatrix &A) { A.MoveRow(5, 1); },
       Error(indexMessage, function + "GetRow")},
      {"MoveRow to outside", [](QorMatrix &A) { A.MoveRow(1, 0); },
       Error(indexMessage, function + "SetRow")},
      {"MoveColumn from outside", [](QorMatrix &A) { A.MoveColumn(0, 1); },
       Error(indexMessage, function + "GetColumn")},
      {"MoveColumn to outside", [](QorMatrix &A) { A.MoveColumn(2, 4); },
       Error(indexMessage, function + "SetColumn")},
      {"AntiTranspose of a 4 x 3 matrix", [](QorMatrix &A) { AntiTranspose(&A); },
       FatalText("AntiTranspose only square matrices")},
      {"ReorderRows with a short list",
       [](QorMatrix &A) { ReorderRows(&A, QorVectorInt(3, 1, 2, 3)); },
       Error(dimensionMessage, function + "ReorderRows")},
      {"ReorderRows with an entry outside",
       [](QorMatrix &A) { ReorderRows(&A, QorVectorInt(4, 1, 2, 5, 3)); },
       Error(indexMessage, function + "GetRow")},
      {"ReorderColumns with a long list",
       [](QorMatrix &A) { ReorderColumns(&A, QorVectorInt(4, 1, 2, 3, 1)); },
       Error(dimensionMessage, function + "ReorderColumns")},
      {"ReorderColumns with an entry outside",
       [](QorMatrix &A) { ReorderColumns(&A, QorVectorInt(3, 1, 0, 3)); },
       Error(indexMessage, function + "GetColumn")},
      {"ReorderByRowsAndColumns with a long list",
       [](QorMatrix &A) {
         // ReorderByRowsAndColumns reports a too long column list in plain text, and an entry
         // outside under its own name. AppendRowsFromMatrix reports row 3 of a two-row source as a
         // dimension failure, as it does a source with other columns. Repeats in RemoveRows or
         // RemoveColumns are reported from DeleteElements, and Stretch refuses a target of one
         // row.
         ReorderByRowsAndColumns(&A, QorVectorInt(1, 1), QorVectorInt(4, 1, 2, 3, 1));
       },
       FatalText("Check dimensions in ReorderByRowsAndColumns")},
      {"ReorderByRowsAndColumns with a row outside",
       [](QorMatrix &A) { ReorderByRowsAndColumns(&A, QorVectorInt(2, 1, 5), QorVectorInt(1, 1)); },
       Error(indexMessage, function + "ReorderByRowsAndColumns")},
      {"ReorderByRowsAndColumns with a column outside",
       [](QorMatrix &A) { ReorderByRowsAndColumns(&A, QorVectorInt(1, 1), QorVectorInt(1, -1)); },
       Error(indexMessage, function + "ReorderByRowsAndColumns")},
      {"InsertRow of a short vector", [](QorMatrix &A) { A.InsertRow(1, QorVector(2)); },
       Error(dimensionMessage, function + "InsertRow")},
      {"InsertColumn of a long vector", [](QorMatrix &A) { A.InsertColumn(1, QorVector(5)); },
       Error(dimensionMessage, function + "InsertColumn")},
      {"AppendRowsFromMatrix with other columns",
       [](QorMatrix &A) { A.AppendRowsFromMatrix(QorVectorInt(1, 1), Numbered(2, 2)); },
       Error(dimensionMessage, function + "AppendRowsFromMatrix")},
      {"AppendRowsFromMatrix with a row outside",
       [](QorMatrix &A) { A.AppendRowsFromMatrix(QorVectorInt(2, 1, 3), Numbered(2, 3)); },
       Error(dimensionMessage, function + "AppendRowsFromMatrix")},
      {"RemoveRows with a repeat", [](QorMatrix &A) { A.RemoveRows(QorVectorInt(2, 2, 2)); },
       FatalText(matrixClass + "The elements in QorVectorInt must be different" + function +
                 "DeleteElements")},
      {"RemoveColumns with a repeat",
       [](QorMatrix &A) { A.RemoveColumns(QorVectorInt(3, 1, 3, 1)); },
       FatalText(matrixClass + "The elements in QorVectorInt must be different" + function +
                 "DeleteElements")},
      {"Stretch to a single row", [](QorMatrix &A) { A.Stretch(1, 5); },
       FatalText("Stretch requires n > 2")},
  };
  for (const Case &c : cases) {
    // Each case starts from a fresh 4 x 3 matrix and must leave it exactly as built.
    QorMatrix A = Numbered(4, 3);
    c.run(A);
    ExpectShape(A, {4, 3, Elements(Numbered(4, 3))}, c.what);
    EXPECT_EQ(TakeOutput(), c.text) << c.what;
  }
}

// Bilinear data are reproduced exactly by the interpolation, at the positions it maps to
// (shifted by 0.000001 inside, exact at the ends).
TEST_F(MatrixRestructuringTest, StretchReproducesBilinearDataAtTheShiftedPositions) {
  auto f = [](double x, double y) { return 1 + 2 * x + 3 * y + 0.5 * x * y; };
  struct Case {
    int m, n, M, N;
  };
  // The cases grow both sides, grow to uneven sizes, shrink the rows from 5 to 3 while growing the
  // columns, and keep the rows while growing the columns.
  for (const Case &c : {Case{2, 2, 3, 3}, Case{3, 4, 5, 7}, Case{5, 3, 3, 6}, Case{4, 4, 4, 9}}) {
    QorMatrix A(c.m, c.n);
    for (int i = 1; i <= c.m; ++i)
      for (int j = 1; j <= c.n; ++j) A[i][j] = f(i, j);
    const int number = A.GetObjectNumber();
    A.Stretch(c.M, c.N);
    ASSERT_EQ(A.Rows(), c.M);
    ASSERT_EQ(A.Columns(), c.N);
    EXPECT_EQ(A.GetObjectNumber(), number);
    // Maps new index p out of now to the old coordinate. p = 1 and p = now hit the ends exactly.
    // Inner indices are scaled by (old - 1) / (now - 1) and offset by 1.000001; for old 2, now 3
    // and p 2 this gives 1.500001.
    auto position = [](int p, int old, int now) {
      if (p == 1) return 1.0;
      if (p == now) return double(old);
      return (p - 1) * (double(old - 1) / (now - 1)) + 1.000001;
    };
    for (int i = 1; i <= c.M; ++i)
      for (int j = 1; j <= c.N; ++j)
        ExpectRelClose(A[i][j], f(position(i, c.m, c.M), position(j, c.n, c.N)), 1e-13,
                       "stretched element");
    // The corners must come out bit for bit.
    EXPECT_EQ(A[1][1], f(1, 1));
    EXPECT_EQ(A[c.M][c.N], f(c.m, c.n));
  }
  QorMatrix B(2, 2, 0, 1, 2, 3);
  B.Stretch(3, 3);
  // Here B[i][j] = 2 (i - 1) + (j - 1), so the centre, mapped to (1.500001, 1.500001), is
  // 1.500003, within 1e-5 of 1.5.
  ExpectRelClose(B[2][2], 1.5, 1e-5, "centre");
  EXPECT_EQ(Elements(B)[0], 0);
  EXPECT_EQ(Elements(B)[8], 3);
  // Stretching to the size the matrix already has is accepted without a report.
  B.Stretch(3, 3);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixRestructuringTest, StretchRefusesASingleRowOrColumnBeforeBuildingAnything) {
  // A single row, a single column and the empty matrix are all refused with the same report, and
  // each keeps its size and elements.
  for (auto [rows, columns] : {std::pair{1, 3}, {3, 1}, {0, 0}}) {
    QorMatrix A = Numbered(rows, columns);
    A.Stretch(4, 4);
    EXPECT_EQ(A.Rows(), rows < 1 ? 0 : rows);
    EXPECT_EQ(Elements(A), Elements(Numbered(rows, columns)));
    EXPECT_EQ(TakeOutput(), FatalText("Stretch requires n > 2"));
  }
}

// A resampling more than a million times finer puts the shifted last inner position past the
// last cell; it must stay in that cell, near the last value.
TEST_F(MatrixRestructuringTest, StretchFarFinerStaysInsideTheMatrix) {
  QorMatrix A(2, 2, 1, 2, 3, 4);
  // The step is 1 / 1000002, so the last inner row maps to 2.000001 - 1/1000002, about 2 + 2e-12.
  // That is just past row 2, yet the result must stay close to row 2's values 3 and 4.
  const int M = 1000003;
  A.Stretch(M, 2);
  ASSERT_EQ(A.Rows(), M);
  ExpectRelClose(A[M - 1][1], 3.0, 1e-9, "last inner row, first column");
  ExpectRelClose(A[M - 1][2], 4.0, 1e-9, "last inner row, last column");
  // The last row is an end position and is copied exactly.
  EXPECT_EQ(A[M][2], 4.0);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixRestructuringTest, StretchRowsAndColumnsResampleEachLineThroughTheLocalCubic) {
  // The old abscissas are unevenly spaced. The new ones fall inside cells and share the old ends 0
  // and 4.
  const QorVector xOld(4, 0.0, 1.0, 3.0, 4.0), xNew(5, 0.0, 0.5, 2.0, 3.5, 4.0);
  // Rows on straight lines a + b x, which the local cubic reproduces.
  QorMatrix A(3, 4);
  const double a[] = {1, -2, 0.5}, b[] = {0.25, 3, -1};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) A[i][j] = a[i - 1] + b[i - 1] * xOld[j];
  // B starts 7 x 7 and must end 3 x 5, one row per row of A and one column per new abscissa, under
  // the same object number.
  QorMatrix B(7, 7);
  const int number = B.GetObjectNumber();
  StretchRows(xOld, A, xNew, &B, 0.5);
  ASSERT_EQ(B.Rows(), 3);
  ASSERT_EQ(B.Columns(), 5);
  EXPECT_EQ(B.GetObjectNumber(), number);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 5; ++j)
      ExpectRelClose(B[i][j], a[i - 1] + b[i - 1] * xNew[j], 1e-13, "resampled row");

  // Columns of the transpose give the transpose, bit for bit; into the matrix itself too.
  QorMatrix T(A), C;
  TransposeInPlace(&T);
  StretchColumns(xOld, T, xNew, &C, 0.5);
  TransposeInPlace(&C);
  EXPECT_EQ(C, B);
  const int tNumber = T.GetObjectNumber();
  // Passing T as both source and destination must give the same result and keep T's object number.
  StretchColumns(xOld, T, xNew, &T, 0.5);
  TransposeInPlace(&T);
  EXPECT_EQ(T, B);
  EXPECT_EQ(T.GetObjectNumber(), tNumber);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixRestructuringTest, StretchRowsAndColumnsRefuseMismatchedAbscissas) {
  const QorVector xOld(3, 0.0, 1.0, 2.0);
  // std::nextafter moves an end abscissa by one representable step, so the ends must match
  // exactly, with no tolerance.
  const QorVector shiftedFirst(3, std::nextafter(0.0, 1.0), 1.0, 2.0);
  const QorVector shiftedLast(3, 0.0, 1.0, std::nextafter(2.0, 3.0));
  const QorMatrix A = Numbered(3, 3);
  struct Case {
    const char *what;
    std::function<void(QorMatrix *)> run;
    std::string text;
  };
  // These reports carry no class prefix. xOld must match the columns for StretchRows and the rows
  // for StretchColumns, and an empty xNew is a dimension failure.
  const Case cases[] = {
      {"StretchRows, xOld against the columns",
       [&](QorMatrix *B) { StretchRows(QorVector(2, 0.0, 2.0), A, xOld, B, 0.5); },
       FatalText(dimensionMessage + "\nFunction: StretchRows")},
      {"StretchColumns, xOld against the rows",
       [&](QorMatrix *B) { StretchColumns(QorVector(4, 0.0, 1.0, 1.5, 2.0), A, xOld, B, 0.5); },
       FatalText(dimensionMessage + "\nFunction: StretchColumns")},
      {"StretchRows, empty xNew", [&](QorMatrix *B) { StretchRows(xOld, A, QorVector(), B, 0.5); },
       FatalText(dimensionMessage + "\nFunction: StretchRows")},
      {"StretchRows, first abscissa one bit off",
       [&](QorMatrix *B) { StretchRows(xOld, A, shiftedFirst, B, 0.5); },
       FatalText("StretchRows: xOld and xNew exteme values must be equal")},
      {"StretchColumns, last abscissa one bit off",
       [&](QorMatrix *B) { StretchColumns(xOld, A, shiftedLast, B, 0.5); },
       FatalText("StretchColumns: xOld and xNew exteme values must be equal")},
  };
  for (const Case &c : cases) {
    QorMatrix B = Numbered(2, 2);
    c.run(&B);
    // Every refused call leaves the destination as built.
    ExpectShape(B, {2, 2, {11, 12, 21, 22}}, c.what);
    EXPECT_EQ(TakeOutput(), c.text) << c.what;
  }
  // Abscissas out of order are refused by the vector Stretch, once; B stays as it was.
  QorMatrix B = Numbered(2, 2);
  StretchRows(QorVector(3, 0.0, 3.0, 2.0), A, QorVector(3, 0.0, 1.0, 2.0), &B, 0.5);
  ExpectShape(B, {2, 2, {11, 12, 21, 22}}, "abscissas out of order");
  const std::string output = TakeOutput();
  const std::string fatal = FatalText("");
  // The text is found at position 0 and not from position 1 on, so the output starts with it and
  // holds no second copy.
  EXPECT_NE(output.find(fatal), std::string::npos);
  EXPECT_EQ(output.find(fatal, 1), std::string::npos) << output;
}

}  // namespace
