// The resampling of vectors through the local cubic: linear data stays linear, blend 0 joins the
// points by lines, the integer form truncates the linear interpolant, and what the interpolant
// cannot take is refused with the vector left as it was.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

// Fixture with nothing of its own; each test either ends by expecting Output() to be empty, or
// takes each expected report with TakeOutput() before it checks the vector.
class VectorStretchTest : public QorTest {};

const std::string vectorClass = "QorVector class\n";
// The integer class puts its name after the word class, unlike the floating-point header above, so
// the expected reports for the two classes differ in that first line.
const std::string intClass = "class QorVectorInt\n";

// Expected report of a refused Stretch, wrapped by FatalText: the class header, a blank line, the
// dimension failure, a blank line, then the function name.
std::string StretchError(const std::string &classText) {
  return FatalText(classText + "\nDimension check failure\n\nFunction: Stretch");
}

// Builds a QorVectorInt from a std::vector by count and data pointer; an empty vector passes size
// 0, which the refusal cases use as their empty start.
QorVectorInt MakeInt(const std::vector<int> &values) {
  return QorVectorInt(static_cast<int>(values.size()), values.data());
}

TEST_F(VectorStretchTest, StretchTakesTheMiddleFromTheInterpolant) {
  QorVector v(5, 0.0, 2.0, 4.0, 6.0, 8.0);
  int number = v.GetObjectNumber();
  // The new step is (5 - 1) / (3 - 1) = 2 old positions, so the three new elements sit on old
  // elements 1, 3 and 5, with values 0, 4 and 8. The object keeps its number because the vector is
  // resized in place.
  v.Stretch(3);
  EXPECT_EQ(Values(v), std::vector<double>({0, 4, 8}));
  EXPECT_EQ(v.GetObjectNumber(), number);
  // Stretching to the size it already has gives back the same values.
  v.Stretch(3);
  EXPECT_EQ(Values(v), std::vector<double>({0, 4, 8}));
  EXPECT_EQ(Output(), "");
}

// Linear data: the interpolant is the line for any blend factor.
TEST_F(VectorStretchTest, StretchKeepsLinearDataLinear) {
  for (int n : {2, 3, 7}) {
    for (int m : {2, 3, 5, 11, 40}) {
      QorVector v(n);
      for (int i = 1; i <= n; ++i) v[i] = 3.0 * i - 2.0;
      v.Stretch(m);
      ASSERT_EQ(v.Size(), m);
      // New element j lies at old position 1 + (j - 1) h. For n = 3 and m = 5, h = 0.5, so element
      // 2 sits at position 1.5 and must equal 3 * 1.5 - 2 = 2.5.
      double h = static_cast<double>(n - 1) / (m - 1);
      for (int j = 1; j <= m; ++j)
        ExpectRelClose(v[j], 3.0 * (1.0 + (j - 1) * h) - 2.0, 1e-13, "Stretch(m)");
    }
  }
  const QorVector xOld(5, -1.0, 0.5, 1.0, 2.5, 4.0);
  // The new abscissas share both ends with the old ones, -1 and 4, as Stretch demands; their
  // interior points fall inside different old intervals.
  const QorVector xNew(6, -1.0, -0.2, 0.7, 1.9, 3.3, 4.0);
  // The factors include 0, values above 1 and a negative one, because a line must come out
  // unchanged for every one of them.
  for (double blend : {0.0, 0.3, 0.5, 1.0, 1.7, -0.4}) {
    QorVector y(5);
    for (int i = 1; i <= 5; ++i) y[i] = 2.0 * xOld[i] + 1.0;
    // Starts at size 2 with stale values, so the free-form Stretch must resize it to 6 and
    // overwrite every element.
    QorVector yNew(2, 9.0, 9.0);
    Stretch(xOld, y, xNew, &yNew, blend);
    y.Stretch(xOld, xNew, blend);
    ASSERT_EQ(y.Size(), 6);
    // The member and free-form versions must agree bit for bit, not just within a tolerance.
    EXPECT_EQ(Values(y), Values(yNew));
    for (int j = 1; j <= 6; ++j) ExpectRelClose(y[j], 2.0 * xNew[j] + 1.0, 1e-13, "line");
  }
  EXPECT_EQ(Output(), "");
}

double LinearBetweenPoints(const QorVector &x, const QorVector &y, double t) {
  // Reference piecewise-linear interpolant. It advances i while t lies past x[i + 1], but never
  // beyond the last interval, so a t at or past the last abscissa uses that interval. For t = 1.25
  // the loop stops at i = 2, between 1.0 and 1.5, giving -1 + 0.25 * 5 / 0.5 = 1.5.
  int i = 1;
  while (i < x.Size() - 1 && t > x[i + 1]) ++i;
  return y[i] + (t - x[i]) * (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
}

TEST_F(VectorStretchTest, StretchWithBlendZeroJoinsThePointsByLines) {
  const QorVector xOld(6, 0.0, 1.0, 1.5, 3.0, 3.2, 5.0);
  const QorVector yOld(6, 2.0, -1.0, 4.0, 0.5, 0.0, 7.0);
  QorVector xNew(17);
  // Seventeen abscissas from 0 to 5, which match xOld's ends as Stretch requires and fall at
  // varied places between its uneven points.
  xNew.SetEquallySpaced(0.0, 5.0);
  QorVector y(yOld);
  y.Stretch(xOld, xNew, 0.0);
  ASSERT_EQ(y.Size(), 17);
  for (int j = 1; j <= 17; ++j)
    ExpectRelClose(y[j], LinearBetweenPoints(xOld, yOld, xNew[j]), 1e-13, "linear");

  // Blend 1 reproduces a parabola on unevenly spaced abscissas.
  QorVector square(6);
  for (int i = 1; i <= 6; ++i) square[i] = xOld[i] * xOld[i];
  QorVector result;
  // result starts empty; Stretch sizes it to the 17 new abscissas.
  Stretch(xOld, square, xNew, &result, 1.0);
  for (int j = 1; j <= 17; ++j) ExpectRelClose(result[j], xNew[j] * xNew[j], 1e-12, "square");

  // The result may be the ordinates themselves.
  QorVector same(yOld);
  // The same vector is passed as the ordinates and as the result, and it must still equal the
  // separately computed y.
  Stretch(xOld, same, xNew, &same, 0.0);
  EXPECT_EQ(Values(same), Values(y));
  EXPECT_EQ(Output(), "");
}

std::string CubicOutOfRange(double t) {
  char text[200];
  // Formats t with %25.14e, exactly as the expected report shows it, so the caller must pass the
  // very abscissa the cubic is asked for; 2.5 prints as five spaces followed by
  // 2.50000000000000e+00.
  std::snprintf(text, sizeof text, "QorCubic class\n x %25.14e out \nFunction: operator ()", t);
  return FatalText(text);
}

TEST_F(VectorStretchTest, StretchThroughTwoPointsIsTheLineForAnyFactor) {
  const QorVector xOld(2, 0.0, 1.0), xNew(3, 0.0, 0.5, 1.0);
  for (double factor : {0.0, 0.5, 1.0, 2.0}) {
    QorVector v(2, 1.0, 3.0);
    v.Stretch(xOld, xNew, factor);
    // Through two points every factor, even 1 and 2, gives the line: 1, 2 and 3 at 0, 0.5 and 1.
    EXPECT_EQ(v, QorVector(3, 1.0, 2.0, 3.0)) << "factor " << factor;
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorStretchTest, StretchRefusesWhatTheInterpolantCannotTake) {
  const std::string dimension = StretchError(vectorClass);
  // Report for new abscissas whose first or last value differs from xOld's.
  const std::string ends =
      FatalText(vectorClass + " xOld and xNew exteme values must be equal\n \nFunction: Stretch");
  const QorVector x2(2, 0.0, 1.0), x3(3, 0.0, 1.0, 2.0), x1(1, 0.0);
  // Each case starts from a fresh vector that holds start, runs one refused call on it and expects
  // exactly the report held in error.
  struct Case {
    const char *what;
    std::vector<double> start;
    std::function<void(QorVector &)> run;
    std::string error;
  };
  // In "inner point outside" the ends 0 and 2 match x3, so the ends check passes and the interior
  // 2.5 reaches the cubic, which refuses it. "first ends differ" uses a two-point xNew that starts
  // at 0.1. "free form" passes the two-element x2 as ordinates for the three-point x3.
  const Case cases[] = {
      {"empty to 3", {}, [](QorVector &v) { v.Stretch(3); }, dimension},
      {"one point to 3", {4}, [](QorVector &v) { v.Stretch(3); }, dimension},
      {"to 1", {1, 2, 3}, [](QorVector &v) { v.Stretch(1); }, dimension},
      {"to 0", {1, 2, 3}, [](QorVector &v) { v.Stretch(0); }, dimension},
      {"to -4", {1, 2, 3}, [](QorVector &v) { v.Stretch(-4); }, dimension},
      {"xOld of another size", {1, 2}, [&](QorVector &v) { v.Stretch(x3, x3, 0.5); }, dimension},
      {"one old point", {1}, [&](QorVector &v) { v.Stretch(x1, x1, 0.5); }, dimension},
      {"one new point", {1, 2}, [&](QorVector &v) { v.Stretch(x2, x1, 0.5); }, dimension},
      {"ends differ",
       {1, 2, 3},
       [&](QorVector &v) { v.Stretch(x3, QorVector(3, 0.0, 1.0, 2.5), 0.5); },
       ends},
      {"first ends differ",
       {1, 2, 3},
       [&](QorVector &v) { v.Stretch(x3, QorVector(2, 0.1, 2.0), 0.5); },
       ends},
      {"inner point outside",
       {1, 2, 3},
       [&](QorVector &v) { v.Stretch(x3, QorVector(4, 0.0, 1.0, 2.5, 2.0), 0.5); },
       CubicOutOfRange(2.5)},
      {"abscissas out of order",
       {1, 2, 3},
       [&](QorVector &v) {
         // Both ends, 0 and 1, match xNew, so only the unsorted interior of xOld (2 before 1)
         // triggers the cubic's sorting report.
         v.Stretch(QorVector(3, 0.0, 2.0, 1.0), QorVector(3, 0.0, 0.5, 1.0), 0.5);
       },
       FatalText("QorCubic class\nAbscissas Data must be sorted 3")},
      {"free form, yOld of another size",
       {7},
       [&](QorVector &v) { Stretch(x3, x2, x3, &v, 0.5); },
       dimension},
  };
  for (const Case &c : cases) {
    QorVector v(static_cast<int>(c.start.size()), c.start.data());
    c.run(v);
    EXPECT_EQ(TakeOutput(), c.error) << c.what;
    // A refusal leaves the vector with its starting size and values.
    EXPECT_EQ(Values(v), c.start) << c.what;
  }
  // Two points with a factor below 1 are the line through them.
  QorVector two(2, 1.0, 3.0);
  two.Stretch(x2, QorVector(3, 0.0, 0.5, 1.0), 0.5);
  EXPECT_EQ(Values(two), std::vector<double>({1, 2, 3}));
  EXPECT_EQ(Output(), "");
}

// With blend factor 0 the local cubic is the piecewise linear interpolant, so each new element
// is the linear interpolation at its abscissa, truncated toward zero. Steps that are powers of
// two keep every abscissa and value exact.
TEST_F(VectorStretchTest, IntStretchTruncatesTheLinearInterpolantAtItsAbscissas) {
  const std::vector<int> y = {0, 3, -3, 7, 2, -5, 8, 1, 1, -2, 9};
  // Reference for blend 0, where t is a 1-based old position. At an integer t it takes that
  // element; otherwise it takes the line between the two neighbours, truncated toward zero. For t
  // = 5.5 the line gives 2 + 0.5 * (-5 - 2) = -1.5, which truncates to -1, not -2.
  auto linear = [&](double t) {
    int k = static_cast<int>(std::floor(t));
    if (k == t) return y[k - 1];
    return static_cast<int>(std::trunc(y[k - 1] + (t - k) * (y[k] - y[k - 1])));
  };
  struct Case {
    int m;
    double step;
  } cases[] = {{21, 0.5}, {6, 2.0}, {41, 0.25}, {3, 5.0}};
  for (const Case &c : cases) {
    QorVectorInt v = MakeInt(y);
    int number = v.GetObjectNumber();
    v.Stretch(c.m);
    // The first and last new elements are the old ends; only the interior comes from the
    // reference.
    std::vector<int> expected = {y.front()};
    for (int j = 2; j < c.m; ++j) expected.push_back(linear(1.0 + c.step * (j - 1)));
    expected.push_back(y.back());
    EXPECT_EQ(Values(v), expected) << c.m;
    EXPECT_EQ(v.GetObjectNumber(), number);
  }
  QorVectorInt same = MakeInt(y);
  same.Stretch(11);
  EXPECT_EQ(Values(same), y);
  EXPECT_EQ(Output(), "");
}

// The single-precision abscissa accumulates rounding; at this size its last interior value
// passes the last point, where the value of the last point is taken.
TEST_F(VectorStretchTest, IntStretchAbscissaThatOvershootsStaysAtTheLastPoint) {
  const int m = 4228;
  // The two points 0 and 1024 make the interpolant 1024 (t - 1), so each integer value shows where
  // its abscissa landed.
  QorVectorInt v(2, 0, 1024);
  v.Stretch(m);
  ASSERT_EQ(v.Size(), m);
  EXPECT_EQ(Output(), "");
  // Recomputes the abscissas as repeated float additions of 1/(m - 1), starting from 1, so the
  // expected values carry the same rounding the stretched vector must match. The loop checks each
  // one and records whether any passed 2.
  float step = 1.0f / static_cast<float>(m - 1), t = 1.0f;
  bool overshoot = false;
  for (int j = 2; j < m; ++j) {
    t = t + step;
    overshoot = overshoot || t > 2.0f;
    // An abscissa past 2 is held at the last point, giving 1024 rather than a value above it.
    double within = std::min(static_cast<double>(t), 2.0);
    ASSERT_EQ(v[j], static_cast<int>(1024.0 * (within - 1.0))) << j;
  }
  // Guards the chosen size: at 4228 points the accumulated abscissa really does pass 2.
  EXPECT_TRUE(overshoot);
  // The last interior element already reads 1024, the value of the last point.
  EXPECT_EQ(v[m - 1], 1024);
  EXPECT_EQ(v[m], 1024);
}

TEST_F(VectorStretchTest, IntStretchNeedsTwoPointsEachSide) {
  struct Case {
    std::vector<int> start;
    int m;
  } cases[] = {{{1, 2, 3}, 1}, {{1, 2, 3}, 0}, {{1, 2, 3}, -4}, {{7}, 4}, {{}, 3}};
  for (const Case &c : cases) {
    QorVectorInt v = MakeInt(c.start);
    v.Stretch(c.m);
    EXPECT_EQ(TakeOutput(), StretchError(intClass));
    EXPECT_EQ(Values(v), c.start);
  }
  // One element stretched to size 1, however, is accepted silently and left as it was.
  QorVectorInt one(1, 7);
  one.Stretch(1);
  EXPECT_EQ(Values(one), (std::vector<int>{7}));
  EXPECT_EQ(Output(), "");
}

}  // namespace
