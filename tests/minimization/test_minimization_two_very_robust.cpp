#include <cmath>
#include <functional>
#include <string>

#include "support/qor_test.h"

namespace {

class TwoVeryRobustTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    calls = 0;
  }
  static int calls;
};

int TwoVeryRobustTest::calls = 0;

constexpr double pi = 3.14159265358979323846;

// robustmin_demo's two-variable problems with minima derived by hand.
// 20 + sum (x^2 - 10 cos 2 pi x): every term is at least -10, reached only at 0, so 0 at 0.
double Rastrigin(QorVector &x) {
  double f = 20;
  for (int i = 1; i <= 2; i++) f += x[i] * x[i] - 10 * std::cos(2 * pi * x[i]);
  return f;
}
// |50 - x1| + sqrt(x2 - sin x1), undefined below x2 = sin x1: 0 only at (50, sin 50).
double AbsSqrtSine(QorVector &x) {
  double r = x[2] - std::sin(x[1]);
  if (r < 0) {
    qorUnfeasible = 1;
    return QOR_BIG;
  }
  return std::fabs(50 - x[1]) + std::sqrt(r);
}
// (x1 - 3)^2 + 5e7 ((x1^2 - 4) x1 - x2)^2 + 1: 1 only at (3, 15).
double CubicValley(QorVector &x) {
  double v = (x[1] * x[1] - 4) * x[1] - x[2];
  return (x[1] - 3) * (x[1] - 3) + 5e7 * v * v + 1;
}
// (x1 - 1.5)^2 + x2^2 with the slices 1 < x1 < 2 undefined: 0.25 at (1, 0) and (2, 0).
double Slotted(QorVector &x) {
  if (x[1] > 1 && x[1] < 2) qorUnfeasible = 1;
  return (x[1] - 1.5) * (x[1] - 1.5) + x[2] * x[2];
}

struct KnownMinimum {
  const char *name;
  QorMultiFunction f;
  QorVector x0, xMin, xMax;
  double fStar;
  // Each admissible minimizer; the solution must lie within tolerance of one of them.
  std::vector<std::vector<double>> xStar;
  double fTolerance, xTolerance;
};

TEST_F(TwoVeryRobustTest, FindsKnownMinima) {
  const KnownMinimum cases[] = {
      {"Rastrigin",
       Rastrigin,
       QorVector(2, 2.3, -1.7),
       QorVector(2, -5.12, -5.12),
       QorVector(2, 5.12, 5.12),
       0.0,
       {{0, 0}},
       1e-8,
       1e-4},
      // The minimum lies on the edge of the undefined region, where the square root leaves
      // f about the square root of the edge search's resolution.
      {"AbsSqrtSine",
       AbsSqrtSine,
       QorVector(2, 45.0, 1.5),
       QorVector(2, 40.0, -2.0),
       QorVector(2, 60.0, 2.0),
       0.0,
       {{50, std::sin(50.0)}},
       1e-3,
       1e-3},
      {"CubicValley",
       CubicValley,
       QorVector(2, 1.0, 1.0),
       QorVector(2, 0.0, 0.0),
       QorVector(2, 5.0, 30.0),
       1.0,
       {{3, 15}},
       1e-6,
       1e-2},
      {"Slotted",
       Slotted,
       QorVector(2, -2.0, 1.0),
       QorVector(2, -3.0, -3.0),
       QorVector(2, 3.0, 3.0),
       0.25,
       {{1, 0}, {2, 0}},
       1e-6,
       1e-4},
  };
  for (const KnownMinimum &c : cases) {
    SCOPED_TRACE(c.name);
    QorVector x0 = c.x0;
    QorMinimizationTwoVeryRobust m(x0, c.f(x0), c.f, c.xMin, c.xMax);
    EXPECT_EQ(m(), 1);
    QorVector x;
    double f = m.GetSolution(&x);
    EXPECT_NEAR(f, c.fStar, c.fTolerance);
    qorUnfeasible = 0;
    EXPECT_EQ(c.f(x), f);
    EXPECT_EQ(qorUnfeasible, 0);
    bool near = false;
    for (const std::vector<double> &s : c.xStar)
      near |= std::fabs(x[1] - s[0]) <= c.xTolerance && std::fabs(x[2] - s[1]) <= c.xTolerance;
    EXPECT_TRUE(near) << x[1] << " " << x[2];
    // A finished run is returned at once.
    int done = m.GetIterations();
    EXPECT_EQ(m(), 1);
    EXPECT_EQ(m.GetIterations(), done);
  }
  EXPECT_EQ(TakeOutput(), "");
}

int counted = 0;
double CountedRastrigin(QorVector &x) {
  counted++;
  return Rastrigin(x);
}

// Every evaluation of f is made by an inner search; each nesting's totals start at 1 and one
// 1 is taken off when both run.
TEST_F(TwoVeryRobustTest, TotalsCountTheInnerEvaluations) {
  QorVector x0(2, 2.3, -1.7), lower(2, -5.12, -5.12), upper(2, 5.12, 5.12);
  counted = 0;
  QorMinimizationTwoVeryRobust both(x0, Rastrigin(x0), CountedRastrigin, lower, upper);
  both();
  EXPECT_EQ(both.GetIterations(), counted + 1);
  EXPECT_LE(both.GetFeasibleIterations(), both.GetIterations());
  counted = 0;
  QorMinimizationTwoVeryRobust given(x0, 2, 1, Rastrigin(x0), CountedRastrigin, lower, upper);
  EXPECT_EQ(given(), 1);
  EXPECT_EQ(given.GetIterations(), counted + 1);
  // With given variables the run prints the outer search's minima.
  std::string output = TakeOutput();
  EXPECT_NE(output.find("\ntS1"), std::string::npos);
  EXPECT_NE(output.find("\nyS1"), std::string::npos);
  EXPECT_NE(output.find("\nzS1"), std::string::npos);
  QorVector x;
  EXPECT_NEAR(given.GetSolution(&x), 0.0, 1e-8);
}

// A start value below every value of f leaves the start: the run returns -1.
TEST_F(TwoVeryRobustTest, NoImprovementKeepsTheStart) {
  QorVector x0(2, 2.3, -1.7), lower(2, -5.12, -5.12), upper(2, 5.12, 5.12);
  QorMinimizationTwoVeryRobust m(x0, -1.0, Rastrigin, lower, upper);
  EXPECT_EQ(m(), -1);
  QorVector x;
  EXPECT_EQ(m.GetSolution(&x), -1.0);
  EXPECT_TRUE(x == x0);
  m.QorPrint();
  std::string report = TakeOutput();
  EXPECT_EQ(report.substr(0, 28), "\nTotal Number of Iterations:");
  EXPECT_NE(report.find("\nSolution F = -1.00000000000000e+00"), std::string::npos);
}

TEST_F(TwoVeryRobustTest, BadSetUpsAreReported) {
  const std::string classText = "QorMinimizationTwoVeryRobust class\n";
  QorVector x0(2, 0.5, 0.5), lower(2, 0.0, 1.0), upper(2, 1.0, 0.0), three(3, 0.0, 0.0, 0.0);
  struct Case {
    const char *name;
    std::function<void(QorMinimizationTwoVeryRobust *)> setUp;
    std::string text;
  };
  const Case cases[] = {
      {"size", [&](QorMinimizationTwoVeryRobust *m) { (*m)(three, 0.0, Rastrigin, three, three); },
       "You can not change the problem"},
      {"bounds", [&](QorMinimizationTwoVeryRobust *m) { (*m)(x0, 0.0, Rastrigin, three, upper); },
       "Dimension check failure in variables constrains"},
      {"outside",
       [&](QorMinimizationTwoVeryRobust *m) {
         (*m)(QorVector(2, 0.5, 2.0), 0.0, Rastrigin, lower, upper);
       },
       classText + " x0[2] = 2.000000e+00 out of range Min 0.000000e+00 Max 1.000000e+00"},
      {"i", [&](QorMinimizationTwoVeryRobust *m) { (*m)(x0, 3, 1, 0.0, Rastrigin, lower, upper); },
       classText + " i 3 out of range 1, numVariables"},
      {"j", [&](QorMinimizationTwoVeryRobust *m) { (*m)(x0, 1, 0, 0.0, Rastrigin, lower, upper); },
       classText + " j 0 out of range 1, numVariables"},
      {"same",
       [&](QorMinimizationTwoVeryRobust *m) { (*m)(x0, 2, 2, 0.0, Rastrigin, lower, upper); },
       classText + " i 2 and j have to be different"},
  };
  // Reversed bounds are put in order.
  QorMinimizationTwoVeryRobust m(x0, 1e30, Rastrigin, lower, upper);
  EXPECT_EQ(TakeOutput(), "");
  for (const Case &c : cases) {
    c.setUp(&m);
    EXPECT_EQ(TakeOutput(), FatalText(c.text)) << c.name;
  }
  EXPECT_EQ(m(), 1);
  QorVector x;
  m.GetSolution(&x);
  EXPECT_TRUE(x[1] >= 0 && x[1] <= 1 && x[2] >= 0 && x[2] <= 1);
  QorMinimizationTwoVeryRobust other(three, 0.0, Rastrigin, three, three);
  EXPECT_EQ(TakeOutput(), FatalText("Only for TWO dimensional problems"));
  QorMinimizationTwoVeryRobust copy(m);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "Copy-initializer \nFunction not implemented\n"));
}

}  // namespace
