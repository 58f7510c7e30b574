/*
 * Tests piecewise linear interpolation in two modes: one interpolator set from an abscissa vector
 * and an ordinate vector, or several sharing one abscissa vector, set from a vector and a matrix
 * whose rows are the ordinates. Values and slopes are checked at and between points, against
 * single rows, and for second-order convergence. The tests also check the fatal text of each
 * misuse and that refused calls leave outputs untouched. Further tests cover the profile built
 * from the steepest slopes and the points placed along it, both print layouts, and the piecewise
 * constant variant.
 */
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class PiecewiseLinearTest : public QorTest {};

QorVector MakeReal(const std::vector<double> &values) {
  return QorVector(static_cast<int>(values.size()), values.data());
}

QorMatrix MakeMatrix(const std::vector<std::vector<double>> &rows) {
  // The matrix is sized by the row count and the length of the first row, so rows must not be
  // empty.
  QorMatrix A(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j) A[i + 1][j + 1] = rows[i][j];
  return A;
}

std::string OutOfRange(double t) {
  char text[64];
  std::snprintf(text, sizeof text, "xx out of range %e", t);
  return FatalText(text);
}

// p(t, 0) gives the value, p(t, 1) the slope, and the pointer form gives both. At an inner
// abscissa the interval on its left is used: t = 1 gives slope 2 from [0, 1], not 0 from [1, 3].
TEST_F(PiecewiseLinearTest, ValuesAndSlopesOfOneInterpolator) {
  QorPiecewiseLinearInterpolation p;
  p.SetData(MakeReal({0, 1, 3}), MakeReal({0, 2, 2}));
  struct Case {
    double t, value, slope;
  } cases[] = {{0.0, 0, 2}, {0.5, 1, 2}, {1.0, 2, 2}, {2.0, 2, 0}, {3.0, 2, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(p(c.t, 0), c.value) << c.t;
    EXPECT_EQ(p(c.t, 1), c.slope) << c.t;
    double value = -1, slope = -1;
    p(c.t, &value, &slope);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(slope, c.slope);
  }
  EXPECT_EQ(Output(), "");
}

// Linear data are reproduced exactly where the arithmetic is exact, and to rounding elsewhere;
// the error of a smooth function falls by 4 when the mesh is halved.
TEST_F(PiecewiseLinearTest, ReproducesLinesAndConvergesAtSecondOrder) {
  QorPiecewiseLinearInterpolation line;
  line.SetData(MakeReal({-2, -0.5, 0.25, 1, 4}), MakeReal({-5, -0.5, 1.75, 4, 13}));
  // The ordinates are 3x + 1 at unequal abscissas, and these t values must come back exactly.
  for (double t : {-2.0, -1.0, 0.0, 0.5, 3.0, 4.0}) EXPECT_EQ(line(t, 0), 3 * t + 1) << t;
  double previous = 0;
  // Meshes of 10, 20, 40 and 80 intervals on [0, 2] against exp. Each halving must divide the
  // maximum error over 1001 samples by between 3.7 and 4.3.
  for (int n : {11, 21, 41, 81}) {
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) y[i] = std::exp(x[i] = 2.0 * i / (n - 1));
    QorPiecewiseLinearInterpolation p;
    p.SetData(MakeReal(x), MakeReal(y));
    double error = 0;
    for (int k = 0; k <= 1000; ++k)
      error = std::max(error, std::fabs(p(k / 500.0, 0) - std::exp(k / 500.0)));
    if (previous > 0) {
      EXPECT_GT(previous / error, 3.7);
      EXPECT_LT(previous / error, 4.3);
    }
    previous = error;
  }
  EXPECT_EQ(Output(), "");
}

// Each row of several interpolators gives exactly what a single interpolator of that row gives.
TEST_F(PiecewiseLinearTest, SeveralInterpolatorsAgreeWithSingleOnes) {
  const std::vector<double> xs = {-1.0, -0.3, 0.2, 1.7, 2.0};
  const std::vector<std::vector<double>> rows = {
      {1, 3, -2, 0.5, 7}, {0.1, 0.2, 0.3, 0.4, 0.5}, {-4, 4, -4, 4, -4}};
  QorPiecewiseLinearInterpolation several;
  QorVector x = MakeReal(xs);
  QorMatrix Y = MakeMatrix(rows);
  // The pointer form takes over x and Y, leaving both empty.
  several.SetData(&x, &Y);
  EXPECT_EQ(x.Size(), 0);
  EXPECT_EQ(Y.Rows(), 0);
  for (double t : {-1.0, -0.65, -0.3, 0.0, 1.0, 2.0}) {
    // values2 and slopes2 start with one entry, yet the loop reads three from each.
    QorVector values, slopes, values2(1), slopes2(1);
    several(t, &values);
    several.GetDerivatives(t, &slopes);
    several(t, &values2, &slopes2);
    ASSERT_EQ(values.Size(), 3);
    ASSERT_EQ(slopes.Size(), 3);
    for (int j = 1; j <= 3; ++j) {
      QorPiecewiseLinearInterpolation one;
      one.SetData(MakeReal(xs), MakeReal(rows[j - 1]));
      EXPECT_EQ(values[j], one(t, 0)) << t << " " << j;
      EXPECT_EQ(slopes[j], one(t, 1)) << t << " " << j;
      EXPECT_EQ(values2[j], values[j]);
      EXPECT_EQ(slopes2[j], slopes[j]);
    }
  }
  // A second set-up hands back what the object held.
  QorVector x2 = MakeReal({0, 1});
  QorMatrix Y2 = MakeMatrix({{0, 1}});
  several.SetData(&x2, &Y2);
  // The second set-up returns the previous abscissas and three-row matrix through the same
  // pointers.
  EXPECT_EQ(Values(x2), xs);
  EXPECT_EQ(Y2.Rows(), 3);
  EXPECT_EQ(Output(), "");
}

// Single-mode calls refuse the several-row forms and the reverse, and derivative order 2 is
// refused. A t below, above or NaN prints the range message. Refused calls return 0 and leave v
// and value as they were.
TEST_F(PiecewiseLinearTest, MisusesAreReported) {
  QorPiecewiseLinearInterpolation one, several;
  one.SetData(MakeReal({0, 1, 3}), MakeReal({0, 2, 2}));
  QorVector x = MakeReal({0, 1, 3});
  QorMatrix Y = MakeMatrix({{0, 2, 2}, {1, 1, 1}});
  several.SetData(&x, &Y);
  QorVector v = MakeReal({9});
  double value = 9, slope = 9;
  EXPECT_EQ(one(1.0, 2), 0.0);
  EXPECT_EQ(TakeOutput(), FatalText("only first derivative"));
  one(1.0, &v);
  EXPECT_EQ(TakeOutput(), FatalText("numInterpolators == 0"));
  one.GetDerivatives(1.0, &v);
  EXPECT_EQ(TakeOutput(), FatalText("numInterpolators == 0"));
  EXPECT_EQ(several(1.0, 0), 0.0);
  EXPECT_EQ(TakeOutput(), FatalText("numInterpolators != 0"));
  several(1.0, &value, &slope);
  EXPECT_EQ(TakeOutput(), FatalText("numInterpolators != 0"));
  for (double t : {-0.5, 3.5, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(one(t, 0), 0.0);
    EXPECT_EQ(TakeOutput(), OutOfRange(t));
    several(t, &v, &v);
    EXPECT_EQ(TakeOutput(), OutOfRange(t));
  }
  EXPECT_EQ(Values(v), std::vector<double>({9}));
  EXPECT_EQ(value, 9);
}

// Mismatched lengths, unsorted abscissas and a single point are refused in both set-up forms. The
// object stays unset, so even t = 1 is out of range, and the pointer form leaves x and Y with the
// caller.
TEST_F(PiecewiseLinearTest, BadPointsAreRefused) {
  struct Case {
    const char *what;
    std::vector<double> x, y;
    std::string text;
  } cases[] = {
      {"dimensions", {0, 1, 2}, {0, 1}, FatalText("No. Absissas != No. Ordinate")},
      {"unsorted",
       {0, 2, 1, 1},
       {0, 0, 0, 0},
       FatalText("Abscissas Data must be sorted 3") + FatalText("Abscissas Data must be sorted 4")},
      {"one point", {1}, {1}, FatalText("\nDimension check failure\n")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QorPiecewiseLinearInterpolation p;
    p.SetData(MakeReal(c.x), MakeReal(c.y));
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(p(1.0, 0), 0.0);
    EXPECT_EQ(TakeOutput(), OutOfRange(1.0));
    QorVector x = MakeReal(c.x);
    QorMatrix Y = MakeMatrix({c.y});
    p.SetData(&x, &Y);
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(Values(x), c.x);
    EXPECT_EQ(Y.Columns(), static_cast<int>(c.y.size()));
  }
}

// Slopes 1 and 3 on interval 1, 2 and 1 on interval 2: the steepest are 3 and 2, and the
// profile rises 0, 3, 5 over abscissas 0, 1, 2.
TEST_F(PiecewiseLinearTest, TheProfileFollowsTheSteepestSlope) {
  QorPiecewiseLinearInterpolation p;
  QorVector x = MakeReal({0, 1, 2});
  QorMatrix Y = MakeMatrix({{0, 1, 3}, {0, 3, 4}});
  p.SetData(&x, &Y);
  // Builds the profile from the steepest slope of each interval; its output begins with B.
  p.AccumulateMaximumSlopes();
  std::string expected = "\nB";
  EXPECT_EQ(TakeOutput().substr(0, 2), expected);
  QorVector xNew;
  // Six points sit at equal profile levels 0 to 5, inverted linearly. Level 4 lies where the
  // profile rises from 3 to 5 over [1, 2], so x = 1 + (4 - 3)/2 = 1.5.
  p.GetEquidistributedPoints(6, &xNew);
  // Levels 0, 1, 2, 3, 4, 5: three steps on the first interval, two on the second.
  ASSERT_EQ(xNew.Size(), 6);
  const double expectedX[] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0, 1.5, 2.0};
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(xNew[k], expectedX[k - 1], 1e-15) << k;
  std::string text = TakeOutput();
  for (const char *title : {"\nB", "\ny", "\nb", "\nPPP"})
    EXPECT_NE(text.find(title), std::string::npos) << title;
  // One point is refused, and xNew keeps its six points.
  p.GetEquidistributedPoints(1, &xNew);
  EXPECT_EQ(TakeOutput(), FatalText("\nDimension check failure\n"));
  EXPECT_EQ(xNew.Size(), 6);
}

// A decreasing profile cannot be inverted: its sort error, and the points are left alone.
TEST_F(PiecewiseLinearTest, AFallingProfileIsRefused) {
  QorPiecewiseLinearInterpolation p;
  QorVector x = MakeReal({0, 1, 2});
  QorMatrix Y = MakeMatrix({{3, 2, 1}});
  p.SetData(&x, &Y);
  QorVector xNew = MakeReal({7});
  p.GetEquidistributedPoints(4, &xNew);
  // The sort message is searched for rather than matched whole, since other output may come with
  // it.
  EXPECT_NE(TakeOutput().find(FatalText("Abscissas Data must be sorted 2")), std::string::npos);
  EXPECT_EQ(Values(xNew), std::vector<double>({7}));
}

// Formats one index and one double with the given printf format, used to build the expected print
// lines.
std::string Line(const char *format, int i, double a) {
  char text[128];
  std::snprintf(text, sizeof text, format, i, a);
  return text;
}

// The single-interpolator print lists index, abscissa and ordinate. With five rows each abscissa
// line carries all ordinates. With six rows the abscissas are listed once, then each interpolator
// separately.
TEST_F(PiecewiseLinearTest, PrintLayoutsFollowTheNumberOfInterpolators) {
  QorPiecewiseLinearInterpolation one;
  one.SetData(MakeReal({0, 1}), MakeReal({2, 3}));
  one.QorPrint();
  EXPECT_EQ(TakeOutput(),
            "\nQorPiecewiseLinearInterpolation\n"
            "\n    1   0.00000000000000e+00   2.00000000000000e+00"
            "\n    2   1.00000000000000e+00   3.00000000000000e+00");
  for (int rows : {5, 6}) {
    std::vector<std::vector<double>> values(rows, std::vector<double>{0, 0});
    for (int j = 0; j < rows; ++j) values[j] = {double(j), double(10 * j)};
    QorPiecewiseLinearInterpolation p;
    QorVector x = MakeReal({0, 1});
    QorMatrix Y = MakeMatrix(values);
    p.SetData(&x, &Y);
    p.QorPrint();
    std::string expected = "\nQorPiecewiseLinearInterpolation\n";
    if (rows == 5) {
      for (int i = 1; i <= 2; ++i) {
        expected += Line("\n%5d %22.14e", i, i - 1.0);
        for (int j = 0; j < rows; ++j) {
          char v[64];
          std::snprintf(v, sizeof v, " %22.14e", values[j][i - 1]);
          expected += v;
        }
      }
    } else {
      expected += "\nAbscissas";
      for (int i = 1; i <= 2; ++i) expected += Line("\n%5d %22.14e", i, i - 1.0);
      for (int j = 0; j < rows; ++j) {
        expected += "\nInterpolator " + std::to_string(j + 1);
        for (int i = 1; i <= 2; ++i) expected += Line("\n%5d %22.14e", i, values[j][i - 1]);
      }
    }
    EXPECT_EQ(TakeOutput(), expected) << rows;
  }
}

// The value on (x_i, x_{i+1}] is y_i, and at x_1 it is y_1: t = 1 gives 5, and t = 1.5 and t = 3
// give 6.
TEST_F(PiecewiseLinearTest, PiecewiseConstantTakesTheLeftOrdinate) {
  QorPiecewiseConstantInterpolation p;
  p.SetData(MakeReal({0, 1, 3}), MakeReal({5, 6, 7}));
  struct Case {
    double t, value;
  } cases[] = {{0.0, 5}, {0.5, 5}, {1.0, 5}, {1.5, 6}, {3.0, 6}};
  for (const Case &c : cases) EXPECT_EQ(p(c.t), c.value) << c.t;
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(p(3.5), 0.0);
  EXPECT_EQ(TakeOutput(), OutOfRange(3.5));
  QorPiecewiseConstantInterpolation single;
  // A single point is accepted here and returns its ordinate at that point.
  single.SetData(MakeReal({2}), MakeReal({4}));
  EXPECT_EQ(single(2.0), 4.0);
  // Equal abscissas are refused and the earlier data do not survive, so t = 0 then counts as out
  // of range.
  p.SetData(MakeReal({0, 0}), MakeReal({1, 2}));
  EXPECT_EQ(TakeOutput(), FatalText("Abscissas Data must be sorted 2"));
  EXPECT_EQ(p(0.0), 0.0);
  EXPECT_EQ(TakeOutput(), OutOfRange(0.0));
  p.SetData(MakeReal({0, 1}), MakeReal({1}));
  EXPECT_EQ(TakeOutput(), FatalText("No. Absissas != No. Ordinate"));
}

}  // namespace
