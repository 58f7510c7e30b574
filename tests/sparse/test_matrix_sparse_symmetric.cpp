#include <cmath>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class MatrixSparseSymmetricTest : public QorTest {};

const std::string classText = "class QorMatrixSparseSymmetric\n";
const std::string dimensionMessage = "\nDimension check failure\n";
const std::string tooMany = "Too many iterations in Solve";

// The stored lower triangle (i, j, value), filled through the call operator.
struct Entry {
  int i, j;
  double value;
};

void Fill(QorMatrixSparseSymmetric *A, const std::vector<Entry> &entries) {
  for (const Entry &e : entries) (*A)(e.i, e.j) = e.value;
}

// The same matrix as a dense symmetric table, for reference products.
std::vector<std::vector<double>> Dense(int n, const std::vector<Entry> &entries) {
  std::vector<std::vector<double>> a(n + 1, std::vector<double>(n + 1, 0.0));
  for (const Entry &e : entries) a[e.i][e.j] = a[e.j][e.i] = e.value;
  return a;
}

// The matrix of the sparse symmetric example: indefinite, with zero diagonal elements in rows 4
// and 5; its systems have exact rational solutions.
const std::vector<Entry> example = {{1, 1, 4}, {2, 2, 4}, {3, 1, 2}, {3, 3, 2}, {4, 1, 1},
                                    {4, 2, 1}, {4, 3, 2}, {5, 1, 1}, {5, 2, -1}};

TEST_F(MatrixSparseSymmetricTest, BothTrianglesReachOneElementAndReadingInsertsZero) {
  QorMatrixSparseSymmetric A(5, 5);
  A(2, 5) = 3.5;
  EXPECT_EQ(A(5, 2), 3.5);
  A(5, 2) = -1.0;
  EXPECT_EQ(A(2, 5), -1.0);
  EXPECT_EQ(A(3, 3), 0.0);  // inserted by reading
  A(5, 1) = 7.0;            // before the head of row 5
  A(5, 5) = 9.0;            // after its last element
  A(5, 3) = 8.0;            // between two elements
  TakeOutput();
  A.QorPrint();
  const std::string star = "           *           ";
  char expected[2000];
  std::snprintf(expected, sizeof expected,
                "\nQorMatrixSparseSymm No.%d\nrows 5 columns 5\n%s\n%s%s\n%s%s %22.14e\n%s%s%s%s\n"
                " %22.14e %22.14e %22.14e%s %22.14e\n",
                A.GetObjectNumber(), star.c_str(), star.c_str(), star.c_str(), star.c_str(),
                star.c_str(), 0.0, star.c_str(), star.c_str(), star.c_str(), star.c_str(), 7.0,
                -1.0, 8.0, star.c_str(), 9.0);
  EXPECT_EQ(TakeOutput(), expected);
}

TEST_F(MatrixSparseSymmetricTest, ConstructionAndIndexErrors) {
  QorMatrixSparseSymmetric empty(0, 0), flat(3, 0);
  EXPECT_EQ(empty.Rows(), 0);
  EXPECT_EQ(flat.Columns(), 0);
  EXPECT_EQ(TakeOutput(), "");
  QorMatrixSparseSymmetric oblong(3, 4);
  EXPECT_EQ(oblong.Rows(), 0);
  EXPECT_EQ(TakeOutput(), FatalText(classText + dimensionMessage + "\nFunction: Initialize"));
  QorMatrixSparseSymmetric A(3, 3);
  A(4, 1) = 2.0;
  A(0, 1) = 2.0;
  EXPECT_EQ(TakeOutput(), FatalText(classText + dimensionMessage + "\nOperator: ()") +
                              FatalText(classText + dimensionMessage + "\nOperator: ()"));
  A.QorPrint();
  EXPECT_EQ(Output().find(" 2.0"), std::string::npos);  // nothing was stored
}

TEST_F(MatrixSparseSymmetricTest, ProductEqualsTheDenseProduct) {
  QorMatrixSparseSymmetric A(5, 5);
  Fill(&A, example);
  const auto a = Dense(5, example);
  QorVector x(5, 1.5, -2., 0.25, 3., -1.);
  QorVector y;
  Product(A, x, &y);
  ASSERT_EQ(y.Size(), 5);
  for (int i = 1; i <= 5; ++i) {
    double expected = 0.0;
    for (int j = 1; j <= 5; ++j) expected += a[i][j] * x[j];
    EXPECT_EQ(y[i], expected) << i;  // small binary fractions: every sum is exact
  }
  QorVector z(x);
  Product(A, z, &z);  // x and y one object
  EXPECT_EQ(Values(z), Values(y));
  QorVector wrong(4);
  Product(A, wrong, &y);
  EXPECT_EQ(TakeOutput(), FatalText(classText + dimensionMessage + "\nOperator: Product"));
}

TEST_F(MatrixSparseSymmetricTest, ConjugateGradientsSolveKnownSystems) {
  // The example's system, with the exact solution (5/3, 2/3, 1/3, -1, 5/3); and its leading
  // 4 x 4 system with (25/11, 4/11, 2/11, -16/11).
  struct Case {
    int n;
    std::vector<double> b, solution;
  } cases[] = {{5, {8, 0, 2, 3, 1}, {5. / 3, 2. / 3, 1. / 3, -1, 5. / 3}},
               {4, {8, 0, 2, 3}, {25. / 11, 4. / 11, 2. / 11, -16. / 11}}};
  for (const Case &c : cases) {
    QorMatrixSparseSymmetric A(c.n, c.n);
    std::vector<Entry> entries;
    for (const Entry &e : example)
      if (e.i <= c.n) entries.push_back(e);
    Fill(&A, entries);
    QorVector b(c.n, c.b.data()), x;
    Solve(A, b, &x);
    ASSERT_EQ(x.Size(), c.n);
    for (int i = 1; i <= c.n; ++i) EXPECT_NEAR(x[i], c.solution[i - 1], 1e-12) << c.n << i;
  }
  // The second difference matrix: its solution for b = e_1 + e_n is all ones.
  const int n = 30;
  QorMatrixSparseSymmetric T(n, n);
  for (int i = 1; i <= n; ++i) {
    T(i, i) = 2.0;
    if (i > 1) T(i, i - 1) = -1.0;
  }
  QorVector b(n), x;
  b[1] = b[n] = 1.0;
  Solve(T, b, &x);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(x[i], 1.0, 1e-13) << i;
  EXPECT_EQ(Output().find(tooMany), std::string::npos);
}

TEST_F(MatrixSparseSymmetricTest, SolveStartsFromTheGivenValuesAndStopsOnAZeroResidual) {
  QorMatrixSparseSymmetric A(2, 2);
  Fill(&A, {{1, 1, 1}, {2, 2, -2}});
  // An indefinite diagonal: two exact steps reach (1, -1/2).
  QorVector b(2, 1., 1.), x(7);
  Solve(A, b, &x);
  EXPECT_EQ(Values(x), (std::vector<double>{1.0, -0.5}));
  // Started at the solution, or with b = 0 from 0: nothing moves and nothing is written.
  Solve(A, b, &x);
  EXPECT_EQ(Values(x), (std::vector<double>{1.0, -0.5}));
  QorVector zero(2), y(2);
  Solve(A, zero, &y);
  EXPECT_EQ(Values(y), (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(TakeOutput(), "");
  // b and x one object: b is read whole first.
  QorVector bx(2, 1., 1.);
  Solve(A, bx, &bx);
  EXPECT_EQ(Values(bx), (std::vector<double>{1.0, -0.5}));
}

TEST_F(MatrixSparseSymmetricTest, SolveReportsItsFailures) {
  // The Hilbert matrix of order 8 (condition about 1.5e10) cannot reach a residual of 2^-52 |b|
  // in its 16 steps; x is then the last iterate, still an approximate solution.
  const int n = 8;
  QorMatrixSparseSymmetric H(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) H(i, j) = 1.0 / (i + j - 1);
  QorVector ones(n), b, x;
  ones = 1.0;
  Product(H, ones, &b);
  Solve(H, b, &x);
  EXPECT_EQ(TakeOutput(), tooMany);
  QorVector residual;
  Product(H, x, &residual);
  residual -= b;
  EXPECT_LT(residual.Norm2(), 1e-6 * b.Norm2());
  // Zero curvature at the first step ends the solve where it is.
  QorMatrixSparseSymmetric B(2, 2);
  Fill(&B, {{1, 1, 1}, {2, 2, -1}});
  QorVector c(2, 1., 1.), y(2);
  Solve(B, c, &y);
  EXPECT_EQ(TakeOutput(), FatalText("The QorMatrixSparseSymmetric is not definite positive"));
  EXPECT_EQ(Values(y), (std::vector<double>{0.0, 0.0}));
  QorVector shortB(1, 1.);
  Solve(B, shortB, &y);
  EXPECT_EQ(TakeOutput(), FatalText(dimensionMessage + "\nFunction: Solve"));
  QorMatrixSparseSymmetric empty(0, 0);
  QorVector none;
  Solve(empty, none, &none);
  EXPECT_EQ(TakeOutput(), FatalText("\nIndex out of range\n\nFunction: SqrtSumSqr"));
}

}  // namespace
