// Experiment designs: grids and distances against points worked out by hand and brute-force
// searches, the refused oversized grid, and the printed table.
#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

using ::testing::HasSubstr;

class ExperimentDesignTest : public QorTest {};

// Axis 1 varies fastest. Three levels (0, 0.5, 1) on axis 1 and two levels on axis 2 give six
// rows: (0,0), (0.5,0), (1,0), then the same three with axis 2 at 1.
TEST_F(ExperimentDesignTest, MultiGridRowsAndRefusals) {
  QorMatrix X;
  GetPointsInMultiGrid(QorVectorInt(2, 3, 2), QorVector(2, 0., 0.), QorVector(2, 1., 1.), &X);
  EXPECT_EQ(Values(X), (std::vector<double>{0, 0, 0.5, 0, 1, 0, 0, 1, 0.5, 1, 1, 1}));
  // Copy of the good grid, used below to show that the refused calls leave X as it was.
  QorMatrix kept(X);
  GetPointsInMultiGrid(QorVectorInt(2, 1, 4), QorVector(2, 0., 0.), QorVector(2, 1., 1.), &X);
  EXPECT_EQ(TakeOutput(), FatalText("The number of points for each axis must be greater than 1"));
  GetPointsInMultiGrid(QorVectorInt(2, 3, 2), QorVector(3), QorVector(2, 1., 1.), &X);
  EXPECT_EQ(TakeOutput(), FatalText("QorMatrix class\n\nDimension check failure\n\nFunction: "
                                    "GetPointsInMultiGrid"));
  // 17^8 rows: refused before any storage is asked for.
  QorVectorInt levels(8);
  // Every axis gets 17 levels, which makes 17^8 = 6975757441 rows, more than an int holds.
  levels = 17;
  QorVector lower(8), upper(8);
  upper = 1.0;
  GetPointsInMultiGrid(levels, lower, upper, &X);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorMatrix class\n\nNo room in heap\n\nFunction: GetPointsInMultiGrid"));
  EXPECT_EQ(Values(X), Values(kept));
}

TEST_F(ExperimentDesignTest, DistancesBetweenPointSets) {
  QorMatrix X(3, 2, 0., 0., 3., 4., 10., 0.);
  double d = 0;
  int nearest = 0;
  // The distances from (3, 0) to the three rows are 3, 4 and 7, so the nearest is row 1, at 3.
  GetNewPointMinimumDistanceFromExistingPoints(QorVector(2, 3., 0.), X, &d, &nearest);
  EXPECT_EQ(d, 3.0);
  EXPECT_EQ(nearest, 1);
  QorMatrix Xnew(3, 2, 9., 0., 3., 5., 0., 0.5);
  QorVector minDistance;
  QorVectorInt order, near;
  // The new points (9,0), (3,5) and (0,0.5) lie 1, 1 and 0.5 from their nearest rows, which are 3,
  // 2 and 1. order lists the points by growing distance and near follows that order, so order[1]
  // is point 3, whose nearest row is 1.
  GetNewPointsMinimumDistanceFromExistingPoints(Xnew, X, &minDistance, &order, &near);
  EXPECT_EQ(Values(minDistance), (std::vector<double>{1.0, 1.0, 0.5}));
  EXPECT_EQ(order[1], 3);
  EXPECT_EQ(near[1], 1);
  // Points 1 and 2 tie at 1, so either may come second; the index picks whichever position holds
  // point 1 and expects its nearest row, 3.
  EXPECT_EQ(near[order[2] == 1 ? 2 : 3], 3);
  int i = 0, k = 0;
  // Rows 1 and 3, (0,0) and (10,0), are the farthest pair.
  EXPECT_EQ(MaxDistanceBetweenRows(X, &i, &k), 10.0);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(k, 3);
  // A single row gives distance 0, with both indices 1.
  EXPECT_EQ(MaxDistanceBetweenRows(QorMatrix(1, 2, 1., 1.), &i, &k), 0.0);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(k, 1);
  GetNewPointMinimumDistanceFromExistingPoints(QorVector(3), X, &d, &nearest);
  EXPECT_THAT(TakeOutput(), HasSubstr("Dimension check failure\n\nFunction: "
                                      "GetNewPointMinimumDistanceFromExistingPoints"));
}

TEST_F(ExperimentDesignTest, ExperimentWithDifferentVariables) {
  QorVector lower(2, 0., 0.), upper(2, 1., 1.), x;
  QorMatrix none;
  // With no experiments, the point is the middle of the bounds.
  none.GetExperimentWithDifferentIndependentVariables(lower, upper, &x);
  EXPECT_EQ(Values(x), (std::vector<double>{0.5, 0.5}));
  QorMatrix X(2, 2, 0.2, 0.9, 0.4, 0.1);
  X.GetExperimentWithDifferentIndependentVariables(lower, upper, &x);
  EXPECT_EQ(Values(x), (std::vector<double>{0.7, 0.5}));
  // 1.5 lies above variable 2's upper bound of 1.
  QorMatrix outside(1, 2, 0.2, 1.5);
  outside.GetExperimentWithDifferentIndependentVariables(lower, upper, &x);
  EXPECT_THAT(TakeOutput(), HasSubstr("\n Experiment out of range for variable 2"));
  X.GetExperimentWithDifferentIndependentVariables(QorVector(3), upper, &x);
  EXPECT_EQ(TakeOutput(), FatalText("QorMatrix class\n\nDimension check failure\n"
                                    "GetExperimentWithDifferentIndependentVariables"));
}

// The smallest scaled distance from the point to the experiments, in long double.
long double ScaledMinDistance(const QorMatrix &X, const std::vector<double> &point) {
  // Starts above any real distance, so the first row always replaces it.
  long double best = 1e300L;
  for (int i = 1; i <= X.Rows(); ++i) {
    long double sum = 0;
    for (int k = 1; k <= X.Columns(); ++k) {
      // Maps the experiment from the [0, 1] bounds used below onto [-1, 1], where point is given.
      // long double keeps the brute-force answer accurate enough for the 1e-14 comparison.
      const long double s = 2.0L * X[i][k] - 1.0L - point[k - 1];
      sum += s * s;
    }
    best = std::min(best, std::sqrt(sum));
  }
  return best;
}

TEST_F(ExperimentDesignTest, GoodExperimentIsTheFarthestGridPoint) {
  QorVector lower(2, 0., 0.), upper(2, 1., 1.), x;
  QorMatrix none;
  // With no experiments the result is the middle; with one experiment at the corner (0,0) it is
  // the opposite corner, (1,1).
  none.GetGoodExperiment(lower, upper, &x);
  EXPECT_EQ(Values(x), (std::vector<double>{0.5, 0.5}));
  QorMatrix corner(1, 2, 0., 0.);
  corner.GetGoodExperiment(lower, upper, &x);
  EXPECT_EQ(Values(x), (std::vector<double>{1.0, 1.0}));
  for (unsigned seed : {3u, 4u, 5u}) {
    QorMatrix X = RandomRectangularMatrix(6, 2, seed);
    for (int i = 1; i <= 6; ++i)
      for (int k = 1; k <= 2; ++k) X[i][k] = std::fabs(X[i][k]) / (1 + std::fabs(X[i][k]));
    X.GetGoodExperiment(lower, upper, &x);
    long double best = 0;
    // Brute-force maximin over a 17 x 17 grid with spacing 1/8 on [-1, 1]. best is the largest
    // nearest-experiment distance any grid point reaches, and the chosen experiment must reach it
    // within 1e-14.
    for (int a = 0; a < 17; ++a)
      for (int b = 0; b < 17; ++b)
        best = std::max(best, ScaledMinDistance(X, {-1 + a / 8.0, -1 + b / 8.0}));
    EXPECT_NEAR(static_cast<double>(ScaledMinDistance(X, {2 * x[1] - 1, 2 * x[2] - 1})),
                static_cast<double>(best), 1e-14);
  }
  QorVector lower8(8), upper8(8), x8;
  upper8 = 1.0;
  QorMatrix one(1, 8);
  // With eight variables the search is refused with a no-room report.
  one.GetGoodExperiment(lower8, upper8, &x8);
  EXPECT_THAT(TakeOutput(), HasSubstr("No room in heap"));
}

TEST_F(ExperimentDesignTest, NearestPointsTable) {
  // Four points on a line: 0, 5, 1 and 0, so point 4 coincides with point 1.
  QorMatrix X(4, 1, 0., 5., 1., 0.);
  QorMatrixInt order;
  QorMatrix distances;
  X.GetNearestPointsTable(&order, &distances);
  // The rows of order and distances rank the neighbours and the columns name the point: point 1's
  // nearest is point 3, at 1, and its next is point 2, at 5.
  EXPECT_EQ(order.GetColumn(1)[1], 3);
  EXPECT_EQ(distances[1][1], 1.0);
  EXPECT_EQ(distances[2][1], 5.0);
  // The coinciding point 4 and the point itself count as far away.
  EXPECT_EQ(distances[3][1], 1e30);
  EXPECT_EQ(distances[4][1], 1e30);
  EXPECT_EQ(order.GetColumn(2)[1], 3);
  // Point 2, at 5, is nearest to point 3, at distance 4.
  EXPECT_EQ(distances[1][2], 4.0);
  EXPECT_THAT(TakeOutput(), HasSubstr("iDistanceXfromX 4"));
}

}  // namespace
