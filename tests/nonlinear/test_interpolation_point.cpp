/*
 * Tests QorInterpolation, which keeps support abscissas and ordinates and, for a point t, returns
 * a vector of previsions whose element k comes from k support points, either polynomial (Neville)
 * or rational (Bulirsch–Stoer). Helpers build 1-based QorVectors from std::vector values and from
 * sampled functions. The tests compare against independently computed fits, check exactness from
 * the order that fits the function, values at support points, independence from input order, and
 * the reports for bad input.
 */
#include <cmath>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

// QorVector indexes from 1, so values[i] goes to element i + 1.
QorVector Vector(const std::vector<double> &values) {
  QorVector v(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i) + 1] = values[i];
  return v;
}

QorVector Sampled(const std::vector<double> &x, double (*f)(double)) {
  QorVector y(static_cast<int>(x.size()));
  for (size_t i = 0; i < x.size(); ++i) y[static_cast<int>(i) + 1] = f(x[i]);
  return y;
}

double Cubic(double x) { return ((2 * x - 3) * x + 0.5) * x - 7; }
double Line(double x) { return 2 * x + 1; }
double Pole(double x) { return 1 / (3 + x); }
double Mobius(double x) { return (2 * x + 1) / (x + 2.5); }
double Constant(double) { return 0.25; }

using InterpolationTest = QorTest;

// Values of an independent computation: Neville's polynomials and rational fits of degree
// (floor((k-1)/2), ceil((k-1)/2)) through the k nearest points.
TEST_F(InterpolationTest, PrevisionsOfScatteredDataMatchIndependentFits) {
  QorVector x(5, 5.101153572647464, -0.5858531627256769, 1.458676912555765, 0.565283153095046,
              -0.2310321319973876);
  QorVector y(5, 0.013120451134123, 0.052468291627363, 0.025192134726134, 0.032567142617336,
              0.044127138234521);
  QorInterpolation interpolation(x, y);
  // Element k is the fit through the k points nearest 0; the first is the y of the nearest
  // abscissa, -0.2310…, namely 0.044127….
  const double neville[] = {0.044127138234521, 0.040773277667838, 0.039753209130015,
                            0.039906823808703, 0.039936594864928};
  const double rational[] = {0.044127138234521, 0.040007089913844, 0.039997687045986,
                             0.039999625007363, 0.039999627913699};
  QorVector P = interpolation.NevillePrevisions(0);
  QorVector R = interpolation.BulirschStoerPrevisions(0);
  ASSERT_EQ(P.Size(), 5);
  ASSERT_EQ(R.Size(), 5);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_NEAR(P[k], neville[k - 1], 1e-15) << k;
    EXPECT_NEAR(R[k], rational[k - 1], 1e-15) << k;
  }
}

TEST_F(InterpolationTest, PrevisionsAreExactFromTheOrderThatFitsTheFunction) {
  const std::vector<double> x = {0, 1, 2, 3, 4, 5, -1};
  struct {
    const char *what;
    double (*f)(double);
    bool rational;
    // 1/(3 + x) has degree (0, 1), the rational fit for k = 2, and the Moebius map has degree (1,
    // 1), the fit for k = 3.
    int order;  // the first prevision that reproduces f
  } cases[] = {{"line, Neville", Line, false, 2},
               {"cubic, Neville", Cubic, false, 4},
               {"pole, rational", Pole, true, 2},
               {"Moebius, rational", Mobius, true, 3},
               {"constant, rational", Constant, true, 1}};
  for (const auto &c : cases) {
    QorInterpolation interpolation(Vector(x), Sampled(x, c.f));
    for (double t : {0.5, 2.25, -0.75, 4.4}) {
      QorVector P = c.rational ? interpolation.BulirschStoerPrevisions(t)
                               : interpolation.NevillePrevisions(t);
      // Only previsions from the fitting order on must match, with a relative tolerance of 2e-14.
      for (int k = c.order; k <= P.Size(); ++k)
        EXPECT_NEAR(P[k], c.f(t), 2e-14 * std::fabs(c.f(t))) << c.what << " t " << t << " k " << k;
    }
  }
}

TEST_F(InterpolationTest, OnASupportPointThePrevisionsAreItsValue) {
  const std::vector<double> x = {0.3, -1.7, 2.9, 1.1, 4.5};
  // The tiny first ordinate makes any relative error visible, so rational previsions must equal it
  // exactly.
  QorVector y(5, 1.0e-17, 3.0, -2.5, 0.7, 11.0);
  QorInterpolation interpolation(Vector(x), y);
  for (int i = 1; i <= 5; ++i) {
    QorVector R = interpolation.BulirschStoerPrevisions(x[i - 1]);
    QorVector P = interpolation.NevillePrevisions(x[i - 1]);
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(R[k], y[i]) << i << " " << k;
      EXPECT_NEAR(P[k], y[i], 1e-14 * (1 + std::fabs(y[i]))) << i << " " << k;
    }
    EXPECT_EQ(P[1], y[i]);
  }
}

TEST_F(InterpolationTest, InputOrderDoesNotChangeThePrevisions) {
  const std::vector<double> x = {0.3, -1.7, 2.9, 1.1, 4.5, 2.0};
  const std::vector<double> shuffled = {2.9, 2.0, 0.3, 4.5, -1.7, 1.1};
  QorInterpolation given(Vector(x), Sampled(x, Cubic));
  QorInterpolation other(Vector(shuffled), Sampled(shuffled, Cubic));
  for (double t : {0.0, 1.4, 3.3}) {
    // Exact equality shows that the results depend only on the set of points, not on the order in
    // which they were given.
    EXPECT_EQ(given.NevillePrevisions(t), other.NevillePrevisions(t)) << t;
    EXPECT_EQ(given.BulirschStoerPrevisions(t), other.BulirschStoerPrevisions(t)) << t;
  }
  // The print keeps the order given.
  given.QorPrint();
  EXPECT_EQ(Output(),
            "\nQorInterpolation\nSupport Points Number 6\n"
            "\n 1   3.00000000000000e-01  -7.06600000000000e+00"
            "\n 2  -1.70000000000000e+00  -2.63460000000000e+01"
            "\n 3   2.90000000000000e+00   1.79980000000000e+01"
            "\n 4   1.10000000000000e+00  -7.41800000000000e+00"
            "\n 5   4.50000000000000e+00   1.16750000000000e+02"
            "\n 6   2.00000000000000e+00  -2.00000000000000e+00");
}

TEST_F(InterpolationTest, BadInputIsReported) {
  QorInterpolation mismatched(QorVector(3, 1, 2, 3), QorVector(2, 1, 2));
  EXPECT_EQ(TakeOutput(), FatalText("\nInterpolation\nDimension check failure\n"));
  // After a size mismatch the object holds no points, so previsions come back empty and the print
  // shows 0.
  EXPECT_EQ(mismatched.NevillePrevisions(1).Size(), 0);
  EXPECT_EQ(mismatched.BulirschStoerPrevisions(1).Size(), 0);
  mismatched.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorInterpolation\nSupport Points Number 0\n");

  QorInterpolation repeated(QorVector(3, 1, 2, 1), QorVector(3, 1, 2, 3));
  repeated.NevillePrevisions(0);
  // A repeated abscissa is reported by the time previsions are requested.
  EXPECT_EQ(Output(), FatalText("\nSupport abscissa must be differnet"));
}

}  // namespace
