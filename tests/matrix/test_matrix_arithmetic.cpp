#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/paths_and_threads.h"
#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

class MatrixArithmeticTest : public QorThreadsTest {};

const std::string matrixClass = "QorMatrix class\n";
const std::string dimensionMessage = "\nDimension check failure\n";
const double infinity = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

std::string Error(const std::string &kindAndName) {
  return FatalText(matrixClass + dimensionMessage + kindAndName);
}

std::vector<double> Elements(const QorMatrix &A) {
  std::vector<double> values;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j) values.push_back(A[i][j]);
  return values;
}

// Same shape and the same bits in every element.
bool Identical(const QorMatrix &A, const QorMatrix &B) {
  return A.Rows() == B.Rows() && A.Columns() == B.Columns() &&
         std::memcmp(A.FirstElementAddress(), B.FirstElementAddress(),
                     sizeof(double) * A.Rows() * A.Columns()) == 0;
}

QorMatrix Transposed(const QorMatrix &A) {
  QorMatrix T(A.Columns(), A.Rows());
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j) T[j][i] = A[i][j];
  return T;
}

// Uniform in (-1, 1), about a third of the elements 0.
QorMatrix Random(int rows, int columns, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  QorMatrix A(rows, columns);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) {
      double x = uniform(generator);
      A[i][j] = std::fabs(x) < 0.33 ? 0.0 : x;
    }
  return A;
}

// The product by its definition, an exact oracle in double: C(i, j) starts at 0 and receives
// A(i, l) B(l, j) for l = 1, 2, ... in turn, the terms with A(i, l) == 0 left out unless
// everyTerm (the plain sums of the in-place routines). Skipped or not, a zero of A times a
// finite element adds a zero that changes no bit; an infinite or NaN one makes NaN.
QorMatrix OrderedProduct(const QorMatrix &A, const QorMatrix &B, bool everyTerm = false) {
  QorMatrix C(A.Rows(), B.Columns());
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= B.Columns(); ++j)
      for (int l = 1; l <= A.Columns(); ++l)
        if (everyTerm || A[i][l] != 0.0) C[i][j] += B[l][j] * A[i][l];
  return C;
}

bool HoldsNonFinite(const QorMatrix &M) {
  for (double x : Elements(M))
    if (!std::isfinite(x)) return true;
  return false;
}

// The products' rule for NaNs: where an input held an infinity or NaN, every NaN of the product
// is the one quiet NaN; with finite inputs a NaN is left as the sums made it.
QorMatrix WithOneQuietNaN(QorMatrix C, std::initializer_list<const QorMatrix *> inputs) {
  if (std::none_of(inputs.begin(), inputs.end(),
                   [](const QorMatrix *M) { return HoldsNonFinite(*M); }))
    return C;
  for (int i = 1; i <= C.Rows(); ++i)
    for (int j = 1; j <= C.Columns(); ++j)
      if (std::isnan(C[i][j])) C[i][j] = nan;
  return C;
}

// The same sums in long double, for an independent check of the value.
void ExpectCloseToExactProduct(const QorMatrix &C, const QorMatrix &A, const QorMatrix &B,
                               const std::string &what) {
  ASSERT_EQ(C.Rows(), A.Rows()) << what;
  ASSERT_EQ(C.Columns(), B.Columns()) << what;
  const double eps = std::numeric_limits<double>::epsilon();
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= B.Columns(); ++j) {
      long double sum = 0, magnitude = 0;
      for (int l = 1; l <= A.Columns(); ++l) {
        sum += static_cast<long double>(A[i][l]) * B[l][j];
        magnitude += std::fabs(static_cast<long double>(A[i][l]) * B[l][j]);
      }
      ASSERT_LE(std::fabs(C[i][j] - sum), A.Columns() * eps * magnitude)
          << what << " (" << i << ", " << j << ")";
    }
}

struct Sizes {
  int r, m, c;
};

// Rectangular and square, single rows and columns, and sizes past the kernels' tiles.
const Sizes productSizes[] = {{1, 1, 1}, {3, 4, 2},     {1, 7, 5},   {6, 1, 3},
                              {5, 5, 5}, {9, 300, 600}, {40, 33, 17}, {65, 257, 63}};

// Each operation that computes A B (A r x m, B m x c), the factors handed to it transposed where
// it takes them so, and the value by the order it fixes: the dense kernel's, which leaves out
// the terms with a zero of the factor it takes its coefficients from.
struct ProductForm {
  const char *what;
  QorMatrix (*run)(const QorMatrix &A, const QorMatrix &B);
  QorMatrix (*oracle)(const QorMatrix &A, const QorMatrix &B);
};

QorMatrix SkippingZerosOfA(const QorMatrix &A, const QorMatrix &B) { return OrderedProduct(A, B); }

const ProductForm productForms[] = {
    {"Product(A, B, &C)",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C(2, 2);
       Product(A, B, &C);
       return C;
     },
     SkippingZerosOfA},
    {"A * B", [](const QorMatrix &A, const QorMatrix &B) { return A * B; }, SkippingZerosOfA},
    {"Product(&A, B)",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C(A);
       Product(&C, B);
       return C;
     },
     SkippingZerosOfA},
    {"Product(A, &B)",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C(B);
       Product(A, &C);
       return C;
     },
     SkippingZerosOfA},
    // A square B: every row of A by plain sums.
    {"A *= B",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C(A);
       C *= B;
       return C;
     },
     [](const QorMatrix &A, const QorMatrix &B) {
       return OrderedProduct(A, B, B.Rows() == B.Columns());
     }},
    {"TProduct(At, B, &C)",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C;
       TProduct(Transposed(A), B, &C);
       return C;
     },
     SkippingZerosOfA},
    {"TProduct(At, B)",
     [](const QorMatrix &A, const QorMatrix &B) { return TProduct(Transposed(A), B); },
     SkippingZerosOfA},
    {"TProduct(&At, B)",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C = Transposed(A);
       TProduct(&C, B);
       return C;
     },
     SkippingZerosOfA},
    {"TProduct(At, &B)",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C(B);
       TProduct(Transposed(A), &C);
       return C;
     },
     SkippingZerosOfA},
    {"At %= B",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C = Transposed(A);
       C %= B;
       return C;
     },
     SkippingZerosOfA},
    {"ProductT(A, Bt, &C)",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C;
       ProductT(A, Transposed(B), &C);
       return C;
     },
     SkippingZerosOfA},
    {"ProductT(&A, Bt)",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C(A);
       ProductT(&C, Transposed(B));
       return C;
     },
     SkippingZerosOfA},
    {"ProductT(A, &Bt)",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C = Transposed(B);
       ProductT(A, &C);
       return C;
     },
     SkippingZerosOfA},
    // (B^T A^T)^T: the coefficients are B's.
    {"TProductT(At, Bt, &C)",
     [](const QorMatrix &A, const QorMatrix &B) {
       QorMatrix C;
       TProductT(Transposed(A), Transposed(B), &C);
       return C;
     },
     [](const QorMatrix &A, const QorMatrix &B) {
       return Transposed(OrderedProduct(Transposed(B), Transposed(A)));
     }},
};

// The products of one matrix X with itself, and their values by the order each fixes: the
// in-place routines for a square X, and those of X X^T for any X, add every term.
struct SelfProductForm {
  const char *what;
  bool squareOnly;
  void (*run)(QorMatrix *X);
  QorMatrix (*oracle)(const QorMatrix &X);
};

bool Square(const QorMatrix &X) { return X.Rows() == X.Columns(); }

QorMatrix Gram(const QorMatrix &X) { return OrderedProduct(Transposed(X), X, Square(X)); }

QorMatrix Outer(const QorMatrix &X) { return OrderedProduct(X, Transposed(X), true); }

QorMatrix SquareOf(const QorMatrix &X) { return OrderedProduct(X, X); }

const SelfProductForm selfProductForms[] = {
    {"Product(&X)", true, [](QorMatrix *X) { Product(X); }, SquareOf},
    {"X *= X", true, [](QorMatrix *X) { *X *= *X; }, SquareOf},
    {"TProduct(&X)", false, [](QorMatrix *X) { TProduct(X); }, Gram},
    {"X %= copy of X", false, [](QorMatrix *X) { *X %= QorMatrix(*X); }, Gram},
    {"ProductT(&X)", false, [](QorMatrix *X) { ProductT(X); }, Outer},
    {"ProductT(&X, copy of X)", false, [](QorMatrix *X) { ProductT(X, QorMatrix(*X)); }, Outer},
};

TEST_F(MatrixArithmeticTest, EveryProductFormMatchesTheDefinition) {
  unsigned seed = 1;
  for (const Sizes &s : productSizes) {
    const QorMatrix A = Random(s.r, s.m, seed++), B = Random(s.m, s.c, seed++);
    const QorMatrix expected = OrderedProduct(A, B);
    ExpectCloseToExactProduct(expected, A, B, "the oracle");
    for (const ProductForm &f : productForms) {
      const std::string what = std::string(f.what) + " " + std::to_string(s.r) + "x" +
                               std::to_string(s.m) + "x" + std::to_string(s.c);
      EXPECT_TRUE(Identical(f.run(A, B), expected)) << what;
    }
  }
  EXPECT_EQ(TakeOutput(), "");
}

// A^T A and A A^T of one matrix: the in-place square routines, the rectangular ones and the
// operator with a copy of equal bytes all give the definition's value.
TEST_F(MatrixArithmeticTest, ProductsOfAMatrixWithItselfMatchTheDefinition) {
  unsigned seed = 100;
  for (auto [rows, columns] : {std::pair{1, 1}, {4, 4}, {7, 3}, {3, 7}, {30, 30}}) {
    const QorMatrix A = Random(rows, columns, seed++);
    for (const SelfProductForm &f : selfProductForms) {
      if (f.squareOnly && !Square(A)) continue;
      QorMatrix C(A);
      f.run(&C);
      EXPECT_TRUE(Identical(C, f.oracle(A))) << f.what << " " << rows << "x" << columns;
    }
  }
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixArithmeticTest, ResultsThatAreInputsGetTheValueOfADistinctResult) {
  const QorMatrix A0(2, 2, 1, -2, 3, 0.5), B0(2, 2, 2, 1, -1, 4);
  const QorMatrix R0(2, 3, 1, 2, 3, 4, 5, 6);
  struct Case {
    const char *what;
    std::function<void(QorMatrix &A, QorMatrix &B)> run;
    bool intoA;  // the result is in A, else in B
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"Sum(A, A, &A)", [](QorMatrix &A, QorMatrix &) { Sum(A, A, &A); }, true, {2, -4, 6, 1}},
      {"A += A", [](QorMatrix &A, QorMatrix &) { A += A; }, true, {2, -4, 6, 1}},
      {"Sum(A, B, &B)", [](QorMatrix &A, QorMatrix &B) { Sum(A, B, &B); }, false, {3, -1, 2, 4.5}},
      {"Difference(A, A, &A)",
       [](QorMatrix &A, QorMatrix &) { Difference(A, A, &A); },
       true,
       {0, 0, 0, 0}},
      {"A -= A", [](QorMatrix &A, QorMatrix &) { A -= A; }, true, {0, 0, 0, 0}},
      {"Difference(A, B, &B)",
       [](QorMatrix &A, QorMatrix &B) { Difference(A, B, &B); },
       false,
       {-1, -3, 4, -3.5}},
      {"Difference(A, B, &A)",
       [](QorMatrix &A, QorMatrix &B) { Difference(A, B, &A); },
       true,
       {-1, -3, 4, -3.5}},
      {"Difference(A, &B)",
       [](QorMatrix &A, QorMatrix &B) { Difference(A, &B); },
       false,
       {-1, -3, 4, -3.5}},
      {"Negation(A, &A)",
       [](QorMatrix &A, QorMatrix &) { Negation(A, &A); },
       true,
       {-1, 2, -3, -0.5}},
      {"Product(2, A, &A)",
       [](QorMatrix &A, QorMatrix &) { Product(2, A, &A); },
       true,
       {2, -4, 6, 1}},
      {"Division(A, 4, &A)",
       [](QorMatrix &A, QorMatrix &) { Division(A, 4, &A); },
       true,
       {0.25, -0.5, 0.75, 0.125}},
      {"ElementByElementProduct(A, A, &A)",
       [](QorMatrix &A, QorMatrix &) { ElementByElementProduct(A, A, &A); },
       true,
       {1, 4, 9, 0.25}},
      {"ElementByElementProduct(A, B, &B)",
       [](QorMatrix &A, QorMatrix &B) { ElementByElementProduct(A, B, &B); },
       false,
       {2, -2, -3, 2}},
      // A B = (1*2 - 2*-1, 1*1 - 2*4; 3*2 + 0.5*-1, 3*1 + 0.5*4) = (4, -7; 5.5, 5).
      {"Product(A, B, &A)",
       [](QorMatrix &A, QorMatrix &B) { Product(A, B, &A); },
       true,
       {4, -7, 5.5, 5}},
      {"Product(A, B, &B)",
       [](QorMatrix &A, QorMatrix &B) { Product(A, B, &B); },
       false,
       {4, -7, 5.5, 5}},
      {"A *= B", [](QorMatrix &A, QorMatrix &B) { A *= B; }, true, {4, -7, 5.5, 5}},
      // A A = (1 - 6, -2 - 1; 3 + 1.5, -6 + 0.25).
      {"A *= A", [](QorMatrix &A, QorMatrix &) { A *= A; }, true, {-5, -3, 4.5, -5.75}},
      // A^T A = (1 + 9, -2 + 1.5; -2 + 1.5, 4 + 0.25).
      {"A %= A", [](QorMatrix &A, QorMatrix &) { A %= A; }, true, {10, -0.5, -0.5, 4.25}},
      {"TProduct(A, A, &A)",
       [](QorMatrix &A, QorMatrix &) { TProduct(A, A, &A); },
       true,
       {10, -0.5, -0.5, 4.25}},
      // A A^T = (1 + 4, 3 - 1; 3 - 1, 9 + 0.25).
      {"ProductT(&A, A)",
       [](QorMatrix &A, QorMatrix &) { ProductT(&A, A); },
       true,
       {5, 2, 2, 9.25}},
      {"ProductT(A, A, &A)",
       [](QorMatrix &A, QorMatrix &) { ProductT(A, A, &A); },
       true,
       {5, 2, 2, 9.25}},
      // (A^T B^T) = (B A)^T; B A = (2 + 3, -4 + 0.5; -1 + 12, 2 + 2) = (5, -3.5; 11, 4).
      {"TProductT(A, B, &B)",
       [](QorMatrix &A, QorMatrix &B) { TProductT(A, B, &B); },
       false,
       {5, 11, -3.5, 4}},
  };
  for (const Case &c : cases) {
    QorMatrix A(A0), B(B0);
    const int numberA = A.GetObjectNumber(), numberB = B.GetObjectNumber();
    c.run(A, B);
    EXPECT_EQ(Elements(c.intoA ? A : B), c.expected) << c.what;
    EXPECT_EQ(Elements(c.intoA ? B : A), Elements(c.intoA ? B0 : A0)) << c.what;
    EXPECT_EQ(A.GetObjectNumber(), numberA) << c.what;
    EXPECT_EQ(B.GetObjectNumber(), numberB) << c.what;
  }
  // A rectangular B makes a result of another shape in A, which keeps its number.
  QorMatrix A(A0);
  const int number = A.GetObjectNumber();
  Product(A, R0, &A);
  EXPECT_EQ(Elements(A), (std::vector<double>{-7, -8, -9, 5, 8.5, 12}));
  EXPECT_EQ(A.GetObjectNumber(), number);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixArithmeticTest, ElementOperationsAndOperatorsGiveExactValues) {
  const QorMatrix A(2, 3, 1, 2, 3, 4, 5, 6), B(2, 3, 0.5, -1, 2, 0, 3, -6);
  struct Case {
    const char *what;
    std::function<QorMatrix()> run;
    int rows, columns;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"A + B", [&] { return A + B; }, 2, 3, {1.5, 1, 5, 4, 8, 0}},
      {"A - B", [&] { return A - B; }, 2, 3, {0.5, 3, 1, 4, 2, 12}},
      {"-A", [&] { return -A; }, 2, 3, {-1, -2, -3, -4, -5, -6}},
      {"2 * A", [&] { return 2 * A; }, 2, 3, {2, 4, 6, 8, 10, 12}},
      {"A / 8", [&] { return A / 8; }, 2, 3, {0.125, 0.25, 0.375, 0.5, 0.625, 0.75}},
      {"Sum(B, &A)",
       [&] {
         QorMatrix C(A);
         Sum(B, &C);
         return C;
       },
       2,
       3,
       {1.5, 1, 5, 4, 8, 0}},
      {"Sum(&A, B)",
       [&] {
         QorMatrix C(A);
         Sum(&C, B);
         return C;
       },
       2,
       3,
       {1.5, 1, 5, 4, 8, 0}},
      {"Difference(&A, B)",
       [&] {
         QorMatrix C(A);
         Difference(&C, B);
         return C;
       },
       2,
       3,
       {0.5, 3, 1, 4, 2, 12}},
      {"Product(2, &A)",
       [&] {
         QorMatrix C(A);
         Product(2, &C);
         return C;
       },
       2,
       3,
       {2, 4, 6, 8, 10, 12}},
      {"A *= -1",
       [&] {
         QorMatrix C(A);
         C *= -1;
         return C;
       },
       2,
       3,
       {-1, -2, -3, -4, -5, -6}},
      {"Division(&A, 2)",
       [&] {
         QorMatrix C(A);
         Division(&C, 2);
         return C;
       },
       2,
       3,
       {0.5, 1, 1.5, 2, 2.5, 3}},
      {"ElementByElementProduct",
       [&] {
         QorMatrix C;
         ElementByElementProduct(A, B, &C);
         return C;
       },
       2,
       3,
       {0.5, -2, 6, 0, 15, -36}},
      {"2 x 3 && 1 x 3",
       [&] { return A && QorMatrix(1, 3, 7, 8, 9); },
       3,
       3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"2 x 3 || 2 x 1",
       [&] { return A || QorMatrix(2, 1, 7, 8); },
       2,
       4,
       {1, 2, 3, 7, 4, 5, 6, 8}},
      {"ScaleRows",
       [&] {
         QorMatrix C(A);
         C.ScaleRows(QorVector(2, 2, -1));
         return C;
       },
       2,
       3,
       {2, 4, 6, -4, -5, -6}},
      {"ScaleColumns",
       [&] {
         QorMatrix C(A);
         C.ScaleColumns(QorVector(3, 1, 0, 0.5));
         return C;
       },
       2,
       3,
       {1, 0, 1.5, 4, 0, 3}},
  };
  for (const Case &c : cases) {
    const QorMatrix C = c.run();
    EXPECT_EQ(C.Rows(), c.rows) << c.what;
    EXPECT_EQ(C.Columns(), c.columns) << c.what;
    EXPECT_EQ(Elements(C), c.expected) << c.what;
  }
  QorVector v(9);
  A.ProductForSelectedRow(2, 0.5, &v);
  EXPECT_EQ(v, QorVector(3, 2, 2.5, 3));
  A.ProductForSelectedColumn(3, -2, &v);
  EXPECT_EQ(v, QorVector(2, -6, -12));
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixArithmeticTest, AReturnedMatrixKeepsTheNumberItWasMadeWith) {
  const QorMatrix A(2, 2, 1, 2, 3, 4), B(2, 2, 1, 0, 0, 1);
  const int created = QorMatrix::createdObjects;
  QorMatrix C = A * B;
  EXPECT_EQ(QorMatrix::createdObjects, created + 1);
  EXPECT_EQ(C.GetObjectNumber(), created + 1);
  QorMatrix D(3, 3);
  const int number = D.GetObjectNumber();
  D = A + B;
  EXPECT_EQ(D.GetObjectNumber(), number);
  EXPECT_EQ(Elements(D), (std::vector<double>{2, 2, 3, 5}));
  EXPECT_EQ(Elements(C), Elements(A));
}

TEST_F(MatrixArithmeticTest, MismatchedDimensionsAreReportedAndLeaveTheResultAlone) {
  const QorMatrix A(2, 3), B(3, 2), S(2, 2);
  const std::string op = "\nOperator: ", function = "\nFunction: ";
  struct Case {
    const char *what;
    std::function<void(QorMatrix *)> run;
    std::string text;
  };
  const Case cases[] = {
      {"+=", [&](QorMatrix *C) { *C += B; }, Error(op + "+=")},
      {"-=", [&](QorMatrix *C) { *C -= B; }, Error(op + "-=")},
      {"Sum", [&](QorMatrix *C) { Sum(A, B, C); }, Error(function + "Sum")},
      {"Difference", [&](QorMatrix *C) { Difference(A, B, C); }, Error(function + "Difference")},
      {"Difference(A, &B)", [&](QorMatrix *C) { Difference(B, C); },
       Error(function + "Difference")},
      {"ElementByElementProduct", [&](QorMatrix *C) { ElementByElementProduct(A, B, C); },
       Error(function + "ElementByElementProduct")},
      {"&&", [&](QorMatrix *) { EXPECT_EQ((A && B).Rows(), 0); }, Error(op + "&&")},
      {"||", [&](QorMatrix *) { EXPECT_EQ((A || B).Rows(), 0); }, Error(op + "||")},
      {"Product", [&](QorMatrix *C) { Product(A, A, C); }, Error(op + "Product")},
      {"S * B", [&](QorMatrix *) { EXPECT_EQ((S * B).Rows(), 0); }, Error(op + "Product")},
      {"TProduct", [&](QorMatrix *C) { TProduct(A, B, C); }, Error(op + "TProduct")},
      {"*=", [&](QorMatrix *C) { *C *= B; }, Error(op + "*=")},
      {"%=", [&](QorMatrix *C) { *C %= B; }, Error(op + "%=")},
      {"ProductT(A, B, &C)", [&](QorMatrix *C) { ProductT(A, B, C); }, Error(op + "Product")},
      {"ProductT(&C, A)", [&](QorMatrix *C) { ProductT(C, A); },
       FatalText(matrixClass + dimensionMessage + " ProductT")},
      {"ProductT(A, &C)", [&](QorMatrix *C) { ProductT(A, C); },
       FatalText(matrixClass + dimensionMessage + " ProductT")},
      {"TProductT", [&](QorMatrix *C) { TProductT(S, A, C); }, Error(op + "Product")},
      {"ScaleRows", [&](QorMatrix *C) { C->ScaleRows(QorVector(3)); }, Error(function)},
      {"ScaleColumns", [&](QorMatrix *C) { C->ScaleColumns(QorVector(3)); }, Error(function)},
      {"Division by 0", [&](QorMatrix *C) { Division(A, 0.0, C); }, FatalText("Division with 0.")},
      {"/= 0", [&](QorMatrix *C) { *C /= 0.0; }, FatalText("Division with 0.")},
  };
  for (const Case &c : cases) {
    QorMatrix C(2, 2, 1, 2, 3, 4);
    c.run(&C);
    EXPECT_EQ(Elements(C), (std::vector<double>{1, 2, 3, 4})) << c.what;
    EXPECT_EQ(TakeOutput(), c.text) << c.what;
  }
  QorVector v(2, 5, 6);
  A.ProductForSelectedRow(3, 1.0, &v);
  EXPECT_EQ(TakeOutput(), Error(function + "ProductForSelectedRow"));
  A.ProductForSelectedColumn(0, 1.0, &v);
  EXPECT_EQ(TakeOutput(), Error(function + "ProductForSelectedColumn"));
  EXPECT_EQ(v, QorVector(2, 5, 6));
}

// Every path and thread count adds each element's terms in the same order, so the products
// agree bit for bit. B has about 23 % non-zeros: with few threads the products take the
// sparse-index path (0.6 / T and 0.4 / T above that), with more the dense one.
TEST_F(MatrixArithmeticTest, ProductsAreBitwiseEqualOverPathsAndThreadCounts) {
  const Sizes sizes[] = {{3, 20, 9}, {23, 17, 600}, {64, 150, 40}};
  unsigned seed = 7;
  for (const Sizes &s : sizes) {
    const QorMatrix A = Random(s.r, s.m, seed++);
    QorMatrix B = Random(s.m, s.c, seed++);
    for (int l = 1; l <= s.m; ++l)
      for (int j = 1; j <= s.c; ++j)
        if ((7 * l + 3 * j) % 20 >= 7) B[l][j] = 0.0;
    const QorMatrix product = OrderedProduct(A, B);
    const QorMatrix transposedProduct = OrderedProduct(Transposed(A), Random(s.r, s.c, seed));
    const QorMatrix right = Random(s.r, s.c, seed++);
    for (int parallel : {0, 1})
      for (int threads : {1, 2, 3, 8}) {
        qorParallel = parallel;
        omp_set_num_threads(threads);
        QorMatrix C, D;
        Product(A, B, &C);
        TProduct(A, right, &D);
        EXPECT_TRUE(Identical(C, product)) << "Product " << parallel << " " << threads;
        EXPECT_TRUE(Identical(D, transposedProduct)) << "TProduct " << parallel << " " << threads;
        TProduct(Transposed(A), B, &D);
        EXPECT_TRUE(Identical(D, product)) << "TProduct, sparse B " << parallel << " " << threads;
      }
  }
  EXPECT_EQ(TakeOutput(), "");
}

// With the 100 x 100 identity (100 non-zeros) the product takes the sparse-index path below 60
// threads, the dense one from 60; on both an infinity of the left factor meets B's zeros (NaN)
// as the dense order has it.
TEST_F(MatrixArithmeticTest, EitherSideOfThePathThresholdGivesTheSameMatrix) {
  QorMatrix A(1, 100), I(100, 100);
  for (int l = 1; l <= 100; ++l) {
    A[1][l] = 1.0;
    I[l][l] = 1.0;
  }
  A[1][1] = infinity;
  const QorMatrix ordered = OrderedProduct(A, I);
  EXPECT_EQ(ordered[1][1], infinity);
  EXPECT_TRUE(std::isnan(ordered[1][2]));
  const QorMatrix expected = WithOneQuietNaN(ordered, {&A, &I});
  struct Case {
    int parallel, threads;
  };
  for (const Case &c : {Case{0, 64}, Case{1, 59}, Case{1, 60}}) {
    qorParallel = c.parallel;
    omp_set_num_threads(c.threads);
    QorMatrix C;
    Product(A, I, &C);
    EXPECT_TRUE(Identical(C, expected)) << c.parallel << " " << c.threads;
  }
  // A^T B: sparse below 0.4 x 100 x 100 / T = 100 non-zeros, that is below 40 threads.
  const QorMatrix At = Transposed(A);
  for (int threads : {39, 40}) {
    omp_set_num_threads(threads);
    QorMatrix C;
    TProduct(At, I, &C);
    EXPECT_TRUE(Identical(C, expected)) << "TProduct " << threads;
  }
}

// Infinite and NaN factors

class MatrixProductPathsTest : public QorThreadsTest {};

// Every product form of A B, and every product of A and of B with itself, against the value by
// the order the form fixes and the rule for NaNs, bit for bit: which of two NaNs a sum keeps is
// the machine code's choice (IEEE 754 leaves the operand order open), and the rule fixes it.
void ExpectEveryFormGivesItsOrdersBits(const QorMatrix &A, const QorMatrix &B,
                                       const std::string &what) {
  for (const ProductForm &f : productForms)
    EXPECT_TRUE(Identical(f.run(A, B), WithOneQuietNaN(f.oracle(A, B), {&A, &B})))
        << f.what << ", " << what;
  for (const QorMatrix *X : {&A, &B})
    for (const SelfProductForm &f : selfProductForms) {
      if (f.squareOnly && !Square(*X)) continue;
      QorMatrix C(*X);
      f.run(&C);
      EXPECT_TRUE(Identical(C, WithOneQuietNaN(f.oracle(*X), {X})))
          << f.what << (X == &A ? " A" : " B") << ", " << what;
    }
}

// (inf 1; 1 1) I: the serial branch takes the sparse-index path (2 non-zeros, under
// 4 x 0.6), two threads or more the dense kernel; on both 0 x inf makes C(1, 2) NaN.
TEST_F(MatrixProductPathsTest, AnInfinityTimesAZeroOfTheIdentityIsNaNOnEveryPath) {
  const QorMatrix A(2, 2, infinity, 1, 1, 1), I(2, 2, 1, 0, 0, 1);
  auto check = [&](const std::string &where) {
    QorMatrix C;
    Product(A, I, &C);
    EXPECT_EQ(C[1][1], infinity) << where;
    EXPECT_TRUE(SameBits(C[1][2], nan)) << where;
    EXPECT_EQ(C[2][1], 1.0) << where;
    EXPECT_EQ(C[2][2], 1.0) << where;
    ExpectEveryFormGivesItsOrdersBits(A, I, where);
  };
  OnEveryPathAndThreadCount(check);
  omp_set_num_threads(4);
  check(" threads 4 parallel 1");
  EXPECT_EQ(TakeOutput(), "");
}

struct Placement {
  int row, column;
  double value;
};

QorMatrix With(QorMatrix M, std::initializer_list<Placement> placements) {
  for (const Placement &p : placements) M[p.row][p.column] = p.value;
  return M;
}

int NonZeros(const QorMatrix &M) {
  int count = 0;
  for (double x : Elements(M)) count += x != 0.0;
  return count;
}

struct NonFiniteCase {
  std::string what;
  QorMatrix A, B;
};

// 32 x 32 ones with A(1, 1) infinite, times the identity with rows 1 and 2 filled from column 3
// on and B(2, 2) NaN: in C(1, 2) the processor's NaN of inf x B(1, 2) = inf x 0 meets B's own
// NaN, and which one the sum kept changed with the path.
NonFiniteCase InfinityTimesZeroMeetsANaN() {
  QorMatrix A(32, 32), B(32, 32);
  for (int i = 1; i <= 32; ++i)
    for (int j = 1; j <= 32; ++j) {
      A[i][j] = 1.0;
      B[i][j] = i == j || (i <= 2 && j >= 3) ? 1.0 : 0.0;
    }
  return {"an infinity times 0 meets a NaN", With(A, {{1, 1, infinity}}), With(B, {{2, 2, nan}})};
}

// Small factors whose rows of B hold zeros under every placement in A (B also square, for the
// in-place A *= B), finite factors whose sum overflows to inf - inf, and a pair large enough for
// the packed kernel.
std::vector<NonFiniteCase> NonFiniteCases() {
  const QorMatrix A(4, 4, 2, 1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 3, 0, -2, 0, 1);
  const QorMatrix B(4, 5, 1, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 4);
  const QorMatrix squareB(4, 4, 1, 0, 0, 2, 0, 0, 3, 0, 0, -1, 0, 0, 0, 0, 0, 4);
  const double minusNaN = -nan;
  std::vector<NonFiniteCase> cases = {
      {"inf in A", With(A, {{1, 1, infinity}}), B},
      {"-inf in A over a row of B with one non-zero", With(A, {{2, 3, -infinity}}), B},
      {"NaN in A", With(A, {{3, 4, nan}}), B},
      {"-NaN in A, NaN in B", With(A, {{1, 2, minusNaN}}), With(B, {{4, 5, nan}})},
      {"inf and -inf in one row of A", With(A, {{1, 2, infinity}, {1, 4, -infinity}}), B},
      {"NaN and inf in one row of A", With(A, {{4, 2, nan}, {4, 4, infinity}}), B},
      {"inf in B under zeros of A", A, With(B, {{3, 2, infinity}})},
      {"NaN and -inf in B", A, With(B, {{1, 1, nan}, {2, 3, -infinity}})},
      {"inf and -inf in one column of B", A, With(B, {{1, 1, infinity}, {2, 1, -infinity}})},
      {"inf in both", With(A, {{3, 1, infinity}}), With(B, {{1, 1, -infinity}})},
      {"inf in A, B square", With(A, {{2, 4, infinity}}), squareB},
      {"-inf in a square B", A, With(squareB, {{2, 3, -infinity}})},
      {"NaN in a square B", A, With(squareB, {{4, 1, nan}})},
      {"finite, 1e308 x 10 - 1e308 x 10", With(A, {{1, 1, 1e308}, {1, 2, 1e308}}),
       With(B, {{1, 1, 10}, {2, 1, -10}})},
      {"-0 for the zeros of both, A negated",
       [&] {
         QorMatrix M = A;
         for (int i = 1; i <= 4; ++i)
           for (int j = 1; j <= 4; ++j) M[i][j] = -M[i][j];
         return M;
       }(),
       [&] {
         QorMatrix M = B;
         for (int i = 1; i <= 4; ++i)
           for (int j = 1; j <= 5; ++j)
             if (M[i][j] == 0.0) M[i][j] = -0.0;
         return M;
       }()},
  };
  QorMatrix large = RandomRectangularMatrix(40, 50, 31);
  QorMatrix sparse = RandomSparseMatrix(50, 60, 0.25, 32);
  cases.push_back({"40 x 50 x 60", With(large, {{3, 7, infinity}, {17, 20, nan}, {33, 1, -infinity}}),
                   With(sparse, {{5, 5, infinity}, {9, 40, nan}})});
  cases.push_back(InfinityTimesZeroMeetsANaN());
  return cases;
}

// Each B has fewer non-zeros than 0.4 x its size, so that one thread takes the sparse-index path
// for A B and A^T B, and at least 0.6 / 8 of its size, so that eight take the dense kernel.
TEST_F(MatrixProductPathsTest, InfinitiesNaNsAndNegativeZerosGiveTheDenseOrdersBitsOnEveryPath) {
  const std::vector<NonFiniteCase> cases = NonFiniteCases();
  for (const NonFiniteCase &c : cases) {
    const double size = c.B.Rows() * c.B.Columns();
    ASSERT_LT(NonZeros(c.B), 0.4 * size) << c.what;
    ASSERT_GE(NonZeros(c.B), 0.6 * size / 8) << c.what;
  }
  OnEveryPathAndThreadCount([&](const std::string &where) {
    for (const NonFiniteCase &c : cases) ExpectEveryFormGivesItsOrdersBits(c.A, c.B, c.what + where);
  });
  EXPECT_EQ(TakeOutput(), "");
}

// The element where the processor's NaN and an input's NaN meet is the one quiet NaN in every
// form, on the sparse-index path (up to 3 threads) and on the dense kernel (8) alike.
TEST_F(MatrixProductPathsTest, ANaNMeetingTheProcessorsNaNIsTheQuietNaNOnEveryPath) {
  const NonFiniteCase c = InfinityTimesZeroMeetsANaN();
  ASSERT_GT(0.4 * 32 * 32 / 3, NonZeros(c.B));
  ASSERT_LE(0.6 * 32 * 32 / 8, NonZeros(c.B));
  OnEveryPathAndThreadCount([&](const std::string &where) {
    for (const ProductForm &f : productForms)
      EXPECT_TRUE(SameBits(f.run(c.A, c.B)[1][2], nan)) << f.what << where;
  });
  EXPECT_EQ(TakeOutput(), "");
}

// Products with an inverse

// A random matrix made safely regular by a heavy diagonal.
QorMatrix Regular(int n, unsigned seed) {
  QorMatrix A = Random(n, n, seed);
  for (int i = 1; i <= n; ++i) A[i][i] += 4.0;
  return A;
}

double MaxAbs(const QorMatrix &A) {
  double largest = 0.0;
  for (double x : Elements(A)) largest = std::max(largest, std::fabs(x));
  return largest;
}

// ||M X - R|| / (||M|| ||X|| n eps), in the largest-element norm, with M X formed in long double.
double ScaledResidual(const QorMatrix &M, const QorMatrix &X, const QorMatrix &R) {
  EXPECT_EQ(M.Rows(), R.Rows());
  EXPECT_EQ(X.Columns(), R.Columns());
  double worst = 0.0;
  for (int i = 1; i <= M.Rows(); ++i)
    for (int j = 1; j <= X.Columns(); ++j) {
      long double sum = 0;
      for (int l = 1; l <= M.Columns(); ++l) sum += static_cast<long double>(M[i][l]) * X[l][j];
      worst = std::max(worst, static_cast<double>(std::fabs(sum - R[i][j])));
    }
  return worst / (MaxAbs(M) * MaxAbs(X) * M.Columns() * std::numeric_limits<double>::epsilon());
}

using InverseForm3 = void (*)(const QorMatrix &, const QorMatrix &, QorMatrix *);
using InverseFormA = void (*)(QorMatrix *, const QorMatrix &);
using InverseFormB = void (*)(const QorMatrix &, QorMatrix *);

struct InverseFamily {
  const char *name;
  InverseForm3 into;
  InverseFormA intoFirst;
  InverseFormB intoSecond;
  bool inverseOfFirst;     // A is inverted (n x n, B is n x k), else B (A is k x n)
  bool transposedOperand;  // the other factor enters transposed (its shape is swapped)
  // The residual: for each family, M X = R with M and R formed from A and B.
  std::function<double(const QorMatrix &A, const QorMatrix &B, const QorMatrix &X)> residual;
};

const InverseFamily inverseFamilies[] = {
    {"IProduct", IProduct, IProduct, IProduct, true, false,
     [](const QorMatrix &A, const QorMatrix &B, const QorMatrix &X) {
       return ScaledResidual(A, X, B);  // A X = B
     }},
    {"ITProduct", ITProduct, ITProduct, ITProduct, true, false,
     [](const QorMatrix &A, const QorMatrix &B, const QorMatrix &X) {
       return ScaledResidual(Transposed(A), X, B);  // A^T X = B
     }},
    {"ProductI", ProductI, ProductI, ProductI, false, false,
     [](const QorMatrix &A, const QorMatrix &B, const QorMatrix &X) {
       return ScaledResidual(Transposed(B), Transposed(X), Transposed(A));  // X B = A
     }},
    {"ProductIT", ProductIT, ProductIT, ProductIT, false, false,
     [](const QorMatrix &A, const QorMatrix &B, const QorMatrix &X) {
       return ScaledResidual(B, Transposed(X), Transposed(A));  // X B^T = A
     }},
    {"IProductT", IProductT, IProductT, IProductT, true, true,
     [](const QorMatrix &A, const QorMatrix &B, const QorMatrix &X) {
       return ScaledResidual(A, X, Transposed(B));  // A X = B^T
     }},
    {"TProductI", TProductI, TProductI, TProductI, false, true,
     [](const QorMatrix &A, const QorMatrix &B, const QorMatrix &X) {
       return ScaledResidual(Transposed(B), Transposed(X), A);  // X B = A^T
     }},
};

// The factors of a family for order n and k other rows or columns.
std::pair<QorMatrix, QorMatrix> InverseFactors(const InverseFamily &f, int n, int k,
                                               unsigned seed) {
  QorMatrix inverted = Regular(n, seed);
  QorMatrix other =
      f.transposedOperand == f.inverseOfFirst ? Random(k, n, seed + 1) : Random(n, k, seed + 1);
  if (f.inverseOfFirst) return {inverted, other};
  return {other, inverted};
}

TEST_F(MatrixArithmeticTest, InverseProductsLeaveSmallResidualsInEachOfTheirForms) {
  unsigned seed = 300;
  for (const InverseFamily &f : inverseFamilies)
    for (auto [n, k] : {std::pair{1, 1}, {2, 3}, {5, 1}, {6, 6}, {12, 4}}) {
      const auto [A, B] = InverseFactors(f, n, k, seed);
      seed += 2;
      const std::string what =
          std::string(f.name) + " " + std::to_string(n) + "/" + std::to_string(k);
      QorMatrix C(3, 3);
      const int number = C.GetObjectNumber();
      f.into(A, B, &C);
      EXPECT_EQ(C.GetObjectNumber(), number);
      EXPECT_LT(f.residual(A, B, C), 30.0) << what;
      QorMatrix first(A), second(B);
      f.intoFirst(&first, B);
      f.intoSecond(A, &second);
      EXPECT_TRUE(Identical(first, C)) << what << " into the first factor";
      EXPECT_TRUE(Identical(second, C)) << what << " into the second factor";
    }
  EXPECT_EQ(TakeOutput(), "");
}

// A matrix times its own inverse is the identity, whichever argument receives it.
TEST_F(MatrixArithmeticTest, InverseProductsOfAMatrixWithItselfGiveTheIdentity) {
  const QorMatrix A0 = Regular(5, 77);
  for (const InverseFamily &f : {inverseFamilies[0], inverseFamilies[2]}) {
    QorMatrix A(A0), B(A0), C;
    f.into(A, A, &C);
    f.intoFirst(&A, A);
    f.intoSecond(B, &B);
    EXPECT_TRUE(Identical(A, C)) << f.name;
    EXPECT_TRUE(Identical(B, C)) << f.name;
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) EXPECT_NEAR(C[i][j], i == j, 1e-14) << f.name;
  }
}

// A zero pivot is the solve's business: the inverse product reports and fills exactly what the
// in-place solve of the same data does.
TEST_F(MatrixArithmeticTest, ASingularMatrixReportsWhatTheSolveReports) {
  const QorMatrix A(3, 3, 1, 2, 3, 2, 4, 6, 1, 0, 1), B(3, 2, 1, 0, 2, 1, 0, 1);
  QorFactorizedGauss G(A);
  QorMatrix expected(B);
  Solve(&G, &expected);
  const std::string report = TakeOutput();
  EXPECT_NE(report.find("Singular"), std::string::npos) << report;
  QorMatrix C;
  IProduct(A, B, &C);
  EXPECT_EQ(TakeOutput(), report);
  EXPECT_TRUE(Identical(C, expected));
}

TEST_F(MatrixArithmeticTest, RefusedInverseProductsLeaveTheResultAlone) {
  const std::string factorized = "QorFactorized class\n";
  const std::string solve = FatalText(factorized + dimensionMessage + "\nFunction: Solve");
  const std::string transposeSolve =
      FatalText(factorized + dimensionMessage + "\nFunction: TransposeSolve");
  const std::string notSquare =
      FatalText(factorized + dimensionMessage + "\nFunction: SpecificInitialize");
  const QorMatrix S2 = Regular(2, 5), S3 = Regular(3, 6), R23 = Random(2, 3, 7),
                  R32 = Random(3, 2, 8);
  struct Case {
    const char *what;
    std::function<void(QorMatrix *)> run;
    std::string text;
  };
  const Case cases[] = {
      {"IProduct, B with other rows", [&](QorMatrix *C) { IProduct(S2, S3, C); }, solve},
      {"ITProduct, B with other rows", [&](QorMatrix *C) { ITProduct(S3, S2, C); }, transposeSolve},
      {"ProductI, A with other columns", [&](QorMatrix *C) { ProductI(R23, S2, C); },
       transposeSolve},
      {"ProductIT, A with other columns", [&](QorMatrix *C) { ProductIT(R23, S2, C); }, solve},
      {"IProductT, B with other columns", [&](QorMatrix *C) { IProductT(S3, S2, C); }, solve},
      {"TProductI, A with other rows", [&](QorMatrix *C) { TProductI(R23, S3, C); },
       transposeSolve},
      {"IProduct, A not square", [&](QorMatrix *C) { IProduct(R23, S2, C); }, notSquare},
      {"ProductI into the first, B not square", [&](QorMatrix *C) { ProductI(C, R32); }, notSquare},
  };
  for (const Case &c : cases) {
    QorMatrix C(2, 2, 1, 2, 3, 4);
    c.run(&C);
    EXPECT_EQ(Elements(C), (std::vector<double>{1, 2, 3, 4})) << c.what;
    EXPECT_EQ(TakeOutput(), c.text) << c.what;
  }
}

// The Broyden update: each element gains (u_i / s) v_j, the quotient taken first.
TEST_F(MatrixArithmeticTest, SumRankOneAddsTheScaledOuterProduct) {
  QorMatrix A(2, 2, 1., 2., 3., 4.);
  const QorVector u(2, 1., -3.), v(2, 0.5, 0.1);
  const double s = 7.;
  QorMatrix expected = A;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) expected(i, j) += u[i] / s * v[j];
  SumRankOne(u, v, s, &A);
  EXPECT_TRUE(A == expected);
  EXPECT_EQ(Output(), "");
  QorMatrix wrong(2, 3);
  SumRankOne(u, v, s, &wrong);
  EXPECT_TRUE(wrong == QorMatrix(2, 3));
  EXPECT_NE(Output().find("SumRankOne"), std::string::npos);
}

}  // namespace
