// Substitutions, inverse, determinant, condition number and inverse products of the triangular
// matrices, checked by residuals, identities and exact small cases.
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/random_triangle.h"

namespace {

// Typed fixture: each TYPED_TEST runs once for each of the two triangle kinds.
template <class T>
class TriangularSolveTest : public QorTest {};

using TriangularKinds = ::testing::Types<QorMatrixRight, QorMatrixLeft>;
TYPED_TEST_SUITE(TriangularSolveTest, TriangularKinds);

class TriangularCasesTest : public QorTest {};

const double eps = std::numeric_limits<double>::epsilon();

// ||A x - b||inf / (||A||inf ||x||inf eps), the dense product in long double.
double ResidualRatio(const QorMatrix &A, const QorVector &x, const QorVector &b) {
  long double residual = 0;
  for (int i = 1; i <= A.Rows(); ++i) {
    long double sum = -static_cast<long double>(b[i]);
    for (int j = 1; j <= A.Columns(); ++j) sum += static_cast<long double>(A[i][j]) * x[j];
    residual = std::max(residual, std::fabs(sum));
  }
  double norm = 0;
  for (int i = 1; i <= A.Rows(); ++i) {
    double row = 0;
    for (int j = 1; j <= A.Columns(); ++j) row += std::fabs(A[i][j]);
    norm = std::max(norm, row);
  }
  return static_cast<double>(residual) / (norm * x.NormInfinity() * eps);
}

// Takes A by value and transposes that copy in place.
QorMatrix Transposed(QorMatrix A) {
  TransposeInPlace(&A);
  return A;
}

// The largest |A B - C| element.
double MaxDifference(const QorMatrix &A, const QorMatrix &B) {
  double largest = 0;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j)
      largest = std::max(largest, std::fabs(A[i][j] - B[i][j]));
  return largest;
}

// n x n, zero except the diagonal, which SetDiagonal sets to 1.
QorMatrix Identity(int n) {
  QorMatrix I(n, n);
  I.SetDiagonal(0, 1.0);
  return I;
}

// Solves

TYPED_TEST(TriangularSolveTest, ResidualsAreSmallOnWellAndIllConditionedTriangles) {
  using T = TypeParam;
  // shift and scale are passed to RandomTriangle for each kind of data.
  struct Kind {
    const char *what;
    double shift, scale;
  };
  const Kind kinds[] = {{"well conditioned", 2.0, 1.0},
                        {"ill conditioned", 0.0, 1.0},
                        {"badly scaled rows", 0.5, 1.0 / 256}};
  for (const Kind &kind : kinds) {
    // Seeds depend on n, so each size gets its own triangle and right side.
    for (int n : {1, 2, 3, 7, 20, 64}) {
      SCOPED_TRACE(std::string(kind.what) + " n = " + std::to_string(n));
      const T A = RandomTriangle<T>(n, 100 + n, kind.shift, kind.scale);
      const QorMatrix dense(A);
      const QorVector b = RandomVector(n, 200 + n);
      QorVector x;
      Solve(A, b, &x);
      EXPECT_LT(ResidualRatio(dense, x, b), 30);
      TransposeSolve(A, b, &x);
      // The transposed solve is checked against the dense transpose of A.
      EXPECT_LT(ResidualRatio(Transposed(dense), x, b), 30);
      // The matrix forms solve each column as the vector forms do.
      QorMatrix B = RandomMatrix(n, 300 + n), X;
      Solve(A, B, &X);
      QorMatrix Y;
      TransposeSolve(A, B, &Y);
      for (int j = 1; j <= n; ++j) {
        QorVector column = B.GetColumn(j);
        Solve(A, &column);
        // Column j of the matrix solve must match the vector solve of that column exactly.
        EXPECT_EQ(Values(X.GetColumn(j)), Values(column));
        column = B.GetColumn(j);
        TransposeSolve(A, &column);
        EXPECT_EQ(Values(Y.GetColumn(j)), Values(column));
      }
    }
  }
  EXPECT_EQ(this->Output(), "");
}

// The mirror image of A: the other kind holding A^T.
template <class T>
auto Mirror(const T &A) {
  using Other = std::conditional_t<isUpper<T>, QorMatrixLeft, QorMatrixRight>;
  const int n = A.Rows();
  Other M(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (InTriangle<T>(i, j)) M(j, i) = A.GetValue(i, j);
  return M;
}

// T^T x = b is the substitution with the mirror image, term for term in the same order.
TYPED_TEST(TriangularSolveTest, TransposedSubstitutionIsTheMirrorsSubstitution) {
  using T = TypeParam;
  for (int n : {1, 4, 33}) {
    // A zero shift. The comparisons below are exact, not within a tolerance.
    const T A = RandomTriangle<T>(n, 60 + n, 0.0);
    const QorVector b = RandomVector(n, 61 + n);
    QorVector x, y;
    TransposeSolve(A, b, &x);
    Solve(Mirror(A), b, &y);
    EXPECT_EQ(Values(x), Values(y));
    Solve(A, b, &x);
    TransposeSolve(Mirror(A), b, &y);
    EXPECT_EQ(Values(x), Values(y));
  }
}

TYPED_TEST(TriangularSolveTest, EveryFormGivesTheSameValues) {
  using T = TypeParam;
  const int n = 6;
  const T A = RandomTriangle<T>(n, 5, 1.5);
  const QorVector b = RandomVector(n, 6);
  const QorMatrix B = RandomMatrix(n, 7);
  using VectorSolve = std::function<void(QorVector *)>;
  // Tries six routes to the same vector: copying into x, the inverse-product form, in place, and
  // the copying and product forms with x aliasing their input, then the in-place product. Each
  // route starts from a 1-element x that must be resized.
  auto forms = [&](const QorVector &expected, void (*inPlace)(const T &, QorVector *),
                   void (*copying)(const T &, const QorVector &, QorVector *),
                   void (*product)(const T &, const QorVector &, QorVector *),
                   void (*productInPlace)(const T &, QorVector *)) {
    const std::vector<VectorSolve> solves = {[&](QorVector *x) { copying(A, b, x); },
                                             [&](QorVector *x) { product(A, b, x); },
                                             [&](QorVector *x) {
                                               *x = b;
                                               inPlace(A, x);
                                             },
                                             [&](QorVector *x) {
                                               *x = b;
                                               copying(A, *x, x);
                                             },
                                             [&](QorVector *x) {
                                               *x = b;
                                               product(A, *x, x);
                                             },
                                             [&](QorVector *x) {
                                               *x = b;
                                               productInPlace(A, x);
                                             }};
    for (const VectorSolve &solve : solves) {
      QorVector x(1);
      solve(&x);
      EXPECT_EQ(Values(x), Values(expected));
    }
  };
  QorVector x = b;
  Solve(A, &x);
  // IProduct is A^-1 b, the same as Solve, and ITProduct is A^-T b, the same as TransposeSolve, so
  // each group is held to one result.
  forms(x, Solve, Solve, IProduct, IProduct);
  x = b;
  TransposeSolve(A, &x);
  forms(x, TransposeSolve, TransposeSolve, ITProduct, ITProduct);

  QorMatrix expected = B, C, D = B;
  Solve(A, &expected);
  IProduct(A, B, &C);
  // Here D is both operand and result.
  IProduct(A, D, &D);
  EXPECT_EQ(Values(C), Values(expected));
  EXPECT_EQ(Values(D), Values(expected));
  D = B;
  IProduct(A, &D);
  EXPECT_EQ(Values(D), Values(expected));
  EXPECT_EQ(this->Output(), "");
}

TYPED_TEST(TriangularSolveTest, InverseProductsSatisfyTheirIdentities) {
  using T = TypeParam;
  const int n = 5;
  const T A = RandomTriangle<T>(n, 9, 1.5);
  const QorMatrix a(A), B = RandomMatrix(n, 10);
  const QorMatrix aT = Transposed(a), bT = Transposed(B);
  // The identities hold only up to rounding, so undo is checked within 100 eps. The two- and
  // three-argument forms must agree exactly.
  const double tolerance = 100 * eps;
  struct Case {
    const char *what;
    std::function<void(QorMatrix *)> threeArguments, twoArguments;
    std::function<QorMatrix(const QorMatrix &)> undo;  // gives back B (or B^T)
    QorMatrix expected;
  };
  const Case cases[] = {
      {"A^-1 B", [&](QorMatrix *C) { IProduct(A, B, C); }, [&](QorMatrix *C) { IProduct(A, C); },
       [&](const QorMatrix &C) { return a * C; }, B},
      {"A^-T B", [&](QorMatrix *C) { ITProduct(A, B, C); }, [&](QorMatrix *C) { ITProduct(A, C); },
       [&](const QorMatrix &C) { return aT * C; }, B},
      {"B A^-1", [&](QorMatrix *C) { ProductI(B, A, C); }, [&](QorMatrix *C) { ProductI(C, A); },
       [&](const QorMatrix &C) { return C * a; }, B},
      {"B A^-T", [&](QorMatrix *C) { ProductIT(B, A, C); }, [&](QorMatrix *C) { ProductIT(C, A); },
       [&](const QorMatrix &C) { return C * aT; }, B},
      {"A^-1 B^T", [&](QorMatrix *C) { IProductT(A, B, C); },
       [&](QorMatrix *C) { IProductT(A, C); }, [&](const QorMatrix &C) { return a * C; }, bT},
      {"B^T A^-1", [&](QorMatrix *C) { TProductI(B, A, C); },
       [&](QorMatrix *C) { TProductI(C, A); }, [&](const QorMatrix &C) { return C * a; }, bT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QorMatrix C, D = B;
    c.threeArguments(&C);
    // For example, with "A^-1 B", a C must give back B.
    EXPECT_LT(MaxDifference(c.undo(C), c.expected), tolerance);
    c.twoArguments(&D);
    EXPECT_EQ(Values(D), Values(C));
  }
  EXPECT_EQ(this->Output(), "");
}

TYPED_TEST(TriangularSolveTest, DenseInverseProductsUseTheDenseOperations) {
  using T = TypeParam;
  const int n = 4;
  const T A = RandomTriangle<T>(n, 12, 1.5);
  // a is the dense copy of A; M is a dense square of order 4 whose inverse the products apply.
  const QorMatrix a(A), M = RandomMatrix(n, 13);
  using Dense = void (*)(const QorMatrix &, const QorMatrix &, QorMatrix *);
  struct Case {
    const char *what;
    std::function<void(QorMatrix *)> triangular, twoArguments;
    std::function<void(QorMatrix *)> dense;
  };
  // Each dense lambda's cast picks the overload taking three dense matrices, so expected comes
  // from the dense routine applied to a.
  const Case cases[] = {
      {"M^-1 A", [&](QorMatrix *C) { IProduct(M, A, C); },
       [&](QorMatrix *C) {
         *C = M;
         IProduct(C, A);
       },
       [&](QorMatrix *C) { static_cast<Dense>(IProduct)(M, a, C); }},
      {"M^-T A", [&](QorMatrix *C) { ITProduct(M, A, C); },
       [&](QorMatrix *C) {
         *C = M;
         ITProduct(C, A);
       },
       [&](QorMatrix *C) { static_cast<Dense>(ITProduct)(M, a, C); }},
      {"A M^-1", [&](QorMatrix *C) { ProductI(A, M, C); },
       [&](QorMatrix *C) {
         *C = M;
         ProductI(A, C);
       },
       [&](QorMatrix *C) { static_cast<Dense>(ProductI)(a, M, C); }},
      {"A M^-T", [&](QorMatrix *C) { ProductIT(A, M, C); },
       [&](QorMatrix *C) {
         *C = M;
         ProductIT(A, C);
       },
       [&](QorMatrix *C) { static_cast<Dense>(ProductIT)(a, M, C); }},
      {"M^-1 A^T", [&](QorMatrix *C) { IProductT(M, A, C); },
       [&](QorMatrix *C) {
         *C = M;
         IProductT(C, A);
       },
       [&](QorMatrix *C) { static_cast<Dense>(IProductT)(M, a, C); }},
      {"A^T M^-1", [&](QorMatrix *C) { TProductI(A, M, C); },
       [&](QorMatrix *C) {
         *C = M;
         TProductI(A, C);
       },
       [&](QorMatrix *C) { static_cast<Dense>(TProductI)(a, M, C); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QorMatrix expected, C, D;
    c.dense(&expected);
    c.triangular(&C);
    c.twoArguments(&D);
    ASSERT_EQ(expected.Rows(), n);
    // Exact equality: the triangle forms must give the same bits as the dense routine on a.
    EXPECT_EQ(Values(C), Values(expected));
    EXPECT_EQ(Values(D), Values(expected));
  }
  EXPECT_EQ(this->Output(), "");
}

TYPED_TEST(TriangularSolveTest, MismatchedOperandsAreRefusedAndLeftAsTheyWere) {
  using T = TypeParam;
  // A is of order 3, against vectors and matrices of 4 rows, or against an x of 2 elements for the
  // in-place forms.
  const T A = RandomTriangle<T>(3, 14, 1.5);
  const std::string prefix = FatalText(std::string(T::classText) + "\nDimension check failure\n");
  const QorVector b4 = RandomVector(4, 1);
  const QorMatrix B4 = RandomMatrix(4, 2);
  QorVector x = RandomVector(2, 3);
  QorMatrix X = RandomMatrix(2, 4);
  // Snapshots that let each case show a refused call leaves x and X as they were.
  const std::vector<double> xBefore = Values(x), XBefore = Values(X);
  struct Case {
    const char *what;
    std::function<void()> run;
    const char *name;
  };
  const Case cases[] = {
      {"Solve in place", [&] { Solve(A, &x); }, "Solve"},
      {"Solve into", [&] { Solve(A, b4, &x); }, "Solve"},
      {"TransposeSolve in place", [&] { TransposeSolve(A, &x); }, "TransposeSolve"},
      {"TransposeSolve into", [&] { TransposeSolve(A, b4, &x); }, "TransposeSolve"},
      {"matrix Solve", [&] { Solve(A, &X); }, "Solve"},
      {"matrix Solve into", [&] { Solve(A, B4, &X); }, "Solve"},
      {"matrix TransposeSolve", [&] { TransposeSolve(A, &X); }, "TransposeSolve"},
      {"IProduct", [&] { IProduct(A, B4, &X); }, "IProduct"},
      {"IProduct of a vector", [&] { IProduct(A, b4, &x); }, "IProduct"},
      {"ITProduct", [&] { ITProduct(A, B4, &X); }, "ITProduct"},
      {"ITProduct of a vector", [&] { ITProduct(A, b4, &x); }, "ITProduct"},
      {"ProductI", [&] { ProductI(B4, A, &X); }, "ProductI"},
      {"ProductIT", [&] { ProductIT(B4, A, &X); }, "ProductIT"},
      {"IProductT", [&] { IProductT(A, B4, &X); }, "Solve"},
      {"TProductI", [&] { TProductI(B4, A, &X); }, "ProductI"},
  };
  // IProductT and TProductI are expected to report Solve and ProductI rather than their own names.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
    EXPECT_EQ(this->TakeOutput(), prefix + "\nFunction: " + c.name);
    EXPECT_EQ(Values(x), xBefore);
    EXPECT_EQ(Values(X), XBefore);
  }
}

// Zero diagonal elements

TEST_F(TriangularCasesTest, SubstitutionsStartAtTheFirstNonzeroComponent) {
  // Singular reports are not wrapped in FatalText, unlike the refusals.
  const std::string singularRight = "QorMatrixRight class\nSingular QorMatrix";
  const std::string singularLeft = "QorMatrixLeft class\nSingular QorMatrix";
  // Zero diagonal elements at (3, 3) and (1, 1).
  const QorMatrixRight R(3, 3, 2., 1., 1., 4., 1., 0.);
  const QorMatrixLeft L(3, 3, 0., 1., 4., 1., 1., 2.);
  QorVector b(3);
  // b = 0 has no nonzero component, so neither solve reaches a zero diagonal and nothing is
  // printed.
  Solve(R, &b);
  Solve(L, &b);
  EXPECT_EQ(Values(b), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Output(), "");
  // e_1 with R(3, 3) = 0: only the first component is computed.
  b = QorVector(3, 1., 0., 0.);
  Solve(R, &b);
  // Back substitution from the bottom meets component 1 as the first nonzero: x_1 = 1 / 2.
  EXPECT_EQ(Values(b), (std::vector<double>{0.5, 0, 0}));
  // e_3 with L(1, 1) = 0: only the last.
  b = QorVector(3, 0., 0., 4.);
  Solve(L, &b);
  // x_3 = 4 / L(3, 3) = 4 / 2.
  EXPECT_EQ(Values(b), (std::vector<double>{0, 0, 2}));
  EXPECT_EQ(Output(), "");
  // A zero diagonal met on the way gives 0 there and the rest goes on.
  b = QorVector(3, 3., 4., 1.);
  Solve(R, &b);
  // x_3 = 0 with a message, then x_2 = (4 - 1 (0)) / 4 = 1 and x_1 = (3 - 1 (1) - 1 (0)) / 2 = 1.
  EXPECT_EQ(Values(b), (std::vector<double>{1, 1, 0}));
  EXPECT_EQ(TakeOutput(), singularRight);
  // The transposed substitutions skip nothing: they print even for b = 0.
  b = QorVector(3);
  TransposeSolve(R, &b);
  EXPECT_EQ(TakeOutput(), singularRight);
  TransposeSolve(L, &b);
  EXPECT_EQ(TakeOutput(), singularLeft);
  EXPECT_EQ(Values(b), (std::vector<double>{0, 0, 0}));
  // Nothing is printed while printing is off.
  qorPrintFlag = 'N';
  TransposeSolve(R, &b);
  EXPECT_EQ(Output(), "");
}

TEST_F(TriangularCasesTest, ReachLimitsTheElementsLeftOfTheDiagonal) {
  const int n = 6;
  // A profile: row i has nonzeros only in its last reach[i] columns left of the diagonal.
  const QorVectorInt reach(n, 0, 1, 0, 2, 3, 1);
  QorMatrixLeft L(n, n), full(n, n);
  std::mt19937 generator(15);
  std::uniform_real_distribution<double> uniform(1.0, 2.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      full(i, j) = uniform(generator);
      if (j >= i - reach[i]) L(i, j) = full(i, j);
    }
  const QorVector b = RandomVector(n, 16);
  QorVector x, expected = b;
  // The profile solve reads only the elements within reach in full, so it must match the plain
  // solve of L, which holds only those elements.
  Solve(reach, full, b, &x);
  Solve(L, &expected);
  EXPECT_EQ(Values(x), Values(expected));
  // A full reach is the plain substitution; reaches beyond the row are taken as the row.
  Solve(QorVectorInt(n, 0, 1, 2, 3, 4, 5), full, b, &x);
  expected = b;
  Solve(full, &expected);
  EXPECT_EQ(Values(x), Values(expected));
  // Clamped to each row: 7 and 9 become 0 and 1, the negative -3 becomes 0, and 30 becomes 3.
  Solve(QorVectorInt(n, 7, 9, -3, 30, 4, 5), full, b, &x);
  QorVector clamped;
  Solve(QorVectorInt(n, 0, 1, 0, 3, 4, 5), full, b, &clamped);
  EXPECT_EQ(Values(x), Values(clamped));
  EXPECT_EQ(Output(), "");
  x = b;
  // A reach vector of n - 1 entries is refused, and x keeps b.
  Solve(QorVectorInt(n - 1), full, &x);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorMatrixLeft class\n\nDimension check failure\n\nFunction: Solve"));
  EXPECT_EQ(Values(x), Values(b));
}

// Inverse

TYPED_TEST(TriangularSolveTest, InverseTimesMatrixIsTheIdentity) {
  using T = TypeParam;
  for (int n : {1, 2, 5, 12, 40}) {
    SCOPED_TRACE(n);
    const T A = RandomTriangle<T>(n, 17 + n, 1.0);
    T X = A;
    // Inverse returns 1 on success and replaces X by A^-1.
    EXPECT_EQ(Inverse(&X), 1);
    // The tolerance grows with n and with A's estimated condition number.
    double tolerance = 10 * n * eps * A.ConditionNumber();
    EXPECT_LT(MaxDifference(QorMatrix(X * A), Identity(n)), tolerance);
    EXPECT_LT(MaxDifference(QorMatrix(A * X), Identity(n)), tolerance);
  }
  // Unit triangles of small integers have integer inverses, exactly.
  const int n = 6;
  T U(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (InTriangle<T>(i, j)) U(i, j) = i == j ? 1 : (i + 2 * j) % 3 - 1;
  T V = U;
  Inverse(&V);
  EXPECT_EQ(Values(QorMatrix(U * V)), Values(Identity(n)));
  T empty;
  // An empty triangle inverts with success.
  EXPECT_EQ(Inverse(&empty), 1);
  EXPECT_EQ(this->Output(), "");
}

TEST_F(TriangularCasesTest, InverseOfASingularTriangleReplacesItsRow) {
  // A diagonal upper triangle with 2, 4 and -8 on its diagonal; its inverse holds the reciprocals.
  QorMatrixRight D(3, 3, 2., 0., 0., 4., 0., -8.);
  EXPECT_EQ(Inverse(&D), 1);
  EXPECT_EQ(Values(QorMatrix(D)), (std::vector<double>{0.5, 0, 0, 0, 0.25, 0, 0, 0, -0.125}));
  QorMatrixRight R(2, 2, 2., 4., 0.);
  // (2, 2) = 0: the result is the inverse of (2 4; 0 1), the triangle with row 2 replaced by the
  // unit row. Inverse returns 0 and prints.
  EXPECT_EQ(Inverse(&R), 0);
  EXPECT_EQ(Values(QorMatrix(R)), (std::vector<double>{0.5, -2, 0, 1}));
  EXPECT_EQ(TakeOutput(), "\nSingular matrix in QorMatrixRight::Inverse\n");
  QorMatrixLeft L(2, 2, 2., 4., 0.);
  EXPECT_EQ(Inverse(&L), 0);
  // For the lower kind, replacing row 2 by the unit row gives (2 0; 0 1), whose inverse is (0.5 0;
  // 0 1).
  EXPECT_EQ(Values(QorMatrix(L)), (std::vector<double>{0.5, 0, 0, 1}));
  EXPECT_EQ(TakeOutput(), "\nSingular matrix in QorMatrixLeft::Inverse\n");
}

// Determinant and condition number

TYPED_TEST(TriangularSolveTest, DeterminantIsTheProductOfTheDiagonal) {
  using T = TypeParam;
  // An empty product of diagonal elements is 1.
  EXPECT_EQ(T().Determinant(), 1.0);
  T A(4, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      if (InTriangle<T>(i, j)) A(i, j) = i == j ? 0.5 * i : 7;
  // The off-diagonal 7s do not enter; 0.5 x 1 x 1.5 x 2 = 1.5.
  EXPECT_EQ(A.Determinant(), 0.5 * 1 * 1.5 * 2);
  A(3, 3) = 0;
  EXPECT_EQ(A.Determinant(), 0.0);
}

TYPED_TEST(TriangularSolveTest, ConditionNumberEstimates) {
  using T = TypeParam;
  T I(3, 3);
  for (int i = 1; i <= 3; ++i) I(i, i) = 1;
  EXPECT_EQ(I.ConditionNumber(), 1.0);
  I(2, 2) = 0;
  // A zero diagonal element gives QOR_BIG.
  EXPECT_EQ(I.ConditionNumber(), QOR_BIG);
  // For the 2 x 2 of ones, ||A||inf = 2. Its inverse has -1 off the diagonal and ||A^-1||inf = 2,
  // so the product is 4.
  EXPECT_EQ(T(2, 2, 1., 1., 1.).ConditionNumber(), 4.0);
  // All ones in the triangle, or a unit bidiagonal with -1 beside the diagonal: exactly 2n,
  // the true condition number in the infinity norm (n >= 2).
  for (int n = 2; n <= 8; ++n) {
    T ones(n, n), bidiagonal(n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        if (!InTriangle<T>(i, j)) continue;
        ones(i, j) = 1;
        if (i == j) bidiagonal(i, j) = 1;
        if (std::abs(i - j) == 1) bidiagonal(i, j) = -1;
      }
    EXPECT_EQ(ones.ConditionNumber(), 2 * n);
    EXPECT_EQ(bidiagonal.ConditionNumber(), 2 * n);
  }
  // Never above the true value ||A||inf ||A^-1||inf.
  for (int n : {3, 10, 30}) {
    const T A = RandomTriangle<T>(n, 40 + n, 0.1);
    T X = A;
    Inverse(&X);
    // The estimate may exceed ||A||inf ||A^-1||inf, computed from the inverse, only by a rounding
    // margin of 10 n eps.
    EXPECT_LE(A.ConditionNumber(), A.NormInfinity() * X.NormInfinity() * (1 + 10 * n * eps));
  }
}

}  // namespace
