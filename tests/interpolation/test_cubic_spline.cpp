/*
 * Tests QorCubicSpline for end-condition types 0 to 4, which the reference encodes as natural,
 * given end second derivatives, end second derivatives as ratios of their neighbours, given end
 * slopes, and periodic. A dense long double Gauss elimination of the full system is the oracle for
 * the second derivatives. Further tests check continuity of slope and curvature, reproduction of
 * lines, parabolas and cubics, periodic closure, fourth-order convergence, refused set-ups with
 * their exact messages, and replacement through SetData and assignment. MakeSpline chooses the
 * constructor form each type accepts.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

class CubicSplineTest : public QorTest {};

const std::string cubicClass = "QorCubic class\n";

QorVector MakeReal(const std::vector<double> &values) {
  return QorVector(static_cast<int>(values.size()), values.data());
}

using Function = std::function<double(double)>;

std::vector<double> Sampled(const std::vector<double> &x, const Function &f) {
  std::vector<double> y;
  for (double t : x) y.push_back(f(t));
  return y;
}

// Uneven abscissas.
const std::vector<double> xs = {-1.0, -0.4, 0.3, 1.1, 1.5, 2.9, 3.0, 4.7};

// Dense Gauss elimination with partial pivoting in long double: an oracle independent of the
// tridiagonal recurrence and of the Woodbury step.
std::vector<long double> SolveDense(std::vector<std::vector<long double>> A,
                                    std::vector<long double> r) {
  // A and r are taken by value, so the elimination overwrites only the copies.
  size_t n = r.size();
  for (size_t k = 0; k < n; ++k) {
    // Partial pivoting: the row with the largest |A[i][k]| at or below k is swapped into place,
    // together with its right-hand side.
    size_t p = k;
    for (size_t i = k + 1; i < n; ++i)
      if (std::fabs(A[i][k]) > std::fabs(A[p][k])) p = i;
    std::swap(A[k], A[p]);
    std::swap(r[k], r[p]);
    for (size_t i = k + 1; i < n; ++i) {
      long double f = A[i][k] / A[k][k];
      for (size_t j = k; j < n; ++j) A[i][j] -= f * A[k][j];
      r[i] -= f * r[k];
    }
  }
  std::vector<long double> s(n);
  // Back substitution from the last row. The i-- > 0 form lets the unsigned index reach 0 without
  // wrapping.
  for (size_t i = n; i-- > 0;) {
    long double sum = r[i];
    for (size_t j = i + 1; j < n; ++j) sum -= A[i][j] * s[j];
    s[i] = sum / A[i][i];
  }
  return s;
}

// The second derivatives M[0..n-1] of the spline of each end condition, from the full n x n
// system of its equations: the interior continuity rows plus the two end rows.
std::vector<long double> ReferenceSecondDerivatives(const std::vector<double> &x,
                                                    const std::vector<double> &y, int type,
                                                    double v1, double vN) {
  // h and delta are the step and the secant of each interval. Interior row i reads h[i-1] M[i-1] +
  // 2(h[i-1]+h[i]) M[i] + h[i] M[i+1] = 6(delta[i] - delta[i-1]).
  size_t n = x.size();
  std::vector<long double> h(n - 1), delta(n - 1), r(n, 0.0L);
  for (size_t i = 0; i + 1 < n; ++i) {
    h[i] = (long double)x[i + 1] - x[i];
    delta[i] = ((long double)y[i + 1] - y[i]) / h[i];
  }
  std::vector<std::vector<long double>> A(n, std::vector<long double>(n, 0.0L));
  for (size_t i = 1; i + 1 < n; ++i) {
    A[i][i - 1] = h[i - 1];
    A[i][i] = 2 * (h[i - 1] + h[i]);
    A[i][i + 1] = h[i];
    r[i] = 6 * (delta[i] - delta[i - 1]);
  }
  size_t last = n - 1;
  // Type 0 fixes both end M at 0 and type 1 at v1 and vN. Type 2 sets M[0] = v1 M[1] and M[last] =
  // vN M[last-1]. Type 3 uses the end slope, as in 2 h0 M0 + h0 M1 = 6(delta0 - v1).
  switch (type) {
    case 0:
    case 1:
      A[0][0] = A[last][last] = 1;
      r[0] = type == 0 ? 0 : v1;
      r[last] = type == 0 ? 0 : vN;
      break;
    case 2:
      A[0][0] = 1;
      A[0][1] = -v1;
      A[last][last] = 1;
      A[last][last - 1] = -vN;
      break;
    case 3:
      A[0][0] = 2 * h[0];
      A[0][1] = h[0];
      r[0] = 6 * (delta[0] - v1);
      A[last][last - 1] = h[last - 1];
      A[last][last] = 2 * h[last - 1];
      r[last] = 6 * (vN - delta[last - 1]);
      break;
    case 4:  // M[n] = M[1]; row 1 is the continuity equation around the period.
      A[0][0] = 2 * (h[0] + h[last - 1]);
      A[0][1] = h[0];
      A[0][last - 1] = h[last - 1];
      r[0] = 6 * (delta[0] - delta[last - 1]);
      A[last][0] = 1;
      A[last][last] = -1;
      break;
  }
  return SolveDense(A, r);
}

QorCubicSpline MakeSpline(const std::vector<double> &x, const std::vector<double> &y, int type,
                          double v1, double vN) {
  // End values go to the constructor only where the type takes them: types 0 and 4 refuse values.
  // Type 2 with ratios 1 uses the plain form, which gives the same spline.
  if (type == 1 || type == 3 || (type == 2 && (v1 != 1.0 || vN != 1.0)))
    return QorCubicSpline(MakeReal(x), MakeReal(y), type, v1, vN);
  return QorCubicSpline(MakeReal(x), MakeReal(y), type);
}

TEST_F(CubicSplineTest, SecondDerivativesSolveTheSystemOfEachEndCondition) {
  struct Case {
    int type;
    double v1, vN;
  } cases[] = {{0, 0, 0}, {1, 0.7, -2.5}, {2, 1, 1}, {2, 0.5, -0.3}, {3, 1.5, -0.25}, {4, 0, 0}};
  for (size_t n : {5u, 8u, 40u}) {
    QorVector steps = RandomVector(n, 7), values = RandomVector(n, 11);
    std::vector<double> x(n), y(n);
    double t = -1.0;
    for (size_t i = 0; i < n; ++i) {
      x[i] = t;
      // Each abscissa advances by 0.55 plus half a random entry. RandomVector is indexed from 1,
      // hence i + 1.
      t += 0.55 + 0.5 * steps[i + 1];
      y[i] = 2.0 * values[i + 1];
    }
    for (const Case &c : cases) {
      SCOPED_TRACE("type " + std::to_string(c.type) + ", n = " + std::to_string(n));
      std::vector<double> yc = y;
      // The periodic type requires the last value to equal the first, and refuses it otherwise.
      if (c.type == 4) yc.back() = yc.front();
      QorCubicSpline spline = MakeSpline(x, yc, c.type, c.v1, c.vN);
      std::vector<long double> M = ReferenceSecondDerivatives(x, yc, c.type, c.v1, c.vN);
      QorVector got;
      spline.GetSecondDerivatives(&got);
      ASSERT_EQ(got.Size(), static_cast<int>(n));
      long double scale = 0;
      // The tolerance is scaled by the largest |M|, so large second derivatives are not held to an
      // absolute 1e-12.
      for (long double v : M) scale = std::max(scale, std::fabs(v));
      for (size_t i = 0; i < n; ++i)
        EXPECT_NEAR(got[i + 1], (double)M[i], 1e-12 * (double)scale) << i + 1;
      for (size_t i = 0; i < n; ++i) ExpectRelClose(spline(x[i]), yc[i], 1e-13, "knot value");
    }
  }
  EXPECT_EQ(Output(), "");
}

// The first and the second derivative are continuous at every interior knot. The knot itself
// evaluates the cubic on its left; the limits from the right come from the cubic on its right,
// carried back from just right of the knot by its Taylor expansion.
TEST_F(CubicSplineTest, SlopeAndCurvatureAreContinuous) {
  const std::vector<double> y = {2.0, -1.0, 0.5, 3.0, 3.0, -2.0, 7.0, 1.0};
  for (int type : {0, 2, 3}) {
    // The values 0.3 and -0.4 reach only types 2 and 3; the natural spline is built without them.
    QorCubicSpline s = MakeSpline(xs, y, type, 0.3, -0.4);
    for (size_t k = 1; k + 1 < xs.size(); ++k) {
      SCOPED_TRACE("type " + std::to_string(type) + ", knot " + std::to_string(k + 1));
      double h = 1e-3 * (xs[k + 1] - xs[k]);
      double t1 = xs[k] + h, t2 = xs[k] + 2.0 * h;
      // On the right cubic the third derivative is constant, so one difference of curvatures gives
      // it. The curvature and slope are then expanded back by h: M(x) = M(t1) - h M', and s'(x) =
      // s'(t1) - h M(t1) + h^2/2 M'.
      double third = (s(t2, 2) - s(t1, 2)) / h;
      double curvature = s(t1, 2) - h * third;
      double slope = s(t1, 1) - h * s(t1, 2) + 0.5 * h * h * third;
      EXPECT_NEAR(s(xs[k], 1), slope, 1e-10 * (1.0 + std::fabs(slope)));
      EXPECT_NEAR(s(xs[k], 2), curvature, 1e-8 * (1.0 + std::fabs(curvature)));
    }
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicSplineTest, NaturalSplineThroughALineIsTheLine) {
  QorCubicSpline s(MakeReal({0, 1, 2, 3, 4}), MakeReal({0, 1, 2, 3, 4}), 0);
  QorVector M;
  s.GetSecondDerivatives(&M);
  EXPECT_EQ(Values(M), std::vector<double>({0, 0, 0, 0, 0}));
  EXPECT_EQ(s(2.5), 2.5);
  for (double t : {0.0, 0.5, 1.0, 3.25, 4.0}) {
    EXPECT_EQ(s(t, 1), 1.0);
    EXPECT_EQ(s(t, 2), 0.0);
  }
  // The integral of t over [0, 4] is 8.
  EXPECT_EQ(s.Integral(), 8.0);
  EXPECT_EQ(Output(), "");
}

// A cubic is reproduced by the end conditions that can hold its data exactly: its end slopes
// (type 3) or its end second derivatives (type 1); a parabola also by the ratios 1 and 1.
TEST_F(CubicSplineTest, PolynomialsOfTheirDegreeAreReproduced) {
  auto p = [](double t) { return 1.0 - 2.0 * t + 0.5 * t * t + 0.75 * t * t * t; };
  auto p1 = [](double t) { return -2.0 + t + 2.25 * t * t; };
  auto p2 = [](double t) { return 1.0 + 4.5 * t; };
  // P is an antiderivative of p: t - t^2 + t^3/6 + 0.1875 t^4, whose derivative is 1 - 2t + 0.5
  // t^2 + 0.75 t^3.
  auto P = [](double t) { return t - t * t + t * t * t / 6.0 + 0.1875 * t * t * t * t; };
  const std::vector<double> y = Sampled(xs, p);
  QorCubicSpline clamped(MakeReal(xs), MakeReal(y), 3, p1(xs.front()), p1(xs.back()));
  QorCubicSpline given(MakeReal(xs), MakeReal(y), 1, p2(xs.front()), p2(xs.back()));
  for (QorCubicSpline *s : {&clamped, &given}) {
    for (size_t i = 0; i + 1 < xs.size(); ++i)
      for (double f : {0.0, 0.3, 0.5, 1.0}) {
        double t = xs[i] + f * (xs[i + 1] - xs[i]);
        EXPECT_NEAR((*s)(t), p(t), 1e-12) << t;
        EXPECT_NEAR((*s)(t, 1), p1(t), 1e-12) << t;
        EXPECT_NEAR((*s)(t, 2), p2(t), 1e-12) << t;
      }
    EXPECT_NEAR(s->Integral(), P(xs.back()) - P(xs.front()), 1e-12);
  }
  auto q = [](double t) { return 3.0 - t + 2.0 * t * t; };
  // A parabola has constant M = 4, so the default ratios 1 hold exactly at both ends.
  QorCubicSpline parabolic(MakeReal(xs), MakeReal(Sampled(xs, q)), 2);
  for (double t : {-1.0, -0.2, 0.9, 2.95, 4.7}) {
    EXPECT_NEAR(parabolic(t), q(t), 1e-12);
    EXPECT_NEAR(parabolic(t, 2), 4.0, 1e-12);
  }
  EXPECT_EQ(Output(), "");
}

// With ratios 1 the end second derivatives equal their neighbours: the end intervals are
// parabolas (no third derivative).
TEST_F(CubicSplineTest, RatiosOneMakeParabolicEndIntervals) {
  const std::vector<double> y = {2.0, -1.0, 0.5, 3.0, 3.0, -2.0, 7.0, 1.0};
  QorCubicSpline s(MakeReal(xs), MakeReal(y), 2);
  QorCubicSpline given(MakeReal(xs), MakeReal(y), 2, 1.0, 1.0);
  size_t n = xs.size();
  EXPECT_NEAR(s(xs[0], 2), s(xs[1], 2), 1e-12);
  // The last knot itself belongs to the interval on its left, so the right limit at xs[n-2] is
  // sampled 1e-9 past it, hence the looser tolerance.
  EXPECT_NEAR(s(xs[n - 2] + 1e-9, 2), s(xs[n - 1], 2), 1e-6);
  // The default type 2 equals explicit ratios 1, bit for bit.
  for (double t : {-1.0, 0.0, 2.0, 4.7}) EXPECT_EQ(s(t), given(t));
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicSplineTest, PeriodicSplineClosesSmoothly) {
  int n = 33;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    // The abscissas are jittered by 0.01 sin 3i. The last one is then forced to exactly 2π and its
    // value to the first, as the periodic type requires.
    x[i] = 2.0 * M_PI * i / (n - 1) + 0.01 * std::sin(3.0 * i);
    y[i] = std::sin(x[i]);
  }
  x.back() = 2.0 * M_PI;
  y.back() = y.front();
  QorCubicSpline s(MakeReal(x), MakeReal(y), 4);
  EXPECT_NEAR(s(x.front(), 1), s(x.back(), 1), 1e-13);
  EXPECT_NEAR(s(x.front(), 2), s(x.back(), 2), 1e-13);
  EXPECT_NEAR(s(1.0), std::sin(1.0), 2e-5);
  EXPECT_EQ(Output(), "");
}

// On smooth functions the error falls by 16 when the mesh is halved, for every end condition
// that matches the function (natural where f'' vanishes at the ends, periodic on a period).
TEST_F(CubicSplineTest, ErrorFallsAtTheFourthOrder) {
  struct Case {
    const char *what;
    int type;
    Function f, f1, f2;
    double a, b;
  } cases[] = {
      {"natural on sin", 0, [](double t) { return std::sin(t); }, nullptr, nullptr, 0.0, M_PI},
      {"given M on exp", 1, [](double t) { return std::exp(t); }, nullptr,
       [](double t) { return std::exp(t); }, -1.0, 1.0},
      {"clamped on exp", 3, [](double t) { return std::exp(t); },
       [](double t) { return std::exp(t); }, nullptr, -1.0, 1.0},
      {"periodic on cos", 4, [](double t) { return std::cos(t); }, nullptr, nullptr, 0.0,
       2.0 * M_PI},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    double previous = 0.0;
    for (int n : {11, 21, 41, 81}) {
      std::vector<double> x(n);
      for (int i = 0; i < n; ++i) x[i] = c.a + (c.b - c.a) * i / (n - 1);
      x.back() = c.b;
      std::vector<double> y = Sampled(x, c.f);
      if (c.type == 4) y.back() = y.front();
      double v1 = 0, vN = 0;
      // v1 and vN come from f1 for clamped cases and from f2 for given-M cases; natural and
      // periodic cases need neither.
      if (c.f1) v1 = c.f1(c.a), vN = c.f1(c.b);
      if (c.f2) v1 = c.f2(c.a), vN = c.f2(c.b);
      QorCubicSpline s = MakeSpline(x, y, c.type, v1, vN);
      double error = 0.0;
      for (int k = 0; k <= 997; ++k) {
        double t = c.a + (c.b - c.a) * k / 997.0;
        // min keeps a sample that rounds past b from leaving the spline's range.
        error = std::max(error, std::fabs(s(std::min(t, c.b)) - c.f(t)));
      }
      if (previous > 0.0) {
        EXPECT_GT(previous / error, 12.0) << n;
        EXPECT_LT(previous / error, 20.0) << n;
      }
      previous = error;
    }
  }
  EXPECT_EQ(Output(), "");
}

std::string Text(const std::string &s) { return FatalText(cubicClass + s); }

TEST_F(CubicSplineTest, RefusedSetUpsLeaveAnEmptySpline) {
  const std::vector<double> x5 = {0, 1, 2, 3, 4}, y5 = {1, 0, 2, 0, 3};
  const std::vector<double> x4 = {0, 1, 2, 3}, y4 = {1, 0, 2, 1};
  // With four points, types 0, 1 and 2 are refused by the tridiagonal factorization, while types 3
  // and 4 accept them.
  const std::string tridiagonal = FatalText(
      "class QorFactorizedTridiagonalWithoutPivoting\n\nDimension check failure\n"
      "\nFunction: Constructor");
  struct Case {
    const char *what;
    std::function<QorCubicSpline()> make;
    std::string text;
  } cases[] = {
      {"type 1 without values", [&] { return QorCubicSpline(MakeReal(x5), MakeReal(y5), 1); },
       Text("splineType")},
      {"type 3 without values", [&] { return QorCubicSpline(MakeReal(x5), MakeReal(y5), 3); },
       Text("splineType")},
      {"type 4 with values",
       [&] { return QorCubicSpline(MakeReal(x5), MakeReal(y5), 4, 1.0, 2.0); }, Text("splineType")},
      {"type 0 with values",
       [&] { return QorCubicSpline(MakeReal(x5), MakeReal(y5), 0, 1.0, 2.0); }, Text("splineType")},
      {"type 5", [&] { return QorCubicSpline(MakeReal(x5), MakeReal(y5), 5); }, Text("splineType")},
      {"periodic, ends differ", [&] { return QorCubicSpline(MakeReal(x5), MakeReal(y5), 4); },
       Text("y[1] != y[n]")},
      {"three points",
       [&] {
         return QorCubicSpline(MakeReal({0, 1, 2}), MakeReal({0, 1, 0}), 0);
       },
       Text("numPoints < 4")},
      {"no point", [&] { return QorCubicSpline(QorVector(), QorVector(), 4); },
       Text("numPoints < 4")},
      {"four points natural", [&] { return QorCubicSpline(MakeReal(x4), MakeReal(y4), 0); },
       tridiagonal},
      {"four points given M",
       [&] { return QorCubicSpline(MakeReal(x4), MakeReal(y4), 1, 0.0, 0.0); }, tridiagonal},
      {"four points ratios", [&] { return QorCubicSpline(MakeReal(x4), MakeReal(y4), 2); },
       tridiagonal},
      // The first diagonal 2 (h1 + h2) + h1 r1 is 0.
      {"singular ratios", [&] { return QorCubicSpline(MakeReal(x5), MakeReal(y5), 2, -4.0, 1.0); },
       FatalText("class QorFactorizedTridiagonalWithoutPivoting\n Singular matrix")},
      {"unsorted",
       [&] {
         return QorCubicSpline(MakeReal({0, 1, 1, 3, 4}), MakeReal(y5), 0);
       },
       Text("Abscissas Data must be sorted 3")},
      {"dimensions", [&] { return QorCubicSpline(MakeReal(x5), MakeReal(y4), 0); },
       Text("\nDimension check failure\n")},
  };
  // In the singular-ratios case the steps are 1, so the first diagonal is 2(1 + 1) + 1 * (-4) = 0.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Every refused set-up must leave a spline that evaluates and integrates to 0 and returns an
    // empty M. The final TakeOutput drops whatever those calls reported.
    QorCubicSpline s = c.make();
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(s(1.0), 0.0);
    EXPECT_EQ(s.Integral(), 0.0);
    QorVector M(3);
    s.GetSecondDerivatives(&M);
    EXPECT_EQ(M.Size(), 0);
    TakeOutput();
  }
  // Four points are enough for the clamped and the periodic spline.
  QorCubicSpline clamped(MakeReal(x4), MakeReal(y4), 3, 0.0, 0.0);
  // The periodic values start and end at 1, so the last knot evaluates to 1.
  QorCubicSpline periodic(MakeReal(x4), MakeReal({1, 0, 2, 1}), 4);
  EXPECT_NEAR(clamped(3.0), 1.0, 1e-15);
  EXPECT_NEAR(periodic(3.0), 1.0, 1e-15);
  EXPECT_EQ(Output(), "");
}

TEST_F(CubicSplineTest, SetDataReplacesEverything) {
  QorCubicSpline s(MakeReal({0, 1, 2, 3, 4}), MakeReal({0, 1, 2, 3, 4}), 0);
  // Constant data with zero end slopes gives the constant 1 on the new abscissas.
  s.SetData(MakeReal({10, 11, 12, 13}), MakeReal({1, 1, 1, 1}), 3, 0.0, 0.0);
  EXPECT_EQ(s(12.5), 1.0);
  QorCubicSpline copy(MakeReal({0, 1, 2, 3, 4}), MakeReal({0, 1, 2, 3, 4}), 0);
  // Assignment replaces the whole five-point spline, so copy now answers at 10.5 from s's data.
  copy = s;
  EXPECT_EQ(copy(10.5), 1.0);
  EXPECT_EQ(Output(), "");
}

}  // namespace
