#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class CubicTest : public QorTest {};

const std::string cubicClass = "QorCubic class\n";

QorVector MakeReal(const std::vector<double> &values) {
  return QorVector(static_cast<int>(values.size()), values.data());
}

std::string OutOfRange(double t) {
  char number[64];
  std::snprintf(number, sizeof number, "%25.14e", t);
  return FatalText(cubicClass + " x " + number + " out \nFunction: operator ()");
}

const std::string dimensionError = FatalText(cubicClass + "\nDimension check failure\n");

std::string Unsorted(int i) {
  return FatalText(cubicClass + "Abscissas Data must be sorted " + std::to_string(i));
}

// Uneven abscissas and points between them, the ends included.
const std::vector<double> xs = {-1.0, -0.4, 0.3, 1.1, 1.5, 2.9, 3.0, 4.7};

std::vector<double> Samples() {
  std::vector<double> t;
  for (size_t i = 0; i + 1 < xs.size(); ++i)
    for (double f : {0.0, 0.2, 0.5, 0.9}) t.push_back(xs[i] + f * (xs[i + 1] - xs[i]));
  t.push_back(xs.back());
  return t;
}

TEST_F(CubicTest, LocalCubicPassesThroughItsPoints) {
  const std::vector<double> ys = {2.0, -1.0, 0.5, 3.0, 3.0, -2.0, 7.0, 1.0};
  for (double blend : {0.0, 0.25, 0.5, 1.0}) {
    QorCubicLocal cubic(MakeReal(xs), MakeReal(ys), blend);
    for (size_t i = 0; i < xs.size(); ++i)
      ExpectRelClose(cubic(xs[i]), ys[i], 1e-14, "value at a support point");
    EXPECT_EQ(cubic(xs[0]), ys[0]);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicTest, LinearDataIsReproducedForEveryBlend) {
  std::vector<double> ys;
  for (double x : xs) ys.push_back(3.0 * x - 2.0);
  for (double blend : {0.0, 0.5, 1.0, 1.5, -0.2}) {
    QorCubicLocal cubic(MakeReal(xs), MakeReal(ys), blend);
    for (double t : Samples()) ExpectRelClose(cubic(t), 3.0 * t - 2.0, 1e-14, "line");
  }
  QorCubicLocal byDefault(MakeReal(xs), MakeReal(ys));
  for (double t : Samples()) ExpectRelClose(byDefault(t), 3.0 * t - 2.0, 1e-14, "line");
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicTest, BlendZeroIsThePiecewiseLinearInterpolant) {
  const std::vector<double> ys = {2.0, -1.0, 0.5, 3.0, 3.0, -2.0, 7.0, 1.0};
  QorCubicLocal cubic(MakeReal(xs), MakeReal(ys), 0.0);
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    double h = xs[i + 1] - xs[i];
    ExpectRelClose(cubic(xs[i] + 0.5 * h), (ys[i] + ys[i + 1]) / 2.0, 1e-13, "midpoint");
    ExpectRelClose(cubic(xs[i] + 0.25 * h), 0.75 * ys[i] + 0.25 * ys[i + 1], 1e-13, "quarter");
  }
}

// The estimated slopes are those of the parabola through three neighbours, so the interior
// Hermite pieces of a parabola are exact, and factor 1 makes the end pieces parabolas too.
TEST_F(CubicTest, BlendOneReproducesAParabola) {
  for (size_t n : {3u, 4u, 8u}) {
    std::vector<double> x(xs.begin(), xs.begin() + n), y;
    for (double v : x) y.push_back(v * v);
    QorCubicLocal cubic(MakeReal(x), MakeReal(y), 1.0);
    for (double t : Samples())
      if (t <= x.back()) ExpectRelClose(cubic(t), t * t, 1e-13, "parabola");
  }
  EXPECT_EQ(Output(), "");
}

// Points (0, 0), (1, 1), (2, 0): slopes 1, 0, -1; on [0, 1] the Hermite cubic is
// t + t^2 - t^3 (0.625 at 0.5) and the line is t (0.5), so factor 0.5 gives 0.5625; by symmetry
// the same at 1.5. Factor 1 gives the parabola 2t - t^2 (0.75 at 0.5 and 1.5).
TEST_F(CubicTest, ValuesWorkedByHand) {
  const QorVector x = MakeReal({0.0, 1.0, 2.0}), y = MakeReal({0.0, 1.0, 0.0});
  QorCubicLocal half(x, y), halfGiven(x, y, 0.5), hermite(x, y, 1.0);
  EXPECT_EQ(half(0.5), 0.5625);
  EXPECT_EQ(half(1.5), 0.5625);
  EXPECT_EQ(halfGiven(0.5), 0.5625);
  EXPECT_EQ(half(1.0), 1.0);
  EXPECT_EQ(hermite(0.5), 0.75);
  EXPECT_EQ(hermite(1.5), 0.75);
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicTest, AFactorOutsideTheUnitIntervalIsOne) {
  const std::vector<double> ys = {2.0, -1.0, 0.5, 3.0, 3.0, -2.0, 7.0, 1.0};
  const QorVector x = MakeReal(xs), y = MakeReal(ys);
  QorCubicLocal one(x, y, 1.0), half(x, y, 0.5), byDefault(x, y);
  QorCubicLocal outside[] = {QorCubicLocal(x, y, 1.5), QorCubicLocal(x, y, -0.2),
                             QorCubicLocal(x, y, std::numeric_limits<double>::quiet_NaN())};
  for (double t : Samples()) {
    for (QorCubicLocal &cubic : outside) EXPECT_EQ(cubic(t), one(t)) << t;
    EXPECT_EQ(byDefault(t), half(t)) << t;
  }
  EXPECT_EQ(Output(), "");
}

// A knot is evaluated at the right end of the interval on its left. With factor 0 that is
// y[k-1] + h (y[k] - y[k-1]) / h, which here differs from y[k] in the last bit.
TEST_F(CubicTest, AKnotBelongsToTheIntervalOnItsLeft) {
  const std::vector<double> x = {0.0, 0.1, 0.3, 0.7, 1.3};
  const std::vector<double> y = {0.0, 1.0 / 3.0, 0.7, 2.0 / 7.0, 0.9};
  QorCubicLocal cubic(MakeReal(x), MakeReal(y), 0.0);
  double h = x[3] - x[2];
  double fromLeft = y[2] + h * ((y[3] - y[2]) / h);
  ASSERT_NE(fromLeft, y[3]);
  EXPECT_EQ(cubic(x[3]), fromLeft);
}

TEST_F(CubicTest, TwoPointsGiveTheLineForEveryFactor) {
  for (double blend : {0.0, 0.5, 1.0}) {
    QorCubicLocal cubic(MakeReal({1.0, 3.0}), MakeReal({3.0, 7.0}), blend);
    EXPECT_EQ(cubic(2.0), 5.0);
    EXPECT_EQ(cubic(1.5), 4.0);
    EXPECT_EQ(cubic(3.0), 7.0);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicTest, SetDataReplacesThePointsAndCoefficients) {
  QorCubicLocal cubic(MakeReal({0.0, 1.0, 2.0}), MakeReal({0.0, 1.0, 0.0}));
  cubic.SetData(MakeReal({10.0, 20.0}), MakeReal({1.0, 3.0}), 0.0);
  EXPECT_EQ(cubic(15.0), 2.0);
  cubic.SetData(MakeReal({0.0, 1.0, 2.0}), MakeReal({0.0, 1.0, 0.0}));
  EXPECT_EQ(cubic(0.5), 0.5625);
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicTest, EvaluationOutsideTheRangeIsReported) {
  QorCubicLocal cubic(MakeReal({0.0, 1.0, 4.0}), MakeReal({1.0, 2.0, 3.0}));
  for (double t : {-0.5, 4.0000001, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(cubic(t), 0.0);
    EXPECT_EQ(TakeOutput(), OutOfRange(t));
  }
  EXPECT_EQ(OutOfRange(-0.5),
            FatalText(cubicClass + " x     -5.00000000000000e-01 out \nFunction: operator ()"));
}

// Refused points leave an empty interpolant, whose evaluation is refused in turn.
TEST_F(CubicTest, BadPointsAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *what;
    std::vector<double> x, y;
    std::string text;
  } cases[] = {
      {"dimensions differ", {0, 1, 2}, {0, 1}, dimensionError},
      {"abscissas out of order", {0, 2, 1, 1}, {0, 0, 0, 0}, Unsorted(3) + Unsorted(4)},
      {"equal abscissas", {0, 1, 1}, {0, 0, 0}, Unsorted(3)},
      {"NaN abscissa", {0, nan, 2}, {0, 0, 0}, Unsorted(2) + Unsorted(3)},
      {"one point", {1}, {1}, dimensionError},
      {"no point", {}, {}, dimensionError},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QorCubicLocal cubic(MakeReal(c.x), MakeReal(c.y), 0.5);
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(cubic(1.0), 0.0);
    EXPECT_EQ(TakeOutput(), OutOfRange(1.0));
  }
}

TEST_F(CubicTest, PointsWithoutCoefficientsCannotBeEvaluated) {
  QorCubic points(MakeReal({0.0, 1.0}), MakeReal({0.0, 1.0}));
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(points(0.5), 0.0);
  EXPECT_EQ(TakeOutput(), OutOfRange(0.5));
  QorCubic empty;
  EXPECT_EQ(empty(0.0), 0.0);
  EXPECT_EQ(TakeOutput(), OutOfRange(0.0));
}

}  // namespace
