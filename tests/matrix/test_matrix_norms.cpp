// QorMatrix norms, sums, extremes and normalization against their definitions computed here in
// long double, the 2-norm against the eigenvalues of A^T A, and the reports.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/jacobi_eigenvalues.h"
#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

constexpr double eps = std::numeric_limits<double>::epsilon();

class MatrixNormsTest : public QorTest {};

TEST_F(MatrixNormsTest, SmallMatrixByHand) {
  // Elements come in row order, so A = [1 -2; 3 4]. Row magnitude sums 3 and 7 give NormInfinity
  // 7, and column sums 4 and 6 give Norm1 6. All magnitudes add to 10 and the squares to 30.
  // NormTotal's 8 is twice the largest magnitude, 4.
  QorMatrix A(2, 2, 1., -2., 3., 4.);
  EXPECT_EQ(A.NormInfinity(), 7.0);
  EXPECT_EQ(A.Norm1(), 6.0);
  EXPECT_EQ(A.NormSumAbs(), 10.0);
  EXPECT_EQ(A.NormTotal(), 8.0);
  EXPECT_EQ(A.NormFrobenius(), std::sqrt(30.0));
  EXPECT_EQ(A.SumOfElements(), 6.0);
  // Positions come back 1-based through the pointers.
  int i = 0, j = 0;
  EXPECT_EQ(A.Max(&i, &j), 4.0);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(A.MinAbs(&i, &j), 1.0);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 1);
  EXPECT_EQ(A.Min(&i, &j), -2.0);
  EXPECT_EQ(j, 2);
  // MaxAbsRow returns the magnitude 2 of the -2 it finds in column 2, not the signed value.
  EXPECT_EQ(A.MaxAbsRow(1, &j), 2.0);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(A.MinColumn(2, &i), -2.0);
  EXPECT_EQ(i, 1);
  // sigma^2 are the eigenvalues of A^T A = [10 10; 10 20]: 15 +- sqrt(125).
  EXPECT_NEAR(A.Norm2(), std::sqrt(15.0 + std::sqrt(125.0)), 4 * eps * 5);
}

TEST_F(MatrixNormsTest, FirstOfEqualExtremesAndEachLine) {
  // Column 1 holds 5 in rows 2 and 3, and column 2 is all 1s. The positions 2 and 1 show that ties
  // go to the first occurrence, and each row's smallest magnitude is reported in column 2.
  QorMatrix A(3, 2, 3., 1., 5., 1., 5., 1.);
  int i = 0;
  EXPECT_EQ(A.MaxColumn(1, &i), 5.0);
  EXPECT_EQ(i, 2);
  QorVector m;
  QorVectorInt at;
  A.MaxEachColumn(&m, &at);
  EXPECT_EQ(Values(m), (std::vector<double>{5.0, 1.0}));
  EXPECT_EQ(Values(at), (std::vector<int>{2, 1}));
  A.MinAbsEachRow(&m, &at);
  EXPECT_EQ(Values(m), (std::vector<double>{1.0, 1.0, 1.0}));
  EXPECT_EQ(Values(at), (std::vector<int>{2, 2, 2}));
  // Row 4 of three is out of range: the call returns 0, and the report is read back through
  // TakeOutput while the test goes on.
  EXPECT_EQ(A.MaxRow(4, &i), 0.0);
  EXPECT_EQ(TakeOutput(), FatalText("QorMatrix class\n\nIndex out of range\n\nFunction: MaxRow"));
}

TEST_F(MatrixNormsTest, NormsAgainstDefinitionsOnShapes) {
  for (auto shape : {std::pair<int, int>{5, 5}, {7, 3}, {3, 8}, {1, 6}}) {
    SCOPED_TRACE(shape.first * 100 + shape.second);
    QorMatrix A = RandomRectangularMatrix(shape.first, shape.second, 7);
    // The references are summed in long double so that their own rounding stays well below the
    // tolerances.
    long double frobenius = 0, sumAbs = 0, sum = 0, infinity = 0, one = 0;
    // One slot more than the columns, so that the 1-based c indexes it directly; slot 0 stays
    // unused.
    std::vector<long double> columnSums(shape.second + 1, 0.0L);
    for (int r = 1; r <= A.Rows(); ++r) {
      long double rowSum = 0;
      for (int c = 1; c <= A.Columns(); ++c) {
        frobenius += static_cast<long double>(A[r][c]) * A[r][c];
        sumAbs += std::fabs(A[r][c]);
        sum += A[r][c];
        rowSum += std::fabs(A[r][c]);
        columnSums[c] += std::fabs(A[r][c]);
      }
      infinity = std::max(infinity, rowSum);
    }
    for (int c = 1; c <= A.Columns(); ++c) one = std::max(one, columnSums[c]);
    // The sum of magnitudes bounds every partial sum, so it scales the tolerances of all
    // accumulated results.
    const double scale = static_cast<double>(sumAbs);
    EXPECT_NEAR(A.NormFrobenius(), std::sqrt(static_cast<double>(frobenius)), 4 * eps * scale);
    EXPECT_NEAR(A.NormSumAbs(), static_cast<double>(sumAbs), 16 * eps * scale);
    EXPECT_NEAR(A.SumOfElements(), static_cast<double>(sum), 16 * eps * scale);
    EXPECT_NEAR(A.NormInfinity(), static_cast<double>(infinity), 16 * eps * scale);
    EXPECT_NEAR(A.Norm1(), static_cast<double>(one), 16 * eps * scale);
    // The wide shapes go through the transpose.
    QorMatrix T(A);
    if (A.Rows() < A.Columns()) TransposeInPlace(&T);
    // Entry 0 is taken as the largest eigenvalue of the Gram matrix, and its square root as the
    // 2-norm.
    const double two = std::sqrt(static_cast<double>(GramEigenvalues(T)[0]));
    EXPECT_NEAR(A.Norm2(), two, 16 * eps * two);
    // The 2-norm never exceeds the Frobenius norm; the factor 1 + 4 eps allows for rounding in
    // either.
    EXPECT_LE(A.Norm2(), A.NormFrobenius() * (1 + 4 * eps));
  }
}

TEST_F(MatrixNormsTest, EmptyMatrix) {
  // With no elements every checked result is 0, and unlike an index out of range nothing is
  // reported.
  QorMatrix A;
  EXPECT_EQ(A.NormInfinity(), 0.0);
  EXPECT_EQ(A.Norm1(), 0.0);
  EXPECT_EQ(A.NormFrobenius(), 0.0);
  EXPECT_EQ(A.NormTotal(), 0.0);
  EXPECT_EQ(A.Norm2(), 0.0);
  EXPECT_EQ(A.SumOfElements(), 0.0);
  EXPECT_EQ(A.Max(), 0.0);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixNormsTest, LineVectors) {
  // A = [1 -2 2; 0 3 -4]. The row 2-norms sqrt(9) and sqrt(25) are exact, while the column 2-norms
  // sqrt(13) and sqrt(20) are compared with a tolerance.
  QorMatrix A(2, 3, 1., -2., 2., 0., 3., -4.);
  QorVector v;
  A.GetRowsSum(&v);
  EXPECT_EQ(Values(v), (std::vector<double>{1.0, -1.0}));
  A.GetRowsSumAbs(&v);
  EXPECT_EQ(Values(v), (std::vector<double>{5.0, 7.0}));
  A.GetRowsNorm2(&v);
  EXPECT_EQ(Values(v), (std::vector<double>{3.0, 5.0}));
  A.GetColumnsSum(&v);
  EXPECT_EQ(Values(v), (std::vector<double>{1.0, 1.0, -2.0}));
  A.GetColumnsSumAbs(&v);
  EXPECT_EQ(Values(v), (std::vector<double>{1.0, 5.0, 6.0}));
  A.GetColumnsNorm2(&v);
  EXPECT_EQ(v.Size(), 3);
  EXPECT_EQ(v[1], 1.0);
  EXPECT_NEAR(v[2], std::sqrt(13.0), eps * 4);
  EXPECT_NEAR(v[3], std::sqrt(20.0), eps * 5);
}

TEST_F(MatrixNormsTest, Normalization) {
  QorMatrix A(3, 2, 3., 1., 4., 2., 0., 6.);
  QorMatrix rows(A);
  // A zero row must keep its zeros and get norm 0, rather than be divided by that norm.
  rows.SetRow(3, 0.0);
  QorVector norms, means;
  NormalizeRows(&rows, &norms);
  EXPECT_EQ(norms[3], 0.0);
  EXPECT_EQ(rows[3][1], 0.0);
  EXPECT_NEAR(norms[1], std::sqrt(10.0), 4 * eps);
  EXPECT_NEAR(rows[1][1] * rows[1][1] + rows[1][2] * rows[1][2], 1.0, 4 * eps);

  QorMatrix columns(A);
  NormalizeColumns(&columns, &norms);
  // Values counts from 0, so [0] is column 1. Its norm is sqrt(9 + 16 + 0) = 5, which turns 3 and
  // 4 into 0.6 and 0.8.
  EXPECT_EQ(Values(norms)[0], 5.0);
  EXPECT_EQ(columns[1][1], 0.6);
  EXPECT_EQ(columns[2][1], 0.8);

  QorMatrix centered(A);
  CenterColumns(&centered, &means);
  // The means are (3 + 4 + 0) / 3 and (1 + 2 + 6) / 3.
  EXPECT_EQ(Values(means), (std::vector<double>{7.0 / 3.0, 3.0}));
  EXPECT_NEAR(centered[1][2] + centered[2][2] + centered[3][2], 0.0, 8 * eps);

  QorMatrix both(A);
  CenterAndNormalizeColumns(&both, &means, &norms);
  for (int j = 1; j <= 2; ++j) {
    QorVector c = both.GetColumn(j);
    EXPECT_NEAR(c.Norm2(), 1.0, 4 * eps);
    EXPECT_NEAR(c[1] + c[2] + c[3], 0.0, 8 * eps);
  }
  EXPECT_EQ(both.CenterColumn(1), both.CenterColumn(1));

  QorMatrix last(2, 3, 2., 4., 2., 1., 5., 0.);
  // Row 1 is divided by its last element 2, giving 1 2 1. Row 2 ends in 0 and is left as it was.
  last.DivideRowsByLastColumn();
  EXPECT_EQ(Values(last), (std::vector<double>{1., 2., 1., 1., 5., 0.}));
}

TEST_F(MatrixNormsTest, IndexReports) {
  QorMatrix A(2, 2, 1., 2., 3., 4.);
  EXPECT_EQ(A.NormalizeRow(0), 0.0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorMatrix class\n\nIndex out of range\n\nFunction: NormalizeRow"));
  // CenterColumn reports under the name NormalizeColumn.
  EXPECT_EQ(A.CenterColumn(3), 0.0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorMatrix class\n\nIndex out of range\n\nFunction: NormalizeColumn"));
  double mean = -1, norm = -1;
  A.NormalizeColumn(0, &mean, &norm);
  // The refused call leaves mean at its sentinel -1.
  EXPECT_EQ(mean, -1.0);
  EXPECT_THAT(TakeOutput(), ::testing::HasSubstr("NormalizeColumn"));
  EXPECT_EQ(Values(A), (std::vector<double>{1., 2., 3., 4.}));
}

}  // namespace
