/*
 * Tests piecewise Hermite interpolation, set from a Hermite layout, values at its value points and
 * slopes at its exterior points. Also tests Lagrange piecewise polynomial interpolation, set from
 * values at the nodes of a two-point layout. Every evaluation takes the layout as an argument, so
 * the data must be paired with the layout they were built for, or the dimension message is
 * printed. Polynomials of the element degree must be reproduced to rounding, and smooth data must
 * converge at order p + 1.
 */
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class PiecewisePolynomialTest : public QorTest {};

using Points = QorFiniteElementPointsForHermitePolynomial;
using Function = std::function<double(double, int)>;

QorVector MakeReal(const std::vector<double> &values) {
  return QorVector(static_cast<int>(values.size()), values.data());
}

// The polynomial sum of c^k (x - x0)^k / (k + 1) for k = 0 ... p and its derivatives.
Function Polynomial(int p) {
  // Terms below k = order vanish under differentiation, so the sum starts there. For order 1 and k
  // = 2 the term is 2(0.64)(x - 0.4)/3.
  return [p](double x, int order) {
    double sum = 0.0;
    for (int k = order; k <= p; ++k) {
      double factor = 1.0;
      for (int q = 0; q < order; ++q) factor *= k - q;
      sum += factor * std::pow(-0.8, k) * std::pow(x - 0.4, k - order) / (k + 1);
    }
    return sum;
  };
}

QorVector Sampled(const QorVector &x, const Function &f, int order) {
  QorVector y(x.Size());
  for (int i = 1; i <= x.Size(); ++i) y[i] = f(x[i], order);
  return y;
}

// computeCoefficients defaults to 1. With 0, only knot and Legendre-point values can be read, as
// the misuse test shows.
void SetUpFor(const Points &points, const Function &f,
              QorPiecewiseHermitePolynomialInterpolation *s, int computeCoefficients = 1) {
  s->SetData(points, Sampled(points.supportPointsForValues, f, 0),
             Sampled(points.exteriorPoints, f, 1), computeCoefficients);
}

// Six unequal exterior points give five elements and four interior knots.
const std::vector<double> xs = {-1.0, -0.4, 0.3, 1.1, 1.5, 2.9};

// A polynomial of the element degree, given by its values and derivatives at the nodes, is
// reproduced everywhere, at the knots and at the Gauss-Legendre points, with its first and
// second derivatives.
TEST_F(PiecewisePolynomialTest, HermiteElementsReproduceTheirDegree) {
  for (int p = 3; p <= 6; ++p) {
    SCOPED_TRACE("p = " + std::to_string(p));
    Points points;
    points.SetExteriorPoints(p, MakeReal(xs));
    Function f = Polynomial(p);
    QorPiecewiseHermitePolynomialInterpolation s;
    SetUpFor(points, f, &s);
    // Steps of 0.0625 are exact in binary, so x runs from -1 to 2.875 without drift. The order
    // forms and the two-output form must match the three-output form exactly.
    for (double x = -1.0; x <= 2.9; x += 0.0625) {
      double v = 0, d = 0, d2 = 0;
      s(points, x, &v, &d, &d2);
      EXPECT_NEAR(v, f(x, 0), 1e-12) << x;
      EXPECT_NEAR(d, f(x, 1), 1e-11) << x;
      EXPECT_NEAR(d2, f(x, 2), 1e-10) << x;
      EXPECT_EQ(s(points, x, 0), v);
      EXPECT_EQ(s(points, x, 1), d);
      EXPECT_EQ(s(points, x, 2), d2);
      double v2 = 0, dd = 0;
      s(points, x, &v2, &dd);
      EXPECT_EQ(v2, v);
      EXPECT_EQ(dd, d);
    }
    QorVector values, firsts, seconds;
    s.GetValuesAtLegendrePoints(points, &values);
    s.GetFirstDerivativesAtLegendrePoints(points, &firsts);
    s.GetSecondDerivativesAtLegendrePoints(points, &seconds);
    ASSERT_EQ(values.Size(), points.numLegendrePoints);
    for (int i = 1; i <= values.Size(); ++i) {
      double x = points.supportPointsLegendre[i];
      EXPECT_NEAR(values[i], f(x, 0), 1e-12) << i;
      EXPECT_NEAR(firsts[i], f(x, 1), 1e-11) << i;
      EXPECT_NEAR(seconds[i], f(x, 2), 1e-10) << i;
    }
    QorVector knotValues, knotSlopes, knotCurvatures;
    s.GetValuesAtInteriorKnots(points, &knotValues);
    s.GetDerivativesAtInteriorKnots(points, &knotSlopes);
    s.GetSecondDerivativesAtInteriorKnots(points, &knotCurvatures);
    ASSERT_EQ(knotValues.Size(), static_cast<int>(xs.size()) - 2);
    for (int i = 1; i <= knotValues.Size(); ++i) {
      // The knots are exterior points, where values and slopes were supplied, so those compare
      // exactly. Curvature needs a tolerance.
      EXPECT_EQ(knotValues[i], f(xs[i], 0));
      EXPECT_EQ(knotSlopes[i], f(xs[i], 1));
      EXPECT_NEAR(knotCurvatures[i], f(xs[i], 2), 1e-10);
    }
    double first = 0, last = 0;
    s.GetSecondDerivativeAtFirstPoint(points, &first);
    s.GetSecondDerivativeAtLastPoint(points, &last);
    EXPECT_NEAR(first, f(xs.front(), 2), 1e-10);
    EXPECT_NEAR(last, f(xs.back(), 2), 1e-10);
  }
  EXPECT_EQ(Output(), "");
}

// At x1 the stored value and derivative come back as given.
TEST_F(PiecewisePolynomialTest, TheFirstPointReturnsItsData) {
  Points points;
  points.SetExteriorPoints(4, MakeReal(xs));
  QorPiecewiseHermitePolynomialInterpolation s;
  SetUpFor(
      points, [](double x, int order) { return order == 0 ? std::exp(x) : 3.0; }, &s);
  double v = 0, d = 0;
  // Even with slopes unrelated to the values, the first point returns its supplied value and slope
  // exactly.
  s(points, xs[0], &v, &d);
  EXPECT_EQ(v, std::exp(xs[0]));
  EXPECT_EQ(d, 3.0);
}

// With data that are not of one polynomial the second derivative jumps at the knots: an
// evaluation at a knot takes the element on its left, the knot getter the one on its right.
TEST_F(PiecewisePolynomialTest, KnotsBelongToTheElementOnTheirLeft) {
  Points points;
  points.SetExteriorPoints(3, MakeReal(xs));
  QorPiecewiseHermitePolynomialInterpolation s;
  SetUpFor(
      points, [](double x, int order) { return order == 0 ? std::sin(3 * x) : 0.0; }, &s);
  QorVector right;
  s.GetSecondDerivativesAtInteriorKnots(points, &right);
  for (size_t k = 1; k + 1 < xs.size(); ++k) {
    // Probing 1e-7 to each side, the knot evaluation must match the left side, the getter must
    // match the right side, and the two must differ by more than 1e-2.
    double h = 1e-7;
    double atKnot = s(points, xs[k], 2);
    EXPECT_NEAR(atKnot, s(points, xs[k] - h, 2), 1e-4) << k;
    EXPECT_NEAR(right[k], s(points, xs[k] + h, 2), 1e-4) << k;
    EXPECT_GT(std::fabs(atKnot - right[k]), 1e-2) << k;
  }
  EXPECT_EQ(Output(), "");
}

// On a smooth function the error falls by 2^(p+1) when the elements are halved.
TEST_F(PiecewisePolynomialTest, HermiteErrorFallsAtTheElementOrder) {
  Function f = [](double x, int order) {
    return order == 0 ? std::sin(2 * x) : 2 * std::cos(2 * x);
  };
  for (int p = 3; p <= 6; ++p) {
    SCOPED_TRACE("p = " + std::to_string(p));
    double previous = 0, expected = std::pow(2.0, p + 1);
    // Meshes of 4, 8 and 16 equal elements on [0, 2]. Each ratio must lie between 0.6 and 1.6
    // times 2^(p+1), which for p = 3 is 9.6 to 25.6.
    for (int N : {4, 8, 16}) {
      std::vector<double> x(N + 1);
      for (int i = 0; i <= N; ++i) x[i] = 2.0 * i / N;
      Points points;
      points.SetExteriorPoints(p, MakeReal(x));
      QorPiecewiseHermitePolynomialInterpolation s;
      SetUpFor(points, f, &s);
      double error = 0;
      for (int k = 0; k <= 1000; ++k) {
        double t = 2.0 * k / 1000;
        error = std::max(error, std::fabs(s(points, t, 0) - f(t, 0)));
      }
      if (previous > 0) {
        EXPECT_GT(previous / error, 0.6 * expected) << N;
        EXPECT_LT(previous / error, 1.6 * expected) << N;
      }
      previous = error;
    }
  }
}

std::string OutOfRange(double t) {
  char text[64];
  std::snprintf(text, sizeof text, "xx out of range %e", t);
  return FatalText(text);
}

TEST_F(PiecewisePolynomialTest, HermiteMisusesAreReported) {
  Points points, other;
  points.SetExteriorPoints(4, MakeReal(xs));
  other.SetExteriorPoints(4, MakeReal({0.0, 1.0}));
  QorPiecewiseHermitePolynomialInterpolation s;
  Function f = Polynomial(4);
  QorVector values = Sampled(points.supportPointsForValues, f, 0);
  QorVector slopes = Sampled(points.exteriorPoints, f, 1);
  // Value or slope vectors of the wrong length are refused, as is a default layout paired with
  // 10-entry vectors.
  s.SetData(points, MakeReal({1, 2}), slopes, 1);
  EXPECT_EQ(TakeOutput(), FatalText("Wrong number of supportPointsForValues"));
  s.SetData(points, values, MakeReal({1, 2}), 1);
  EXPECT_EQ(TakeOutput(), FatalText("Wrong number of supportPointsForDerivatives"));
  Points fresh;
  s.SetData(fresh, QorVector(10), QorVector(10), 1);
  EXPECT_EQ(TakeOutput(), FatalText("Wrong number of supportPointsForValues"));

  s.SetData(points, values, slopes, 1);
  EXPECT_EQ(Output(), "");
  const std::string mismatch = FatalText("\nDimension check failure\n");
  double v = 7, d = 7, d2 = 7;
  // Points outside [-1, 2.9], and NaN, print the range message.
  for (double x : {-1.5, 3.0, std::numeric_limits<double>::quiet_NaN()}) {
    s(points, x, &v, &d, &d2);
    EXPECT_EQ(TakeOutput(), OutOfRange(x));
  }
  // Derivative order 3 is refused and returns 0.
  EXPECT_EQ(s(points, 0.0, 3), 0.0);
  EXPECT_EQ(TakeOutput(), FatalText("i must be 0 or 1 or 2"));
  s(points, 0.5, &v, &d);
  EXPECT_EQ(TakeOutput(), "");
  v = d = d2 = 7;
  // Data for one layout evaluated on another.
  s(other, 0.5, &v, &d, &d2);
  EXPECT_EQ(TakeOutput(), mismatch);
  QorVector knots = MakeReal({9});
  s.GetValuesAtInteriorKnots(other, &knots);
  EXPECT_EQ(TakeOutput(), mismatch);
  // Without coefficients only the copies can be read.
  s.SetData(points, values, slopes, 0);
  s.GetValuesAtInteriorKnots(points, &knots);
  EXPECT_EQ(knots.Size(), static_cast<int>(xs.size()) - 2);
  s.GetValuesAtLegendrePoints(points, &knots);
  EXPECT_EQ(knots.Size(), points.numLegendrePoints);
  EXPECT_EQ(Output(), "");
  s(points, 0.5, &v, &d, &d2);
  EXPECT_EQ(TakeOutput(), mismatch);
  s.GetSecondDerivativeAtLastPoint(points, &v);
  s.GetSecondDerivativesAtInteriorKnots(points, &knots);
  EXPECT_EQ(TakeOutput(), mismatch + mismatch);
  EXPECT_EQ(v, 7.0);
  EXPECT_EQ(d2, 7.0);
}

// Values of a polynomial of degree p at the nodes of a two-point layout: its first and second
// derivatives at every node but the last two.
TEST_F(PiecewisePolynomialTest, LagrangeElementsDifferentiateTheirDegree) {
  for (int p = 3; p <= 6; ++p) {
    SCOPED_TRACE("p = " + std::to_string(p));
    QorFiniteElementPoints points;
    points.SetTwoPoints(p, 4, -1.0, 1.5);
    Function f = Polynomial(p);
    QorPiecewisePolynomialInterpolation s;
    // On four elements over [-1, 1.5], derivatives come back for the first N(p - 1) nodes, and
    // each must be exact for degree p.
    s.SetValues(points, Sampled(points.supportPoints, f, 0));
    QorVector d1, d2;
    s.GetFirstDerivatives(points, &d1);
    s.GetSecondDerivatives(points, &d2);
    ASSERT_EQ(d1.Size(), 4 * (p - 1));
    ASSERT_EQ(d2.Size(), 4 * (p - 1));
    for (int i = 1; i <= d1.Size(); ++i) {
      EXPECT_NEAR(d1[i], f(points.supportPoints[i], 1), 1e-10) << i;
      EXPECT_NEAR(d2[i], f(points.supportPoints[i], 2), 1e-8) << i;
    }
  }
  TakeOutput();
}

TEST_F(PiecewisePolynomialTest, LagrangeValuesAreWrittenAndChecked) {
  QorFiniteElementPoints points;
  points.SetTwoPoints(3, 2, 0.0, 1.0);
  TakeOutput();
  QorPiecewisePolynomialInterpolation s;
  QorVector y = MakeReal({1, 2, 3, 4, 5, 6});
  s.SetValues(points, y);
  std::string text = TakeOutput();
  // (p + 1)(N + 2) = 16.
  EXPECT_EQ(text.substr(0, 6), "\nY 16\n");
  EXPECT_NE(text.find("\nyy\n"), std::string::npos);
  EXPECT_NE(text.rfind("\nY 16\n"), 0u);
  // Three values for six nodes are refused, as are four values on an exterior-point layout of
  // degree 3.
  s.SetValues(points, MakeReal({1, 2, 3}));
  EXPECT_EQ(TakeOutput(), FatalText("Wrong number of supportPoints"));
  QorFiniteElementPoints exterior;
  exterior.SetExteriorPoints(3, MakeReal({0.0, 1.0, 2.0}));
  TakeOutput();
  s.SetValues(exterior, MakeReal({1, 2, 3, 4}));
  EXPECT_EQ(TakeOutput(), FatalText("Wrong number of supportPoints"));
  QorPiecewisePolynomialInterpolation empty;
  QorVector v = MakeReal({9});
  // An interpolation that was never set refuses derivative requests and leaves v as it was.
  empty.GetFirstDerivatives(points, &v);
  EXPECT_EQ(TakeOutput(), FatalText("\nDimension check failure\n"));
  EXPECT_EQ(Values(v), std::vector<double>({9}));
}

}  // namespace
