// Algorithms on a whole QorMatrix: rank-one updates and powers against plain loops and repeated
// products, Gram-Schmidt rows against orthonormality and the row space, the Hessenberg reduction
// and the balancing against similarity (exact zeros, traces of powers, exact power-of-two
// scaling) and the reported texts.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/dense_checks.h"
#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/solve_checks.h"

namespace {

constexpr double eps = std::numeric_limits<double>::epsilon();
const std::string matrixClass = "QorMatrix class\n";

// The products of these small matrices run serially: thread start-ups would only cost time.
class MatrixAlgorithmsTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    qorParallel = 0;
  }
};

// Small integers, so that sums and products of them are exact.
QorMatrix IntegerMatrix(int n, unsigned seed) {
  QorMatrix A = RandomRectangularMatrix(n, n, seed);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) A[i][j] = std::round(3 * A[i][j]);
  return A;
}

std::string NotSquareText(const std::string &operation) {
  return FatalText("numRows != numColumns " + matrixClass + "\nIndex out of range\n" +
                   "\nFunction: " + operation);
}

// Traces of A^k agree to rounding: |difference| within a multiple of n eps ||A||^k.
void ExpectSimilar(const QorMatrix &A, const QorMatrix &B, const std::string &what) {
  const int n = A.Rows();
  std::vector<long double> a = TracesOfPowers(A), b = TracesOfPowers(B);
  double norm = 0.0;
  for (int i = 1; i <= n; ++i) {
    double rowSum = 0.0;
    for (int j = 1; j <= n; ++j) rowSum += std::fabs(A[i][j]);
    norm = std::max(norm, rowSum);
  }
  for (int k = 1; k <= n; ++k)
    EXPECT_NEAR(static_cast<double>(a[k - 1]), static_cast<double>(b[k - 1]),
                100 * n * k * eps * std::pow(norm, k))
        << what << " trace of power " << k;
}

TEST_F(MatrixAlgorithmsTest, RankOneUpdatesAddTheOuterProduct) {
  const QorMatrix A0 = IntegerMatrix(4, 1);
  QorVector u(4, 1., -2., 3., 0.5), v(4, 2., 0., -1., 4.);
  QorMatrix A(A0), B(A0), C(A0);
  SumRankOne(u, v, &A);
  SumRankOne(3.0, u, v, &B);
  SumRankOne(u, v, 0.5, &C);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(A[i][j], A0[i][j] + u[i] * v[j]);
      EXPECT_EQ(B[i][j], A0[i][j] + 3 * u[i] * v[j]);
      EXPECT_EQ(C[i][j], A0[i][j] + 2 * u[i] * v[j]);
    }
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixAlgorithmsTest, RankOneUpdatesRefuseMismatchesAndAZeroDivisor) {
  QorMatrix A(3, 4);
  SumRankOne(QorVector(3), QorVector(3), &A);
  EXPECT_EQ(TakeOutput(),
            FatalText(matrixClass + "\nDimension check failure\n\nFunction: SumRankOne"));
  QorMatrix square = IntegerMatrix(3, 2), before(square);
  SumRankOne(QorVector(3, 1., 1., 1.), QorVector(2), &square);
  EXPECT_NE(TakeOutput(), "");
  SumRankOne(QorVector(3, 1., 1., 1.), QorVector(3, 1., 1., 1.), 0.0, &square);
  EXPECT_EQ(TakeOutput(), FatalText("Division with 0."));
  EXPECT_TRUE(SameBits(square, before));
}

TEST_F(MatrixAlgorithmsTest, PowersEqualRepeatedProducts) {
  for (int n : {1, 2, 5}) {
    const QorMatrix A0 = IntegerMatrix(n, 10 + n);
    QorMatrix expected(A0);
    for (int power = 1; power <= 9; ++power) {
      if (power > 1) expected = expected * A0;
      QorMatrix A(A0);
      const int number = A.GetObjectNumber();
      QorPowInt(&A, power);
      // Integers of this size multiply exactly, whatever the order.
      EXPECT_TRUE(SameBits(A, expected)) << n << " " << power;
      EXPECT_EQ(A.GetObjectNumber(), number);
    }
  }
  const QorMatrix R = RandomMatrix(6, 3);
  QorMatrix A(R);
  QorPowInt(&A, 7);
  QorMatrix P = Times(Times(Times(R, R), Times(R, R)), Times(Times(R, R), R));
  EXPECT_LT(MaxDifference(A, P), 100 * eps * MaxAbs(P));
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixAlgorithmsTest, PowersRefuseARectangleAndNonPositiveExponents) {
  QorMatrix A(2, 3);
  QorPowInt(&A, 2);
  EXPECT_EQ(TakeOutput(), FatalText("\nQorPowInt(A,n) can not be used with m != n"));
  QorMatrix B = IntegerMatrix(3, 4), before(B);
  for (int n : {0, -3}) {
    QorPowInt(&B, n);
    EXPECT_EQ(TakeOutput(), FatalText("\nQorPowInt(A,n) can not be used with n <= 0"));
  }
  EXPECT_TRUE(SameBits(B, before));
}

TEST_F(MatrixAlgorithmsTest, GramSchmidtRowsAreOrthonormalAndSpanTheRows) {
  for (int m : {1, 3, 6})
    for (int n : {m, m + 2}) {
      const QorMatrix A0 = RandomRectangularMatrix(m, n, 7 * m + n);
      QorMatrix Q(A0);
      ASSERT_EQ(ModifiedGramSchmidtRows(&Q), 1);
      ASSERT_EQ(Q.Rows(), m);
      EXPECT_LT(MaxDifference(Times(Q, Transposed(Q)), Identity(m)), 1e-13) << m << "x" << n;
      // Each row of A lies in the span of the first rows of Q: A = (A Q^T) Q, A Q^T lower.
      QorMatrix L = Times(A0, Transposed(Q));
      EXPECT_LT(MaxDifference(Times(L, Q), A0), 1e-13) << m << "x" << n;
      for (int i = 1; i <= m; ++i)
        for (int j = i + 1; j <= m; ++j) EXPECT_LT(std::fabs(L[i][j]), 1e-13);
    }
  EXPECT_EQ(Output(), "");
}

TEST_F(MatrixAlgorithmsTest, GramSchmidtReportsADependentRowAndAWideShape) {
  QorMatrix A(2, 3, 1., 0., 0., 2., 0., 0.);
  EXPECT_EQ(ModifiedGramSchmidtRows(&A), 0);
  QorMatrix zero(2, 2);
  EXPECT_EQ(ModifiedGramSchmidtRows(&zero), 0);
  EXPECT_EQ(TakeOutput(), "");
  QorMatrix tall(3, 2);
  EXPECT_EQ(ModifiedGramSchmidtRows(&tall), 0);
  EXPECT_EQ(TakeOutput(), FatalText("m > n in ModifiedGramSchmidtRows"));
}

// Random matrices, one with zero columns under the diagonal (no elimination at a step) and one
// with ties in the pivot column (the first row of the ties is taken).
TEST_F(MatrixAlgorithmsTest, HessenbergFormIsSimilarWithZerosBelowTheSubdiagonal) {
  std::vector<QorMatrix> cases;
  for (int n = 1; n <= 8; ++n) cases.push_back(RandomMatrix(n, 20 + n));
  QorMatrix zeroColumn = RandomMatrix(5, 30);
  for (int i = 2; i <= 5; ++i) zeroColumn[i][1] = 0.0;
  cases.push_back(zeroColumn);
  cases.push_back(QorMatrix(4, 4, 1., 2., 3., 4., 1., 5., 6., 7., -1., 8., 9., 1., 1., 2., 3., 4.));
  for (const QorMatrix &A0 : cases) {
    QorMatrix H(A0);
    HessenbergByElimination(&H);
    const int n = H.Rows();
    for (int i = 3; i <= n; ++i)
      for (int j = 1; j <= i - 2; ++j) EXPECT_EQ(H[i][j], 0.0) << n;
    ExpectSimilar(A0, H, "order " + std::to_string(n));
  }
  const QorMatrix two(2, 2, 1., 2., 3., 4.);
  QorMatrix H(two);
  HessenbergByElimination(&H);
  EXPECT_TRUE(SameBits(H, two));
  EXPECT_EQ(Output(), "");
}

// In the first column, row 3 (-3) beats row 2 (1): rows and columns 2 and 3 are exchanged,
// giving (2 0 1; -3 4 0; 1 1 3), then y = 1 / -3 eliminates A(3, 1): row 3 -= y row 2 and
// column 2 += y column 3.
TEST_F(MatrixAlgorithmsTest, HessenbergStepByHand) {
  QorMatrix A(3, 3, 2., 1., 0., 1., 3., 1., -3., 0., 4.);
  HessenbergByElimination(&A);
  const double y = 1.0 / -3.0;
  EXPECT_EQ(Values(A), (std::vector<double>{2.0, 0.0 + y * 1.0, 1.0, -3.0, 4.0, 0.0, 0.0,
                                            (1.0 - y * 4.0) + y * 3.0, 3.0}));
}

TEST_F(MatrixAlgorithmsTest, HessenbergAndBalanceRefuseARectangle) {
  QorMatrix A(2, 3), before(A);
  HessenbergByElimination(&A);
  EXPECT_EQ(TakeOutput(), NotSquareText("HessenbergByElimination"));
  QorVector d1, d2;
  A.Balance(&d1, &d2);
  EXPECT_EQ(TakeOutput(), NotSquareText("Balance"));
  EXPECT_TRUE(SameBits(A, before));
}

// Rows and columns of very different sizes: d1 holds powers of two, d2 their inverses, the
// result is D1 A D2 to the bit, the eigenvalues stay, each off-diagonal row sum and column sum
// end within the factor that a converged pass allows, and a second balancing changes nothing.
TEST_F(MatrixAlgorithmsTest, BalanceScalesExactlyByPowersOfTwoAndConverges) {
  for (int n : {2, 4, 7}) {
    QorMatrix A0 = RandomMatrix(n, 40 + n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) A0[i][j] *= std::ldexp(1.0, 6 * (i - j));
    QorMatrix A(A0);
    QorVector d1, d2;
    A.Balance(&d1, &d2);
    ASSERT_EQ(d1.Size(), n);
    for (int i = 1; i <= n; ++i) {
      int exponent;
      EXPECT_EQ(std::frexp(d1[i], &exponent), 0.5) << "power of two";
      EXPECT_EQ(d2[i], 1.0 / d1[i]);
      for (int j = 1; j <= n; ++j) EXPECT_EQ(A[i][j], d1[i] * A0[i][j] * d2[j]);
      double r = 0.0, c = 0.0;
      for (int j = 1; j <= n; ++j)
        if (j != i) {
          r += std::fabs(A[i][j]);
          c += std::fabs(A[j][i]);
        }
      EXPECT_LT(c / r, 2.34) << n << " " << i;
      EXPECT_GT(c / r, 1 / 2.34) << n << " " << i;
    }
    ExpectSimilar(A0, A, "balanced " + std::to_string(n));
    QorMatrix again(A);
    again.Balance(&d1, &d2);
    EXPECT_TRUE(SameBits(again, A));
    EXPECT_EQ(Values(d1), std::vector<double>(n, 1.0));
    EXPECT_EQ(Values(d2), std::vector<double>(n, 1.0));
  }
  EXPECT_EQ(Output(), "");
}

// A row or column whose sum is infinite or undefined is left alone rather than looping for ever.
TEST_F(MatrixAlgorithmsTest, BalanceEndsOnNonFiniteElements) {
  const double infinity = std::numeric_limits<double>::infinity();
  QorMatrix A(3, 3, 1., infinity, 1e-3, 2., 1., std::nan(""), 1e5, 3., 1.);
  QorVector d1, d2;
  A.Balance(&d1, &d2);
  EXPECT_EQ(d1.Size(), 3);
  EXPECT_EQ(Output(), "");
}

// Line sums 3, 0.3, 1 and 0: the factors 1/2, 2, 1 and 2^1000 (a zero row stays zero); the
// row-scaled matrix then gives the column factors the same way, and D1 A D2 holds to the bit.
TEST_F(MatrixAlgorithmsTest, PowersOfTwoBringLineSumsIntoHalfToTwo) {
  const QorMatrix A0(4, 4, 1., 1., 1., 0., 0.1, 0.1, 0.1, 0., 0.25, 0.25, 0.5, 0., 0., 0., 0., 0.);
  QorMatrix A(A0);
  QorVector d1, d2;
  A.BalanceWithPowersOfTwo(&d1, &d2);
  EXPECT_EQ(Values(d1), (std::vector<double>{0.5, 2.0, 1.0, std::ldexp(1.0, 1000)}));
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(A[i][j], d1[i] * A0[i][j] * d2[j]);
  // Row-scaled column sums 0.95, 0.95, 1.2 and 0: factors 1, 1, 1 and 2^1000.
  EXPECT_EQ(Values(d2), (std::vector<double>{1.0, 1.0, 1.0, std::ldexp(1.0, 1000)}));
  for (int n : {3, 6}) {
    QorMatrix B0 = RandomMatrix(n, 50 + n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) B0[i][j] *= std::ldexp(1.0, 9 * i - 4 * j);
    QorMatrix B(B0);
    B.BalanceWithPowersOfTwo(&d1, &d2);
    QorVector sums;
    B.GetColumnsSumAbs(&sums);
    for (int j = 1; j <= n; ++j) {
      EXPECT_GE(sums[j], 0.5);
      EXPECT_LE(sums[j], 2.0);
    }
    for (int i = 1; i <= n; ++i) {
      double rowSum = 0.0;
      for (int j = 1; j <= n; ++j) rowSum += std::fabs(d1[i] * B0[i][j]);
      EXPECT_GE(rowSum, 0.5);
      EXPECT_LE(rowSum, 2.0);
    }
  }
  QorMatrix wide(2, 3);
  wide.BalanceWithPowersOfTwo(&d1, &d2);
  EXPECT_EQ(TakeOutput(), NotSquareText("BalanceWithPowersOfTwo"));
}

// Tall: only columns are scaled; wide: only rows, b taking part; square: rows, then the columns
// of the row-scaled matrix. A zero column keeps the factor 0.
TEST_F(MatrixAlgorithmsTest, RowsAndColumnsAreScaledByTheirLargestElements) {
  QorVector rowFactors, columnFactors;
  QorMatrix tall(3, 2, 1., -8., 4., 2., -2., 0.);
  tall.BalanceRowsAndColumns(QorVector(3, 1e6, 1e6, 1e6), &rowFactors, &columnFactors);
  EXPECT_EQ(Values(rowFactors), (std::vector<double>{1., 1., 1.}));
  EXPECT_EQ(Values(columnFactors), (std::vector<double>{0.25, 0.125}));
  EXPECT_EQ(Values(tall), (std::vector<double>{0.25, -1., 1., 0.25, -0.5, 0.}));

  QorMatrix wide(2, 3, 1., -8., 4., 2., 0.5, 0.);
  wide.BalanceRowsAndColumns(QorVector(2, 1., -16.), &rowFactors, &columnFactors);
  EXPECT_EQ(Values(rowFactors), (std::vector<double>{0.125, 1. / 16}));
  EXPECT_EQ(Values(columnFactors), (std::vector<double>{1., 1., 1.}));

  QorMatrix square(3, 3, 2., 0., 4., 0., 0., 0., 8., 0., -1.);
  square.BalanceRowsAndColumns(QorVector(3, 1., 0., 1.), &rowFactors, &columnFactors);
  EXPECT_EQ(Values(rowFactors), (std::vector<double>{0.25, 0., 0.125}));
  // Row-scaled columns: (0.5, 0, 1), (0, 0, 0), (1, 0, -0.125).
  EXPECT_EQ(Values(columnFactors), (std::vector<double>{1., 0., 1.}));
  EXPECT_EQ(Values(square), (std::vector<double>{0.5, 0., 1., 0., 0., 0., 1., 0., -0.125}));
  EXPECT_EQ(Output(), "");

  QorMatrix before(square);
  square.BalanceRowsAndColumns(QorVector(2), &rowFactors, &columnFactors);
  EXPECT_EQ(
      TakeOutput(),
      FatalText(matrixClass + "\nDimension check failure\n\nFunction: " + "BalanceRowsAndColumns"));
  EXPECT_TRUE(SameBits(square, before));
}

}  // namespace
