#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

const std::string classText = "QorMinimizationMultiVeryRobust class\n";

// What the objectives saw: the calls, the points outside the box of the problem, the
// infeasible points, and how many keys the run had read at each call.
struct Probe {
  int calls = 0;
  std::vector<double> lower, upper;
  int outside = 0;
  int unfeasible = 0;
  std::vector<long> keysAtCall;
  bool record = false;
  std::vector<std::vector<double>> points;
  int throwAtCall = 0;
  // Calls at which the function is infeasible once the run has read all nine keys of the
  // first pass, counted from the first such call; -1 makes every such call infeasible.
  std::vector<int> unfeasibleAfterFirstPass;
  int callsAfterFirstPass = 0;
};
Probe probe;

QorVector Vector(const std::vector<double> &values) {
  QorVector v(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i) + 1] = values[i];
  return v;
}

QorVector Filled(int n, double value) {
  QorVector v(n);
  v = value;
  return v;
}

double MarkUnfeasible() {
  qorUnfeasible = 1;
  ++probe.unfeasible;
  return 0.0;
}

// Returns true when the call is to be infeasible by the plan of the test.
bool Note(QorVector &x) {
  ++probe.calls;
  long keys = std::ftell(stdin);
  probe.keysAtCall.push_back(keys);
  for (size_t i = 0; i < probe.lower.size(); ++i) {
    double xi = x[static_cast<int>(i) + 1];
    if (!(probe.lower[i] <= xi && xi <= probe.upper[i])) ++probe.outside;
  }
  if (probe.record) {
    std::vector<double> point;
    for (int i = 1; i <= x.Size(); ++i) point.push_back(x[i]);
    probe.points.push_back(point);
  }
  if (probe.calls == probe.throwAtCall) throw QorExceptionHandling();
  if (keys < 9 || probe.unfeasibleAfterFirstPass.empty()) return false;
  int call = ++probe.callsAfterFirstPass;
  for (int planned : probe.unfeasibleAfterFirstPass)
    if (planned == -1 || planned == call) return true;
  return false;
}

// 1 + sum of i (x_i - i/2)^2: minimum 1 at x_i = i/2.
double Quadratic(QorVector &x) {
  if (Note(x)) return MarkUnfeasible();
  double sum = 1.0;
  for (int i = 1; i <= x.Size(); ++i) sum += i * (x[i] - 0.5 * i) * (x[i] - 0.5 * i);
  return sum;
}

// Minimum 0 at (1, 1).
double Rosenbrock(QorVector &x) {
  if (Note(x)) return MarkUnfeasible();
  double a = x[2] - x[1] * x[1];
  return 100.0 * a * a + (1.0 - x[1]) * (1.0 - x[1]);
}

// (x1 - 1)^2 + (x2 - 1)^2, undefined where x1 + x2 < 0.
double HalfPlaneBowl(QorVector &x) {
  if (Note(x) || x[1] + x[2] < 0.0) return MarkUnfeasible();
  return (x[1] - 1.0) * (x[1] - 1.0) + (x[2] - 1.0) * (x[2] - 1.0);
}

// (x1 + 1)^2 + (x2 + 1)^2, undefined where x1 + x2 < 0: the minimum 2 lies on the edge of
// the defined region, at (0, 0).
double EdgeBowl(QorVector &x) {
  if (Note(x) || x[1] + x[2] < 0.0) return MarkUnfeasible();
  return (x[1] + 1.0) * (x[1] + 1.0) + (x[2] + 1.0) * (x[2] + 1.0);
}

// 100 (x2 - x1^2)^2 + (x1 - 1)^2 + sum over i >= 3 of 2^i (x_i - x_{i-1}^2 - x1^2 + 1)^2: 0 at
// (1, ..., 1), and with four variables too curved for the first pass alone.
double ChainedValley(QorVector &x) {
  if (Note(x)) return MarkUnfeasible();
  double a = x[2] - x[1] * x[1];
  double f = 100.0 * a * a + (x[1] - 1.0) * (x[1] - 1.0);
  for (int i = 3; i <= x.Size(); ++i) {
    double t = x[i] - x[i - 1] * x[i - 1] - x[1] * x[1] + 1.0;
    f += (1 << i) * t * t;
  }
  return f;
}

// Defined only where every coordinate is exactly 0.1.
double OnePoint(QorVector &x) {
  if (Note(x)) return MarkUnfeasible();
  for (int i = 1; i <= x.Size(); ++i)
    if (x[i] != 0.1) return MarkUnfeasible();
  return 7.0;
}

// Defined only at the point of its first call.
double OnlyFirstCall(QorVector &x) {
  if (Note(x) || probe.calls > 1) return MarkUnfeasible();
  return 3.0;
}

// The largest-value constant everywhere.
double Huge(QorVector &x) {
  if (Note(x)) return MarkUnfeasible();
  return QOR_BIG;
}

class MultiVeryRobustTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    probe = Probe();
  }
  void Box(int n, double lower, double upper) {
    probe.lower.assign(n, lower);
    probe.upper.assign(n, upper);
  }

  StdinFrom noKeys{"/dev/null"};
};

}  // namespace

// Minima

TEST_F(MultiVeryRobustTest, FindsTheMinimumOfSmallProblems) {
  struct Case {
    const char *name;
    QorMultiFunction f;
    std::vector<double> x0;
    double lower, upper;
    std::vector<double> xExpected;
    double fExpected;
  };
  // In [-1, 1] the quadratic's coordinates beyond the first stop on the upper bound, where
  // 1 + sum of i (1 - i/2)^2 over i >= 2 gives 1.75 for three and 5.75 for four variables.
  const std::vector<Case> cases = {
      {"quadratic 2", Quadratic, {0.1, 0.1}, -5, 5, {0.5, 1}, 1},
      {"quadratic 3", Quadratic, {0.1, 0.1, 0.1}, -5, 5, {0.5, 1, 1.5}, 1},
      {"quadratic 4", Quadratic, {0.1, 0.1, 0.1, 0.1}, -5, 5, {0.5, 1, 1.5, 2}, 1},
      {"quadratic 3 bounded", Quadratic, {0.1, 0.1, 0.1}, -1, 1, {0.5, 1, 1}, 1.75},
      {"quadratic 4 bounded", Quadratic, {0.1, 0.1, 0.1, 0.1}, -1, 1, {0.5, 1, 1, 1}, 5.75},
      {"rosenbrock", Rosenbrock, {0.1, 0.1}, -2, 2, {1, 1}, 0},
      {"chained valley", ChainedValley, {0.1, 0.1, 0.1, 0.1}, -2, 2, {1, 1, 1, 1}, 0},
      {"half-plane bowl", HalfPlaneBowl, {0.5, 0.5}, -10, 10, {1, 1}, 0},
      {"edge bowl", EdgeBowl, {0.5, 0.5}, -10, 10, {0, 0}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    probe = Probe();
    int n = static_cast<int>(c.x0.size());
    Box(n, c.lower, c.upper);
    QorMinimizationMultiVeryRobust m;
    m(Vector(c.x0), c.f, Filled(n, c.lower), Filled(n, c.upper));
    EXPECT_EQ(m(), 1);
    QorVector x;
    double f = m.GetSolution(&x);
    EXPECT_NEAR(f, c.fExpected, 1e-9);
    ASSERT_EQ(x.Size(), n);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(x[i], c.xExpected[i - 1], 1e-5) << "x" << i;
    EXPECT_EQ(probe.outside, 0);
    EXPECT_EQ(TakeOutput(), "");
  }
}

// The two thread points nearer the lower corner lie where the function is undefined; the
// coordinate probe moves them into the defined half-plane.
TEST_F(MultiVeryRobustTest, UnfeasibleStartingPointsAreRepaired) {
  Box(2, -10, 10);
  probe.record = true;
  QorMinimizationMultiVeryRobust m;
  m(Vector({0.5, 0.5}), HalfPlaneBowl, Filled(2, -10), Filled(2, 10));
  m();
  // Set-up, then thread 0 at (-6, -6): its probe tries -6 -/+ 0.1 2^k in x1 up to +12.8.
  std::vector<std::vector<double>> expected = {{0.5, 0.5}, {-6, -6}};
  double step = 0.1;
  for (int q = 1; q <= 16; ++q) {
    double trial = q % 2 == 1 ? -6 - step : -6 + step;
    if (q % 2 == 0) step *= 2;
    if (trial >= -10) expected.push_back({trial, -6});
  }
  ASSERT_GE(probe.points.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(probe.points[k][0], expected[k][0]) << "call " << k + 1;
    EXPECT_EQ(probe.points[k][1], expected[k][1]) << "call " << k + 1;
  }
  EXPECT_EQ(TakeOutput(), "");
}

// Repairs and the mended faults

// Only the start (0.1, 0.1), on the upper bound, is defined. From each thread point the walk's
// last step xxjj + 1.0 (x0 - xxjj) rounds to 0.10000000000000009 in every coordinate, beyond
// the bound: the walk ends on x0 itself instead.
TEST_F(MultiVeryRobustTest, WalkEndsExactlyOnTheSolutionInsideTheBox) {
  Box(2, -5, 0.1);
  QorMinimizationMultiVeryRobust m;
  m(Vector({0.1, 0.1}), OnePoint, Filled(2, -5), Filled(2, 0.1));
  EXPECT_EQ(m(), 1);
  QorVector x;
  EXPECT_EQ(m.GetSolution(&x), 7.0);
  EXPECT_TRUE(x == Vector({0.1, 0.1}));
  EXPECT_GT(probe.unfeasible, 0);
  EXPECT_EQ(probe.outside, 0);
  EXPECT_EQ(TakeOutput(), "");
}

// All four threads end with the largest-value constant, the value of the unused entries of
// the first ranking: none of those may be taken for a thread.
TEST_F(MultiVeryRobustTest, FillerEntriesOfTheFirstRankingAreNeverTakenForThreads) {
  Box(2, -5, 5);
  QorMinimizationMultiVeryRobust m;
  m(Vector({0.1, 0.1}), Huge, Filled(2, -5), Filled(2, 5));
  EXPECT_EQ(m(), 1);
  QorVector x;
  EXPECT_EQ(m.GetSolution(&x), QOR_BIG);
  ASSERT_EQ(x.Size(), 2);
  for (int i = 1; i <= 2; ++i) EXPECT_TRUE(-5 <= x[i] && x[i] <= 5);
  EXPECT_EQ(TakeOutput(), "");
}

// Each run creates the per-thread searches anew (the sanitizer build checks that the earlier
// ones are released); the same problem gives the same result.
TEST_F(MultiVeryRobustTest, RunsAndSetUpsCanBeRepeated) {
  QorMinimizationMultiVeryRobust m;
  m(Vector({0.1, 0.1}), Quadratic, Filled(2, -5), Filled(2, 5));
  m();
  QorVector first, second;
  double f1 = m.GetSolution(&first);
  m();
  EXPECT_EQ(m.GetSolution(&second), f1);
  EXPECT_TRUE(first == second);
  m(Vector({0.1, 0.1, 0.1}), Quadratic, Filled(3, -1), Filled(3, 1));
  EXPECT_EQ(m(), 1);
  EXPECT_NEAR(m.GetSolution(&second), 1.75, 1e-9);
  ASSERT_EQ(second.Size(), 3);
  EXPECT_NEAR(second[1], 0.5, 1e-5);
  EXPECT_EQ(TakeOutput(), "");
}

// The extrapolation loop

// The first four evaluations of the loop are the new thread points: with c = 1/2 and X the best
// point, X - c d, X + c d, X + 3c d and X + 6c d, so X is the mean of the first two.
TEST_F(MultiVeryRobustTest, ExtrapolatedPointsLieOnTheLineThroughTheBestPoint) {
  ScratchFile keys("multi_keys.txt");
  keys.Write("0123456789");
  StdinFrom input(keys.Name());
  probe.record = true;
  QorMinimizationMultiVeryRobust m;
  m(Filled(4, 0.1), ChainedValley, Filled(4, -2), Filled(4, 2));
  m();
  size_t first = 0;
  while (first < probe.keysAtCall.size() && probe.keysAtCall[first] < 9) ++first;
  ASSERT_LE(first + 4, probe.points.size());
  const std::vector<double> &p0 = probe.points[first], &p1 = probe.points[first + 1];
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    double best = (p0[i] + p1[i]) / 2;
    double step = p1[i] - best;
    for (int k : {2, 3}) {
      double multiple = k == 2 ? 3 : 6;
      double expected = std::min(std::max(best + multiple * step, -2.0), 2.0);
      EXPECT_NEAR(probe.points[first + k][i], expected, 1e-12);
    }
  }
}

// After the first pass the run reads no more keys: a call with all nine keys read belongs to
// the extrapolation loop.
TEST_F(MultiVeryRobustTest, UnfeasibleExtrapolatedPointsAreReportedAndRepaired) {
  ScratchFile keys("multi_keys.txt");
  keys.Write("0123456789");
  StdinFrom input(keys.Name());
  probe.unfeasibleAfterFirstPass = {1, 3};
  Box(4, -2, 2);
  QorMinimizationMultiVeryRobust m;
  m(Filled(4, 0.1), ChainedValley, Filled(4, -2), Filled(4, 2));
  EXPECT_EQ(m(), 1);
  ASSERT_GT(probe.callsAfterFirstPass, 3);
  // Thread 0's point, then its first probe trial (defined), then thread 1's point.
  EXPECT_EQ(TakeOutput(), "\nUnfeasible point for 0" + FatalText("Fatal Error") +
                              "\nFatal Error!!\n" + FatalText("qorUnfeasible != 0"));
  QorVector x;
  EXPECT_LT(m.GetSolution(&x), 1e-9);
  EXPECT_EQ(probe.outside, 0);
}

// Nothing is defined in the loop: every extrapolated point stays unfeasible after both repairs,
// and all four threads end on the walk's end, xSolution, where the three best points agree.
TEST_F(MultiVeryRobustTest, ExtrapolatedPointsThatStayUnfeasibleAreReported) {
  ScratchFile keys("multi_keys.txt");
  keys.Write("0123456789");
  StdinFrom input(keys.Name());
  probe.unfeasibleAfterFirstPass = {-1};
  QorMinimizationMultiVeryRobust m;
  m(Filled(4, 0.1), ChainedValley, Filled(4, -2), Filled(4, 2));
  EXPECT_EQ(m(), 1);
  std::string others = FatalText("qorUnfeasible != 0") + FatalText("TODO UNfeasible");
  EXPECT_EQ(TakeOutput(), "\nUnfeasible point for 0" + FatalText("Fatal Error") +
                              "\nFatal Error!!\n" + FatalText("TODO UNUNUNfeasible") + others +
                              others + others);
}

TEST_F(MultiVeryRobustTest, StartingPointsThatStayUnfeasibleAreReported) {
  QorMinimizationMultiVeryRobust m;
  m(Vector({0.1, 0.1}), OnlyFirstCall, Filled(2, -2), Filled(2, 2));
  EXPECT_EQ(m(), 1);
  std::string text = FatalText("TODO UNfeasible");
  EXPECT_EQ(TakeOutput(), text + text + text + text);
}

// Console

// Standard output shows the value at each thread's starting point (-6, -2, 2 and 6 in both
// coordinates), each line followed by one key read, then the size; the output file gets none
// of it. For this bowl the three best points agree after the first pass, so no evaluation
// follows the ninth key.
TEST_F(MultiVeryRobustTest, FirstPassWritesNineConsoleLinesEachFollowedByOneKey) {
  ScratchFile keys("multi_keys.txt");
  keys.Write("0123456789abcdef");
  StdinFrom input(keys.Name());
  QorMinimizationMultiVeryRobust m;
  m(Vector({0.1, 0.1}), Quadratic, Filled(2, -10), Filled(2, 10));
  testing::internal::CaptureStdout();
  EXPECT_EQ(m(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\ny0[iThread + 1] 1.412500e+02\niThread 0"
            "\ny0[iThread + 1] 2.525000e+01\niThread 1"
            "\ny0[iThread + 1] 5.250000e+00\niThread 2"
            "\ny0[iThread + 1] 8.125000e+01\niThread 3"
            "\nsize solution 2");
  EXPECT_EQ(std::ftell(stdin), 9);
  // The starting points, then each thread's short search after its first line and the rest of
  // its searches after its second.
  std::vector<long> seen;
  for (long k : probe.keysAtCall)
    if (seen.empty() || seen.back() != k) seen.push_back(k);
  EXPECT_EQ(seen, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MultiVeryRobustTest, EndOfInputCountsAsAKey) {
  QorMinimizationMultiVeryRobust m;
  m(Vector({0.1, 0.1}), Rosenbrock, Filled(2, -2), Filled(2, 2));
  testing::internal::CaptureStdout();
  EXPECT_EQ(m(), 1);
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console.find("\ny0[iThread + 1] "), 0u);
  EXPECT_NE(console.find("\nsize solution 2"), std::string::npos);
  EXPECT_EQ(std::getchar(), EOF);
}

// Errors

TEST_F(MultiVeryRobustTest, BadSetUpsReportAndLeaveTheObjectRefusingToRun) {
  const double nan = std::nan("");
  const std::string dimension = FatalText(classText + " \nDimension check failure\n in operator()");
  struct Case {
    const char *name;
    QorMultiFunction f;
    std::vector<double> x0, lower, upper;
    std::string text;
    int calls;
  };
  const std::vector<Case> cases = {
      {"lower too long", Quadratic, {0, 0}, {-1, -1, -1}, {1, 1}, dimension, 0},
      {"upper too short", Quadratic, {0, 0}, {-1, -1}, {1}, dimension, 0},
      {"no variables", Quadratic, {}, {}, {}, dimension, 0},
      {"above",
       Quadratic,
       {0, 5},
       {-1, -1},
       {1, 1},
       FatalText(classText + " The variable 2 = 5.000000e+00 is out of bounds"),
       0},
      {"both outside",
       Quadratic,
       {-3, 5},
       {-1, -1},
       {1, 1},
       FatalText(classText + " The variable 1 = -3.000000e+00 is out of bounds") +
           FatalText(classText + " The variable 2 = 5.000000e+00 is out of bounds"),
       0},
      {"reversed bounds",
       Quadratic,
       {0, 0},
       {1, -1},
       {-1, 1},
       FatalText(classText + " The variable 1 = 0.000000e+00 is out of bounds"),
       0},
      {"not a number",
       Quadratic,
       {nan, 0},
       {-1, -1},
       {1, 1},
       FatalText(classText + " The variable 1 = nan is out of bounds"),
       0},
      {"unfeasible",
       HalfPlaneBowl,
       {-1, -1},
       {-2, -2},
       {2, 2},
       FatalText(classText + " The starting point must be feasible"),
       1},
      {"no function",
       nullptr,
       {0, 0},
       {-1, -1},
       {1, 1},
       FatalText(classText + "\nFunction not implemented\n\nOperator: ()"),
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QorMinimizationMultiVeryRobust m;
    m(Vector({0.1, 0.1}), Quadratic, Filled(2, -1), Filled(2, 1));
    probe = Probe();
    m(Vector(c.x0), c.f, Vector(c.lower), Vector(c.upper));
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(probe.calls, c.calls);
    EXPECT_EQ(m(), 0);
    EXPECT_EQ(TakeOutput(), FatalText(classText + " The oject must be initialized"));
    EXPECT_EQ(probe.calls, c.calls);
  }
}

TEST_F(MultiVeryRobustTest, DefaultObjectRefusesToRunAndPrintsNoVariables) {
  QorMinimizationMultiVeryRobust m;
  EXPECT_EQ(m(), 0);
  EXPECT_EQ(TakeOutput(), FatalText(classText + " The oject must be initialized"));
  m.QorPrint();
  EXPECT_EQ(TakeOutput(),
            "\nSolution F =  0.00000000000000e+00"
            "\n           lower bound             solution              upper bound");
}

// The function throws first at a starting point (only this object warns), then inside a
// robust sub-search (that search warns too); a stopped object only warns until set up again.
TEST_F(MultiVeryRobustTest, ExceptionFromTheFunctionStopsTheObject) {
  const std::string warning = "\nWarning!!\nQorExceptionHandling";
  const std::string stopped = "\nWarning!!\n" + classText +
                              "\nObject QorMinimizationMultiVeryRobust used with qorStop == 1";
  struct Case {
    int throwAtCall;
    std::string text;
  };
  for (const Case &c : {Case{3, warning}, Case{7, warning + warning}}) {
    SCOPED_TRACE(c.throwAtCall);
    probe = Probe();
    probe.throwAtCall = c.throwAtCall;
    QorMinimizationMultiVeryRobust m;
    m(Vector({0.1, 0.1}), Quadratic, Filled(2, -5), Filled(2, 5));
    EXPECT_THROW(m(), QorExceptionHandling);
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(m(), -2);
    EXPECT_EQ(TakeOutput(), stopped);
    EXPECT_EQ(probe.calls, c.throwAtCall);
    m(Vector({0.1, 0.1}), Quadratic, Filled(2, -5), Filled(2, 5));
    EXPECT_EQ(m(), 1);
    QorVector x;
    EXPECT_NEAR(m.GetSolution(&x), 1, 1e-9);
    EXPECT_EQ(TakeOutput(), "");
  }
}

TEST_F(MultiVeryRobustTest, ExceptionDuringSetUpLeavesTheObjectNotSetUp) {
  probe.throwAtCall = 1;
  QorMinimizationMultiVeryRobust m;
  EXPECT_THROW(m(Vector({0.1, 0.1}), Quadratic, Filled(2, -5), Filled(2, 5)), QorExceptionHandling);
  EXPECT_EQ(m(), 0);
  EXPECT_EQ(TakeOutput(), FatalText(classText + " The oject must be initialized"));
}

// Print-out

// Before a run the solution is the start: f = 1 + 0 + 2 (-1.25)^2 = 4.125.
TEST_F(MultiVeryRobustTest, PrintOutListsTheBoundsAndTheSolution) {
  QorMinimizationMultiVeryRobust m;
  m(Vector({0.5, -0.25}), Quadratic, Vector({-1, -3}), Vector({2, 0.75}));
  QorVector x;
  EXPECT_EQ(m.GetSolution(&x), 4.125);
  EXPECT_TRUE(x == Vector({0.5, -0.25}));
  m.PrintTitled("Results");
  EXPECT_EQ(TakeOutput(),
            "\nResults"
            "\nSolution F =  4.12500000000000e+00"
            "\n           lower bound             solution              upper bound"
            "\n    1  -1.00000000000000e+00   5.00000000000000e-01   2.00000000000000e+00"
            "\n    2  -3.00000000000000e+00  -2.50000000000000e-01   7.50000000000000e-01");
}
