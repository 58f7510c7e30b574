// QorMatrixRight and QorMatrixLeft, checked together where they mirror each other and apart where
// their texts differ. Values are checked against the dense matrix of the same elements.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/random_triangle.h"

namespace {

// Each typed test runs once for QorMatrixRight and once for QorMatrixLeft.
template <class T>
class TriangularTest : public QorTest {};

using TriangularKinds = ::testing::Types<QorMatrixRight, QorMatrixLeft>;
TYPED_TEST_SUITE(TriangularTest, TriangularKinds);

class RightTest : public QorTest {};
class LeftTest : public QorTest {};

const std::string dimensionMessage = "\nDimension check failure\n";
const std::string indexMessage = "\nIndex out of range\n";

template <class T>
std::string Error(const std::string &message, const std::string &kindAndName) {
  // The expected fatal text: class line, reason, then the kind and name of the refusing function.
  return FatalText(T::classText + message + kindAndName);
}

// A position outside the stored triangle of an order >= 2.
template <class T>
std::pair<int, int> OtherSide() {
  // For the upper triangle (2, 1) is not stored, for the lower (1, 2).
  return isUpper<T> ? std::make_pair(2, 1) : std::make_pair(1, 2);
}

// Stored element (i, j) = 10 i + j, set through the checked reference.
template <class T>
T Numbered(int n) {
  T A(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (InTriangle<T>(i, j)) A(i, j) = 10 * i + j;
  return A;
}

template <class T>
std::vector<double> Dense(const T &A) {
  // Values lists the dense matrix row by row, zeros of the other triangle included.
  return Values(QorMatrix(A));
}

template <class T>
std::vector<double> Stored(const T &A) {
  const double *block = A.Packed().Block();
  // Elements start at block[1], so Size() - 1 values are taken; an empty matrix has no block and
  // gives an empty vector.
  return block ? std::vector<double>(block + 1, block + A.Size()) : std::vector<double>();
}

// Layout and construction

TEST_F(RightTest, StoresRowsFromTheDiagonalRightward) {
  QorMatrixRight R(3, 3, 11, 12, 13, 22, 23., 33.f);
  // 3 · 4 / 2 + 1 = 7 slots for order 3; order 1 gives 2.
  EXPECT_EQ(R.Size(), 7);
  EXPECT_EQ(Stored(R), (std::vector<double>{11, 12, 13, 22, 23, 33}));
  EXPECT_EQ(Dense(R), (std::vector<double>{11, 12, 13, 0, 22, 23, 0, 0, 33}));
  EXPECT_EQ(QorMatrixRight(1, 1).Size(), 2);
}

TEST_F(LeftTest, StoresRowsUpToTheDiagonal) {
  QorMatrixLeft L(3, 3, 11, 21, 22, 31, 32, 33);
  EXPECT_EQ(Stored(L), (std::vector<double>{11, 21, 22, 31, 32, 33}));
  EXPECT_EQ(Dense(L), (std::vector<double>{11, 0, 0, 21, 22, 0, 31, 32, 33}));
}

TYPED_TEST(TriangularTest, ConstructorsAndRefusedShapes) {
  using T = TypeParam;
  const double values[] = {1, 2, 3};
  // The array form reads n(n + 1)/2 = 3 values for order 2.
  EXPECT_EQ(Stored(T(2, 2, values)), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Stored(T(2, 2)), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(T(0, 4).Rows(), 0);
  // Order 0 yields an empty matrix without a message.
  EXPECT_EQ(this->Output(), "");

  T fewer(2, 2, 1., 2.);
  // Three values are needed for order 2; with two the matrix stays empty and the constructor
  // reports it.
  EXPECT_EQ(fewer.Rows(), 0);
  EXPECT_EQ(this->TakeOutput(),
            Error<T>(dimensionMessage, std::string("\nConstructor: ") + T::className));
  // Unequal dimensions are reported, and the matrix takes its order from the rows.
  T unequal(2, 3);
  EXPECT_EQ(unequal.Rows(), 2);
  EXPECT_EQ(unequal.Columns(), 2);
  EXPECT_EQ(this->TakeOutput(), Error<T>(dimensionMessage, "\nFunction: Initialize"));
  // n(n+1)/2 + 1 is beyond an int from n = 65536 on.
  T huge(65536, 65536);
  // Order 65535 would still fit with 2147450881 slots; the refusal comes as a heap message and the
  // matrix stays empty.
  EXPECT_EQ(huge.Rows(), 0);
  EXPECT_EQ(this->TakeOutput(), Error<T>("\nNo room in heap\n", "\nFunction: Initialize"));
}

TYPED_TEST(TriangularTest, NumbersFollowCopiesMovesAndResizing) {
  using T = TypeParam;
  int created = T::createdObjects, live = T::liveObjects;
  {
    T A = Numbered<T>(3);
    T B(A);
    // A took the next number and B the one after; returning from Numbered took none.
    EXPECT_EQ(B.GetObjectNumber(), created + 2);
    EXPECT_TRUE(B == A);
    // A named operation result is copied, never emptied.
    T C = A + B;
    int number = C.GetObjectNumber();
    EXPECT_EQ(number, created + 3);
    // Copying C gives D a new number and leaves C whole.
    T D(C);
    EXPECT_EQ(C.Rows(), 3);
    EXPECT_NE(D.GetObjectNumber(), number);
    // An assignment copies and keeps the target's number; re-sizing keeps it too.
    D = Numbered<T>(2);
    EXPECT_EQ(D.Rows(), 2);
    ChangeDimensions(4, 4, &D);
    // Re-sizing to order 4 zeroes all 4 · 5 / 2 = 10 elements.
    EXPECT_EQ(Stored(D), std::vector<double>(10, 0.0));
    MakeEmpty(&D);
    EXPECT_EQ(D.Rows(), 0);
    // Storage is swapped, numbers are not: D holds A's three rows, A is empty, and D keeps the
    // number it got as a copy of C.
    ExchangeStorage(&A, &D);
    EXPECT_EQ(D.Rows(), 3);
    EXPECT_EQ(A.Rows(), 0);
    EXPECT_EQ(D.GetObjectNumber(), created + 4);
  }
  // Every object of the block, temporaries included, has been destroyed by now.
  EXPECT_EQ(T::liveObjects, live);
  T E;
  ChangeDimensions(2, 3, &E);
  EXPECT_EQ(this->TakeOutput(), Error<T>(dimensionMessage, "\nFunction: ChangeDimensions"));
}

// Access

TYPED_TEST(TriangularTest, CheckedAccessRefusesTheOtherTriangle) {
  using T = TypeParam;
  T A = Numbered<T>(2);
  auto [i, j] = OtherSide<T>();
  // Reading the other triangle gives 0 silently; for Right, (1, 2) reads 12.
  EXPECT_EQ(A.GetValue(i, j), 0.0);
  EXPECT_EQ(A.GetValue(j, i), 10 * j + i);
  EXPECT_EQ(this->Output(), "");
  std::vector<double> before = Stored(A);
  // Writing there through the reference is refused.
  A(i, j) = 99;
  EXPECT_EQ(this->TakeOutput(), Error<T>(indexMessage, "\nOperator: ()"));
  A.SetValue(i, j, 99);
  EXPECT_EQ(this->TakeOutput(),
            isUpper<T> ? FatalText(std::string(T::classText) + "\ncolumn<row\nFunction: SetValue")
                       : Error<T>(indexMessage, "\nFunction: SetValue"));
  // None of the refused writes reached the block.
  EXPECT_EQ(Stored(A), before);
  // Row 3 is beyond order 2, so reading it is refused and gives 0.
  EXPECT_EQ(A.GetValue(3, 1), 0.0);
  EXPECT_EQ(this->TakeOutput(), Error<T>(indexMessage, "\nFunction: GetValue"));
  A.SetValue(1, 0, 5);
  EXPECT_EQ(this->TakeOutput(), Error<T>(indexMessage, "\nFunction: SetValue"));
  A.SetValue(j, i, -1);
  EXPECT_EQ(A.GetValue(j, i), -1);
}

TYPED_TEST(TriangularTest, DenseMatrixFromTheTriangle) {
  using T = TypeParam;
  T A = Numbered<T>(3);
  QorMatrix D(4, 1);
  // D is 4 by 1; the assignment re-sizes it to 3 by 3.
  D = A;
  EXPECT_EQ(Values(D), Dense(A));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(D[i][j], A.GetValue(i, j));
  // Assigning an empty triangle empties D.
  D = T();
  EXPECT_EQ(D.Rows(), 0);
}

// Arithmetic

TYPED_TEST(TriangularTest, SumsAndDifferencesInEveryForm) {
  using T = TypeParam;
  const T A = Numbered<T>(3), B = RandomTriangle<T>(3, 1, 0.0);
  const QorMatrix a(A), b(B);
  // Exact reference: in the dense sum the zeros of the other triangle add nothing.
  std::vector<double> sum = Values(a + b), difference = Values(a - b);
  T C;
  Sum(A, B, &C);
  EXPECT_EQ(Dense(C), sum);
  EXPECT_EQ(Dense(A + B), sum);
  T X = A;
  // The output is also the first operand here, and the second operand after it.
  Sum(X, B, &X);
  EXPECT_EQ(Dense(X), sum);
  X = B;
  Sum(A, X, &X);
  EXPECT_EQ(Dense(X), sum);
  X = A;
  // The pointer-first form adds B into X.
  Sum(&X, B);
  EXPECT_EQ(Dense(X), sum);
  X = B;
  // The pointer-second form stores A + X into X.
  Sum(A, &X);
  EXPECT_EQ(Dense(X), sum);

  Difference(A, B, &C);
  EXPECT_EQ(Dense(C), difference);
  EXPECT_EQ(Dense(A - B), difference);
  X = A;
  Difference(X, B, &X);
  EXPECT_EQ(Dense(X), difference);
  X = B;
  Difference(A, X, &X);
  EXPECT_EQ(Dense(X), difference);
  X = A;
  Difference(&X, B);
  EXPECT_EQ(Dense(X), difference);
  X = B;
  // With the pointer second the result is A - X, not X - A, since it must equal a - b with X = B.
  Difference(A, &X);
  EXPECT_EQ(Dense(X), difference);
  EXPECT_EQ(this->Output(), "");
}

TYPED_TEST(TriangularTest, AMatrixWithItselfAndScalars) {
  using T = TypeParam;
  const T A = Numbered<T>(3);
  const std::vector<double> stored = Stored(A);
  // Multiplying by 2, 0, -1, 0.5 and 0.25 is exact, so the stored values can be compared with ==.
  auto scaled = [&](double c) {
    std::vector<double> v = stored;
    for (double &e : v) e *= c;
    return v;
  };
  T X = A;
  X += X;
  EXPECT_EQ(Stored(X), scaled(2));
  X -= X;
  EXPECT_EQ(Stored(X), scaled(0));
  X = A;
  // A matrix minus itself gives zeros even when the output is one of the operands.
  Difference(X, &X);
  EXPECT_EQ(Stored(X), scaled(0));
  X = A;
  Sum(X, X, &X);
  EXPECT_EQ(Stored(X), scaled(2));
  EXPECT_EQ(Stored(-A), scaled(-1));
  X = A;
  Negation(&X);
  EXPECT_EQ(Stored(X), scaled(-1));
  T Y;
  Negation(A, &Y);
  EXPECT_EQ(Stored(Y), scaled(-1));
  EXPECT_EQ(Stored(0.5 * A), scaled(0.5));
  EXPECT_EQ(Stored(A / 4), scaled(0.25));
  X = A;
  X *= 3;
  EXPECT_EQ(Stored(X), scaled(3));
  X /= 3;
  // The stored values are integers 11..44, so times 3 and back is exact.
  EXPECT_EQ(Stored(X), stored);
  EXPECT_EQ(this->Output(), "");

  // Division by zero gives an empty result and a message without the class line.
  EXPECT_EQ((A / 0.0).Rows(), 0);
  EXPECT_EQ(this->TakeOutput(), FatalText("Division with 0."));
  // The in-place division by zero leaves X as it was.
  X /= 0.0;
  EXPECT_EQ(Stored(X), stored);
  EXPECT_EQ(this->TakeOutput(), FatalText("Division with 0."));
}

TYPED_TEST(TriangularTest, ProductOfTwoTrianglesIsTheDenseProduct) {
  using T = TypeParam;
  for (int n : {1, 2, 5, 9}) {
    const T A = RandomTriangle<T>(n, 2 * n, 0.0), B = RandomTriangle<T>(n, 2 * n + 1, 0.0);
    // Both triangles are of the same kind, and the dense product's other triangle is zero, so the
    // product fits in T.
    const T C = A * B;
    // Exact zeros add nothing, so the dense product in the same order agrees to the bit.
    std::vector<double> expected = Values(QorMatrix(A) * QorMatrix(B));
    std::vector<double> actual = Dense(C);
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(actual[k], expected[k] + 0.0);
  }
}

TYPED_TEST(TriangularTest, OperandsOfDifferentOrdersAreRefused) {
  using T = TypeParam;
  const T A = Numbered<T>(2), B = Numbered<T>(3);
  // C has order 1; its stored values must survive each refused call below.
  T C = Numbered<T>(1);
  const std::vector<double> before = Stored(C);
  struct Case {
    const char *what;
    std::function<void()> run;
    std::string text;
  };
  // Some forms report another operation's name: Sum into A reports +=, and + reports Sum, while -
  // and * report themselves.
  const Case cases[] = {
      {"Sum", [&] { Sum(A, B, &C); }, "\nFunction: Sum"},
      {"Difference", [&] { Difference(A, B, &C); }, "\nFunction: Difference"},
      {"Difference into B", [&] { Difference(B, &C); }, "\nFunction: Difference"},
      {"+=", [&] { C += A; }, "\nOperator: +="},
      {"-=", [&] { C -= A; }, "\nOperator: -="},
      {"Sum into A", [&] { Sum(&C, A); }, "\nOperator: +="},
      {"+", [&] { EXPECT_EQ((A + B).Rows(), 0); }, "\nFunction: Sum"},
      {"-", [&] { EXPECT_EQ((A - B).Rows(), 0); }, "\nOperator: -"},
      {"*", [&] { EXPECT_EQ((A * B).Rows(), 0); }, "\nOperator: *"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
    EXPECT_EQ(this->TakeOutput(), Error<T>(dimensionMessage, c.text));
    EXPECT_EQ(Stored(C), before);
  }
}

// Products with vectors

TYPED_TEST(TriangularTest, ProductsWithVectorsInEveryForm) {
  using T = TypeParam;
  const int n = 6;
  const T A = RandomTriangle<T>(n, 7, 0.0);
  const QorMatrix D(A);
  std::mt19937 generator(8);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  QorVector x(n);
  for (int i = 1; i <= n; ++i) x[i] = uniform(generator);
  // The same sums in the same order, the zeros of the dense matrix adding nothing.
  std::vector<double> product(n), transposed(n);
  // Reference sums over stored positions only, j rising; the transposed one adds row i of A into
  // slot j.
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      if (A.GetValue(i, j) != 0.0) product[i - 1] += D[i][j] * x[j];
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (A.GetValue(i, j) != 0.0) transposed[j - 1] += D[i][j] * x[i];

  // y starts with 2 elements; Product re-sizes it to n.
  QorVector y(2);
  Product(A, x, &y);
  EXPECT_EQ(Values(y), product);
  EXPECT_EQ(Values(A * x), product);
  QorVector z = x;
  Product(A, &z);
  EXPECT_EQ(Values(z), product);
  TProduct(A, x, &y);
  EXPECT_EQ(Values(y), transposed);
  // % is the product with the transpose.
  EXPECT_EQ(Values(A % x), transposed);
  z = x;
  TProduct(A, &z);
  EXPECT_EQ(Values(z), transposed);
  z = x;
  TProduct(A, z, &z);
  EXPECT_EQ(Values(z), transposed);
  EXPECT_EQ(this->Output(), "");

  QorVector shorter(n - 1);
  y = x;
  Product(A, shorter, &y);
  EXPECT_EQ(this->TakeOutput(), Error<T>(dimensionMessage, "\nFunction: Product"));
  TProduct(A, shorter, &y);
  EXPECT_EQ(this->TakeOutput(), Error<T>(dimensionMessage, "\nFunction: TProduct"));
  // The refused calls left y holding the copy of x.
  EXPECT_EQ(Values(y), Values(x));
  // The operator forms return an empty vector when refused.
  EXPECT_EQ((A * shorter).Size(), 0);
  EXPECT_EQ(this->TakeOutput(), Error<T>(dimensionMessage, "\nOperator: *"));
  EXPECT_EQ((A % shorter).Size(), 0);
  EXPECT_EQ(this->TakeOutput(), Error<T>(dimensionMessage, "\nFunction: TProduct"));
}

// Norms, extremes, comparison

TYPED_TEST(TriangularTest, NormsAgreeWithTheDenseMatrix) {
  using T = TypeParam;
  // A is -0.5 times the numbered matrix, so every stored value is negative and fabs matters.
  const T A = Numbered<T>(4) - 3.0 * Numbered<T>(4) / 2.0;
  const QorMatrix D(A);
  double rowMax = 0, columnMax = 0, absMax = 0, squares = 0;
  for (int i = 1; i <= 4; ++i) {
    double row = 0, column = 0;
    for (int j = 1; j <= 4; ++j) {
      row += std::fabs(D[i][j]);
      column += std::fabs(D[j][i]);
      absMax = std::max(absMax, std::fabs(D[i][j]));
      squares += D[i][j] * D[i][j];
    }
    rowMax = std::max(rowMax, row);
    columnMax = std::max(columnMax, column);
  }
  EXPECT_EQ(A.NormInfinity(), rowMax);
  EXPECT_EQ(A.NormRows(), rowMax);
  EXPECT_EQ(A.Norm1(), columnMax);
  // The largest magnitude is 0.5 · 44 = 22, so NormTotal is 4 · 22 = 88.
  EXPECT_EQ(A.NormTotal(), 4 * absMax);
  // Only a relative bound of 1e-15 is kept here, as the class may add the squares in another
  // order.
  ExpectRelClose(A.NormFrobenius(), std::sqrt(squares), 1e-15, "Frobenius");

  const T empty;
  EXPECT_EQ(empty.NormTotal(), 0.0);
  EXPECT_EQ(empty.NormInfinity(), 0.0);
  EXPECT_EQ(empty.Norm1(), 0.0);
  EXPECT_EQ(this->Output(), "");
  EXPECT_EQ(empty.NormFrobenius(), 0.0);
  // The empty Frobenius norm still gives 0 but writes a message, unlike the other three norms.
  EXPECT_NE(this->TakeOutput(), "");
}

TYPED_TEST(TriangularTest, ExtremesWithAndWithoutPosition) {
  using T = TypeParam;
  // Stored values are -11, -22 and -12 for Right or -21 for Left.
  const T A = -1.0 * Numbered<T>(2);
  const double largest = -11, smallest = -22;
  int i = 0, j = 0;
  // With a position the scan starts from 0 at (1, 1), as if the zeros of the other triangle
  // counted.
  EXPECT_EQ(A.Max(&i, &j), 0.0);
  EXPECT_EQ(std::make_pair(i, j), std::make_pair(1, 1));
  EXPECT_EQ(A.Max(), largest);
  EXPECT_EQ(A.Min(&i, &j), smallest);
  EXPECT_EQ(std::make_pair(i, j), std::make_pair(2, 2));
  EXPECT_EQ(A.Min(), smallest);
  // The largest magnitude, 22, is in row 2.
  EXPECT_EQ(A.MaxAbs(&i), 22.0);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(A.MinAbs(&i, &j), 11.0);
  EXPECT_EQ(std::make_pair(i, j), std::make_pair(1, 1));
  EXPECT_EQ(A.MinAbs(), 11.0);
  // An empty matrix gives 0 for both extremes.
  EXPECT_EQ(T().Max(), 0.0);
  EXPECT_EQ(T().Min(), 0.0);
}

TYPED_TEST(TriangularTest, EqualityComparesBytes) {
  using T = TypeParam;
  T A = Numbered<T>(3);
  T B(A);
  EXPECT_TRUE(A == A);
  EXPECT_TRUE(A == B);
  EXPECT_FALSE(A != B);
  EXPECT_FALSE(A == Numbered<T>(2));
  A(3, 3) = 0.0;
  B(3, 3) = -0.0;
  // Bytes differ for 0.0 and -0.0, so these are unequal though == on doubles would call them
  // equal.
  EXPECT_TRUE(A != B);
  A(3, 3) = B(3, 3) = std::numeric_limits<double>::quiet_NaN();
  // Two NaNs with the same bits compare equal.
  EXPECT_TRUE(A == B);
}

// Files and print

TYPED_TEST(TriangularTest, FilesRoundTrip) {
  using T = TypeParam;
  const T A = RandomTriangle<T>(5, 11, 0.0);
  ScratchFile text("triangle.txt"), binary("triangle.bin");
  A.Save(text.Name());
  A.Save('b', binary.Name());
  // An 8-byte header, then 16 doubles, which equals Size() for order 5: 5 · 6 / 2 + 1.
  EXPECT_EQ(binary.Read().size(), 8u + 8u * 16u);

  T B(1, 1);
  int number = B.GetObjectNumber();
  B.Load('b', binary.Name());
  EXPECT_TRUE(B == A);
  // Loading into an existing matrix keeps its number; the file constructor takes a new one.
  EXPECT_EQ(B.GetObjectNumber(), number);
  T C('b', binary.Name());
  EXPECT_TRUE(C == A);
  EXPECT_GT(C.GetObjectNumber(), number);
  ScratchFile again("again.bin");
  C.Save('b', again.Name());
  // A binary round trip saves the very same bytes.
  EXPECT_EQ(again.Read(), binary.Read());

  T D(text.Name());
  B.Load(text.Name());
  for (const T *M : {&B, &D}) {
    ASSERT_EQ(M->Rows(), 5);
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) EXPECT_NEAR(M->GetValue(i, j), A.GetValue(i, j), 1e-15);
  }
  // Row i of the text holds the stored elements of row i.
  std::string content = text.Read();
  EXPECT_EQ(content.substr(0, 5), " 5 5\n");
  size_t firstLineEnd = content.find('\n', 5);
  // Each number takes 23 characters; Right's first row has 5 stored elements, Left's 1.
  EXPECT_EQ(firstLineEnd - 5, (isUpper<T> ? 5u : 1u) * 23u);

  T E;
  E.Save(text.Name());
  E.Save('b', binary.Name());
  EXPECT_EQ(text.Read(), " 0 0\n");
  // An empty matrix saves just the two zero dimensions.
  EXPECT_EQ(binary.Read(), Bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(this->Output(), "");
}

TYPED_TEST(TriangularTest, BadFilesLeaveTheMatrixAsItWas) {
  using T = TypeParam;
  const T A = Numbered<T>(2);
  const std::string classText = T::classText;
  ScratchFile file("bad.txt");
  auto ints = [](std::initializer_list<int32_t> values) {
    std::string bytes;
    // Raw int32 values in the machine's byte order, as the binary header is read.
    for (int32_t v : values) bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
    return bytes;
  };
  const std::string readText =
      isUpper<T> ? FatalText(classText + "\nCan't read FILE\n" + file.Name() + "\nFunction: Load")
                 : Error<T>("\nCan't read FILE\n", "\nFunction: Load");
  const std::string changeText = Error<T>(dimensionMessage, "\nFunction: ChangeDimensions");
  struct Case {
    const char *what;
    std::string content;
    bool binary;
    std::string text;
  };
  // 100000 and 70000 give n(n + 1)/2 beyond an int, so they fail as reads; unequal and negative
  // dimensions reach ChangeDimensions instead.
  const Case cases[] = {
      {"truncated text", " 3 3\n 1 2 3 4 5", false, readText},
      {"non-numeric text", " 2 2\n 1 x 3\n", false, readText},
      {"no dimensions", "x", false, readText},
      {"oversized dimension", " 100000 100000\n 1 2 3", false, readText},
      {"unequal dimensions", " 2 3\n 1 2 3 4 5 6", false, changeText},
      {"truncated binary", ints({2, 2, 0, 0, 0}), true, readText},
      {"overflowing binary dimension", ints({70000, 70000, 1, 2}), true, readText},
      {"largest binary dimension", ints({INT_MAX, INT_MAX, 1, 2}), true, readText},
      {"largest text dimension", " 2147483647 2147483647\n 1 2 3", false, readText},
      {"negative binary dimension", ints({-2, 3}), true, changeText},
      {"short binary header", ints({2}), true, readText},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    file.Write(c.content);
    T B = A;
    if (c.binary)
      B.Load('b', file.Name());
    else
      B.Load(file.Name());
    EXPECT_EQ(this->TakeOutput(), c.text);
    EXPECT_TRUE(B == A);
  }
  // Equal dimensions below 1 empty the matrix; a constructor refuses them.
  file.Write(" 0 0\n");
  T B = A;
  B.Load(file.Name());
  // Dimensions 0 0 empty a matrix through Load, while the file constructor refuses them.
  EXPECT_EQ(B.Rows(), 0);
  T C(file.Name());
  EXPECT_EQ(this->TakeOutput(), Error<T>(dimensionMessage, "\nConstructor: FILE"));
  file.Write(" 2 3\n 1 2 3 4 5 6");
  T D(file.Name());
  // With unequal dimensions the file constructor leaves the matrix empty, reported from
  // Initialize.
  EXPECT_EQ(D.Rows(), 0);
  EXPECT_EQ(this->TakeOutput(), Error<T>(dimensionMessage, "\nFunction: Initialize"));
}

TYPED_TEST(TriangularTest, FileOpenFailuresNameTheFile) {
  using T = TypeParam;
  // The missing directories make every open fail.
  const std::string classText = T::classText, name = "no/such/dir/file";
  const std::string open = "\nCan't open FILE\n";
  T A = Numbered<T>(2);
  A.Save(name.c_str());
  EXPECT_EQ(this->TakeOutput(), FatalText(classText + open + name + "\nFunction: Save"));
  A.Load('b', name.c_str());
  EXPECT_EQ(this->TakeOutput(), FatalText(classText + open + name + "\nFunction: Load"));
  T B('b', name.c_str());
  EXPECT_EQ(this->TakeOutput(), FatalText(classText + open + name + "\nConstructor: FILE"));
  T C(name.c_str());
  EXPECT_EQ(this->TakeOutput(),
            FatalText(classText + open + name +
                      (isUpper<T> ? "\nFunction: Constructor" : "\nConstructor: FILE")));
  // The failed load left A as it was.
  EXPECT_EQ(A, Numbered<T>(2));
}

TEST_F(RightTest, PrintWritesEveryColumn) {
  QorMatrixRight R(2, 2, 1, 2, 3);
  R.QorPrint();
  char expected[200];
  std::snprintf(expected, sizeof expected,
                "\nQorMatrixRight No.%d\nrows 2 columns 2\n%22.14e%22.14e\n%22.14e%22.14e\n",
                R.GetObjectNumber(), 1.0, 2.0, 0.0, 3.0);
  EXPECT_EQ(Output(), expected);
}

TEST_F(LeftTest, PrintWritesTheStoredElementsOnly) {
  QorMatrixLeft L(3, 3, 1, 2, 3, 4, 5, 6);
  L.QorPrint();
  char expected[300];
  std::snprintf(expected, sizeof expected,
                "\nQorMatrixLeft No.%d\nrows 3 cols 3\n %22.14le\n %22.14le %22.14le\n"
                " %22.14le %22.14le %22.14le\n",
                L.GetObjectNumber(), 1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
  EXPECT_EQ(Output(), expected);
}

}  // namespace
