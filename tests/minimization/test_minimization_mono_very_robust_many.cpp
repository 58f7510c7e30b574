#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class MonoVeryRobustManyTest : public QorTest {};

constexpr double pi = 3.14159265358979323846;

// 20 + sum (x^2 - 10 cos 2 pi x): 0 only at 0.
double Rastrigin(QorVector &x) {
  double f = 20;
  for (int i = 1; i <= x.Size(); i++) f += x[i] * x[i] - 10 * std::cos(2 * pi * x[i]);
  return f;
}
// The six-hump camel: -1.031628453 at (0.0898420, -0.7126564) and at its mirror image.
double Camel(QorVector &x) {
  double a = x[1] * x[1], b = x[2] * x[2];
  return (4 - 2.1 * a + a * a / 3) * a + x[1] * x[2] + (-4 + 4 * b) * b;
}
// A coupled convex quadratic: the gradient vanishes at (0, 2, -1), where it is 1.
double Coupled(QorVector &x) {
  return (x[1] - 1) * (x[1] - 1) + (x[2] - 2) * (x[2] - 2) + (x[3] + 1) * (x[3] + 1) + x[1] * x[2];
}
// robustmin_demo's narrow valleys, whose first simplex search does not converge: 0 at
// (85, sin 85), and 0 at (1, 1, 1) where both brackets vanish.
double SineValley(QorVector &x) {
  double v = x[2] - std::sin(x[1]);
  return std::fabs(x[1] - 85) + 1e10 * v * v;
}
double ThreeValley(QorVector &x) {
  double a = x[2] - x[1] * x[1], b = x[3] - x[1] * x[1] - x[2] * x[2] + 1;
  return (1 - x[1]) * (1 - x[1]) + 1e6 * a * a + 5e7 * b * b;
}
// The same, undefined where x1 + x3 > 1.5 (the minimum lies well inside the rest).
double CoupledCut(QorVector &x) {
  if (x[1] + x[3] > 1.5) qorUnfeasible = 1;
  return Coupled(x);
}

// Runs until the search ends, each run with the default budget.
int RunToEnd(QorMinimizationMonoVeryRobust *m, int runs = 100) {
  int status = -1;
  for (int run = 0; run < runs && status < 0; run++) status = (*m)();
  return status;
}

struct KnownMinimum {
  const char *name;
  QorMultiFunction f;
  QorVector x0, lower, upper;
  double fStar;
  std::vector<std::vector<double>> xStar;
  double fTolerance, xTolerance;
  // A task the search must have run (its trace line).
  const char *task;
};

TEST_F(MonoVeryRobustManyTest, FindsKnownMinima) {
  const KnownMinimum cases[] = {
      {"Rastrigin",
       Rastrigin,
       QorVector(2, 2.3, -1.7),
       QorVector(2, -5.12, -5.12),
       QorVector(2, 5.12, 5.12),
       0.0,
       {{0, 0}},
       1e-10,
       1e-5,
       "UnconstrainedMultiStart"},
      {"Camel",
       Camel,
       QorVector(2, 1.0, 1.0),
       QorVector(2, -3.0, -2.0),
       QorVector(2, 3.0, 2.0),
       -1.031628453489877,
       {{0.0898420131, -0.7126564032}, {-0.0898420131, 0.7126564032}},
       1e-9,
       1e-4,
       "UnconstrainedMultiSimplex"},
      {"SineValley",
       SineValley,
       QorVector(2, 80.0, 0.0),
       QorVector(2, 70.0, -2.0),
       QorVector(2, 100.0, 2.0),
       0.0,
       {{85, std::sin(85.0)}},
       1e-12,
       1e-7,
       "UnconstrainedMultiRob"},
      {"ThreeValley",
       ThreeValley,
       QorVector(3, 0.5, 0.5, 0.5),
       QorVector(3, -2.0, -2.0, -2.0),
       QorVector(3, 2.0, 2.0, 2.0),
       0.0,
       {{1, 1, 1}},
       1e-12,
       1e-6,
       "UnconstrainedMultiRos"},
      {"Coupled",
       Coupled,
       QorVector(3, 3.0, -2.0, 2.5),
       QorVector(3, -4.0, -4.0, -4.0),
       QorVector(3, 4.0, 4.0, 4.0),
       1.0,
       {{0, 2, -1}},
       1e-9,
       1e-4,
       "UnconstrainedMultiStart"},
      {"CoupledCut",
       CoupledCut,
       QorVector(3, -3.0, -2.0, -2.5),
       QorVector(3, -4.0, -4.0, -4.0),
       QorVector(3, 4.0, 4.0, 4.0),
       1.0,
       {{0, 2, -1}},
       1e-9,
       1e-4,
       "UnconstrainedMultiStart"},
  };
  for (const KnownMinimum &c : cases) {
    SCOPED_TRACE(c.name);
    QorVector x0 = c.x0, lower = c.lower, upper = c.upper;
    QorMinimizationMonoVeryRobust m(x0, c.f, lower, upper);
    // The bounds were taken over.
    EXPECT_EQ(lower.Size(), 0);
    EXPECT_EQ(upper.Size(), 0);
    int status = -1;
    for (int run = 0; run < 100 && status < 0; run++) {
      m.SetTrace(1);
      status = m();
    }
    EXPECT_EQ(status, 1);
    QorVector x;
    m.GetSolution(&x);
    EXPECT_NEAR(m.GetSolutionValue(), c.fStar, c.fTolerance);
    EXPECT_EQ(c.f(x), m.GetSolutionValue());
    bool near = false;
    for (const std::vector<double> &s : c.xStar) {
      bool all = true;
      for (int i = 1; i <= x.Size(); i++) all &= std::fabs(x[i] - s[i - 1]) <= c.xTolerance;
      near |= all;
    }
    EXPECT_TRUE(near);
    EXPECT_LE(m.GetFeasibleIterations(), m.GetIterations());
    m.QorPrint();
    std::string report = TakeOutput();
    EXPECT_NE(report.find(std::string("\n*** QorMinimizationMonoVeryRobust: ") + c.task),
              std::string::npos);
    EXPECT_NE(report.find("\n\n\nfSolution = "), std::string::npos);
    const std::string end = "\n\nFounded solutions with the required precision";
    ASSERT_GE(report.size(), end.size());
    EXPECT_EQ(report.substr(report.size() - end.size()), end);
  }
}

// A start at the minimum of every coordinate: the sweep ends where it began, which is
// reported, and the simplex goes on from there.
TEST_F(MonoVeryRobustManyTest, StartAtTheSolutionIsReported) {
  QorVector x0(2, 0.0, 0.0), lower(2, -1.0, -1.0), upper(2, 1.0, 1.0);
  QorMinimizationMonoVeryRobust m(x0, 0.0, Rastrigin, lower, upper);
  EXPECT_EQ(RunToEnd(&m), 1);
  std::string output = TakeOutput();
  const std::string head =
      "\nd0S 0.000000e+00 norm0 0.000000e+00\nTODO quando si parte dalla soluzione";
  EXPECT_EQ(output.substr(0, head.size()), head);
  EXPECT_NE(output.find("TODO quando si parte dalla soluzione", 80), std::string::npos);
  EXPECT_NE(output.find("\nxSolution"), std::string::npos);
  EXPECT_EQ(m.GetSolutionValue(), 0.0);
}

// A run's budget does not stop the search: whatever the budget, one run goes on until a
// simplex search converges, at the minimum, even when that takes many times the budget.
TEST_F(MonoVeryRobustManyTest, OneRunGoesOnPastItsBudgetToTheMinimum) {
  const struct {
    const char *name;
    QorMultiFunction f;
    QorVector x0;
    double bound;
    int budget;  // 0: the default run
    QorVector xStar;
    double fStar;
  } cases[] = {
      {"ThreeValley", ThreeValley, QorVector(3, 0.5, 0.5, 0.5), 2.0, 0, QorVector(3, 1.0, 1.0, 1.0),
       0.0},
      {"ThreeValley, budget 1", ThreeValley, QorVector(3, 0.5, 0.5, 0.5), 2.0, 1,
       QorVector(3, 1.0, 1.0, 1.0), 0.0},
      {"Coupled, budget 1", Coupled, QorVector(3, 3.0, -2.0, 2.5), 4.0, 1,
       QorVector(3, 0.0, 2.0, -1.0), 1.0},
      {"Coupled, budget -5", Coupled, QorVector(3, 3.0, -2.0, 2.5), 4.0, -5,
       QorVector(3, 0.0, 2.0, -1.0), 1.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.x0.Size();
    QorVector x0 = c.x0, lower(n), upper(n);
    for (int i = 1; i <= n; i++) {
      lower[i] = -c.bound;
      upper[i] = c.bound;
    }
    QorMinimizationMonoVeryRobust m(x0, c.f, lower, upper);
    EXPECT_EQ(c.budget == 0 ? m() : m(c.budget), 1);
    EXPECT_GT(m.GetFeasibleIterations(), c.budget == 0 ? 500 * n : c.budget);
    QorVector x;
    m.GetSolution(&x);
    EXPECT_NEAR(m.GetSolutionValue(), c.fStar, 1e-9);
    for (int i = 1; i <= n; i++) EXPECT_NEAR(x[i], c.xStar[i], 1e-4) << i;
    // The finished search does no more work.
    const int evaluations = m.GetIterations();
    EXPECT_EQ(m(1), 1);
    EXPECT_EQ(m.GetIterations(), evaluations);
    TakeOutput();
    m.QorPrint();
    std::string report = TakeOutput();
    EXPECT_EQ(report.find("was stopped after"), std::string::npos);
  }
}

// A bowl that sinks a little at every call: each value is below the last, wherever, so the
// simplex searches never settle. The run stops after a hundred times its budget of
// evaluations, says so, and a further run goes on.
int sinkingCalls = 0;
double SinkingBowl(QorVector &x) { return x[1] * x[1] + x[2] * x[2] - 1e-6 * ++sinkingCalls; }

TEST_F(MonoVeryRobustManyTest, ARunThatNeverConvergesStopsFarBeyondItsBudget) {
  sinkingCalls = 0;
  QorVector x0(2, 0.4, 0.5), lower(2, -1.0, -1.0), upper(2, 1.0, 1.0);
  QorMinimizationMonoVeryRobust m(x0, SinkingBowl, lower, upper);
  const int setUp = m.GetIterations();
  EXPECT_EQ(m(2000), -1);
  const int first = m.GetIterations();
  EXPECT_GE(first - setUp, 100 * 2000);
  EXPECT_EQ(first, sinkingCalls);
  TakeOutput();
  m.QorPrint();
  std::string report = TakeOutput();
  const std::string stop =
      "\n\nSolution not yet founded with the required precision"
      "\n\nThe last call was stopped after " +
      std::to_string(first - setUp) + " evaluations without converging; a further call goes on";
  ASSERT_GE(report.size(), stop.size());
  EXPECT_EQ(report.substr(report.size() - stop.size()), stop);
  // A small budget still allows a hundred default budgets.
  const double fFirst = m.GetSolutionValue();
  EXPECT_EQ(m(1), -1);
  EXPECT_GE(m.GetIterations() - first, 100 * 500 * 2);
  EXPECT_LT(m.GetSolutionValue(), fFirst);
}

TEST_F(MonoVeryRobustManyTest, ValueBelowTheToleranceEndsTheSearch) {
  QorVector x0(2, 2.3, -1.7), lower(2, -5.12, -5.12), upper(2, 5.12, 5.12);
  QorMinimizationMonoVeryRobust m(x0, Rastrigin, lower, upper);
  m.SetTollF(10.0);
  EXPECT_EQ(m(), 0);
  EXPECT_LT(m.GetSolutionValue(), 10.0);
}

double Nowhere(QorVector &) {
  qorUnfeasible = 1;
  return 0;
}

TEST_F(MonoVeryRobustManyTest, BadSetUpsAreReported) {
  const std::string classText = "QorMinimizationMonoVeryRobust class\n";
  QorVector x0(2, 0.5, 0.5), lower(2, 0.0, 0.0), upper(2, 1.0, 1.0);
  QorMinimizationMonoVeryRobust m(x0, Nowhere, lower, upper);
  EXPECT_EQ(TakeOutput(), FatalText("The starting point must be feasible"));
  EXPECT_EQ(lower.Size(), 2);
  QorVector outside(2, 0.5, 1.5);
  m(outside, 1.0, Rastrigin, lower, upper);
  EXPECT_EQ(TakeOutput(),
            FatalText(classText + " x0[2] = 1.500000e+00 out of range Min 0.000000e+00 Max "
                                  "1.000000e+00"));
  m(x0, Rastrigin(x0), Rastrigin, lower, upper);
  EXPECT_EQ(TakeOutput(), "");
  RunToEnd(&m);
  QorVector again(2, 0.5, 0.5), lower2(2, 0.0, 0.0), upper2(2, 1.0, 1.0);
  m(again, 1.0, Rastrigin, lower2, upper2);
  EXPECT_EQ(TakeOutput(), FatalText("TODO restart"));
  EXPECT_EQ(lower2.Size(), 2);
}

// The path of best points goes to the two-dimensional plot file: one row each for the first
// and the second coordinates, ending at the solution.
TEST_F(MonoVeryRobustManyTest, PathPlotEndsAtTheSolution) {
  char *cwd = getcwd(nullptr, 0);
  std::string home = cwd, directory = home + "/mono_many_" + std::to_string(getpid());
  std::free(cwd);
  mkdir(directory.c_str(), 0700);
  ASSERT_EQ(chdir(directory.c_str()), 0);
  QorVector x0(2, 1.0, 1.0), lower(2, -3.0, -2.0), upper(2, 3.0, 2.0);
  QorMinimizationMonoVeryRobust m(x0, Camel, lower, upper);
  RunToEnd(&m);
  m.QorPlotTwo("path", "x1", "x2");
  QorVector x;
  m.GetSolution(&x);
  FILE *file = std::fopen("QorMinimumTwoROB.QOR", "r");
  ASSERT_NE(file, nullptr);
  for (int coordinate = 1; coordinate <= 2; coordinate++) {
    int rows = 0, columns = 0, count = 0;
    ASSERT_EQ(std::fscanf(file, "%d %d %d", &rows, &columns, &count), 3);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(count, columns);
    EXPECT_GE(columns, 2);
    double value = NAN;
    for (int k = 1; k <= count; k++) {
      int i = 0, j = 0;
      ASSERT_EQ(std::fscanf(file, "%d %d %le", &i, &j, &value), 3);
      EXPECT_EQ(i, 1);
      EXPECT_EQ(j, k);
      EXPECT_TRUE(value >= (coordinate == 1 ? -3.0 : -2.0) && value <= (coordinate == 1 ? 3 : 2));
      if (k == 1) {
        EXPECT_EQ(value, x0[coordinate]);
      }
    }
    EXPECT_NEAR(value, x[coordinate], 1e-14);
  }
  std::fclose(file);
  // The one-dimensional plot of a search in many variables has no points to show.
  TakeOutput();
  m.QorPlot("t", "x", "y");
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nDevo usare return??");
  file = std::fopen("QorMinimumMonoROB.QOR", "r");
  ASSERT_NE(file, nullptr);
  char text[64] = {};
  const std::string empty = "\n 1 0\n 0\n 1 0\n 0";
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), empty.size());
  EXPECT_EQ(text, empty);
  std::fclose(file);
  for (const char *name : {"Tiltle.tmp", "QorMinimumTwoROB.QOR", "QorMinimumMonoROB.QOR"})
    std::remove(name);
  EXPECT_EQ(chdir(home.c_str()), 0);
  rmdir(directory.c_str());
}

}  // namespace
