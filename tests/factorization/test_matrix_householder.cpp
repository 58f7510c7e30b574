// Orthonormal columns and rows by Householder reflections, against Q^T Q = I and the column or
// row space of the matrix, and the hat matrix against the projector identities.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/dense_checks.h"
#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/solve_checks.h"

namespace {

using ::testing::HasSubstr;

constexpr double eps = std::numeric_limits<double>::epsilon();

class MatrixHouseholderTest : public QorTest {};

struct Shape {
  int rows, columns;
};

const Shape shapes[] = {{1, 1}, {3, 3}, {5, 2}, {8, 5}, {12, 12}};

// Column 2 is twice column 1: a dependent column.
QorMatrix WithDependentColumn(int rows, int columns, unsigned seed) {
  QorMatrix A = RandomRectangularMatrix(rows, columns, seed);
  for (int i = 1; i <= rows; ++i) A[i][2] = 2 * A[i][1];
  return A;
}

TEST_F(MatrixHouseholderTest, ColumnsBecomeAnOrthonormalBasisOfTheColumnSpace) {
  for (const Shape &s : shapes) {
    const QorMatrix A = RandomRectangularMatrix(s.rows, s.columns, 3 * s.rows + s.columns);
    QorMatrix Q(A);
    const int number = Q.GetObjectNumber();
    ASSERT_EQ(QorHouseholderColumns(&Q), 1);
    ASSERT_EQ(Q.Rows(), s.rows);
    ASSERT_EQ(Q.Columns(), s.columns);
    EXPECT_EQ(Q.GetObjectNumber(), number);
    const double tolerance = 10 * s.rows * eps;
    EXPECT_LT(MaxDifference(Times(Transposed(Q), Q), Identity(s.columns)), tolerance);
    // Q Q^T projects onto the columns of A.
    EXPECT_LT(MaxDifference(Times(Q, Times(Transposed(Q), A)), A), tolerance * MaxAbs(A));
  }
  EXPECT_EQ(TakeOutput(), "");
  QorMatrix D = WithDependentColumn(6, 3, 5);
  ASSERT_EQ(QorHouseholderColumns(&D), 1);
  EXPECT_LT(MaxDifference(Times(Transposed(D), D), Identity(3)), 60 * eps);
  EXPECT_EQ(TakeOutput(), "\nSingular matrix in QRDec for column 2");
}

TEST_F(MatrixHouseholderTest, RowsBecomeAnOrthonormalBasisOfTheRowSpace) {
  for (const Shape &s : shapes) {
    const QorMatrix A = Transposed(RandomRectangularMatrix(s.rows, s.columns, 5 * s.rows + 1));
    QorMatrix Q(A);
    ASSERT_EQ(QorHouseholderRows(&Q), 1);
    ASSERT_EQ(Q.Rows(), A.Rows());
    ASSERT_EQ(Q.Columns(), A.Columns());
    const double tolerance = 10 * s.rows * eps;
    EXPECT_LT(MaxDifference(Times(Q, Transposed(Q)), Identity(A.Rows())), tolerance);
    EXPECT_LT(MaxDifference(Times(Times(A, Transposed(Q)), Q), A), tolerance * MaxAbs(A));
  }
  EXPECT_EQ(TakeOutput(), "");
  // A dependent equation still gets a row orthonormal to the others.
  QorMatrix D = Transposed(WithDependentColumn(6, 3, 6));
  ASSERT_EQ(QorHouseholderRows(&D), 1);
  EXPECT_LT(MaxDifference(Times(D, Transposed(D)), Identity(3)), 60 * eps);
  EXPECT_EQ(TakeOutput(), "\nSingular matrix in LQFactorization for row 2");
}

TEST_F(MatrixHouseholderTest, WrongShapesAreReportedAndLeaveTheMatrix) {
  QorMatrix wide = RandomRectangularMatrix(2, 3, 1), before(wide);
  EXPECT_EQ(QorHouseholderColumns(&wide), 0);
  EXPECT_EQ(TakeOutput(), FatalText("n > m in QorHouseholderColumns"));
  QorMatrix tall = Transposed(wide);
  EXPECT_EQ(QorHouseholderRows(&tall), 0);
  EXPECT_EQ(TakeOutput(), FatalText("m > n in QorHouseholderRows"));
  QorMatrix H;
  wide.GetHatMatrix(&H);
  EXPECT_EQ(TakeOutput(), FatalText("QorMatrix class\n\nDimension check failure\nGetHatMatrix"));
  EXPECT_TRUE(SameBits(wide, before));
  EXPECT_EQ(H.Rows(), 0);
}

// H^2 = H, H^T = H, H X = X and trace H = rank, also for a design with a dependent column
// (whose hat matrix projects onto the columns that remain).
TEST_F(MatrixHouseholderTest, HatMatrixIsTheProjectorOntoTheColumns) {
  struct Case {
    QorMatrix X;
    int rank;
  };
  const Case cases[] = {{RandomRectangularMatrix(4, 4, 2), 4},
                        {RandomRectangularMatrix(10, 3, 3), 3},
                        {RandomRectangularMatrix(25, 6, 4), 6},
                        {WithDependentColumn(9, 4, 5), 3}};
  for (const Case &c : cases) {
    const int m = c.X.Rows();
    QorMatrix H(1, 1);
    c.X.GetHatMatrix(&H);
    ASSERT_EQ(H.Rows(), m);
    ASSERT_EQ(H.Columns(), m);
    const double tolerance = 20 * m * eps;
    EXPECT_LT(MaxDifference(Times(H, H), H), tolerance) << m;
    EXPECT_LT(MaxDifference(Transposed(H), H), tolerance) << m;
    EXPECT_LT(MaxDifference(Times(H, c.X), c.X), tolerance * MaxAbs(c.X)) << m;
    double trace = 0.0;
    for (int i = 1; i <= m; ++i) trace += H[i][i];
    EXPECT_NEAR(trace, c.rank, tolerance) << m;
    // The dependent column is reported by the factorization and each solve.
    if (c.rank < c.X.Columns())
      EXPECT_THAT(TakeOutput(), HasSubstr("Singular matrix in QRDec for column 2"));
    else
      EXPECT_EQ(TakeOutput(), "");
  }
  // The design may also be the result.
  QorMatrix X = RandomRectangularMatrix(7, 2, 8), H;
  X.GetHatMatrix(&H);
  X.GetHatMatrix(&X);
  EXPECT_TRUE(SameBits(X, H));
  EXPECT_EQ(Output(), "");
}

}  // namespace
