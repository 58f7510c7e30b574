/*
 * Tests cubic interpolants: QorCubicLocal, whose factor blends the piecewise linear interpolant
 * (0) with a Hermite cubic on parabola slopes (1), with a default equal to 0.5; the bare QorCubic;
 * and QorCubicHermite with given or estimated slopes. Values, derivatives and midpoint tables are
 * checked against lines, parabolas and cubics, against worked numbers and against convergence
 * rates. Refused data or arguments must produce the exact fatal text captured from output. A
 * refused set-up leaves an interpolant that returns 0 and reports every evaluation as out of
 * range.
 */
#include <algorithm>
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

// Builds the text of an out-of-range evaluation, with t in %25.14e format; this format is pinned
// separately for -0.5.
std::string OutOfRange(double t) {
  char number[64];
  std::snprintf(number, sizeof number, "%25.14e", t);
  return FatalText(cubicClass + " x " + number + " out \nFunction: operator ()");
}

const std::string dimensionError = FatalText(cubicClass + "\nDimension check failure\n");

// i is the 1-based index of the abscissa that is not above its predecessor: for {0, 1, 1} it is 3.
std::string Unsorted(int i) {
  return FatalText(cubicClass + "Abscissas Data must be sorted " + std::to_string(i));
}

// Uneven abscissas and points between them, the ends included.
const std::vector<double> xs = {-1.0, -0.4, 0.3, 1.1, 1.5, 2.9, 3.0, 4.7};

// Seven intervals with four points each, plus the last knot, give 29 samples, so every knot and
// several interior points are covered.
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
    // The first knot is reproduced exactly, not just within tolerance.
    EXPECT_EQ(cubic(xs[0]), ys[0]);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicTest, LinearDataIsReproducedForEveryBlend) {
  std::vector<double> ys;
  for (double x : xs) ys.push_back(3.0 * x - 2.0);
  // Factors outside [0, 1] are included as well. Every slope estimate of a line is its own slope,
  // so every factor gives the line.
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
    // Factor 0 is linear on each interval: the midpoint gives the average and the quarter point
    // gives the weights 0.75 and 0.25.
    ExpectRelClose(cubic(xs[i] + 0.5 * h), (ys[i] + ys[i + 1]) / 2.0, 1e-13, "midpoint");
    ExpectRelClose(cubic(xs[i] + 0.25 * h), 0.75 * ys[i] + 0.25 * ys[i + 1], 1e-13, "quarter");
  }
}

// The estimated slopes are those of the parabola through three neighbours, so the interior
// Hermite pieces of a parabola are exact, and factor 1 makes the end pieces parabolas too.
TEST_F(CubicTest, BlendOneReproducesAParabola) {
  // The first 3, 4 and 8 abscissas are used; samples beyond the last of them are skipped.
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
  // A knot gives its own value, 1.
  EXPECT_EQ(half(1.0), 1.0);
  EXPECT_EQ(hermite(0.5), 0.75);
  EXPECT_EQ(hermite(1.5), 0.75);
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicTest, AFactorOutsideTheUnitIntervalIsOne) {
  const std::vector<double> ys = {2.0, -1.0, 0.5, 3.0, 3.0, -2.0, 7.0, 1.0};
  const QorVector x = MakeReal(xs), y = MakeReal(ys);
  QorCubicLocal one(x, y, 1.0), half(x, y, 0.5), byDefault(x, y);
  // Factors 1.5, -0.2 and NaN must all behave exactly like factor 1, and the default exactly like
  // 0.5.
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
  // h = 0.4 and y moves from 0.7 to 2/7. The ASSERT makes sure that rounding really separates the
  // left-interval formula from y[3]; otherwise the check below would prove nothing.
  double h = x[3] - x[2];
  double fromLeft = y[2] + h * ((y[3] - y[2]) / h);
  ASSERT_NE(fromLeft, y[3]);
  EXPECT_EQ(cubic(x[3]), fromLeft);
}

TEST_F(CubicTest, TwoPointsGiveTheLineForEveryFactor) {
  for (double blend : {0.0, 0.5, 1.0}) {
    // The line through (1, 3) and (3, 7) has slope 2, so the value is 5 at 2 and 4 at 1.5, and the
    // end knot gives 7.
    QorCubicLocal cubic(MakeReal({1.0, 3.0}), MakeReal({3.0, 7.0}), blend);
    EXPECT_EQ(cubic(2.0), 5.0);
    EXPECT_EQ(cubic(1.5), 4.0);
    EXPECT_EQ(cubic(3.0), 7.0);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicTest, SetDataReplacesThePointsAndCoefficients) {
  QorCubicLocal cubic(MakeReal({0.0, 1.0, 2.0}), MakeReal({0.0, 1.0, 0.0}));
  // The line from (10, 1) to (20, 3) gives 2 at 15. Resetting without a factor brings back the
  // default 0.5 and the worked value 0.5625.
  cubic.SetData(MakeReal({10.0, 20.0}), MakeReal({1.0, 3.0}), 0.0);
  EXPECT_EQ(cubic(15.0), 2.0);
  cubic.SetData(MakeReal({0.0, 1.0, 2.0}), MakeReal({0.0, 1.0, 0.0}));
  EXPECT_EQ(cubic(0.5), 0.5625);
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicTest, EvaluationOutsideTheRangeIsReported) {
  QorCubicLocal cubic(MakeReal({0.0, 1.0, 4.0}), MakeReal({1.0, 2.0, 3.0}));
  // Values below 0, slightly above 4, huge and NaN are all refused with value 0, each with t
  // printed in its message.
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
    // Whatever the refusal, the cubic is left empty, and evaluating it at 1.0 is refused as out of
    // range.
    QorCubicLocal cubic(MakeReal(c.x), MakeReal(c.y), 0.5);
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(cubic(1.0), 0.0);
    EXPECT_EQ(TakeOutput(), OutOfRange(1.0));
  }
}

TEST_F(CubicTest, PointsWithoutCoefficientsCannotBeEvaluated) {
  // Points alone give no output at construction, but evaluation is refused because no coefficients
  // were computed; the same holds for a default-constructed QorCubic.
  QorCubic points(MakeReal({0.0, 1.0}), MakeReal({0.0, 1.0}));
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(points(0.5), 0.0);
  EXPECT_EQ(TakeOutput(), OutOfRange(0.5));
  QorCubic empty;
  EXPECT_EQ(empty(0.0), 0.0);
  EXPECT_EQ(TakeOutput(), OutOfRange(0.0));
}

}  // namespace

namespace {

// The derivative forms evaluate a knot in the interval on its left too: with factor 0 the
// slope at an interior knot is the secant of the interval before it.
TEST_F(CubicTest, DerivativesAtAKnotComeFromTheIntervalOnItsLeft) {
  // The secants are 2, 0 and 3. The slope at 0 comes from the first interval (2), at 1 from [0, 1]
  // (2), at 3 from [1, 3] (0) and at 4 from [3, 4] (3). Curvature is 0 on linear pieces, and at
  // 3.5 the value is 2 + 0.5 * 3.
  const std::vector<double> x = {0.0, 1.0, 3.0, 4.0}, y = {0.0, 2.0, 2.0, 5.0};
  QorCubicLocal cubic(MakeReal(x), MakeReal(y), 0.0);
  EXPECT_EQ(cubic(0.0, 1), 2.0);
  EXPECT_EQ(cubic(1.0, 1), 2.0);
  EXPECT_EQ(cubic(3.0, 1), 0.0);
  EXPECT_EQ(cubic(4.0, 1), 3.0);
  EXPECT_EQ(cubic(2.0, 2), 0.0);
  EXPECT_EQ(cubic(3.5, 0), 3.5);
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicTest, DerivativeFormsRefuseWhatTheyCannotEvaluate) {
  QorCubicLocal four(MakeReal({0.0, 1.0, 3.0, 4.0}), MakeReal({0.0, 2.0, 2.0, 5.0}));
  QorCubicLocal three(MakeReal({0.0, 1.0, 2.0}), MakeReal({0.0, 1.0, 0.0}));
  const std::string where = "\nFunction: operator ()";
  struct Case {
    QorCubic *cubic;
    double t;
    int ider;
    std::string text;
  } cases[] = {
      {&three, 0.5, 0, cubicClass + " wrong number of points in \nFunction:  operator ()"},
      {&four, -0.1, 1, cubicClass + " x out " + where},
      {&four, std::numeric_limits<double>::quiet_NaN(), 0, cubicClass + " x out " + where},
      {&four, 2.0, 3, cubicClass + " ider < 0 or ider > 2 " + where},
      {&four, 2.0, -1, cubicClass + " ider < 0 or ider > 2 " + where},
  };
  for (const Case &c : cases) {
    // The derivative order is passed as signed char, which is the type that selects the derivative
    // form of operator().
    EXPECT_EQ((*c.cubic)(c.t, static_cast<signed char>(c.ider)), 0.0);
    EXPECT_EQ(TakeOutput(), FatalText(c.text)) << c.ider;
  }
}

// The test cubic with its first and second derivatives; in closed form it is the exact answer for
// the Hermite tests.
double Cubic(double t) { return 0.5 - t + 2.0 * t * t - 0.25 * t * t * t; }
double CubicSlope(double t) { return -1.0 + 4.0 * t - 0.75 * t * t; }
double CubicCurvature(double t) { return 4.0 - 1.5 * t; }

std::vector<double> Sampled(const std::vector<double> &x, double (*f)(double)) {
  std::vector<double> y;
  for (double t : x) y.push_back(f(t));
  return y;
}

// With the slopes of a cubic the Hermite interpolant is that cubic, everywhere and at the
// midpoints; its slopes at the knots are the given ones.
TEST_F(CubicTest, HermiteWithExactSlopesReproducesACubic) {
  QorCubicHermite h(MakeReal(xs), MakeReal(Sampled(xs, Cubic)), MakeReal(Sampled(xs, CubicSlope)));
  // Discards the per-interval coefficient lines that a Hermite set-up prints.
  TakeOutput();
  for (double t : Samples()) {
    EXPECT_NEAR(h(t), Cubic(t), 1e-12) << t;
    EXPECT_NEAR(h(t, 1), CubicSlope(t), 1e-12) << t;
    EXPECT_NEAR(h(t, 2), CubicCurvature(t), 1e-12) << t;
  }
  // At the knots the slope is the one supplied, so a tighter tolerance is used.
  for (double t : xs) EXPECT_NEAR(h(t, 1), CubicSlope(t), 1e-13) << t;
  QorVector mid, values, slopes, curvatures;
  h.GetMidpoints(&mid);
  h.GetValuesAtMidpoints(&values);
  h.GetFirstDerivativesAtMidpoints(&slopes);
  h.GetSecondDerivativesAtMidpoints(&curvatures);
  // There is one midpoint per interval: 7 for 8 abscissas.
  ASSERT_EQ(mid.Size(), static_cast<int>(xs.size() - 1));
  ASSERT_EQ(values.Size(), mid.Size());
  ASSERT_EQ(slopes.Size(), mid.Size());
  ASSERT_EQ(curvatures.Size(), mid.Size());
  for (int i = 1; i <= mid.Size(); ++i) {
    // Each midpoint must be the exact average of its knots.
    EXPECT_EQ(mid[i], (xs[i - 1] + xs[i]) / 2.0);
    EXPECT_NEAR(values[i], Cubic(mid[i]), 1e-12);
    EXPECT_NEAR(slopes[i], CubicSlope(mid[i]), 1e-12);
    EXPECT_NEAR(curvatures[i], CubicCurvature(mid[i]), 1e-12);
  }
  EXPECT_EQ(Output(), "");
}

// The estimated slope at an interior point is that of the parabola through its neighbours,
// exact for a parabola; the end slopes are the end secants.
TEST_F(CubicTest, HermiteEstimatesSlopesFromNeighbouringParabolas) {
  auto square = [](double t) { return t * t; };
  std::vector<double> y;
  for (double t : xs) y.push_back(square(t));
  QorCubicHermite h(MakeReal(xs), MakeReal(y));
  size_t n = xs.size();
  // The parabola through three neighbours of t^2 is t^2 itself, so every interior slope is exactly
  // 2 x.
  for (size_t i = 1; i + 1 < n; ++i) EXPECT_NEAR(h(xs[i], 1), 2.0 * xs[i], 1e-12) << i;
  EXPECT_NEAR(h(xs[0], 1), (y[1] - y[0]) / (xs[1] - xs[0]), 1e-14);
  double last = (y[n - 1] - y[n - 2]) / (xs[n - 1] - xs[n - 2]);
  EXPECT_NEAR(h(xs[n - 1], 1), last, 1e-12);
}

// Every set-up writes one line "d c b" per interval.
TEST_F(CubicTest, HermiteSetUpWritesTheCoefficientsOfEachInterval) {
  const QorVector x = MakeReal({0.0, 1.0, 2.0, 3.0, 4.0});
  const QorVector y = MakeReal({0.0, 1.0, 4.0, 9.0, 16.0});
  QorCubicHermite given(x, y, MakeReal({0.0, 2.0, 4.0, 6.0, 8.0}));
  std::string expected;
  char line[128];
  for (int i = 0; i < 4; ++i) {
    // On a unit interval starting at i, with slopes 2i and 2i + 2, the Hermite cubic of x^2 is i^2
    // + 2i s + s^2. Its line therefore reads 0 (cubic term), 1 (square term) and 2i (linear term).
    std::snprintf(line, sizeof line, "\n%e %e % e", 0.0, 1.0, 2.0 * i);
    expected += line;
  }
  EXPECT_EQ(TakeOutput(), expected);
  QorCubicHermite estimated(x, y);
  std::string text = TakeOutput();
  // Estimated slopes also print one line for each of the 4 intervals.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST_F(CubicTest, HermiteRefusesBadSlopesAndPoints) {
  const QorVector x = MakeReal({0.0, 1.0, 2.0}), y = MakeReal({0.0, 1.0, 0.0});
  // Two slopes for three points are refused. The interpolant is then empty, and its midpoint
  // getters shrink v from 5 entries to 0.
  QorCubicHermite h(x, y, MakeReal({1.0, 0.0}));
  EXPECT_EQ(TakeOutput(), FatalText(cubicClass + "First derivative number 2 != numPoints 3"));
  EXPECT_EQ(h(0.5), 0.0);
  TakeOutput();
  QorVector v(5);
  h.GetValuesAtMidpoints(&v);
  EXPECT_EQ(v.Size(), 0);
  h.GetMidpoints(&v);
  EXPECT_EQ(v.Size(), 0);
  QorCubicHermite one(MakeReal({1.0}), MakeReal({2.0}), MakeReal({0.0}));
  EXPECT_EQ(TakeOutput(), dimensionError);
  QorCubicHermite unsorted(MakeReal({0.0, 2.0, 1.0}), y);
  EXPECT_EQ(TakeOutput(), Unsorted(3));
  // Assigning a valid interpolant makes it usable. Slopes 1, 0 and -1 at (0, 0), (1, 1), (2, 0)
  // give t + t^2 - t^3 = 0.625 at 0.5, and by symmetry the same at 1.5.
  one = QorCubicHermite(x, y, MakeReal({1.0, 0.0, -1.0}));
  TakeOutput();
  one.GetValuesAtMidpoints(&v);
  EXPECT_EQ(Values(v), std::vector<double>({0.625, 0.625}));
  EXPECT_EQ(Output(), "");
}

// When the mesh is halved the Hermite error falls by 16 with exact slopes and by 4 with
// estimated ones (the end secants are first-order slopes); so does the piecewise linear one.
TEST_F(CubicTest, ErrorFallsAtEachMethodsOrder) {
  // The test function is sin 2t + t on [0, 3], with 11 to 81 points, so the step halves from 0.3
  // each time. The bounds bracket 16 for exact slopes and 4 for the other two methods.
  auto f = [](double t) { return std::sin(2.0 * t) + t; };
  auto f1 = [](double t) { return 2.0 * std::cos(2.0 * t) + 1.0; };
  double previous[3] = {0, 0, 0};
  for (int n : {11, 21, 41, 81}) {
    std::vector<double> x(n), y(n), dy(n);
    for (int i = 0; i < n; ++i) {
      x[i] = 3.0 * i / (n - 1);
      y[i] = f(x[i]);
      dy[i] = f1(x[i]);
    }
    QorCubicHermite exact(MakeReal(x), MakeReal(y), MakeReal(dy));
    QorCubicHermite estimated(MakeReal(x), MakeReal(y));
    QorCubicLocal linear(MakeReal(x), MakeReal(y), 0.0);
    QorCubic *methods[] = {&exact, &estimated, &linear};
    const double lowest[] = {14.0, 3.5, 3.5}, highest[] = {18.0, 5.5, 4.5};
    for (int m = 0; m < 3; ++m) {
      double error = 0.0;
      // The maximum error is taken over 1001 evenly spaced points, both ends included.
      for (int k = 0; k <= 1000; ++k) {
        double t = 3.0 * k / 1000.0;
        error = std::max(error, std::fabs((*methods[m])(t)-f(t)));
      }
      if (previous[m] > 0.0) {
        EXPECT_GT(previous[m] / error, lowest[m]) << m << " " << n;
        EXPECT_LT(previous[m] / error, highest[m]) << m << " " << n;
      }
      previous[m] = error;
    }
  }
  // Discards the coefficient lines printed by the Hermite set-ups.
  TakeOutput();
}

}  // namespace
