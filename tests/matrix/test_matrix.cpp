/*
 * Exercises QorMatrix through its public members. It checks object numbers and live counts for
 * each way of making, copying, moving, resizing and emptying a matrix, and constructors from
 * lists, arrays, blocks and vectors. It covers the single row-ordered storage block with its row
 * pointers, checked element, row, column and diagonal access, vector views on the matrix storage,
 * assignment and bitwise comparison. It also tests the text, binary and row-column-value file
 * forms, including refused files. Expected reports are built whole with Error and FileError, and
 * most refusals also check that the matrix or vector is left unchanged.
 */
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "support/qor_test.h"

namespace {

class MatrixTest : public QorTest {};

const std::string matrixClass = "QorMatrix class\n";
const std::string indexMessage = "\nIndex out of range\n";
const std::string dimensionMessage = "\nDimension check failure\n";
const std::string readMessage = "\nCan't read FILE\n";
const std::string openMessage = "\nCan't open FILE\n";
// Report given whenever a vector that views matrix storage would have to change size.
const std::string matrixViewSentence =
    "You can not change the dimensions\nwhen you are using a matrix as a vector";

// Builds the expected report, wrapped by FatalText: the class header, the message fragment, then
// the kind and name of the refusing member.
std::string Error(const std::string &message, const std::string &kindAndName) {
  return FatalText(matrixClass + message + kindAndName);
}

// Like Error, but with the file name placed between the message and the trailer, as reports about
// a named file carry it.
std::string FileError(const std::string &message, const std::string &fileName,
                      const std::string &kindAndName) {
  return FatalText(matrixClass + message + fileName + kindAndName);
}

// The elements in row order.
std::vector<double> Elements(const QorMatrix &A) {
  std::vector<double> values;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j) values.push_back(A[i][j]);
  return values;
}

// What an operation returning a matrix by value does: marker constructor, fill, mark.
QorMatrix Marked(int rows, int columns) {
  // Element (i, j) is 10 i + j, so (2, 3) holds 23 and any copy can be checked element by element.
  QorMatrix result('*', rows, columns);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) result[i][j] = 10 * i + j;
  result.MarkTemporary();
  return result;
}

// 3 x 3 with element (i, j) = 10 i + j.
QorMatrix Square() { return QorMatrix(3, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33); }

std::string Ints(std::initializer_list<int32_t> values) {
  std::string text;
  // Appends the raw bytes of each value in host order, four per value, to build binary files by
  // hand; Ints({2, 2}) is eight bytes.
  for (int32_t v : values) text.append(reinterpret_cast<const char *>(&v), sizeof v);
  return text;
}

// No conversion may turn a number, a name or a vector into a matrix behind the caller's back.
static_assert(!std::is_convertible_v<int, QorMatrix>);
static_assert(!std::is_convertible_v<const char *, QorMatrix>);
static_assert(!std::is_convertible_v<QorVector, QorMatrix>);

TEST_F(MatrixTest, NumbersAndCountersFollowEachWayOfMakingAMatrix) {
  using Keep = std::vector<std::unique_ptr<QorMatrix>>;
  // Each case creates its matrices on the heap through add, so they stay alive until keep.clear(),
  // and liveDelta counts them before any destructor runs.
  struct Case {
    const char *what;
    std::function<int(Keep &)> run;  // returns the number of the matrix looked at
    int numberOffset;                // that number minus the created count before
    int createdDelta;
    int liveDelta;
  };
  // Takes ownership of the new matrix and hands back a reference for the case to use.
  auto add = [](Keep &keep, QorMatrix *A) -> QorMatrix & {
    keep.emplace_back(A);
    return *A;
  };
  // Worked offsets: for the lvalue copy, A takes number created + 1 and its copy created + 2,
  // hence offset 2. When a definition takes over a marked temporary, only one matrix is counted
  // and it keeps the temporary's number, hence 1, 1, 1.
  const Case cases[] = {
      {"default", [&](Keep &k) { return add(k, new QorMatrix()).GetObjectNumber(); }, 1, 1, 1},
      {"zero rows still counts",
       [&](Keep &k) { return add(k, new QorMatrix(0, 5)).GetObjectNumber(); }, 1, 1, 1},
      {"copy of an lvalue",
       [&](Keep &k) {
         QorMatrix &A = add(k, new QorMatrix(2, 2));
         return add(k, new QorMatrix(A)).GetObjectNumber();
       },
       2, 2, 2},
      {"definition from a returned product takes it over",
       [&](Keep &k) { return add(k, new QorMatrix(Marked(2, 3))).GetObjectNumber(); }, 1, 1, 1},
      {"copy of a named product result copies and leaves it intact",
       [&](Keep &k) {
         QorMatrix &C = add(k, new QorMatrix(Marked(2, 2)));
         QorMatrix &D = add(k, new QorMatrix(C));
         EXPECT_EQ(Elements(C), (std::vector<double>{11, 12, 21, 22}));
         EXPECT_EQ(Elements(D), Elements(C));
         return D.GetObjectNumber();
       },
       2, 2, 2},
      {"move from a marked matrix takes its number",
       [&](Keep &k) {
         QorMatrix &T = add(k, new QorMatrix('*', 2, 2));
         T.MarkTemporary();
         // Moving from a marked matrix hands over its storage and its number. T is counted once
         // and left with 0 rows, while both objects stay live.
         QorMatrix &M = add(k, new QorMatrix(std::move(T)));
         EXPECT_EQ(T.Rows(), 0);
         EXPECT_EQ(M.Rows(), 2);
         return M.GetObjectNumber();
       },
       1, 1, 2},
      {"move from an unmarked matrix gets a new number",
       [&](Keep &k) {
         QorMatrix &T = add(k, new QorMatrix(2, 2));
         // An unmarked source is not taken over, so the target counts as a second creation and has
         // its own number.
         return add(k, new QorMatrix(std::move(T))).GetObjectNumber();
       },
       2, 2, 2},
      {"assignment of a product copies into the target",
       [&](Keep &k) {
         QorMatrix &C = add(k, new QorMatrix(4, 4));
         // The Marked temporary counts as a creation but is gone after the statement, so two
         // matrices are created, one stays live, and C keeps its number.
         C = Marked(1, 2);
         EXPECT_EQ(Elements(C), (std::vector<double>{11, 12}));
         return C.GetObjectNumber();
       },
       1, 2, 1},
      {"re-sizing",
       [&](Keep &k) {
         QorMatrix &A = add(k, new QorMatrix(2, 2));
         ChangeDimensions(5, 3, &A);
         A.Resize(1, 7);
         EXPECT_EQ(A.Columns(), 7);
         return A.GetObjectNumber();
       },
       1, 1, 1},
      {"exchange of storage",
       [&](Keep &k) {
         QorMatrix &A = add(k, new QorMatrix(1, 1));
         QorMatrix &B = add(k, new QorMatrix(2, 3));
         ExchangeStorage(&A, &B);
         EXPECT_EQ(A.Rows(), 2);
         EXPECT_EQ(B.Columns(), 1);
         return A.GetObjectNumber();
       },
       1, 2, 2},
      {"emptied",
       [&](Keep &k) {
         QorMatrix &A = add(k, new QorMatrix(2, 2));
         MakeEmpty(&A);
         EXPECT_EQ(A.Rows(), 0);
         return A.GetObjectNumber();
       },
       1, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The counters are static and shared by all matrices, so each case is measured as a difference
    // from a snapshot.
    int created = QorMatrix::createdObjects, live = QorMatrix::liveObjects;
    Keep keep;
    int number = c.run(keep);
    EXPECT_EQ(number, created + c.numberOffset);
    EXPECT_EQ(QorMatrix::createdObjects - created, c.createdDelta);
    EXPECT_EQ(QorMatrix::liveObjects - live, c.liveDelta);
    keep.clear();
    // Destroying everything the case made must bring the live count back exactly.
    EXPECT_EQ(QorMatrix::liveObjects, live);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, ConstructorsFillTheirElements) {
  const double array[] = {1.5, -2.0, 0.25, 4.0, 5.0, 6.0};
  const QorMatrix A = Square();
  struct Case {
    const char *what;
    std::function<QorMatrix()> make;
    int rows, columns;
    std::vector<double> expected;
  };
  // Listed values are converted to double, so 'A' becomes 65. Values past rows x columns are
  // ignored, while a non-positive dimension gives the 0 x 0 matrix without reading the list.
  const Case cases[] = {
      {"empty", [] { return QorMatrix(); }, 0, 0, {}},
      {"two ints are the cleared matrix", [] { return QorMatrix(2, 2); }, 2, 2, {0, 0, 0, 0}},
      {"one int value", [] { return QorMatrix(1, 1, 5); }, 1, 1, {5}},
      {"values of mixed types", [] { return QorMatrix(2, 2, 1, 2.5, 3.f, 'A'); }, 2, 2,
       {1, 2.5, 3, 65}},
      {"values beyond rows x columns ignored", [] { return QorMatrix(1, 2, 7., 8., 9.); }, 1, 2,
       {7, 8}},
      {"no rows", [] { return QorMatrix(0, 5); }, 0, 0, {}},
      {"negative columns", [] { return QorMatrix(3, -1); }, 0, 0, {}},
      {"list with no rows reads nothing", [] { return QorMatrix(0, 3, 1.); }, 0, 0, {}},
      {"array", [&] { return QorMatrix(2, 3, array); }, 2, 3, {1.5, -2, 0.25, 4, 5, 6}},
      {"leading block", [&] { return QorMatrix(2, 1, A); }, 2, 1, {11, 21}},
      {"whole matrix as leading block", [&] { return QorMatrix(3, 3, A); }, 3, 3,
       {11, 12, 13, 21, 22, 23, 31, 32, 33}},
      {"block at a position", [&] { return QorMatrix(2, 2, 2, 2, A); }, 2, 2, {22, 23, 32, 33}},
      {"row block", [&] { return QorMatrix(1, 3, 3, 1, A); }, 1, 3, {31, 32, 33}},
      {"column of a vector", [] { return QorMatrix(QorVector(3, 1., 2., 3.)); }, 3, 1,
       {1, 2, 3}},
      {"column of an empty vector", [] { return QorMatrix(QorVector()); }, 0, 0, {}},
      {"copy", [&] { return QorMatrix(A); }, 3, 3, {11, 12, 13, 21, 22, 23, 31, 32, 33}},
  };
  // Block constructors: (rows, columns, A) copies A's leading block, and (rows, columns, i, j, A)
  // copies the block whose first element is A(i, j), so (2, 2, 2, 2, A) gives 22, 23, 32, 33.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QorMatrix M = c.make();
    EXPECT_EQ(M.Rows(), c.rows);
    EXPECT_EQ(M.Columns(), c.columns);
    EXPECT_EQ(Elements(M), c.expected);
  }
  // The marker constructor sets the dimensions; its elements are not checked here.
  QorMatrix marked('*', 2, 3);
  EXPECT_EQ(marked.Rows(), 2);
  EXPECT_EQ(marked.Columns(), 3);
  // An empty matrix owns no storage.
  EXPECT_EQ(QorMatrix().FirstElementAddress(), nullptr);
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, RefusedConstructionGivesAnEmptyMatrix) {
  const QorMatrix A = Square();
  struct Case {
    std::function<QorMatrix()> make;
    std::string text;
  };
  const std::string leading = Error(dimensionMessage, "\nConstructor: SubQorMatrix");
  const std::string positioned = Error(indexMessage, "\nConstructor: SubQorMatrix");
  // Too few listed values are refused, where too many were ignored above, and INT_MAX x INT_MAX
  // with one value is refused the same way. Leading blocks larger than A or of non-positive size,
  // and positioned blocks that run past A's edge, even from a start of INT_MAX, each give a 0 x 0
  // matrix and one report.
  const Case cases[] = {
      {[] { return QorMatrix(2, 2, 1., 2., 3.); },
       Error(dimensionMessage, "\nConstructor: QorMatrix")},
      {[] { return QorMatrix(INT_MAX, INT_MAX, 1.); },
       Error(dimensionMessage, "\nConstructor: QorMatrix")},
      {[&] { return QorMatrix(4, 1, A); }, leading},
      {[&] { return QorMatrix(1, 4, A); }, leading},
      {[&] { return QorMatrix(0, 1, A); }, leading},
      {[&] { return QorMatrix(1, -1, A); }, leading},
      {[&] { return QorMatrix(2, 2, 3, 1, A); }, positioned},
      {[&] { return QorMatrix(1, 1, 1, 4, A); }, positioned},
      {[&] { return QorMatrix(1, 1, 0, 1, A); }, positioned},
      {[&] { return QorMatrix(0, 1, 1, 1, A); }, positioned},
      {[&] { return QorMatrix(2, 1, INT_MAX, 1, A); }, positioned},
      {[&] { return QorMatrix(1, 2, 1, INT_MAX, A); }, positioned},
  };
  for (const Case &c : cases) {
    QorMatrix M = c.make();
    EXPECT_EQ(M.Rows(), 0);
    EXPECT_EQ(M.Columns(), 0);
    EXPECT_EQ(TakeOutput(), c.text);
  }
}

TEST_F(MatrixTest, StorageIsOneBlockInRowOrderWithRowPointers) {
  QorMatrix A = Square();
  const double *first = A.FirstElementAddress();
  for (int i = 1; i <= 3; ++i) {
    // Row i starts columns * (i - 1) elements into the single block, and A[i] points one element
    // before it, so A[i][j] with j counted from 1 reaches element j of the row.
    EXPECT_EQ(A.RowAddress(i), first + 3 * (i - 1));
    EXPECT_EQ(A[i] + 1, A.RowAddress(i));
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(first[3 * (i - 1) + j - 1], 10 * i + j);
  }
  // The three writing forms (indexing, the call operator and SetValue) reach the same storage that
  // the reading forms below read.
  A[2][3] = -1.0;
  A(3, 1) = -2.0;
  A.SetValue(1, 2, -3.0);
  const QorMatrix &C = A;
  EXPECT_EQ(A.GetValue(2, 3), -1.0);
  EXPECT_EQ(C(3, 1), -2.0);
  EXPECT_EQ(C[1][2], -3.0);
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, AccessOutsideTheMatrixIsReportedAndTouchesNothing) {
  QorMatrix A = Square();
  const std::vector<double> before = Elements(A);
  QorVector v(2, 8.0, 9.0);
  const QorVector three(3, 7.0, 8.0, 9.0), two(2, 1.0, 2.0);
  struct Case {
    std::function<void()> run;
    std::string text;
  };
  auto index = [](const std::string &kindAndName) { return Error(indexMessage, kindAndName); };
  // Reading forms that return a value give 0 or an empty vector on refusal. Every case reports
  // once, and neither A nor v changes. SetRow and SetColumn with a vector of the wrong length
  // report an index failure, just like a bad index. A 3 x 3 matrix has diagonals -2 to 2, so 3 and
  // -3 are outside.
  const Case cases[] = {
      {[&] { EXPECT_EQ(A.GetValue(0, 1), 0.0); }, index("\nFunction: GetValue")},
      {[&] { EXPECT_EQ(A.GetValue(1, 4), 0.0); }, index("\nFunction: GetValue")},
      {[&] { A(4, 1) = 5.0; }, index("\nOperator: ()")},
      {[&] { EXPECT_EQ(static_cast<const QorMatrix &>(A)(1, 0), 0.0); }, index("\nOperator: ()")},
      {[&] { A.SetValue(1, INT_MIN, 5.0); }, index("\nFunction: SetValue")},
      {[&] { A.GetRow(4, &v); }, index("\nFunction: GetRow")},
      {[&] { EXPECT_EQ(A.GetRow(0).Size(), 0); }, index("\nFunction: GetRow")},
      {[&] { A.GetColumn(INT_MAX, &v); }, index("\nFunction: GetColumn")},
      {[&] { EXPECT_EQ(A.GetColumn(-1).Size(), 0); }, index("\nFunction: GetColumn")},
      {[&] { A.GetDiagonal(3, &v); }, index("\nFunction: GetDiagonal")},
      {[&] { EXPECT_EQ(A.GetDiagonal(-3).Size(), 0); }, index("\nFunction: GetDiagonal")},
      {[&] { A.SetRow(4, three); }, index("\nFunction: SetRow")},
      {[&] { A.SetRow(1, two); }, index("\nFunction: SetRow")},
      {[&] { A.SetRow(0, 5.0); }, index("\nFunction: SetRow")},
      {[&] { A.SetColumn(0, three); }, index("\nFunction: SetColumn")},
      {[&] { A.SetColumn(1, two); }, index("\nFunction: SetColumn")},
      {[&] { A.SetColumn(4, 5.0); }, index("\nFunction: SetColumn")},
      {[&] { A.SetDiagonal(1, three); }, index("\nFunction: SetDiagonal")},
      {[&] { A.SetDiagonal(INT_MIN, two); }, index("\nFunction: SetDiagonal")},
  };
  for (const Case &c : cases) {
    c.run();
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(Elements(A), before);
    EXPECT_EQ(Values(v), (std::vector<double>{8, 9}));
  }
}

TEST_F(MatrixTest, RowsColumnsAndDiagonalsAreReadAndWritten) {
  const QorMatrix A = Square();
  struct Read {
    const char *what;
    QorVector value;
    std::vector<double> expected;
  } reads[] = {
      {"row 2", A.GetRow(2), {21, 22, 23}},
      {"column 3", A.GetColumn(3), {13, 23, 33}},
      {"main diagonal", A.GetDiagonal(0), {11, 22, 33}},
      {"first upper diagonal", A.GetDiagonal(1), {12, 23}},
      {"last upper diagonal", A.GetDiagonal(2), {13}},
      {"first lower diagonal", A.GetDiagonal(-1), {21, 32}},
      {"last lower diagonal", A.GetDiagonal(-2), {31}},
  };
  // Diagonal k lies above the main one for k > 0 and below it for k < 0, and holds 3 - |k|
  // elements.
  for (const Read &r : reads) EXPECT_EQ(Values(r.value), r.expected) << r.what;

  QorVector v(7, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0);
  int number = v.GetObjectNumber();
  // The output vector shrinks from 7 to 3 and is refilled by each call, keeping its number.
  A.GetRow(1, &v);
  EXPECT_EQ(Values(v), (std::vector<double>{11, 12, 13}));
  A.GetColumn(1, &v);
  EXPECT_EQ(Values(v), (std::vector<double>{11, 21, 31}));
  A.GetDiagonal(-1, &v);
  EXPECT_EQ(Values(v), (std::vector<double>{21, 32}));
  EXPECT_EQ(v.GetObjectNumber(), number);

  QorMatrix B(3, 3);
  B.SetRow(1, QorVector(3, 1.0, 2.0, 3.0));
  // The scalar forms fill a whole row or column. Tracing: row 1 becomes 1 2 3, row 3 becomes all
  // -1, column 3 then becomes 4 5 6 over both, and column 1 becomes all 7, giving 7 2 4 / 7 0 5 /
  // 7 -1 6.
  B.SetRow(3, -1.0);
  B.SetColumn(3, QorVector(3, 4.0, 5.0, 6.0));
  B.SetColumn(1, 7.0);
  EXPECT_EQ(Elements(B), (std::vector<double>{7, 2, 4, 7, 0, 5, 7, -1, 6}));
  // Diagonals overwrite in place: the main one, (3,1) from diagonal -2, and (1,2) and (2,3) from
  // diagonal 1.
  B.SetDiagonal(0, QorVector(3, 0.5, 0.25, 0.125));
  B.SetDiagonal(-2, QorVector(1, 9.0));
  B.SetDiagonal(1, QorVector(2, 8.0, 8.5));
  EXPECT_EQ(Elements(B), (std::vector<double>{0.5, 8, 4, 7, 0.25, 8.5, 9, -1, 0.125}));
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, DiagonalsOfNonSquareMatricesAreRefused) {
  QorMatrix A(2, 3, 1., 2., 3., 4., 5., 6.);
  QorVector v(1, 9.0);
  // Both GetDiagonal forms refuse a 2 x 3 matrix, hence the two identical reports; v keeps its
  // single 9.
  EXPECT_EQ(A.GetDiagonal(0).Size(), 0);
  A.GetDiagonal(0, &v);
  EXPECT_EQ(TakeOutput(), FatalText(matrixClass + "No Square QorMatrix in GetDiagonal") +
                              FatalText(matrixClass + "No Square QorMatrix in GetDiagonal"));
  A.SetDiagonal(0, QorVector(2, 7.0, 7.0));
  EXPECT_EQ(TakeOutput(), FatalText(matrixClass + "No Square QorMatrix in SetDiagonal"));
  EXPECT_EQ(Values(v), (std::vector<double>{9}));
  EXPECT_EQ(Elements(A), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // The 0 x 0 matrix is reported as an index failure, not as non-square.
  QorMatrix().GetDiagonal(0, &v);
  EXPECT_EQ(TakeOutput(), Error(indexMessage, "\nFunction: GetDiagonal"));
}

TEST_F(MatrixTest, ScalarDiagonalTakesTheElementsInsideAnyShape) {
  struct Case {
    int rows, columns, k;
    std::vector<double> expected;
  } cases[] = {
      {3, 4, 1, {0, 7, 0, 0, 0, 0, 7, 0, 0, 0, 0, 7}},
      {3, 4, -5, std::vector<double>(12, 0.0)},
      {3, 4, 3, {0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0}},
      {3, 2, -1, {0, 0, 7, 0, 0, 7}},
      {2, 2, 0, {7, 0, 0, 7}},
      {2, 2, INT_MAX, {0, 0, 0, 0}},
      {2, 2, INT_MIN, {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    QorMatrix A(c.rows, c.columns);
    // The scalar form sets only the elements of diagonal k that fall inside the shape. On 3 x 4, k
    // = 1 sets (1,2), (2,3) and (3,4), and k = 3 sets only (1,4). A diagonal wholly outside, even
    // INT_MAX or INT_MIN, changes nothing and reports nothing.
    A.SetDiagonal(c.k, 7.0);
    EXPECT_EQ(Elements(A), c.expected) << c.rows << "x" << c.columns << " k " << c.k;
  }
  // The empty matrix does not report either.
  QorMatrix().SetDiagonal(0, 7.0);
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, CopyDataFromVectorFillsInRowOrder) {
  QorMatrix A(2, 2);
  // The vector fills the rows in order; its size must equal rows x columns.
  CopyDataFromVector(&A, QorVector(4, 1.0, 2.0, 3.0, 4.0));
  EXPECT_EQ(Elements(A), (std::vector<double>{1, 2, 3, 4}));
  CopyDataFromVector(&A, QorVector(3, 5.0, 6.0, 7.0));
  // This report carries no class header, only the message and the function name.
  EXPECT_EQ(TakeOutput(), FatalText(dimensionMessage + "CopyDataFromVector"));
  EXPECT_EQ(Elements(A), (std::vector<double>{1, 2, 3, 4}));
  QorMatrix empty;
  // Copying an empty vector into an empty matrix is accepted.
  CopyDataFromVector(&empty, QorVector());
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, ViewsSeeTheStorageAndCannotChangeItsSize) {
  QorMatrix A(2, 3, 1., 2., 3., 4., 5., 6.);
  QorVector whole(5);  // owned storage, released when it becomes a view
  // A now shares its storage with whole, six elements in row order, so whole(4) is element (2, 1).
  A.UseMatrixAsVector(&whole);
  EXPECT_EQ(Values(whole), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  whole(4) = 40.0;
  EXPECT_EQ(A.GetValue(2, 1), 40.0);
  EXPECT_EQ(whole.FirstElementAddress(), A.FirstElementAddress());

  QorVector row;
  // row views row 2 alone; its element 3 is A(2, 3).
  A.UseMatrixRowAsVector(2, &row);
  EXPECT_EQ(Values(row), (std::vector<double>{40, 5, 6}));
  row(3) = 60.0;
  EXPECT_EQ(A.GetValue(2, 3), 60.0);

  struct Refused {
    const char *what;
    std::function<void()> run;
  } refused[] = {
      {"ChangeDimensions of the whole", [&] { ChangeDimensions(4, &whole); }},
      {"ChangeDimensions of a row", [&] { ChangeDimensions(2, &row, 1); }},
      {"assignment of another size", [&] { row = QorVector(2); }},
      {"a row of another length", [&] { QorMatrix(1, 2).GetRow(1, &row); }},
  };
  // Any change to a view's size is refused with one report and leaves A untouched, including a
  // GetRow from a matrix whose rows have another length.
  for (const Refused &r : refused) {
    r.run();
    EXPECT_EQ(TakeOutput(), FatalText(matrixViewSentence)) << r.what;
    EXPECT_EQ(Elements(A), (std::vector<double>{1, 2, 3, 40, 5, 60})) << r.what;
  }
  ChangeDimensions(3, &row);  // same size: cleared through the view
  EXPECT_EQ(Elements(A), (std::vector<double>{1, 2, 3, 0, 0, 0}));
  A.GetRow(1, &row);  // row 1 copied into row 2
  EXPECT_EQ(Elements(A), (std::vector<double>{1, 2, 3, 1, 2, 3}));

  QorVector moved(std::move(row));  // a view's storage is copied, never handed on
  moved(1) = 99.0;
  EXPECT_EQ(A.GetValue(2, 1), 1.0);
  // Emptying the whole-matrix view drops only the view; A keeps its elements.
  MakeEmpty(&whole);
  EXPECT_EQ(whole.Size(), 0);
  EXPECT_EQ(Elements(A), (std::vector<double>{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, RowViewOutsideTheMatrixIsReportedAndLeavesTheVector) {
  QorMatrix A(2, 2, 1., 2., 3., 4.);
  // Rows 0, 3 and INT_MIN are outside a two-row matrix, and v is not turned into a view.
  for (int i : {0, 3, INT_MIN}) {
    QorVector v(2, 8.0, 9.0);
    A.UseMatrixRowAsVector(i, &v);
    EXPECT_EQ(TakeOutput(), Error(indexMessage, "\nFunction: UseMatrixRowAsVector"));
    ChangeDimensions(3, &v);  // still its own vector
    EXPECT_EQ(Values(v), (std::vector<double>{0, 0, 0}));
  }
  QorVector empty(2);
  // Viewing an empty matrix leaves the vector empty, without a report.
  QorMatrix().UseMatrixAsVector(&empty);
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, AssignmentsCopyAndKeepTheNumber) {
  QorMatrix A(1, 1, 5.0);
  const QorMatrix B(2, 3, 1., 2., 3., 4., 5., 6.);
  int number = A.GetObjectNumber(), created = QorMatrix::createdObjects;
  QorMatrix C;
  // Chained assignment returns the target, so C receives B's elements too.
  C = A = B;
  EXPECT_EQ(A.Rows(), 2);
  EXPECT_EQ(A.Columns(), 3);
  EXPECT_EQ(Elements(A), Elements(B));
  EXPECT_EQ(Elements(C), Elements(B));
  // Self-assignment keeps the elements.
  A = A;
  EXPECT_EQ(Elements(A), Elements(B));
  A = QorMatrix();
  EXPECT_EQ(A.Rows(), 0);
  // A vector becomes a one-column matrix.
  A = QorVector(2, 1.5, 2.5);
  EXPECT_EQ(A.Rows(), 2);
  EXPECT_EQ(A.Columns(), 1);
  EXPECT_EQ(Elements(A), (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(A.GetObjectNumber(), number);
  // Only C and the empty temporary on the A = QorMatrix() line are new matrices; the vector and
  // the assignments create none.
  EXPECT_EQ(QorMatrix::createdObjects, created + 2);

  C = -0.5;
  EXPECT_EQ(Elements(C), (std::vector<double>(6, -0.5)));
  C.SetAllElements(-0.0);  // a zero clears the block
  EXPECT_EQ(Elements(C), (std::vector<double>(6, 0.0)));
  EXPECT_FALSE(std::signbit(C[1][1]));
  QorMatrix empty;
  // A scalar assigned to an empty matrix does nothing and reports nothing.
  empty = 3.0;
  EXPECT_EQ(empty.Rows(), 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, AssignmentFromAViewOfItself) {
  QorMatrix A(2, 2, 1., 2., 3., 4.);
  QorVector whole, row;
  A.UseMatrixAsVector(&whole);
  A = whole;  // read before the storage changes; the view is stale afterwards
  EXPECT_EQ(A.Columns(), 1);
  EXPECT_EQ(Elements(A), (std::vector<double>{1, 2, 3, 4}));

  QorMatrix B(3, 2, 1., 2., 3., 4., 5., 6.);
  B.UseMatrixRowAsVector(2, &row);
  B = row;  // read before the storage changes
  EXPECT_EQ(B.Rows(), 2);
  EXPECT_EQ(Elements(B), (std::vector<double>{3, 4}));

  QorMatrix column(2, 1, 7., 8.);
  QorVector view;
  column.UseMatrixAsVector(&view);
  // The view has the same shape as the viewed matrix, so assigning it back keeps the values.
  column = view;
  EXPECT_EQ(Elements(column), (std::vector<double>{7, 8}));
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, VectorTakesTheElementsOfAMatrixInRowOrder) {
  QorVector v(1, 9.0);
  int number = v.GetObjectNumber();
  // The vector takes the four elements in row order and keeps its number.
  v = QorMatrix(2, 2, 1., 2., 3., 4.);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2, 3, 4}));
  v = QorMatrix();
  EXPECT_EQ(v.Size(), 0);
  EXPECT_EQ(v.GetObjectNumber(), number);

  QorMatrix A(2, 2, 1., 2., 3., 4.);
  QorVector row;
  A.UseMatrixRowAsVector(1, &row);
  // Through a row view of matching length, the elements land in row 1 of A.
  row = QorMatrix(1, 2, 5., 6.);
  EXPECT_EQ(Elements(A), (std::vector<double>{5, 6, 3, 4}));
  // A has four elements and the view two, so this assignment is refused and A is unchanged.
  row = A;
  EXPECT_EQ(TakeOutput(), FatalText(matrixViewSentence));
  EXPECT_EQ(Elements(A), (std::vector<double>{5, 6, 3, 4}));
}

TEST_F(MatrixTest, ChangeDimensionsClearsUnlessAskedNotTo) {
  QorMatrix A(2, 2, 1., 2., 3., 4.);
  // A last argument of 1 keeps the elements when the shape stays the same; without it they are
  // cleared.
  ChangeDimensions(2, 2, &A, 1);
  EXPECT_EQ(Elements(A), (std::vector<double>{1, 2, 3, 4}));
  ChangeDimensions(2, 2, &A);
  EXPECT_EQ(Elements(A), (std::vector<double>(4, 0.0)));
  // A new shape comes back cleared.
  ChangeDimensions(3, 1, &A);
  EXPECT_EQ(Elements(A), (std::vector<double>(3, 0.0)));
  A.Resize(3, 1);
  // A zero column count gives 0 x 0 with no storage.
  ChangeDimensions(4, 0, &A);
  EXPECT_EQ(A.Rows(), 0);
  EXPECT_EQ(A.Columns(), 0);
  EXPECT_EQ(A.FirstElementAddress(), nullptr);

  QorMatrix B(1, 2, 5., 6.);
  A = QorMatrix(2, 1, 7., 8.);
  int na = A.GetObjectNumber(), nb = B.GetObjectNumber();
  // Storage and dimensions swap, while each object keeps its number.
  ExchangeStorage(&A, &B);
  EXPECT_EQ(A.Rows(), 1);
  EXPECT_EQ(Elements(A), (std::vector<double>{5, 6}));
  EXPECT_EQ(B.Rows(), 2);
  EXPECT_EQ(Elements(B), (std::vector<double>{7, 8}));
  EXPECT_EQ(A.GetObjectNumber(), na);
  EXPECT_EQ(B.GetObjectNumber(), nb);
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, MatricesCompareBitwise) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *what;
    QorMatrix A, B;
    bool equal;
  } cases[] = {
      {"same values", QorMatrix(1, 2, 1., 2.), QorMatrix(1, 2, 1., 2.), true},
      {"transposed shape", QorMatrix(1, 2, 1., 2.), QorMatrix(2, 1, 1., 2.), false},
      {"other value", QorMatrix(1, 1, 1.), QorMatrix(1, 1, 2.), false},
      {"signed zeros", QorMatrix(1, 1, 0.), QorMatrix(1, 1, -0.), false},
      {"same NaN", QorMatrix(1, 1, nan), QorMatrix(1, 1, nan), true},
      {"two empty matrices", QorMatrix(), QorMatrix(0, 4), true},
  };
  // Equality needs the same shape and the same bits: 0 and -0 differ, a NaN equals an identical
  // NaN, and (0, 4) is stored as 0 x 0, so it equals the default matrix.
  for (const Case &c : cases) {
    EXPECT_EQ(c.A == c.B, c.equal) << c.what;
    EXPECT_EQ(c.A != c.B, !c.equal) << c.what;
  }
  QorMatrix n(1, 1, nan);
  // A NaN matrix compared with itself is equal, unlike a NaN double compared with itself.
  EXPECT_TRUE(n == n);
}

TEST_F(MatrixTest, TextFileHasTheDimensionLineThenOneLinePerRow) {
  ScratchFile file("matrix_text_form.txt");
  const QorMatrix A(2, 2, 1.5, -2.0, 0.25, 4.0);
  // Text form: a line with rows and columns, then each row on its own line. Every element is
  // written in exponent form with fifteen digits after the point, right-aligned in a fixed width,
  // so a minus sign takes the place of a space.
  A.Save(file.Name());
  EXPECT_EQ(file.Read(),
            " 2 2\n"
            "  1.500000000000000e+00 -2.000000000000000e+00\n"
            "  2.500000000000000e-01  4.000000000000000e+00\n");
  // Reading the file back gives an equal matrix, and Load replaces B's 5 x 5 shape.
  EXPECT_TRUE(QorMatrix(file.Name()) == A);
  QorMatrix B(5, 5);
  Load(&B, file.Name());
  EXPECT_TRUE(B == A);

  file.Write("2 3\n1\n2 3\t4e0 -5.5\n0.125 99");  // any white space; values beyond are not read
  EXPECT_EQ(Elements(QorMatrix(file.Name())), (std::vector<double>{1, 2, 3, 4, -5.5, 0.125}));

  // The empty matrix saves only its dimension line, and loading that file empties B.
  QorMatrix().Save(file.Name());
  EXPECT_EQ(file.Read(), " 0 0\n");
  Load(&B, file.Name());
  EXPECT_EQ(B.Rows(), 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, TextFileKeepsSixteenDigits) {
  ScratchFile file("matrix_text_round_trip.txt");
  const QorMatrix A(2, 3, 0.1, -1.0 / 3.0, 2.718281828459045, 1e-300, 6.02214076e23, -7.0);
  A.Save(file.Name());
  QorMatrix back(file.Name());
  ASSERT_EQ(back.Rows(), 2);
  ASSERT_EQ(back.Columns(), 3);
  // Fifteen digits after the point keep each value within a relative 1e-15, from 1e-300 up to
  // 6e23; the loop compares ratios, not bits.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) ExpectRelClose(back[i][j] / A[i][j], 1.0, 1e-15, "element");
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, TextFileWithADimensionBelowOneGivesTheEmptyMatrix) {
  ScratchFile file("matrix_text_empty.txt");
  // A dimension of 0 or less gives the 0 x 0 matrix without a report, even when values follow; the
  // constructor still takes the next object number.
  for (const char *content : {" 0 4\n", " 3 0\n 1 2 3", " -1 4\n", " 0 -7\n"}) {
    file.Write(content);
    int created = QorMatrix::createdObjects;
    QorMatrix A(file.Name());
    EXPECT_EQ(A.Rows(), 0) << content;
    EXPECT_EQ(A.Columns(), 0) << content;
    EXPECT_EQ(A.GetObjectNumber(), created + 1);
    QorMatrix B(1, 1, 5.0);
    // Load likewise empties a 1 x 1 matrix.
    Load(&B, file.Name());
    EXPECT_EQ(B.Rows(), 0) << content;
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, BinaryFileIsTheDimensionsThenTheWholeBlock) {
  ScratchFile file("matrix_binary_form.bin");
  const QorMatrix A(2, 2, 1.5, -2.0, 0.25, 4.0);
  // Binary form: two ints for rows and columns, then rows x columns + 1 doubles with element 0
  // first, so a 2 x 2 matrix takes 8 + 5 * 8 = 48 bytes.
  A.Save('*', file.Name());
  EXPECT_EQ(file.Read(), Bytes({0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  //
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // element 0
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,  // 1.5
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,  // -2
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F,  // 0.25
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x40}));  // 4
  EXPECT_EQ(file.Read().size(), 48u);

  QorMatrix marked('*', 1, 2);  // element 0 of a block is set even when nothing else is
  marked[1][1] = marked[1][2] = 1.0;
  marked.Save('*', file.Name());
  // Bytes 8 to 15, right after the two ints, are element 0.
  EXPECT_EQ(file.Read().substr(8, 8), std::string(8, '\0'));

  double tiny;
  const uint64_t one = 1;
  // A double whose bit pattern is the integer 1. Together with -0.0, a NaN and values near both
  // ends of the range, it shows the binary round trip is bitwise, since == compares bits.
  std::memcpy(&tiny, &one, sizeof tiny);
  const QorMatrix B(3, 2, -0.0, tiny, -1.0 / 3.0, std::nan(""), 1e308, -1e-308);
  B.Save('*', file.Name());
  EXPECT_TRUE(QorMatrix('*', file.Name()) == B);
  QorMatrix C(1, 1);
  // Load reshapes C from 1 x 1 to B's 3 x 2.
  Load(&C, '*', file.Name());
  EXPECT_TRUE(C == B);
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, BinaryFileOfAnEmptyMatrixHoldsTwoZeroDimensions) {
  ScratchFile file("matrix_binary_empty.bin");
  QorMatrix().Save('*', file.Name());
  // An empty matrix saves just two zero ints.
  EXPECT_EQ(file.Read(), Ints({0, 0}));
  QorMatrix A(1, 1, 5.0);
  Load(&A, '*', file.Name());  // the load leaves the matrix empty without a report
  EXPECT_EQ(A.Rows(), 0);
  EXPECT_EQ(Output(), "");
  QorMatrix B('*', file.Name());  // the constructor refuses it
  EXPECT_EQ(B.Rows(), 0);
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nConstructor: FILE"));
  // A negative row count followed by 24 bytes is refused as well.
  file.Write(Ints({-1, 2}) + std::string(24, '\0'));
  QorMatrix C('*', file.Name());
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nConstructor: FILE"));
}

TEST_F(MatrixTest, RowColumnValueFileSetsTheNamedElements) {
  ScratchFile file("matrix_rcv.txt");
  // Row-column-value form: the dimensions, then triples of 1-based row, column and value; every
  // element that is not named is 0.
  file.Write("3 2\n1 2 5.5\n3 1 -1\n");
  const std::vector<double> expected{0, 5.5, 0, 0, -1, 0};
  QorMatrix A(file.Name(), 'r');
  EXPECT_EQ(A.Rows(), 3);
  EXPECT_EQ(A.Columns(), 2);
  EXPECT_EQ(Elements(A), expected);
  QorMatrix B(2, 2, 9., 9., 9., 9.);
  // Load takes the file's 3 x 2 shape and clears B's 9s first.
  Load(&B, 'r', 'c', file.Name());
  EXPECT_EQ(B.Rows(), 3);
  EXPECT_EQ(Elements(B), expected);

  file.Write("2 2 1 1 1.0 1 1 2.0\t2 2\n-3e1");  // a later triple overrides; no line layout
  EXPECT_EQ(Elements(QorMatrix(file.Name(), 'r')), (std::vector<double>{2, 0, 0, -30}));
  // Zero or negative dimensions give the empty matrix silently.
  for (const char *content : {"0 0\n", "4 -1"}) {
    file.Write(content);
    EXPECT_EQ(QorMatrix(file.Name(), 'r').Rows(), 0);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixTest, HostileFilesAreRefusedAndLeaveTheMatrixAsItWas) {
  enum Form { text, binary, rcv };
  // An empty message selects the EOF report. named puts the file name in the report, which text
  // files always do, binary files never do, and row-column-value files do once past the dimension
  // line.
  struct Case {
    const char *what;
    Form form;
    std::string content;
    std::string message;  // empty: the "%s EOF" error
    bool named;           // the file name stands in the text
  } cases[] = {
      {"empty text", text, "", readMessage, true},
      {"no dimensions", text, "abc 1.0", readMessage, true},
      {"one dimension", text, " 2\n", readMessage, true},
      {"dimension beyond int", text, " 99999999999 1\n 1.0", readMessage, true},
      {"dimensions too large for the file", text, " 40000 40000\n 1.0 2.0", readMessage, true},
      {"too few elements", text, " 2 2\n 1.0 2.0 3.0", readMessage, true},
      {"malformed element", text, " 2 2\n 1.0 x 3.0 4.0", readMessage, true},
      {"empty binary", binary, "", readMessage, false},
      {"short dimensions", binary, Ints({2}), readMessage, false},
      {"truncated block", binary, Ints({2, 2}) + std::string(32, '\0'), readMessage, false},
      {"huge dimensions", binary, Ints({INT_MAX, INT_MAX}) + std::string(16, '\0'),
       readMessage, false},
      {"empty row-column-value", rcv, "", "", false},
      {"one dimension only", rcv, "3", "", false},
      {"words for dimensions", rcv, "x y\n1 1 1", "", false},
      {"dimension beyond int", rcv, "3 99999999999\n", "", false},
      {"truncated triple", rcv, "3 2\n1 2 5.5\n3 1", readMessage, true},
      {"malformed value", rcv, "3 2\n1 2 abc", readMessage, true},
      {"malformed trailing text", rcv, "3 2\n1 2 5.5 !", readMessage, true},
      {"column beyond int", rcv, "3 2\n1 99999999999 5", readMessage, true},
      {"row below the matrix", rcv, "3 2\n4 1 5.0", indexMessage, true},
      {"column zero", rcv, "3 2\n1 2 5.0\n1 0 5.0", indexMessage, true},
      {"negative row", rcv, "3 2\n-1 1 5.0", indexMessage, true},
      {"triple in an empty matrix", rcv, "0 0\n1 1 5.0", indexMessage, true},
  };
  ScratchFile file("matrix_hostile.dat");
  // Builds the expected report of one case for the given trailer, either the constructor's or
  // Load's.
  auto expected = [&](const Case &c, const std::string &kindAndName) {
    if (c.message.empty()) return FatalText(matrixClass + " EOF");
    return c.named ? FileError(c.message, file.Name(), kindAndName) : Error(c.message, kindAndName);
  };
  // Each case writes the content and reads it with the constructor of its form, which must give 0
  // x 0. It then loads the file into a kept 1 x 2 matrix, which must keep 7 and 8. Each step gives
  // one report.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    file.Write(c.content);
    QorMatrix A = c.form == text     ? QorMatrix(file.Name())
                  : c.form == binary ? QorMatrix('*', file.Name())
                                     : QorMatrix(file.Name(), 'r');
    EXPECT_EQ(A.Rows(), 0);
    EXPECT_EQ(TakeOutput(), expected(c, "\nConstructor: FILE"));

    QorMatrix kept(1, 2, 7.0, 8.0);
    if (c.form == text)
      Load(&kept, file.Name());
    else if (c.form == binary)
      Load(&kept, '*', file.Name());
    else
      Load(&kept, 'r', 'c', file.Name());
    EXPECT_EQ(kept.Rows(), 1);
    EXPECT_EQ(Elements(kept), (std::vector<double>{7, 8}));
    EXPECT_EQ(TakeOutput(), expected(c, "\nFunction: Load"));
  }
}

TEST_F(MatrixTest, MissingAndUnwritableFilesAreReported) {
  // A path inside a directory that does not exist, so every open fails.
  const char *missing = "no_such_dir/matrix.txt";
  QorMatrix A(1, 1, 1.0);
  struct Case {
    const char *what;
    std::function<void()> run;
    std::string text;
  } cases[] = {
      {"text constructor", [&] { EXPECT_EQ(QorMatrix(missing).Rows(), 0); },
       FileError(openMessage, missing, "\nConstructor: FILE")},
      {"binary constructor", [&] { QorMatrix('*', missing); },
       FileError(openMessage, missing, "\nConstructor: FILE")},
      {"row-column-value constructor", [&] { QorMatrix(missing, 'r'); },
       FileError(openMessage, missing, "\nConstructor: FILE")},
      {"text Load", [&] { Load(&A, missing); },
       FileError(openMessage, missing, "\nFunction: Load")},
      {"binary Load", [&] { Load(&A, '*', missing); },
       FileError(openMessage, missing, "\nFunction: Load *")},
      {"row-column-value Load", [&] { Load(&A, 'r', 'c', missing); },
       FileError(openMessage, missing, "\nFunction: Load")},
      {"text Save", [&] { A.Save(missing); },
       FileError(openMessage, missing, "\nFunction: Save")},
      {"binary Save", [&] { A.Save('*', missing); },
       FileError(openMessage, missing, "\nFunction: Save")},
      {"text Save to a full device", [&] { A.Save("/dev/full"); },
       Error("\nCan't write FILE\n", "\nFunction: Save")},
      {"binary Save to a full device", [&] { A.Save('*', "/dev/full"); },
       Error("\nCan't write FILE\n", "\nFunction: Save")},
  };
  // Open failures name the file. The binary Load trailer reads "Load *", while the binary Save
  // trailer is plain "Save". Writing to /dev/full, which accepts the open but fails the write,
  // gives a write report without the file name. A stays 1 x 1 holding 1 throughout.
  for (const Case &c : cases) {
    c.run();
    EXPECT_EQ(TakeOutput(), c.text) << c.what;
    EXPECT_EQ(Elements(A), (std::vector<double>{1})) << c.what;
  }
}

TEST_F(MatrixTest, PrintOutShowsNumberDimensionsAndEveryElement) {
  QorMatrix A(2, 1, 1.5, -0.25);
  std::string number = std::to_string(A.GetObjectNumber());
  // The title is formatted from a printf-style pattern. Then come the object number, the
  // dimensions, and one line per element giving its row, column and value.
  A.PrintTitled("Title %d", 3);
  EXPECT_EQ(TakeOutput(), "\nTitle 3\nQorMatrix No." + number +
                              "\nrows 2 columns 1\n"
                              "    1     1       1.50000000000000e+00\n"
                              "    2     1      -2.50000000000000e-01\n");
  QorMatrix empty;
  // An empty matrix prints only the header and its zero dimensions.
  empty.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorMatrix No." + std::to_string(empty.GetObjectNumber()) +
                              "\nrows 0 columns 0\n");
}

TEST_F(MatrixTest, StorageTooLargeToCountIsRefused) {
  const std::string noRoom = Error("\nNo room in heap\n", "\nFunction: Initialize");
  // INT_MAX x 2 elements cannot be counted in an int, so the request is refused and the matrix
  // stays 0 x 0.
  QorMatrix huge(INT_MAX, 2);
  EXPECT_EQ(huge.Rows(), 0);
  QorMatrix square('*', 46341, 46341);  // 46341^2 + 1 exceeds an int
  EXPECT_EQ(square.Rows(), 0);
  QorMatrix resized(1, 1, 5.0);
  int number = resized.GetObjectNumber();
  // 65536^2 is 2^32. The refused resize leaves the matrix empty with its number unchanged, and
  // each of the three refusals reports once, all from Initialize.
  ChangeDimensions(65536, 65536, &resized);
  EXPECT_EQ(resized.Rows(), 0);
  EXPECT_EQ(resized.GetObjectNumber(), number);
  EXPECT_EQ(TakeOutput(), noRoom + noRoom + noRoom);
}

}  // namespace
