#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class MonoVeryRobustTest : public QorTest {
 protected:
  void SetUp() override;
};

constexpr double pi = 3.14159265358979323846;
const std::string classText = "QorMinimizationMonoVeryRobust class\n";

// Every test function counts its calls and marks its unfeasible points.
int calls = 0;
int feasibleCalls = 0;
int throwAtCall = 0;
int firstFeasibleCall = 0;
int pointsOutsideBox = 0;

double Counted(double value, bool feasible) {
  calls++;
  if (calls == throwAtCall) throw QorExceptionHandling();
  if (feasible && feasibleCalls++ == 0) firstFeasibleCall = calls;
  if (!feasible) qorUnfeasible = 1;
  return value;
}

void MonoVeryRobustTest::SetUp() {
  QorTest::SetUp();
  calls = feasibleCalls = throwAtCall = firstFeasibleCall = pointsOutsideBox = 0;
}

double Quadratic(double t) { return Counted((t - 2) * (t - 2) + 1, true); }
double Kink(double t) { return Counted(std::fabs(t - 0.3), true); }
// Local minima near every integer; the global one is f(0) = -1.
double Wavy(double t) { return Counted(t * t / 10 - std::cos(2 * pi * t), true); }
// Undefined on (-0.2, 0.5). Increasing left of it; right of it the only minimum is at
// t = 20^(1/3), where 1 - 20/t^3 = 0, with the value 1.5 * 20^(1/3).
double Hole(double t) { return Counted(t + 10 / (t * t), t <= -0.2 || t >= 0.5); }
double Constant(double) { return Counted(3, true); }
double Decreasing(double t) { return Counted(-t, true); }
double Nowhere(double) { return Counted(0, false); }
// Defined from 0.7 on, where t itself is the smallest at the edge.
double FromSevenTenths(double t) { return Counted(t, t >= 0.7); }

// The vector functions, and the same arithmetic on the variable alone.
double Bowl(QorVector &x) {
  return Counted((x[1] - 1) * (x[1] - 1) + std::sin(3 * x[2]) + x[2] * x[2] / 4 + x[3] * x[3],
                 x[2] > -2.5);
}
double BowlInSecond(double t) {
  return Counted((0.5 - 1) * (0.5 - 1) + std::sin(3 * t) + t * t / 4 + 3.0 * 3.0, t > -2.5);
}

const double lineBase[] = {0.5, -1.0, 2.0};
const double lineDirection[] = {0.25, 1.0, -0.5};
double BowlOnLine(double t) {
  QorVector x(3);
  for (int i = 1; i <= 3; i++) x[i] = lineBase[i - 1] + t * lineDirection[i - 1];
  return Bowl(x);
}

double OneVariable(QorVector &x) { return Counted(x[1] * x[1] - x[1], true); }
double OneVariableOfTwo(QorVector &x) { return Counted(x[1] * x[1] - x[1] + x[2] * x[2], true); }

// Box of the direction searches; the test function counts the points outside it.
QorVector boxLower(3, 0.0, 0.0, 0.0), boxUpper(3, 1.0, 1.0, 1.0);
double Inside(QorVector &x) {
  for (int i = 1; i <= 3; i++)
    if (x[i] < boxLower[i] || x[i] > boxUpper[i]) pointsOutsideBox++;
  return Counted(x[1] - x[2] + x[3], true);
}

std::vector<double> Elements(const QorVector &v) {
  if (v.Size() == 0) return {};
  return std::vector<double>(v.Elements() + 1, v.Elements() + 1 + v.Size());
}

// The point set and the sub-intervals: abscissas strictly ascending, every value the
// function's, sub-intervals ordered and disjoint with stored ends, every point inside one.
void ExpectSoundPointSet(const QorMinimizationMonoVeryRobust &m, QorMonoFunction f) {
  QorVector t, y, left, right;
  m.GetPoints(&t, &y);
  m.GetIntervals(&left, &right);
  ASSERT_GE(t.Size(), 1);
  ASSERT_GE(left.Size(), 1);
  for (int i = 1; i <= t.Size(); i++) {
    if (i > 1) {
      EXPECT_LT(t[i - 1], t[i]) << "point " << i;
    }
    qorUnfeasible = 0;
    EXPECT_EQ(f(t[i]), y[i]) << "point " << i;
    EXPECT_EQ(qorUnfeasible, 0) << "point " << i;
  }
  std::vector<double> points = Elements(t);
  auto stored = [&](double v) {
    return std::find(points.begin(), points.end(), v) != points.end();
  };
  for (int k = 1; k <= left.Size(); k++) {
    EXPECT_LE(left[k], right[k]) << "sub-interval " << k;
    if (k > 1) {
      EXPECT_LT(right[k - 1], left[k]) << "sub-interval " << k;
    }
    EXPECT_TRUE(stored(left[k]) && stored(right[k])) << "sub-interval " << k;
  }
  for (int i = 1; i <= t.Size(); i++) {
    bool inside = false;
    for (int k = 1; k <= left.Size(); k++) inside |= left[k] <= t[i] && t[i] <= right[k];
    EXPECT_TRUE(inside) << "point " << i;
  }
}

// Runs with the default budget until the search ends.
int RunToEnd(QorMinimizationMonoVeryRobust *m) {
  int status = -1;
  for (int run = 0; run < 50 && status < 0; run++) status = (*m)();
  return status;
}

struct KnownMinimum {
  const char *name;
  QorMonoFunction f;
  double tMin, tMax;
  double tStar, fStar;
  // The search stops where the values are flat to 1e-8 relative: for a smooth f that is
  // within sqrt(2e-8 |f*| / f''(t*)) of t*, where f - f* <= 1e-8 |f*|; at a kink of slope 1,
  // within twice the resolution 1e-8 |t*|, and f - f* is at most that distance.
  double tTolerance, fTolerance;
};

TEST_F(MonoVeryRobustTest, FindsTheGlobalMinimumOfKnownFunctions) {
  const double cube = std::cbrt(20.0);
  const double holeCurvature = 60 / (cube * cube * cube * cube);
  const KnownMinimum cases[] = {
      {"quadratic", Quadratic, 0, 5, 2, 1, std::sqrt(2e-8 / 2), 1e-8},
      {"kink", Kink, -1, 2, 0.3, 0, 2 * 1e-8 * 0.3, 2 * 1e-8 * 0.3},
      {"wavy", Wavy, -3.3, 2.6, 0, -1, std::sqrt(2e-8 / (0.2 + 4 * pi * pi)), 1e-8},
      {"hole", Hole, -1, 4, cube, 1.5 * cube, std::sqrt(2e-8 * 1.5 * cube / holeCurvature),
       1e-8 * 1.5 * cube},
  };
  for (const KnownMinimum &c : cases) {
    QorMinimizationMonoVeryRobust m(c.f, c.tMin, c.tMax);
    EXPECT_EQ(RunToEnd(&m), 1) << c.name;
    EXPECT_NEAR(m.GetTSolution(), c.tStar, c.tTolerance) << c.name;
    EXPECT_NEAR(m.GetSolutionValue(), c.fStar, c.fTolerance) << c.name;
    ExpectSoundPointSet(m, c.f);
  }
}

// Gaps narrower than the spacing of the minima (1) bracket each of them: the local minimum
// of the wavy function near every integer k then shows as a stored point below both its
// neighbours.
TEST_F(MonoVeryRobustTest, KeepsEveryLocalMinimumOfAMultiModalFunction) {
  QorMinimizationMonoVeryRobust m(Wavy, -3.3, 2.6);
  m.SetSubdivisions(40);
  ASSERT_EQ(RunToEnd(&m), 1);
  QorVector t, y;
  m.GetPoints(&t, &y);
  for (int k = -3; k <= 2; k++) {
    bool found = false;
    for (int i = 2; i < t.Size(); i++)
      found |= std::fabs(t[i] - k) < 0.02 && y[i] <= y[i - 1] && y[i] <= y[i + 1];
    EXPECT_TRUE(found) << "minimum near " << k;
  }
}

// The sub-interval ends stop where the gap to the unfeasible side is at most a tenth of the
// resolution there, so they lie that close to the edges of the hole (0.21 and 0.51 bound
// |t| near the edges).
TEST_F(MonoVeryRobustTest, UnfeasibleRegionSplitsTheInterval) {
  QorMinimizationMonoVeryRobust m(Hole, -1, 4);
  ASSERT_EQ(RunToEnd(&m), 1);
  QorVector left, right;
  m.GetIntervals(&left, &right);
  ASSERT_EQ(left.Size(), 2);
  EXPECT_EQ(left[1], -1.0);
  EXPECT_EQ(right[2], 4.0);
  EXPECT_LE(right[1], -0.2);
  EXPECT_NEAR(right[1], -0.2, 0.1 * 1e-8 * 0.21);
  EXPECT_GE(left[2], 0.5);
  EXPECT_NEAR(left[2], 0.5, 0.1 * 1e-8 * 0.51);
  EXPECT_EQ(m.GetIterations(), calls);
  EXPECT_EQ(m.GetFeasibleIterations(), feasibleCalls);
  EXPECT_GT(calls, feasibleCalls);
}

// The edge searches stop once the object has made 500 feasible evaluations in all. A set-up
// with y0 keeps the counts of the object, so after that the unfeasible end of a new interval
// is not searched and the sub-interval shrinks to the start.
TEST_F(MonoVeryRobustTest, EdgeSearchesStopAfterTheTotalFeasibleBudget) {
  QorMinimizationMonoVeryRobust fresh(-1.0, Hole(-1.0), Hole, -1.0, 0.25);
  QorVector left, right;
  fresh.GetIntervals(&left, &right);
  EXPECT_NEAR(right[1], -0.2, 0.1 * 1e-8 * 0.21);

  QorMinimizationMonoVeryRobust m(Quadratic, 0.0, 5.0);
  m.SetSubdivisions(1000);
  ASSERT_EQ(RunToEnd(&m), 1);
  ASSERT_GE(m.GetFeasibleIterations(), 500);
  int before = calls;
  m(-1.0, Hole(-1.0), Hole, -1.0, 0.25);
  EXPECT_EQ(calls, before + 2);
  m.GetIntervals(&left, &right);
  EXPECT_EQ(Elements(right), std::vector<double>{-1.0});
  EXPECT_EQ(m(), 1);
}

TEST_F(MonoVeryRobustTest, FeasibleStartSearchScansFromTheLeftEnd) {
  // The start 0.3 and the left end 0 are unfeasible; the scan in steps of 1e-4 meets 0.7 at
  // its 7000th step.
  QorMinimizationMonoVeryRobust m(0.3, FromSevenTenths, 0.0, 1.0);
  EXPECT_EQ(firstFeasibleCall, 7002);
  EXPECT_EQ(m.GetIterations(), calls);
  EXPECT_EQ(m.GetFeasibleIterations(), feasibleCalls);
  EXPECT_EQ(RunToEnd(&m), 1);
  EXPECT_EQ(m.GetTSolution(), 0.7);
  EXPECT_EQ(m.GetSolutionValue(), 0.7);
  QorVector left, right;
  m.GetIntervals(&left, &right);
  ASSERT_EQ(left.Size(), 1);
  EXPECT_EQ(left[1], 0.7);
  EXPECT_EQ(right[1], 1.0);
  ExpectSoundPointSet(m, FromSevenTenths);
}

// A start outside the interval is moved to the nearer end before it is evaluated.
TEST_F(MonoVeryRobustTest, StartOutsideTheIntervalIsClamped) {
  for (double start : {-5.0, 7.0}) {
    calls = 0;
    QorMinimizationMonoVeryRobust m(start, Quadratic, 0.0, 5.0);
    QorVector t, y;
    m.GetPoints(&t, &y);
    EXPECT_EQ(calls, 3) << "start " << start;
    EXPECT_EQ(Elements(t), (std::vector<double>{0.0, 2.5, 5.0})) << "start " << start;
    EXPECT_EQ(m.GetTSolution(), 2.5) << "start " << start;
    EXPECT_EQ(m.GetIterations(), 3) << "start " << start;
  }
}

TEST_F(MonoVeryRobustTest, FunctionUnfeasibleEverywhereLeavesTheObjectInert) {
  QorMinimizationMonoVeryRobust m(Nowhere, 0.0, 1.0);
  EXPECT_EQ(calls, 10002);
  EXPECT_EQ(m.GetIterations(), 10002);
  EXPECT_EQ(m.GetFeasibleIterations(), 0);
  EXPECT_EQ(m.GetNoFeasiblePoint(), 1);
  EXPECT_EQ(m(), 1);
  EXPECT_EQ(m(10), 1);
  m(Quadratic, 0.0, 5.0);
  EXPECT_EQ(calls, 10002);
  EXPECT_EQ(m.GetNoFeasiblePoint(), 1);
  EXPECT_EQ(Output(), "");
}

TEST_F(MonoVeryRobustTest, ZeroWidthInterval) {
  QorMinimizationMonoVeryRobust feasible(1.5, Quadratic, 1.5, 1.5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(feasible(), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(feasible.GetSolutionValue(), 1.25);
  QorVector t, y;
  feasible.GetPoints(&t, &y);
  EXPECT_EQ(Elements(t), std::vector<double>{1.5});

  calls = 0;
  QorMinimizationMonoVeryRobust unfeasible(1.5, Nowhere, 1.5, 1.5);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\ntMin == tMax");
  EXPECT_EQ(unfeasible.GetNoFeasiblePoint(), 1);
  EXPECT_EQ(unfeasible(), 1);
}

struct FirstPoints {
  double t0, tMin, tMax;
  std::vector<double> expected;
};

// A start at an end evaluates the other end and the midpoint, an inside start both ends;
// reversed ends are swapped.
TEST_F(MonoVeryRobustTest, SetUpPlacesTheFirstPoints) {
  const FirstPoints cases[] = {{0.0, 0.0, 4.0, {0.0, 2.0, 4.0}},
                               {4.0, 0.0, 4.0, {0.0, 2.0, 4.0}},
                               {1.0, 0.0, 4.0, {0.0, 1.0, 4.0}},
                               {1.0, 4.0, 0.0, {0.0, 1.0, 4.0}}};
  for (const FirstPoints &c : cases) {
    calls = 0;
    QorMinimizationMonoVeryRobust m(c.t0, Quadratic(c.t0), Quadratic, c.tMin, c.tMax);
    QorVector t, y, left, right;
    m.GetPoints(&t, &y);
    m.GetIntervals(&left, &right);
    EXPECT_EQ(calls, 3) << "start " << c.t0;
    EXPECT_EQ(m.GetIterations(), 2) << "start " << c.t0;
    EXPECT_EQ(Elements(t), c.expected) << "start " << c.t0;
    EXPECT_EQ(Elements(left), std::vector<double>{0.0});
    EXPECT_EQ(Elements(right), std::vector<double>{4.0});
  }
}

void ExpectSameSearch(const QorMinimizationMonoVeryRobust &a,
                      const QorMinimizationMonoVeryRobust &b) {
  EXPECT_EQ(a.GetTSolution(), b.GetTSolution());
  EXPECT_EQ(a.GetSolutionValue(), b.GetSolutionValue());
  EXPECT_EQ(a.GetIterations(), b.GetIterations());
  EXPECT_EQ(a.GetFeasibleIterations(), b.GetFeasibleIterations());
  QorVector ta, ya, tb, yb;
  a.GetPoints(&ta, &ya);
  b.GetPoints(&tb, &yb);
  EXPECT_EQ(Elements(ta), Elements(tb));
  EXPECT_EQ(Elements(ya), Elements(yb));
}

// The vector function computes the same values as the restricted function, so the two
// searches take the same steps.
TEST_F(MonoVeryRobustTest, ComponentSearchIsTheSearchOnTheRestrictedFunction) {
  QorVector x(3, 0.5, 0.0, 3.0);
  QorMinimizationMonoVeryRobust scalar(0.0, BowlInSecond, -3.0, 2.0);
  QorMinimizationMonoVeryRobust component(2, x, Bowl, -3.0, 2.0);
  EXPECT_EQ(RunToEnd(&scalar), 1);
  EXPECT_EQ(RunToEnd(&component), 1);
  ExpectSameSearch(scalar, component);
  QorVector solution;
  component.GetSolution(&solution);
  EXPECT_EQ(Elements(solution), (std::vector<double>{0.5, scalar.GetTSolution(), 3.0}));
  EXPECT_EQ(Elements(x), (std::vector<double>{0.5, 0.0, 3.0}));

  QorMinimizationMonoVeryRobust scalarGiven(0.0, BowlInSecond(0.0), BowlInSecond, -3.0, 2.0);
  QorMinimizationMonoVeryRobust componentGiven(2, x, Bowl(x), Bowl, -3.0, 2.0);
  EXPECT_EQ(RunToEnd(&scalarGiven), 1);
  EXPECT_EQ(RunToEnd(&componentGiven), 1);
  ExpectSameSearch(scalarGiven, componentGiven);
}

TEST_F(MonoVeryRobustTest, DirectionSearchIsTheSearchOnTheRestrictedFunction) {
  QorVector base(3, lineBase), d(3, lineDirection);
  QorMinimizationMonoVeryRobust scalar(0.0, BowlOnLine, -4.0, 3.0);
  QorMinimizationMonoVeryRobust line(d, base, Bowl, -4.0, 3.0);
  EXPECT_EQ(RunToEnd(&scalar), 1);
  EXPECT_EQ(RunToEnd(&line), 1);
  ExpectSameSearch(scalar, line);
  QorVector solution;
  line.GetSolution(&solution);
  ASSERT_EQ(solution.Size(), 3);
  for (int i = 1; i <= 3; i++)
    EXPECT_EQ(solution[i], lineBase[i - 1] + scalar.GetTSolution() * lineDirection[i - 1]);
  ExpectSoundPointSet(line, BowlOnLine);

  QorMinimizationMonoVeryRobust scalarGiven(0.0, BowlOnLine(0.0), BowlOnLine, -4.0, 3.0);
  QorMinimizationMonoVeryRobust lineGiven(d, base, Bowl(base), Bowl, -4.0, 3.0);
  EXPECT_EQ(RunToEnd(&scalarGiven), 1);
  EXPECT_EQ(RunToEnd(&lineGiven), 1);
  ExpectSameSearch(scalarGiven, lineGiven);
}

struct BoxCase {
  std::vector<double> base, d;
  double low, high;
};

// Each non-zero component of d limits t to where that component stays in the box; zero
// components do not limit it.
TEST_F(MonoVeryRobustTest, BoxLimitsTheStep) {
  const BoxCase cases[] = {{{0.5, 0.5, 0.5}, {1.0, -2.0, 0.0}, -0.25, 0.25},
                           {{0.0, 1.0, 0.5}, {0.5, 0.25, -0.125}, 0.0, 0.0},
                           {{0.25, 0.5, 0.75}, {0.0, 0.0, 0.0}, -1e30, 1e30},
                           {{0.1, 0.7, 0.3}, {0.3, -0.7, 0.1}, -1.0 / 3.0, 1.0}};
  for (const BoxCase &c : cases) {
    QorVector base(3, c.base.data()), d(3, c.d.data());
    QorMinimizationMonoVeryRobust m(d, base, Inside(base), Inside, boxLower, boxUpper);
    QorVector left, right;
    m.GetIntervals(&left, &right);
    EXPECT_NEAR(left[1], c.low, 1e-15 * std::fabs(c.low));
    EXPECT_NEAR(right[1], c.high, 1e-15 * std::fabs(c.high));
    RunToEnd(&m);
  }
  EXPECT_EQ(pointsOutsideBox, 0);
}

TEST_F(MonoVeryRobustTest, OneElementStartPointIsTheComponentSearch) {
  QorVector x(1, 0.2), lower(1, -1.0), upper(1, 2.0);
  QorMinimizationMonoVeryRobust given(x, OneVariable(x), OneVariable, lower, upper);
  QorMinimizationMonoVeryRobust component(1, x, OneVariable(x), OneVariable, -1.0, 2.0);
  QorMinimizationMonoVeryRobust evaluating(x, OneVariable, lower, upper);
  QorMinimizationMonoVeryRobust componentEvaluating(1, x, OneVariable, -1.0, 2.0);
  for (auto *m : {&given, &component, &evaluating, &componentEvaluating}) {
    EXPECT_EQ(RunToEnd(m), 1);
    EXPECT_NEAR(m->GetTSolution(), 0.5, std::sqrt(2e-8 * 0.25 / 2));
  }
  ExpectSameSearch(given, component);
  ExpectSameSearch(evaluating, componentEvaluating);
  EXPECT_EQ(lower.Size(), 1);
}

TEST_F(MonoVeryRobustTest, BudgetEndsARunThatTheNextContinues) {
  QorMinimizationMonoVeryRobust m(Quadratic, 0.0, 5.0);
  int before = calls;
  EXPECT_EQ(m(1), -1);
  EXPECT_EQ(calls, before + 1);
  QorVector t, y;
  m.GetPoints(&t, &y);
  EXPECT_EQ(t.Size(), 4);
  int status = -1;
  for (int run = 0; run < 100 && status < 0; run++) status = m(1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(m.GetTSolution(), 2.0);
  EXPECT_EQ(m.GetIterations(), calls);
}

TEST_F(MonoVeryRobustTest, FinishedSearchReturnsItsStatusUntilReopened) {
  QorMinimizationMonoVeryRobust m(Quadratic, 0.0, 5.0);
  ASSERT_EQ(m(), 1);
  int done = calls;
  EXPECT_EQ(m(), 1);
  EXPECT_EQ(calls, done);

  // Every gap is already at most the smallest width: the first pair meets the tolerance.
  m.SetTollF(m.GetSolutionValue() + 1);
  EXPECT_EQ(m(), 0);
  EXPECT_EQ(calls, done);

  m.SetTollF(-1e30);
  m.SetSubdivisions(40);
  EXPECT_EQ(RunToEnd(&m), 1);
  EXPECT_GT(calls, done);
  QorVector t, y;
  m.GetPoints(&t, &y);
  for (int i = 2; i <= t.Size(); i++) EXPECT_LE(t[i] - t[i - 1], 5.0 / 40) << "gap " << i;
}

TEST_F(MonoVeryRobustTest, ValueBelowTheToleranceEndsTheSearch) {
  QorMinimizationMonoVeryRobust m(Wavy, -3.3, 2.6);
  m.SetTollF(-0.9);
  EXPECT_EQ(RunToEnd(&m), 0);
  EXPECT_LT(m.GetSolutionValue(), -0.9);
  ExpectSoundPointSet(m, Wavy);
}

// Without a minimum to refine, the passes halve the gaps until each is at most 0.05 of the
// interval (the set-up leaves fewer than 7 points).
TEST_F(MonoVeryRobustTest, FunctionsWithoutInnerMinimumAreSubdivided) {
  QorMinimizationMonoVeryRobust constant(Constant, 0.0, 1.0);
  EXPECT_EQ(constant(), 1);
  QorVector t, y;
  constant.GetPoints(&t, &y);
  for (int i = 2; i <= t.Size(); i++) EXPECT_LE(t[i] - t[i - 1], 0.05);

  QorMinimizationMonoVeryRobust decreasing(Decreasing, 0.0, 1.0);
  EXPECT_EQ(decreasing(), 1);
  EXPECT_EQ(decreasing.GetTSolution(), 1.0);
  decreasing.GetPoints(&t, &y);
  EXPECT_EQ(t[t.Size() - 1], 1 - 0.965 * 1e-8);
}

struct SetUpError {
  const char *name;
  void (*setUp)(QorMinimizationMonoVeryRobust *m);
  std::string text;
};

QorVector three(3, 1.0, 2.0, 3.0), two(2, 1.0, 2.0);

TEST_F(MonoVeryRobustTest, BadSetUpsReportAndLeaveTheObjectAsItWas) {
  const std::string operatorText = "\nOperator: ()";
  const SetUpError cases[] = {
      {"start outside",
       [](QorMinimizationMonoVeryRobust *m) { (*m)(2.0, 0.0, Quadratic, 0.0, 1.0); },
       classText + " t0 2.000000e+00 out of range Min 0.000000e+00 Max 1.000000e+00"},
      {"start outside swapped",
       [](QorMinimizationMonoVeryRobust *m) { (*m)(-1.0, 0.0, Quadratic, 1.0, 0.0); },
       classText + " t0 -1.000000e+00 out of range Min 0.000000e+00 Max 1.000000e+00"},
      {"NaN end", [](QorMinimizationMonoVeryRobust *m) { (*m)(0.5, Quadratic, 0.0, NAN); },
       classText + " t0 5.000000e-01 out of range Min 0.000000e+00 Max nan"},
      {"no function", [](QorMinimizationMonoVeryRobust *m) { (*m)(nullptr, 0.0, 1.0); },
       classText + "\nFunction not implemented\n" + operatorText},
      {"component index", [](QorMinimizationMonoVeryRobust *m) { (*m)(4, three, Bowl, 0.0, 1.0); },
       classText + "\nIndex out of range\n" + operatorText},
      {"direction size", [](QorMinimizationMonoVeryRobust *m) { (*m)(two, three, Bowl, 0.0, 1.0); },
       classText + "\nDimension check failure\n" + operatorText},
      {"box size", [](QorMinimizationMonoVeryRobust *m) { (*m)(three, three, Bowl, two, three); },
       classText + "\nDimension check failure\n" + operatorText},
      {"start outside the box range",
       [](QorMinimizationMonoVeryRobust *m) {
         QorVector base(3, 2.0, 0.5, 0.5), d(3, 1.0, 0.0, 0.0);
         (*m)(d, base, 0.0, Inside, boxLower, boxUpper);
       },
       classText + " t0 0.000000e+00 out of range Min -2.000000e+00 Max -1.000000e+00"},
      {"bounds of many variables",
       [](QorMinimizationMonoVeryRobust *m) { (*m)(three, 0.0, Bowl, two, three); },
       "Dimension check failure in variables constrains"},
      {"no variables",
       [](QorMinimizationMonoVeryRobust *m) {
         QorVector none;
         (*m)(none, Bowl, none, none);
       },
       "TODO numVariables == 1"},
  };
  QorMinimizationMonoVeryRobust m(Quadratic, 0.0, 5.0);
  ASSERT_EQ(RunToEnd(&m), 1);
  int done = calls;
  for (const SetUpError &c : cases) {
    c.setUp(&m);
    EXPECT_EQ(TakeOutput(), FatalText(c.text)) << c.name;
    EXPECT_EQ(calls, done) << c.name;
    EXPECT_EQ(m(), 1) << c.name;
    EXPECT_EQ(m.GetTSolution(), 2.0) << c.name;
  }
}

TEST_F(MonoVeryRobustTest, CopyAndScanningFormsAreReported) {
  QorMinimizationMonoVeryRobust m(Quadratic, 0.0, 5.0);
  QorMinimizationMonoVeryRobust copy(m);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "Copy-initializer \nFunction not implemented\n"));
  EXPECT_EQ(copy(), -1);

  QorMinimizationMonoVeryRobust scanning(0.5, 1.0, 0.0, 1.0);
  EXPECT_EQ(TakeOutput(), FatalText("TODO InitializeScanningMono"));
  EXPECT_EQ(scanning(), -1);
  EXPECT_EQ(TakeOutput(), FatalText("With this object you must use Scanning function"));
  char ready = 0;
  EXPECT_EQ(scanning.Scanning(1.0, &ready), 15.0);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(TakeOutput(), "");
}

// Scanning on any other form reports the error and then answers as the scanning form does,
// without touching the search.
TEST_F(MonoVeryRobustTest, ScanningOnOtherFormsReportsAndAnswersReady) {
  QorVector x(3, 0.5, 0.0, 3.0), d(3, 0.25, 1.0, -0.5), many(2, 0.5, 0.5);
  QorVector lower(2, 0.0, 0.0), upper(2, 1.0, 1.0);
  QorMinimizationMonoVeryRobust unset;
  QorMinimizationMonoVeryRobust scalar(Quadratic, 0.0, 5.0);
  QorMinimizationMonoVeryRobust component(2, x, Bowl, -2.0, 2.0);
  QorMinimizationMonoVeryRobust line(d, x, Bowl, -1.0, 1.0);
  QorMinimizationMonoVeryRobust box(d, x, 1.0, Bowl, QorVector(3, 0.0, -2.0, 2.5),
                                    QorVector(3, 1.0, 1.0, 3.5));
  QorMinimizationMonoVeryRobust variables(many, 1.0, OneVariableOfTwo, lower, upper);
  const struct {
    const char *name;
    QorMinimizationMonoVeryRobust *m;
  } cases[] = {{"not set up", &unset}, {"scalar", &scalar}, {"component", &component},
               {"line", &line},        {"box", &box},       {"many variables", &variables}};
  for (const auto &c : cases) {
    TakeOutput();
    int before = calls, iterations = c.m->GetIterations();
    char ready = 0;
    EXPECT_EQ(c.m->Scanning(1.0, &ready), 15.0) << c.name;
    EXPECT_EQ(ready, 1) << c.name;
    EXPECT_EQ(TakeOutput(), FatalText("TODO TYPE")) << c.name;
    EXPECT_EQ(calls, before) << c.name;
    EXPECT_EQ(c.m->GetIterations(), iterations) << c.name;
  }
  // No place for the answer: the report and the value only.
  EXPECT_EQ(scalar.Scanning(1.0, nullptr), 15.0);
  EXPECT_EQ(TakeOutput(), FatalText("TODO TYPE"));
}

TEST_F(MonoVeryRobustTest, DefaultObjectDoesNothingUntilSetUp) {
  QorMinimizationMonoVeryRobust m;
  EXPECT_EQ(m(), -1);
  EXPECT_EQ(m.GetIterations(), 0);
  m(Quadratic, 0.0, 5.0);
  EXPECT_EQ(m(), 1);
  EXPECT_EQ(m.GetTSolution(), 2.0);
}

const std::string stopWarning =
    "\nWarning!!\n" + classText + "\nObject QorMinimizationMonoVeryRobust used with qorStop == 1";

TEST_F(MonoVeryRobustTest, ExceptionFromTheFunctionStopsTheObject) {
  QorMinimizationMonoVeryRobust m(Hole, -1, 4);
  throwAtCall = calls + 10;
  EXPECT_THROW(m(), QorExceptionHandling);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nQorExceptionHandling");
  int stopped = calls;
  EXPECT_EQ(m(), -2);
  EXPECT_EQ(calls, stopped);
  EXPECT_EQ(TakeOutput(), stopWarning);
  ExpectSoundPointSet(m, Hole);

  m(Hole, -1, 4);
  EXPECT_EQ(RunToEnd(&m), 1);
  EXPECT_EQ(Output(), "");
}

TEST_F(MonoVeryRobustTest, ExceptionDuringSetUpStopsTheObject) {
  QorMinimizationMonoVeryRobust m;
  throwAtCall = 2;
  EXPECT_THROW(m(Quadratic, 0.0, 5.0), QorExceptionHandling);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nQorExceptionHandling");
  EXPECT_EQ(m(), -2);
  EXPECT_EQ(TakeOutput(), stopWarning);
  throwAtCall = calls + 1;
  EXPECT_THROW(QorMinimizationMonoVeryRobust(Quadratic, 0.0, 5.0), QorExceptionHandling);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nQorExceptionHandling");
}

TEST_F(MonoVeryRobustTest, TraceNamesTheSearchOperations) {
  QorMinimizationMonoVeryRobust m(Hole, -1, 4);
  m.SetTrace(1);
  ASSERT_EQ(m(), 1);
  const std::string prefix = "\n*** QorMinimizationMonoVeryRobust: ";
  std::string output = TakeOutput();
  EXPECT_EQ(output.rfind(prefix + "MonoSearch", 0), 0u);
  EXPECT_NE(output.find(prefix + "FindtCritic" + prefix + "FindMax" + prefix + "FindMin"),
            std::string::npos);

  m(Hole, -1, 4);
  EXPECT_EQ(m(), 1);
  EXPECT_EQ(Output(), "");
}

}  // namespace
