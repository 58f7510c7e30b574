/*
 * Checks the QorMatrixDiagonal class through the QorTest fixture, comparing each refused call's
 * captured output with the exact text the class prints. Error and Values build those texts and
 * flatten a diagonal into a std::vector, so results compare as plain numbers. Most products, sums
 * and inverse forms are checked against the same operation on the dense QorMatrix built from the
 * diagonal. Small integers or powers of two keep those results exact; the forms that invert the
 * dense matrix are checked by residuals instead. Other tests cover object numbering, bad indexes,
 * norms, extremes, file round trips, malformed files and printing.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "support/qor_test.h"

namespace {

// Fixture with no members of its own; output capture and helpers come from QorTest.
class MatrixDiagonalTest : public QorTest {};

// First line of the fatal texts that Error builds; Error joins it with a message and a
// kind-and-name tail such as a newline plus Function: GetValue.
const std::string diagonalClass = "QorMatrixDiagonal class\n";
const std::string indexMessage = "\nIndex out of range\n";
const std::string dimensionMessage = "\nDimension check failure\n";

std::string Error(const std::string &message, const std::string &kindAndName) {
  return FatalText(diagonalClass + message + kindAndName);
}

// Reads through operator[] from 1 to Rows(), so an empty diagonal gives an empty vector.
std::vector<double> Values(const QorMatrixDiagonal &D) {
  std::vector<double> values;
  for (int i = 1; i <= D.Rows(); ++i) values.push_back(D[i]);
  return values;
}

// Works on a copy, so the caller's matrix keeps its shape; it builds the expected dense results
// for the transposed forms.
QorMatrix Transposed(const QorMatrix &A) {
  QorMatrix T(A);
  TransposeInPlace(&T);
  return T;
}

// Small integers, so that every product below is exact.
QorMatrix Rect() { return QorMatrix(3, 2, 1, -2, 3, 4, -5, 6); }
// Rows (1,2,3), (4,5,6), (7,8,10); its determinant is 2 + 4 - 9 = -3, so the dense-inverted forms
// below have an inverse to work with.
QorMatrix Square() { return QorMatrix(3, 3, 1, 2, 3, 4, 5, 6, 7, 8, 10); }

// Compile-time checks that an int size, a QorVector or a diagonal becomes the other type only when
// the conversion is written out, as the tests below do.
static_assert(!std::is_convertible_v<int, QorMatrixDiagonal>);
static_assert(!std::is_convertible_v<QorVector, QorMatrixDiagonal>);
static_assert(!std::is_convertible_v<QorMatrixDiagonal, QorMatrix>);

TEST_F(MatrixDiagonalTest, ConstructionAndNumbering) {
  // The next object's number is expected to be one above the count read here.
  const int before = QorMatrixDiagonal::createdObjects;
  QorMatrixDiagonal zeros(3);
  EXPECT_EQ(Values(zeros), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(zeros.GetObjectNumber(), before + 1);
  QorMatrixDiagonal listed(3, 1, 2.5, -3);
  EXPECT_EQ(Values(listed), (std::vector<double>{1, 2.5, -3}));
  const double values[] = {4, 5};
  // The array form reads as many values as the size given, here 2.
  EXPECT_EQ(Values(QorMatrixDiagonal(2, values)), (std::vector<double>{4, 5}));
  EXPECT_EQ(Values(QorMatrixDiagonal(QorVector(2, 7.0, 8.0))), (std::vector<double>{7, 8}));
  QorMatrixDiagonal copy(listed);
  EXPECT_EQ(Values(copy), Values(listed));
  // A copy is a new object with its own number, though its values compare equal.
  EXPECT_NE(copy.GetObjectNumber(), listed.GetObjectNumber());
  EXPECT_TRUE(copy == listed);

  // A product defined into a new object takes the result's number; a named copy copies.
  const int created = QorMatrixDiagonal::createdObjects;
  const int live = QorMatrixDiagonal::liveObjects;
  // The lambda marks its result temporary before returning it. The checks below expect taken to
  // take over that object and its number rather than make a second one, so createdObjects and
  // liveObjects each rise by one only. The values are the squares 1, 2.5^2 = 6.25 and (-3)^2 = 9.
  QorMatrixDiagonal taken([&] {
    QorMatrixDiagonal result('*', 3);
    Product(listed, listed, &result);
    result.MarkTemporary();
    return result;
  }());
  EXPECT_EQ(taken.GetObjectNumber(), created + 1);
  EXPECT_EQ(QorMatrixDiagonal::createdObjects, created + 1);
  EXPECT_EQ(QorMatrixDiagonal::liveObjects, live + 1);
  EXPECT_EQ(Values(taken), (std::vector<double>{1, 6.25, 9}));
  // Copying a named object must leave the source's values intact.
  QorMatrixDiagonal second(taken);
  EXPECT_EQ(Values(taken), Values(second));

  // Two values for three rows: the constructor refuses, leaves an empty diagonal and prints a
  // dimension failure.
  QorMatrixDiagonal refused(3, 1.0, 2.0);
  EXPECT_EQ(refused.Rows(), 0);
  EXPECT_EQ(TakeOutput(), Error(dimensionMessage, "\nConstructor: QorMatrixDiagonal"));
}

TEST_F(MatrixDiagonalTest, CheckedAccessReportsEveryBadIndex) {
  QorMatrixDiagonal D(2, 1.0, 2.0);
  // Indexes run from 1 to Rows(), so 0 and 3 lie outside this size-2 diagonal. Reads give 0.0, and
  // the write through D(0) must reach nothing inside D, as the values check shows. Each bad access
  // adds one fatal text, in call order.
  EXPECT_EQ(D.GetValue(0), 0.0);
  EXPECT_EQ(D.GetValue(3), 0.0);
  D.SetValue(3, 9.0);
  D(0) = 9.0;
  EXPECT_EQ(Values(D), (std::vector<double>{1, 2}));
  EXPECT_EQ(Output(), Error(indexMessage, "\nFunction: GetValue") +
                          Error(indexMessage, "\nFunction: GetValue") +
                          Error(indexMessage, "\nFunction: SetValue") +
                          Error(indexMessage, "\nOperator: ()"));
  // In-range writes at both ends work with no further output: 4 + 5 = 9.
  D.SetValue(2, 5.0);
  D(1) = 4.0;
  EXPECT_EQ(D.GetValue(1) + D.GetValue(2), 9.0);
}

TEST_F(MatrixDiagonalTest, AssignmentComparisonAndResizing) {
  QorMatrixDiagonal D(2, 1.0, 2.0);
  const int number = D.GetObjectNumber();
  // Assigning a vector resizes the diagonal from 2 to 3, while the object keeps its number, as
  // checked at the end.
  D = QorVector(3, 4.0, 5.0, 6.0);
  EXPECT_EQ(Values(D), (std::vector<double>{4, 5, 6}));
  D = 7.0;
  EXPECT_EQ(Values(D), (std::vector<double>{7, 7, 7}));
  QorMatrixDiagonal E(1, 0.0);
  // E grows from size 1 to size 3 to match D.
  E = D;
  EXPECT_TRUE(E == D);
  D[2] = -0.0;
  E[2] = 0.0;
  EXPECT_TRUE(D != E) << "0.0 and -0.0 differ byte for byte";
  EXPECT_TRUE(D == D);
  // Resizing discards the old values and leaves zeros.
  ChangeDimensions(5, &D);
  EXPECT_EQ(Values(D), std::vector<double>(5, 0.0));
  MakeEmpty(&D);
  EXPECT_EQ(D.Rows(), 0);
  // D is empty and E holds 7, 0, 7 after E[2] = 0.0; the swap moves the values, but D keeps its
  // own number.
  ExchangeStorage(&D, &E);
  EXPECT_EQ(Values(D), (std::vector<double>{7, 0, 7}));
  EXPECT_EQ(D.GetObjectNumber(), number);
}

TEST_F(MatrixDiagonalTest, DenseFormHasZerosOffTheDiagonal) {
  QorMatrixDiagonal D(3, 1.0, 2.0, 3.0);
  // Only positions (1,1), (2,2) and (3,3) of the nine hold values.
  EXPECT_EQ(Values(QorMatrix(D)), (std::vector<double>{1, 0, 0, 0, 2, 0, 0, 0, 3}));
  QorMatrix A(3, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9);
  // Assigning a diagonal to a dense matrix overwrites every element, so the 9s off the diagonal
  // become zeros.
  A = D;
  EXPECT_EQ(Values(A), (std::vector<double>{1, 0, 0, 0, 2, 0, 0, 0, 3}));
}

// Every form against the dense product with QorMatrix(D); the data are small integers, so the
// results are exact. Each runs into a separate result and in place into the dense operand.
TEST_F(MatrixDiagonalTest, ProductsSumsAndDifferencesAgreeWithTheDenseForms) {
  // D2 fits the two columns of Rect on the right, and D3 its three rows on the left.
  const QorMatrixDiagonal D2(2, 3.0, -2.0), D3(3, 2.0, -1.0, 4.0);
  const QorMatrix dense2(D2), dense3(D3);
  // Each case names the form, gives its dense operand, wraps the call once with a separate result
  // and once in place, and holds the dense product it must match.
  struct Case {
    const char *what;
    QorMatrix operand;
    std::function<void(const QorMatrix &, QorMatrix *)> separate;
    std::function<void(QorMatrix *)> inPlace;
    QorMatrix expected;
  };
  // A diagonal is its own transpose, so each T form on D expects the same dense result as the
  // plain form.
  const Case cases[] = {
      {"A D", Rect(), [&](auto &A, auto *C) { Product(A, D2, C); },
       [&](auto *A) { Product(A, D2); }, Rect() * dense2},
      {"D A", Rect(), [&](auto &A, auto *C) { Product(D3, A, C); },
       [&](auto *A) { Product(D3, A); }, dense3 * Rect()},
      {"A^T D", Rect(), [&](auto &A, auto *C) { TProduct(A, D3, C); },
       [&](auto *A) { TProduct(A, D3); }, Transposed(Rect()) * dense3},
      {"D^T A", Rect(), [&](auto &A, auto *C) { TProduct(D3, A, C); },
       [&](auto *A) { TProduct(D3, A); }, dense3 * Rect()},
      {"A D^T", Rect(), [&](auto &A, auto *C) { ProductT(A, D2, C); },
       [&](auto *A) { ProductT(A, D2); }, Rect() * dense2},
      {"D B^T", Rect(), [&](auto &B, auto *C) { ProductT(D2, B, C); },
       [&](auto *B) { ProductT(D2, B); }, dense2 * Transposed(Rect())},
      {"A + D", Square(), [&](auto &A, auto *C) { Sum(A, D3, C); }, [&](auto *A) { Sum(A, D3); },
       Square() + dense3},
      {"D + A", Square(), [&](auto &A, auto *C) { Sum(D3, A, C); }, [&](auto *A) { Sum(D3, A); },
       Square() + dense3},
      {"A - D", Square(), [&](auto &A, auto *C) { Difference(A, D3, C); },
       [&](auto *A) { Difference(A, D3); }, Square() - dense3},
      {"D - A", Square(), [&](auto &A, auto *C) { Difference(D3, A, C); },
       [&](auto *A) { Difference(D3, A); }, dense3 - Square()},
  };
  for (const Case &c : cases) {
    // C starts as 4 x 4, a size none of the results has, so the Rows check shows that the call
    // resized it.
    QorMatrix C(4, 4);
    c.separate(c.operand, &C);
    EXPECT_EQ(Values(C), Values(c.expected)) << c.what;
    EXPECT_EQ(C.Rows(), c.expected.Rows()) << c.what;
    QorMatrix A(c.operand);
    c.inPlace(&A);
    EXPECT_EQ(Values(A), Values(c.expected)) << c.what << " in place";
    // Passing B as both operand and result checks that aliasing gives the same answer as a
    // separate result.
    QorMatrix B(c.operand);
    c.separate(B, &B);
    EXPECT_EQ(Values(B), Values(c.expected)) << c.what << " into the operand";
  }
  // None of the ten cases, in any of its three runs, may print anything.
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixDiagonalTest, MismatchedDenseOperandsAreRefusedAndLeaveTheResult) {
  // D is 3 x 3, wide is 2 x 3 and tall is 3 x 2; each call pairs D with an operand whose shape
  // does not fit the form.
  const QorMatrixDiagonal D(3, 1.0, 2.0, 3.0);
  const QorMatrix wide(2, 3), tall(3, 2);
  QorMatrix C(1, 1, 42.0);
  Sum(wide, D, &C);
  Sum(tall, D, &C);
  Difference(D, wide, &C);
  Product(tall, D, &C);
  Product(D, wide, &C);
  TProduct(wide, D, &C);
  ProductT(D, tall, &C);
  IProduct(D, wide, &C);
  ProductI(tall, D, &C);
  // The refused calls leave the 1 x 1 result holding 42.
  EXPECT_EQ(Values(C), (std::vector<double>{42}));
  const std::string f = "\nFunction: ";
  // One index fatal per call, in order, each naming the function as that call reports it.
  EXPECT_EQ(Output(), Error(indexMessage, f + "Sum") + Error(indexMessage, f + "Sum") +
                          Error(indexMessage, f + "Difference") +
                          Error(indexMessage, f + "Product") + Error(indexMessage, f + "Product") +
                          Error(indexMessage, f + "TProduct") + Error(indexMessage, f + "Product") +
                          Error(indexMessage, f + "IProduct") +
                          Error(indexMessage, f + "ProductI"));
}

// Powers of two on the diagonal make every reciprocal and quotient exact.
TEST_F(MatrixDiagonalTest, InverseProductsWithTheDiagonalInverted) {
  // D2's inverse is (1/4, -2) and D3's is (1/2, 4, -1/8); the dense inverse matrices are built
  // from those values by hand.
  const QorMatrixDiagonal D2(2, 4.0, -0.5), D3(3, 2.0, 0.25, -8.0);
  const QorMatrix inverse2(QorMatrixDiagonal(2, 0.25, -2.0));
  const QorMatrix inverse3(QorMatrixDiagonal(3, 0.5, 4.0, -0.125));
  struct Case {
    const char *what;
    std::function<void(const QorMatrix &, QorMatrix *)> separate;
    std::function<void(QorMatrix *)> inPlace;
    QorMatrix expected;
  };
  // The T forms expect the same results as the plain ones, since a diagonal's inverse is its own
  // transpose too.
  const Case cases[] = {
      {"D^-1 A", [&](auto &A, auto *C) { IProduct(D3, A, C); }, [&](auto *A) { IProduct(D3, A); },
       inverse3 * Rect()},
      {"D^-T A", [&](auto &A, auto *C) { ITProduct(D3, A, C); }, [&](auto *A) { ITProduct(D3, A); },
       inverse3 * Rect()},
      {"A D^-1", [&](auto &A, auto *C) { ProductI(A, D2, C); }, [&](auto *A) { ProductI(A, D2); },
       Rect() * inverse2},
      {"A D^-T", [&](auto &A, auto *C) { ProductIT(A, D2, C); }, [&](auto *A) { ProductIT(A, D2); },
       Rect() * inverse2},
      {"D^-1 B^T", [&](auto &B, auto *C) { IProductT(D2, B, C); },
       [&](auto *B) { IProductT(D2, B); }, inverse2 * Transposed(Rect())},
      {"A^T D^-1", [&](auto &A, auto *C) { TProductI(A, D3, C); },
       [&](auto *A) { TProductI(A, D3); }, Transposed(Rect()) * inverse3},
  };
  for (const Case &c : cases) {
    // C starts empty, so each separate form must size its own result.
    QorMatrix C;
    c.separate(Rect(), &C);
    EXPECT_EQ(Values(C), Values(c.expected)) << c.what;
    QorMatrix A(Rect());
    c.inPlace(&A);
    EXPECT_EQ(Values(A), Values(c.expected)) << c.what << " in place";
  }
  QorVector x;
  // Each element is divided by its diagonal entry: 2/2 = 1, 1/0.25 = 4, 8/-8 = -1.
  IProduct(D3, QorVector(3, 2.0, 1.0, 8.0), &x);
  EXPECT_EQ(Values(x), (std::vector<double>{1, 4, -1}));
  // x has 3 elements and D2 only 2, so the in-place form refuses with a dimension failure.
  IProduct(D2, &x);
  EXPECT_EQ(Output(), Error(dimensionMessage, "\nFunction: IProduct"));
}

TEST_F(MatrixDiagonalTest, AZeroDiagonalIsFatalWhereTheInverseProductsReachIt) {
  // The zero sits at position 2; the rows of A are (2,4,6), (1,1,1) and (8,8,8).
  const QorMatrixDiagonal D(3, 2.0, 0.0, 4.0);
  const QorMatrix A(3, 3, 2, 4, 6, 1, 1, 1, 8, 8, 8);
  QorMatrix C;
  IProduct(D, A, &C);
  EXPECT_EQ(Output(), FatalText(diagonalClass + "\nFunction: IProduct\nDiagonal 2 = 0."));
  // Row 1 divided by 2 gives (1,2,3) and row 3 divided by 4 gives (2,2,2), so the rows on both
  // sides of the zero are still computed after the fatal text.
  EXPECT_EQ(C[1][3], 3.0) << "row 1 is done";
  EXPECT_EQ(C[3][1], 2.0) << "the rows after it too";
  // Clears the captured text so the next check sees only the ProductI message.
  TakeOutput();
  ProductI(A, D, &C);
  EXPECT_EQ(Output(), FatalText(diagonalClass + "\nFunction: ProductI\nDiagonal 2 = 0."));
}

// The dense-inverted forms are checked by their residuals: A (A^-1 D) = D and the like.
TEST_F(MatrixDiagonalTest, InverseProductsWithTheDenseMatrixInverted) {
  const QorMatrixDiagonal D(3, 2.0, -1.0, 4.0);
  const QorMatrix dense(D), A = Square();
  // Inverting A is not exact in binary, so results are compared within 1e-13 rather than for
  // equality.
  auto expectClose = [](const QorMatrix &actual, const QorMatrix &expected, const char *what) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(actual[i][j], expected[i][j], 1e-13) << what;
  };
  QorMatrix C;
  // IProduct(A, D) is expected to give C with A C = D, so multiplying back by A must give D; the
  // other forms check their own side and transpose the same way.
  IProduct(A, D, &C);
  expectClose(A * C, dense, "A^-1 D");
  ITProduct(A, D, &C);
  expectClose(Transposed(A) * C, dense, "A^-T D");
  ProductI(D, A, &C);
  expectClose(C * A, dense, "D A^-1");
  ProductIT(D, A, &C);
  expectClose(C * Transposed(A), dense, "D A^-T");
  IProductT(A, D, &C);
  expectClose(A * C, dense, "A^-1 D^T");
  TProductI(D, A, &C);
  expectClose(C * A, dense, "D^T A^-1");
  QorMatrix W(A);
  IProduct(&W, D);
  expectClose(A * W, dense, "A = A^-1 D");
  // The previous in-place call overwrote W, so W is reset to A first.
  W = A;
  ProductI(D, &W);
  expectClose(W * A, dense, "B = D B^-1");
}

TEST_F(MatrixDiagonalTest, VectorAndDiagonalProducts) {
  const QorMatrixDiagonal D(3, 2.0, -1.0, 0.5);
  QorVector x(3, 1.0, 2.0, 4.0);
  // Elementwise: (2*1, -1*2, 0.5*4) = (2, -2, 2).
  EXPECT_EQ(Values(D * x), (std::vector<double>{2, -2, 2}));
  Product(D, &x);
  EXPECT_EQ(Values(x), (std::vector<double>{2, -2, 2}));
  QorMatrixDiagonal E(D), F;
  Product(D, E, &F);
  // D times a copy of itself squares each entry: (4, 1, 0.25).
  EXPECT_EQ(Values(F), (std::vector<double>{4, 1, 0.25}));
  // E = E D gives (4, 1, 0.25), then D E gives (8, -1, 0.125).
  Product(&E, D);
  Product(D, &E);
  EXPECT_EQ(Values(E), (std::vector<double>{8, -1, 0.125}));
  // The one-argument form squares F in place: 4^2 = 16, 1, 0.25^2 = 0.0625.
  Product(&F);
  EXPECT_EQ(Values(F), (std::vector<double>{16, 1, 0.0625}));
  // With E as both operand and result, D times (8, -1, 0.125) gives (16, 1, 0.0625).
  Product(D, E, &E);
  EXPECT_EQ(Values(E), (std::vector<double>{16, 1, 0.0625}));
  QorVector y(2);
  // Size-2 operands against the size-3 D are refused; y keeps its zeros and each call prints one
  // index fatal.
  Product(D, QorVector(2), &y);
  Product(D, QorMatrixDiagonal(2), &F);
  EXPECT_EQ(Values(y), (std::vector<double>{0, 0}));
  EXPECT_EQ(Output(), Error(indexMessage, "\nFunction: Product") +
                          Error(indexMessage, "\nFunction: Product"));
}

TEST_F(MatrixDiagonalTest, SolvePrintsSingularAndGivesZero) {
  // The zero at position 2 makes D singular; Solve still divides the other entries and leaves 0
  // where the diagonal is zero.
  const QorMatrixDiagonal D(3, 2.0, 0.0, -4.0);
  QorVector x;
  // 1/2 = 0.5, the zero entry gives 0, and 2/-4 = -0.5.
  Solve(D, QorVector(3, 1.0, 5.0, 2.0), &x);
  EXPECT_EQ(Values(x), (std::vector<double>{0.5, 0, -0.5}));
  QorMatrix B(3, 2, 2, 4, 7, 7, 8, -4);
  // The rows of B are divided by 2, 0 and -4: (2,4) becomes (1,2), (7,7) becomes (0,0), (8,-4)
  // becomes (-2,1).
  Solve(D, &B);
  EXPECT_EQ(Values(B), (std::vector<double>{1, 2, 0, 0, -2, 1}));
  const std::string singular = "\nSingular matrix in QorMatrixDiagonal::Solve\n";
  EXPECT_EQ(Output(), singular + singular);
  TakeOutput();
  // With the print flag at 'N' the Singular line is not printed; it is set back to 'Y' before the
  // next calls.
  qorPrintFlag = 'N';
  Solve(D, &x);
  EXPECT_EQ(Output(), "") << "the Singular lines follow the print flag";
  qorPrintFlag = 'Y';
  Solve(D, &B);
  // x holds (0.25, 0, 0.125) from the in-place solve of (0.5, 0, -0.5); the size-2 right side is
  // refused and leaves it as it is.
  Solve(D, QorVector(2), &x);
  EXPECT_EQ(Values(x), (std::vector<double>{0.25, 0, 0.125}));
  // Drops the Singular and refusal texts, so the last check sees only the dense Solve's message.
  TakeOutput();
  // A 2 x 2 right side against a 3 x 3 diagonal is refused with a dimension failure.
  Solve(D, QorMatrix(2, 2), &B);
  EXPECT_EQ(Output(), Error(dimensionMessage, "\nFunction: Solve"));
}

TEST_F(MatrixDiagonalTest, InverseDeterminantAndConditionNumber) {
  QorMatrixDiagonal D(3, 2.0, 0.0, -4.0);
  // Inverse returns 0 when an entry is zero, inverts the others and leaves the zero in place.
  EXPECT_EQ(Inverse(&D), 0);
  EXPECT_EQ(Values(D), (std::vector<double>{0.5, 0, -0.25}));
  EXPECT_EQ(Output(), "\nSingular matrix in QorMatrixDiagonal::Inverse\n\nreturn = 0");
  QorMatrixDiagonal E(2, 2.0, -4.0);
  EXPECT_EQ(Inverse(&E), 1);
  EXPECT_EQ(Values(E), (std::vector<double>{0.5, -0.25}));
  // 2 * -3 * 0.5 = -3; the empty diagonal's determinant is 1, the empty product.
  EXPECT_EQ(QorMatrixDiagonal(3, 2.0, -3.0, 0.5).Determinant(), -3.0);
  EXPECT_EQ(QorMatrixDiagonal().Determinant(), 1.0);
  // The ratio of the largest to the smallest absolute entry: 4 / 2 = 2. A zero entry, or no entry
  // at all, gives QOR_BIG.
  EXPECT_EQ(QorMatrixDiagonal(2, 2.0, -4.0).ConditionNumber(), 2.0);
  EXPECT_EQ(QorMatrixDiagonal(2, 1.0, 0.0).ConditionNumber(), QOR_BIG);
  EXPECT_EQ(QorMatrixDiagonal().ConditionNumber(), QOR_BIG);
}

TEST_F(MatrixDiagonalTest, NormsAndExtremes) {
  // The entries are 3, -5, 5, 1; the infinity, row and 1-norms all come to the largest absolute
  // entry, 5.
  const QorMatrixDiagonal D(4, 3.0, -5.0, 5.0, 1.0);
  EXPECT_EQ(D.NormTotal(), 20.0);
  EXPECT_EQ(D.NormInfinity(), 5.0);
  EXPECT_EQ(D.NormRows(), 5.0);
  EXPECT_EQ(D.Norm1(), 5.0);
  // Squares 9 + 25 + 25 + 1 = 60 under the root.
  EXPECT_DOUBLE_EQ(D.NormFrobenius(), std::sqrt(60.0));
  int i = 0;
  // Ties keep the first position: 5 occurs at 2 and 3 and 2 is reported, just as MaxAbs on D
  // reports |-5| at 2 before the 5 at 3.
  EXPECT_EQ(QorMatrixDiagonal(3, 3.0, 5.0, 5.0).Max(&i), 5.0);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(D.Min(&i), -5.0);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(D.MaxAbs(&i), 5.0);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(D.MinAbs(&i), 1.0);
  EXPECT_EQ(i, 4);
  // An empty diagonal returns 0 and leaves the index as it was.
  i = 7;
  EXPECT_EQ(QorMatrixDiagonal().Max(&i), 0.0);
  EXPECT_EQ(i, 7);
}

TEST_F(MatrixDiagonalTest, FilesRoundTripExactly) {
  ScratchFile text("diagonal.txt"), binary("diagonal.bin");
  QorMatrixDiagonal(2, 1.0, 2.0).Save(text.Name());
  // Text layout: the size, a newline, then each value in scientific form with 15 digits after the
  // point.
  EXPECT_EQ(text.Read(), " 2 \n 1.000000000000000e+00 2.000000000000000e+00");
  QorMatrixDiagonal loaded(1, 9.0);
  const int number = loaded.GetObjectNumber();
  // Loading replaces the size and the values, but the object keeps its number.
  loaded.Load(text.Name());
  EXPECT_EQ(Values(loaded), (std::vector<double>{1, 2}));
  EXPECT_EQ(loaded.GetObjectNumber(), number);

  // A repeating fraction, a negative zero and a subnormal value test that neither format loses
  // bits; == compares bytes, so -0.0 must come back with its sign.
  const QorMatrixDiagonal D(3, 1.0 / 3.0, -0.0, 1e-310);
  D.Save('b', binary.Name());
  // A 4-byte size followed by 3 doubles of 8 bytes each.
  EXPECT_EQ(binary.Read().size(), 4u + 3 * 8);
  EXPECT_TRUE(QorMatrixDiagonal('b', binary.Name()) == D);
  loaded.Load('b', binary.Name());
  EXPECT_TRUE(loaded == D);
  D.Save(text.Name());
  EXPECT_TRUE(QorMatrixDiagonal(text.Name()) == D) << "15 digits after the point are enough";
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixDiagonalTest, BadFilesAreReportedAndChangeNothing) {
  ScratchFile file("bad_diagonal.txt");
  const std::string name = file.Name();
  QorMatrixDiagonal kept(2, 1.0, 2.0);
  struct Case {
    std::string content;
    std::string loadError;  // empty: Load gives the empty matrix
    std::string constructorError;
  };
  const std::string cantRead = Error("\nCan't read FILE\n", name + "\nFunction: Load");
  const std::string cantReadConstructor =
      Error("\nCan't read FILE\n", name + "\nConstructor: FILE");
  const std::string nonPositive = Error(dimensionMessage, "\nConstructor: FILE");
  // Text cases in order: too few values, a value that is not a number, a size beyond int, a size
  // of INT_MAX with only two values, and an empty file. Sizes of 0 or below make Load give an
  // empty matrix without a message, while the constructor reports them.
  const Case cases[] = {
      {" 3 \n 1 2", cantRead, cantReadConstructor},
      {" 2 \n 1 x", cantRead, cantReadConstructor},
      {" 99999999999 1 2", cantRead, cantReadConstructor},
      {" 2147483647 1 2", cantRead, cantReadConstructor},
      {"", cantRead, cantReadConstructor},
      {" 0 ", "", nonPositive},
      {" -4 1 2", "", nonPositive},
  };
  for (const Case &c : cases) {
    file.Write(c.content);
    // A fresh copy each time, so a failed Load can be checked against kept.
    QorMatrixDiagonal target(kept);
    target.Load(file.Name());
    EXPECT_EQ(TakeOutput(), c.loadError) << c.content;
    // A failed Load keeps the old values; only the sizes 0 and -4 empty the target.
    EXPECT_EQ(Values(target), c.loadError.empty() ? std::vector<double>{} : Values(kept))
        << c.content;
    QorMatrixDiagonal constructed(file.Name());
    EXPECT_EQ(constructed.Rows(), 0);
    EXPECT_EQ(TakeOutput(), c.constructorError) << c.content;
  }
  // Three malformed binary files; Load and the constructor must both refuse each, and the target
  // must keep kept's values.
  const std::string binaryCases[] = {Bytes({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}),
                                     Bytes({0xff, 0xff, 0xff, 0x7f}), Bytes({1, 0})};
  for (const std::string &content : binaryCases) {
    file.Write(content);
    QorMatrixDiagonal target(kept);
    target.Load('b', file.Name());
    EXPECT_EQ(TakeOutput(), cantRead);
    EXPECT_EQ(Values(target), Values(kept));
    QorMatrixDiagonal constructed('b', file.Name());
    EXPECT_EQ(TakeOutput(), cantReadConstructor);
  }
  // A path that cannot be opened is reported differently per route: the text constructor as
  // Function: Constructor, the binary one as Constructor: FILE, and Load as Function: Load.
  QorMatrixDiagonal missing("no/such/file");
  QorMatrixDiagonal missingBinary('b', "no/such/file");
  kept.Load("no/such/file");
  EXPECT_EQ(Output(), Error("\nCan't open FILE\n", "no/such/file\nFunction: Constructor") +
                          Error("\nCan't open FILE\n", "no/such/file\nConstructor: FILE") +
                          Error("\nCan't open FILE\n", "no/such/file\nFunction: Load"));
}

TEST_F(MatrixDiagonalTest, PrintOut) {
  QorMatrixDiagonal D(2, 1.5, -2.0);
  // The header carries the object number; each entry follows on its own line, with its index and
  // 15 significant digits.
  D.QorPrint();
  EXPECT_EQ(Output(), "\nQorMatrixDiagonal No." + std::to_string(D.GetObjectNumber()) +
                          "\nrows 2 columns 2\n   1    1.50000000000000e+00\n"
                          "   2   -2.00000000000000e+00\n");
}

}  // namespace
