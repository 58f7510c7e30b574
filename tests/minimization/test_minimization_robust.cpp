/*
 * Tests a bounded, polytope-based minimizer that moves vertices by reflection, expansion and
 * contraction steps, and handles objectives that report some points as unfeasible. Each test sets
 * up an object with a start point, an objective and optional bounds, either in a constructor or in
 * an operator() overload. It then runs it with operator()(limit), which returns an exit cause, and
 * reads GetSolution, the iteration counters, the QorPrint report and the trace lines. Every
 * objective passes each point through Note, so the global probe records what the search evaluated.
 * RobustTest resets probe before each test, and tests that run several cases reset it themselves.
 */
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "support/qor_test.h"

namespace {

// Heads every message of the class, so the expected texts below are built from it.
const std::string classText = "QorMinimizationRobust class\n";
const std::string boundsText =
    "The starting point must satisfy variable bounds in QorMinimizationRobust";
const std::string feasibleText = "The starting point must be feasible in QorMinimizationRobust";
// The text a refused object prints when it is run or restarted. Like every expected fatal message
// here, it is wrapped by FatalText.
const std::string notSetUpText = FatalText(classText + " Error in Initialization");
// The text printed when an object stopped by an exception from its objective is called again
// without a restart.
const std::string stoppedWarning =
    "\nWarning!!\n" + classText + "\nObject QorMinimizationRobust used with qorStop == 1";

// What the objectives saw: every call, the points outside a box given by the test, the
// infeasible points, and a call at which to throw.
struct Probe {
  // Counts every objective call, feasible or not, so it can be compared with GetIterations.
  int calls = 0;
  // Counts the calls that set qorUnfeasible, so calls minus this gives the feasible count.
  int unfeasible = 0;
  // Set when an objective is entered with qorUnfeasible already nonzero. The tests expect it to
  // stay false, so the object must clear the flag before each evaluation.
  bool flagSetOnEntry = false;
  // The box to check against; when empty, the loop in Note checks nothing.
  std::vector<double> lower, upper;
  int outside = 0;
  // When set, each evaluated point is kept in points in call order, so tests can compare the exact
  // sequence of trials.
  bool record = false;
  std::vector<std::vector<double>> points;
  // The call number at which Note throws. The default 0 never matches, because calls is at least 1
  // once incremented.
  int throwAtCall = 0;
};
// The objectives are plain functions taking only the point, so what they see is kept in this
// global.
Probe probe;

// Copies into a QorVector, whose elements are indexed from 1. An empty input gives a vector of
// size 0.
QorVector Vector(const std::vector<double> &values) {
  QorVector v(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i) + 1] = values[i];
  return v;
}

// The flag is checked before anything else, so a value left set by the previous call is seen. The
// throw comes last, so the throwing call is still counted and recorded.
void Note(QorVector &x) {
  if (qorUnfeasible != 0) probe.flagSetOnEntry = true;
  ++probe.calls;
  for (size_t i = 0; i < probe.lower.size(); ++i) {
    double xi = x[static_cast<int>(i) + 1];
    if (xi < probe.lower[i] || xi > probe.upper[i]) ++probe.outside;
  }
  if (probe.record) probe.points.push_back(Values(x));
  if (probe.calls == probe.throwAtCall) throw QorExceptionHandling();
}

// Signals unfeasibility through the global qorUnfeasible. The 0 returned lies below CutBowl's
// feasible minimum 0.5, so a search that took it at face value would end outside the feasible
// region.
double MarkUnfeasible() {
  qorUnfeasible = 1;
  ++probe.unfeasible;
  return 0.0;
}

// 1 + sum of i (x_i - i)^2: minimum 1 at x_i = i.
double ShiftedQuadratic(QorVector &x) {
  Note(x);
  double sum = 1.0;
  for (int i = 1; i <= x.Size(); ++i) sum += i * (x[i] - i) * (x[i] - i);
  return sum;
}

// Minimum 0 at (1, 1).
double Rosenbrock(QorVector &x) {
  Note(x);
  double a = x[2] - x[1] * x[1];
  return 100.0 * a * a + (1.0 - x[1]) * (1.0 - x[1]);
}

// A curved valley in three variables, 1 at (1, 1, 1).
double Valley(QorVector &x) {
  Note(x);
  double a = x[2] - x[1] * x[1];
  double b = x[3] - x[2] * x[2];
  return 1.0 + 10.0 * a * a + 10.0 * b * b + (1.0 - x[1]) * (1.0 - x[1]);
}

// (x1 - 3)^2 + (x2 + 2)^2 + 1.
double OffsetBowl(QorVector &x) {
  Note(x);
  return (x[1] - 3.0) * (x[1] - 3.0) + (x[2] + 2.0) * (x[2] + 2.0) + 1.0;
}

// (x1 - 2)^2 + (x2 - 2)^2, undefined where x1 + x2 > 3: the minimum 0.5 lies at (1.5, 1.5).
double CutBowl(QorVector &x) {
  Note(x);
  if (x[1] + x[2] > 3.0) return MarkUnfeasible();
  return (x[1] - 2.0) * (x[1] - 2.0) + (x[2] - 2.0) * (x[2] - 2.0);
}

// Has no minimum: each step that lowers x1 lowers the value, so runs with it end only at a limit.
double Identity(QorVector &x) {
  Note(x);
  return x[1];
}

// Falls far below the default tolerance -1e30 once x1 passes 2.
double Cliff(QorVector &x) {
  Note(x);
  if (x[1] > 2.0) return -1e31;
  return (x[1] - 5.0) * (x[1] - 5.0);
}

// Values below 1e-15 everywhere near the start, positive, minimum away from the start.
double Tiny(QorVector &x) {
  Note(x);
  return 1e-17 * (1.0 + (x[1] - 3.0) * (x[1] - 3.0) + (x[2] - 3.0) * (x[2] - 3.0));
}

// The same below 1e-20.
double Tinier(QorVector &x) {
  Note(x);
  return 1e-22 * (1.0 + (x[1] - 3.0) * (x[1] - 3.0) + (x[2] - 3.0) * (x[2] - 3.0));
}

// Every vertex ties, which exposes how equal values are ranked.
double Flat(QorVector &x) {
  Note(x);
  return 5.0;
}

// Every call is unfeasible, so no vertex ever gets a real value.
double Unfeasible(QorVector &x) {
  Note(x);
  return MarkUnfeasible();
}

// Defined only for x1 <= 1.05 and x3 >= 0.85.
double Patchy(QorVector &x) {
  Note(x);
  if (x[1] > 1.05 || x[3] < 0.85) return MarkUnfeasible();
  return x[1] + x[2] + x[3];
}

// Defined only for x1 <= 0.005.
double Edge(QorVector &x) {
  Note(x);
  if (x[1] > 0.005) return MarkUnfeasible();
  return x[1] + x[2] + x[3];
}

// 1 - (x1 + 2 x2 + 3 x3): in the box [0, 0.1]^3 the minimum lies on the far corner.
double Slope(QorVector &x) {
  Note(x);
  return 1.0 - (x[1] + 2.0 * x[2] + 3.0 * x[3]);
}

// Marks each call in the output, between the trace lines. Its minimum -0.1 lies on the face
// x3 = 0.1 at (0.05, 0.05, 0.1).
double Face(QorVector &x) {
  Note(x);
  QorPrintMessage("\nf");
  return (x[1] - 0.05) * (x[1] - 0.05) + (x[2] - 0.05) * (x[2] - 0.05) - x[3];
}

// The whole search of one object from the set-up on.
class RobustTest : public QorTest {
 protected:
  // Base set-up first, then a fresh probe, so every count starts at zero.
  void SetUp() override {
    QorTest::SetUp();
    probe = Probe();
  }
};

// The print-out of a vector: number, size and one line per element.
std::string VectorText(const std::string &title, int number, const std::vector<double> &values) {
  // An 80-byte buffer holds each line. In printf the l in %le has no effect, so it prints like %e.
  char line[80];
  std::string text = "\n" + title;
  std::snprintf(line, sizeof line, "\nQorVector No.%d\nSize %zu\n", number, values.size());
  text += line;
  for (size_t i = 0; i < values.size(); ++i) {
    std::snprintf(line, sizeof line, "%5zu     %22.14le\n", i + 1, values[i]);
    text += line;
  }
  return text;
}

// Prints one double through a printf format; results longer than 79 characters are cut.
std::string Format(const char *format, double value) {
  char text[80];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The size test comes first, so the subtraction in compare cannot wrap below zero.
bool EndsWith(const std::string &text, const std::string &ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool Contains(const std::string &text, const std::string &fragment) {
  return text.find(fragment) != std::string::npos;
}

// Minima

struct MinimumCase {
  const char *what;
  QorMultiFunction f;
  std::vector<double> start, lower, upper;  // no bounds when empty
  std::vector<double> xExpected;
  double fExpected;
  // Used as the tolerance for both the coordinates and the value.
  double xTolerance;
};

// Each case runs in forms B and C and checks the minimum, that no point was evaluated outside the
// box, that the flag was clear on entry, and that the counters match the probe.
TEST_F(RobustTest, FindsKnownMinimaInsideAndOnBoundsAndBesideUnfeasibleRegions) {
  const MinimumCase cases[] = {
      {"quadratic, 1 variable", ShiftedQuadratic, {-4}, {}, {}, {1}, 1.0, 1e-6},
      {"Rosenbrock, 2 variables", Rosenbrock, {-1.2, 1}, {}, {}, {1, 1}, 0.0, 1e-4},
      {"valley, 3 variables", Valley, {0, 0, 0}, {}, {}, {1, 1, 1}, 1.0, 1e-4},
      {"quadratic, 5 variables",
       ShiftedQuadratic,
       {0, 0, 0, 0, 0},
       {},
       {},
       {1, 2, 3, 4, 5},
       1.0,
       1e-4},
      {"bounds inactive", OffsetBowl, {0, 0}, {-10, -10}, {10, 10}, {3, -2}, 1.0, 1e-6},
      {"bounds active", OffsetBowl, {1, 0}, {0, -1}, {2, 1}, {2, -1}, 3.0, 1e-6},
      {"minimum on a corner",
       Slope,
       {0, 0, 0},
       {0, 0, 0},
       {0.1, 0.1, 0.1},
       {0.1, 0.1, 0.1},
       1.0 - (0.1 + 2.0 * 0.1 + 3.0 * 0.1),
       1e-6},
      {"beside an unfeasible region", CutBowl, {0, 0}, {}, {}, {1.5, 1.5}, 0.5, 1e-3},
  };
  for (char form : {'B', 'C'}) {
    for (const MinimumCase &c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", form " + form);
      // Reset for each case, since SetUp runs only once per test.
      probe = Probe();
      probe.lower = c.lower;
      probe.upper = c.upper;
      QorVector x0 = Vector(c.start);
      QorMinimizationRobust m;
      m.SetForm(form);
      // An empty lower bound selects the set-up without bounds.
      if (c.lower.empty()) {
        m(x0, c.f);
      } else {
        QorVector xL = Vector(c.lower), xU = Vector(c.upper);
        m(x0, c.f, xL, xU);
      }
      // With limit 0, each case runs to a natural end, shown by cause 2 or 4.
      signed char cause = m(0);
      EXPECT_TRUE(cause == 2 || cause == 4) << int(cause);
      QorVector x;
      double f = m.GetSolution(&x);
      ASSERT_EQ(x.Size(), static_cast<int>(c.xExpected.size()));
      for (int i = 1; i <= x.Size(); ++i)
        EXPECT_NEAR(x[i], c.xExpected[i - 1], c.xTolerance) << "x" << i;
      EXPECT_NEAR(f, c.fExpected, c.xTolerance);
      EXPECT_EQ(probe.outside, 0) << "f called outside the bounds";
      EXPECT_FALSE(probe.flagSetOnEntry);
      // Every objective call, including the start evaluation at set-up, is counted as an
      // iteration.
      EXPECT_EQ(m.GetIterations(), probe.calls);
      EXPECT_EQ(m.GetFeasibleIterations(), probe.calls - probe.unfeasible);
      // Calling the objective again adds to probe, so this check must come after the counter
      // checks.
      EXPECT_EQ(f, c.f(x)) << "the best value is the value at the best point";
    }
  }
  // None of these runs may print a warning.
  EXPECT_EQ(Output(), "");
}

// Four set-ups, with or without a given start value and with copied or taken bounds, must lead to
// bit-identical results.
TEST_F(RobustTest, EverySetUpFormStartsTheSameSearch) {
  QorVector x0(2, -1.2, 1.0);
  // The value is computed here so that the forms given f0 start from the same value the others
  // compute.
  double f0 = Rosenbrock(x0);
  QorVector lower(2, -5.0, -5.0), upper(2, 5.0, 5.0);
  std::vector<std::function<void(QorMinimizationRobust &)>> setUps = {
      [&](QorMinimizationRobust &m) { m(x0, f0, Rosenbrock, lower, upper); },
      [&](QorMinimizationRobust &m) { m(x0, Rosenbrock, lower, upper); },
      [&](QorMinimizationRobust &m) {
        // The taking forms empty the vectors they are given, so each gets its own copies and lower
        // and upper stay intact for the next set-up.
        QorVector l = lower, u = upper;
        m(x0, Rosenbrock, &l, &u);
      },
      [&](QorMinimizationRobust &m) {
        QorVector l = lower, u = upper;
        m(x0, f0, Rosenbrock, &l, &u);
      },
  };
  std::vector<double> results;
  for (auto &setUp : setUps) {
    QorMinimizationRobust m;
    setUp(m);
    m(0);
    QorVector x;
    results.push_back(m.GetSolution(&x));
    EXPECT_NEAR(x[1], 1.0, 1e-4);
  }
  // Exact equality: any difference in set-up would change the search path.
  for (double r : results) EXPECT_EQ(r, results[0]);
  EXPECT_EQ(Output(), "");
}

// Exit causes

TEST_F(RobustTest, ExitCausesAndTheirTexts) {
  // Each case pairs an objective, form and limit with the cause it must return and the cause text
  // in the report. Cause 1 is the limit, 2 the dx test, 3 a value at or below fToll, and 4 the
  // vertex-value test.
  struct Case {
    const char *what;
    QorMultiFunction f;
    std::vector<double> start;
    char form;
    int limit;
    int cause;
    const char *text;
  };
  const Case cases[] = {
      {"limit", Rosenbrock, {-1.2, 1}, 'B', 5, 1, "\nMaximum number of iterations\n"},
      {"vertex values", Tiny, {0, 0}, 'C', 0, 2, "\nSatisfied test on dx\n"},
      {"below fToll", Cliff, {0}, 'B', 0, 3, "\nfSolution <= fToll\n"},
      {"collapse procedure",
       ShiftedQuadratic,
       {0, 0},
       'C',
       0,
       4,
       "\nSatisfied test on the function values for simplex vertices"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QorVector x0 = Vector(c.start);
    QorMinimizationRobust m(x0, c.f);
    m.SetForm(c.form);
    EXPECT_EQ(m(c.limit), c.cause);
    // Discards what the run printed, so the report is read on its own.
    TakeOutput();
    m.QorPrint();
    std::string text = Output();
    EXPECT_TRUE(Contains(text, std::string("\n\nCause of exit:") + c.text +
                                   "\nThe QorMinimizationRobust class has been used"))
        << text;
    // Leaves no output behind for the next case.
    TakeOutput();
  }
}

TEST_F(RobustTest, VertexTestNeedsPositiveValuesAndEnoughEvaluations) {
  QorVector x0(2, 0.0, 0.0);
  QorMinimizationRobust m(x0, Tiny);
  m.SetForm('C');
  // The same objective ends with cause 4 in form 6, so this stop depends on the form.
  EXPECT_EQ(m(0), 2);
  // It fires at the first step after more than 2n + 100 evaluations; an expansion adds two.
  EXPECT_GE(m.GetIterations(), 105);
  EXPECT_LE(m.GetIterations(), 106);
}

// Identity from 1 with a limit of 2 gives a run short enough to predict each trace line and each
// report value.
TEST_F(RobustTest, ReportOfAShortRunComputedByHand) {
  QorVector x0(1, 1.0);
  // The object's own copy of the start is the next QorVector created, and the report prints that
  // number.
  int firstNumber = QorVector::createdObjects + 1;
  QorMinimizationRobust m(x0, Identity);
  m.SetTrace(1);
  EXPECT_EQ(m(2), 1);
  // Start: vertex 1 = 1 + (0.1 + 0.01), vertex 2 = 1. Step: reflection through vertex 2,
  // better than the best, so an expansion, which is better still and replaces vertex 1.
  double v1 = 1.0 + (0.1 * 1.0 + 0.01);
  double dx = 1.0 - v1;
  double expansion = 1.0 + 2.0 * dx;
  std::string expected =
      "\n*** QorMinimizationRobust: operator()"
      "\n*** QorMinimizationRobust: MinimumSolve"
      "\n*** QorMinimizationRobust: Start"
      "\n*** QorMinimizationRobust: Action"
      "\n*** QorMinimizationRobust: Baricenter"
      "\n*** QorMinimizationRobust: Reflection"
      "\n*** QorMinimizationRobust: Expansion";
  // The trace shows the call's stages in order. Start builds the start polytope, and the step
  // computes a reflection, then an expansion.
  EXPECT_EQ(TakeOutput(), expected);
  m.QorPrint();
  // The call made 3 evaluations (vertex 1, reflection, expansion) against a limit of 2, and the
  // set-up made the fourth. The final vertex values are listed best first.
  expected =
      "\nStarting Point" + VectorText("x0", firstNumber, {1.0}) +
      "\nObjective Function value in starting point 1.00000000000000e+00"
      "\n\nNumber of iterations in the last call 3"
      "\nTotal number of iterations (feasible and unfeasible) 4"
      "\nTotal number of feasible iterations 4" +
      Format("\n\nFunction QorMinimum Value %.14e", expansion) +
      VectorText("xMin QorVector", firstNumber + 3, {expansion}) +
      VectorText("Function values in all final vertices", firstNumber + 6, {expansion, 1.0}) +
      "\n\nCause of exit:\nMaximum number of iterations\n"
      "\nThe QorMinimizationRobust class has been used";
  EXPECT_EQ(TakeOutput(), expected);
  // The start, vertex 1, the reflection and the expansion make four calls.
  EXPECT_EQ(probe.calls, 4);
}

TEST_F(RobustTest, TheDestructorTracesAndASetUpSwitchesTheTraceOff) {
  QorVector x0(1, 1.0);
  {
    QorMinimizationRobust m(x0, Identity);
    m.SetTrace(1);
    // A new set-up switches tracing off, so the traced run prints nothing.
    m(x0, Identity);
    m(1);
    EXPECT_EQ(TakeOutput(), "");
    // Tracing is switched back on, so the destructor traces at the end of the block.
    m.SetTrace(1);
  }
  EXPECT_EQ(Output(), "\n*** QorMinimizationRobust: Destructor");
}

TEST_F(RobustTest, ReportBeforeAnyRunSaysTheSearchFailed) {
  QorVector x0(2, 1.0, 2.0);
  // The start value 7 is given, so the start is never evaluated and the report can only repeat it.
  QorMinimizationRobust m(x0, 7.0, ShiftedQuadratic);
  m.QorPrint();
  std::string text = Output();
  EXPECT_TRUE(Contains(text,
                       "\nObjective Function value in starting point 7.00000000000000e+00"
                       "\n\nNumber of iterations in the last call 0"
                       "\nTotal number of iterations (feasible and unfeasible) 0"
                       "\nTotal number of feasible iterations 0"
                       "\n\nFunction QorMinimum Value 7.00000000000000e+00"))
      << text;
  EXPECT_TRUE(Contains(text,
                       "\n\nCause of exit:\nSearch failed before reaching the solution\n"
                       "\nThe QorMinimizationRobust class has been used"));
  // Neither the set-up with a value nor the report evaluates the objective.
  EXPECT_EQ(probe.calls, 0);
}

// Running in calls of 7 evaluations must follow exactly the path of one unlimited call.
TEST_F(RobustTest, ARunStoppedAtTheLimitContinuesOnTheNextCall) {
  QorVector x0(2, -1.2, 1.0);
  QorMinimizationRobust whole(x0, Rosenbrock);
  signed char cause = whole(0);
  QorVector xWhole;
  double fWhole = whole.GetSolution(&xWhole);

  QorMinimizationRobust inSteps(x0, Rosenbrock);
  int calls = 0;
  signed char last;
  while ((last = inSteps(7)) == 1) ++calls;
  EXPECT_GT(calls, 10);
  EXPECT_EQ(last, cause);
  QorVector xInSteps;
  // Exact equality: the path must be the same, not merely close.
  EXPECT_EQ(inSteps.GetSolution(&xInSteps), fWhole);
  EXPECT_EQ(Values(xInSteps), Values(xWhole));
  EXPECT_EQ(inSteps.GetIterations(), whole.GetIterations());
}

TEST_F(RobustTest, AFinishedSearchReturnsItsCauseWithoutEvaluating) {
  QorVector x0(2, -1.2, 1.0);
  QorMinimizationRobust m(x0, Rosenbrock);
  // A second call on a finished search must neither evaluate nor change the cause.
  signed char cause = m(0);
  int calls = probe.calls;
  EXPECT_EQ(m(0), cause);
  EXPECT_EQ(m(3), cause);
  EXPECT_EQ(probe.calls, calls);
  // Changing a tolerance after the run makes the next call return -1, the code that refused
  // set-ups also return, still without evaluating.
  m.SetTollAbsF(1e-20);
  EXPECT_EQ(m(0), -1);
  EXPECT_EQ(probe.calls, calls);
}

TEST_F(RobustTest, LimitReachedByTheStepThatEndsTheSearchReportsTheLimit) {
  // Find how many feasible evaluations the search below fToll needs, then allow exactly
  // that many.
  QorVector x0(1, 0.0);
  QorMinimizationRobust probeRun(x0, Cliff);
  ASSERT_EQ(probeRun(0), 3);
  // The probe run's feasible count includes the start evaluation made at set-up, which no call's
  // limit covers, hence the minus one.
  int needed = probeRun.GetFeasibleIterations() - 1;
  QorMinimizationRobust m(x0, Cliff);
  // The run reaches -1e31 on its last allowed evaluation, yet cause 1 is reported, and again on
  // the next call.
  EXPECT_EQ(m(needed), 1);
  EXPECT_EQ(m(needed), 1);
  QorVector x;
  EXPECT_EQ(m.GetSolution(&x), -1e31);
}

// Stop by exception

TEST_F(RobustTest, AThrowingObjectiveStopsTheObjectUntilRestart) {
  QorVector x0(2, -1.2, 1.0);
  QorMinimizationRobust m(x0, Rosenbrock);
  // The 10th objective call after the set-up throws inside the run.
  probe.throwAtCall = probe.calls + 10;
  EXPECT_THROW(m(0), QorExceptionHandling);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nQorExceptionHandling");
  int calls = probe.calls;
  // Once stopped, the object returns -2 and prints stoppedWarning without evaluating.
  EXPECT_EQ(m(0), -2);
  EXPECT_EQ(TakeOutput(), stoppedWarning);
  EXPECT_EQ(probe.calls, calls);
  m.QorPrint();
  EXPECT_TRUE(
      Contains(TakeOutput(), "\n\nCause of exit:\nSearch failed before reaching the solution\n"));

  probe.throwAtCall = 0;
  // Restart clears the stop, and the same object then finishes the search.
  m.Restart(x0);
  EXPECT_TRUE(m(0) >= 2);
  QorVector x;
  EXPECT_NEAR(m.GetSolution(&x), 0.0, 1e-8);
  EXPECT_EQ(Output(), "");
}

// Forms

TEST_F(RobustTest, FormsDifferOnlyInHowACollapseEnds) {
  QorVector x0(2, 0.0, 0.0);
  std::string collapsed = "\n*** QorMinimizationRobust: Collapsed";
  // Identical set-ups, traced, so that the two forms can be compared line by line.
  QorMinimizationRobust b(x0, ShiftedQuadratic), c(x0, ShiftedQuadratic);
  b.SetForm('B');
  c.SetForm('C');
  b.SetTrace(1);
  c.SetTrace(1);
  signed char causeB = b(0);
  EXPECT_EQ(c(0), causeB);
  EXPECT_EQ(b.GetIterations(), c.GetIterations());
  QorVector xb, xc;
  EXPECT_EQ(b.GetSolution(&xb), c.GetSolution(&xc));
  EXPECT_EQ(Values(xb), Values(xc));
  std::string traces = TakeOutput();
  size_t first = traces.find(collapsed);
  ASSERT_NE(first, std::string::npos);
  // All the Collapsed lines come from B, whose run was traced first.
  std::string ofC = traces.substr(traces.rfind("\n*** QorMinimizationRobust: operator()"));
  EXPECT_FALSE(Contains(ofC, collapsed));

  // Form A waits for a key; with stdin at end of file, the wait returns at once.
  StdinFrom empty("/dev/null");
  QorMinimizationRobust a(x0, ShiftedQuadratic);
  a.SetForm('A');
  testing::internal::CaptureStdout();
  EXPECT_EQ(a(0), 4);
  // Form A prints this line with the cause when its search is finished.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\neeeeeeeeeeeeeee 4");
  // Form A ends its search with fewer evaluations than form B.
  EXPECT_LT(a.GetIterations(), b.GetIterations());
}

TEST_F(RobustTest, FormAWaitsForOneCharacterEachTimeItMeetsAFinishedSearch) {
  // Two characters: one for each finished-search call below.
  ScratchFile keys("robust_keys.txt");
  keys.Write("xy");
  StdinFrom input(keys.Name());
  QorVector x0(2, -1.2, 1.0);
  QorMinimizationRobust m(x0, Rosenbrock);
  m.SetForm('A');
  testing::internal::CaptureStdout();
  // A stop at the limit neither prints the line nor reads a key.
  EXPECT_EQ(m(5), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  signed char cause = m(0);
  int calls = probe.calls;
  // Both the call that finishes and the call that meets the finished search print the line.
  // Neither evaluates again.
  EXPECT_EQ(m(0), cause);
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "\neeeeeeeeeeeeeee " + std::to_string(cause) + "\neeeeeeeeeeeeeee " + std::to_string(cause));
  EXPECT_EQ(probe.calls, calls);
  // Both keys were read, so stdin is now at end of file.
  EXPECT_EQ(std::getchar(), EOF);
}

TEST_F(RobustTest, FormComesFromTheProgramProfileAndRefusesUnknownLetters) {
  QorMinimizationRobust m;
  // The default form comes from qorProgramProfile.robustForm.
  EXPECT_EQ(m.GetForm(), qorProgramProfile.robustForm);
  m.SetForm('C');
  EXPECT_EQ(m.GetForm(), 'C');
  m.SetForm('6');
  EXPECT_EQ(m.GetForm(), '6');
  // An unknown letter leaves the previous form in place.
  m.SetForm('D');
  EXPECT_EQ(m.GetForm(), '6');
}

// The start polytope

TEST_F(RobustTest, StartPolytopeStepsCutsAtTheUpperBoundAndRetriesUnfeasibleSteps) {
  // Variable 1: the forward step is infeasible, one step back is taken. Variable 2: plain
  // step. Variable 3: cut at the upper bound 1.
  QorVector x0(3, 1.0, -2.0, 0.95);
  QorVector xL(3, 0.0, -5.0, 0.0), xU(3, 5.0, 5.0, 1.0);
  probe.record = true;
  QorMinimizationRobust m(x0, Patchy, xL, xU);
  // With a limit of 1 the whole start polytope is still built, so all five points appear.
  m(1);
  double h1 = 0.1 * 1.0 + 0.01, h2 = 0.1 * 2.0 + 0.01;
  std::vector<std::vector<double>> expected = {{1.0, -2.0, 0.95},
                                               {1.0 + h1, -2.0, 0.95},
                                               {1.0 - h1, -2.0, 0.95},
                                               {1.0, -2.0 + h2, 0.95},
                                               {1.0, -2.0, 1.0}};
  EXPECT_EQ(probe.points, expected);
  // Five calls in all; the unfeasible trial at 1.11 is not counted as feasible.
  EXPECT_EQ(m.GetIterations(), 5);
  EXPECT_EQ(m.GetFeasibleIterations(), 4);
}

TEST_F(RobustTest, StartRetriesForwardWhenTheBackStepLeavesTheBox) {
  // Variable 1 lies on its lower bound and its forward step is infeasible: the back step
  // would leave the box, so the forward step is tried again. Variable 3 lies on its upper
  // bound: its step is cut to 0 and the vertex is the start point itself.
  QorVector x0(3, 0.0, 0.0, 0.9);
  QorVector xL(3, 0.0, -1.0, 0.0), xU(3, 5.0, 1.0, 0.9);
  probe.record = true;
  // The given value -1 means the start itself is never evaluated, so only the four trial points
  // are recorded.
  QorMinimizationRobust m(x0, -1.0, Edge, xL, xU);
  EXPECT_EQ(m(1), 1);
  std::vector<std::vector<double>> expected = {
      {0.01, 0.0, 0.9}, {0.01, 0.0, 0.9}, {0.0, 0.01, 0.9}, {0.0, 0.0, 0.9}};
  EXPECT_EQ(probe.points, expected);
  m.QorPrint();
  // Vertex 1 keeps the value 1e30, because neither of its trials was feasible.
  EXPECT_TRUE(Contains(Output(), "    1       1.00000000000000e+30\n"));
}

TEST_F(RobustTest, AVertexWithBothTrialsUnfeasibleKeepsTheHugeValue) {
  QorVector x0(2, 0.5, 0.5);
  probe.record = true;
  // The given start value 3 avoids evaluating Unfeasible at the start.
  QorMinimizationRobust m(x0, 3.0, Unfeasible);
  EXPECT_EQ(m(1), 4) << "infeasible evaluations do not count toward the limit";
  EXPECT_EQ(m.GetFeasibleIterations(), 0);
  EXPECT_GT(m.GetIterations(), 4);
  // Step 0.1·0.5 + 0.01 = 0.06. For each variable the forward trial is unfeasible, so the backward
  // one is tried and fails too.
  double h = 0.1 * 0.5 + 0.01;
  std::vector<std::vector<double>> start(probe.points.begin(), probe.points.begin() + 4);
  std::vector<std::vector<double>> expected = {
      {0.5 + h, 0.5}, {0.5 - h, 0.5}, {0.5, 0.5 + h}, {0.5, 0.5 - h}};
  EXPECT_EQ(start, expected);
}

TEST_F(RobustTest, EqualValuesAreRankedInTheOrderTheHeapSortLeavesThem) {
  // Three equal values: the heap sort leaves the vertices in the order 1, 2, 3, so vertex 3
  // (the start) is the worst. The reflection through the centroid of vertices 1 and 2 is no
  // better, nor better than the worst, so the step contracts back towards the start.
  QorVector x0(2, 0.0, 0.0);
  probe.record = true;
  QorMinimizationRobust m(x0, Flat);
  EXPECT_EQ(m(3), 1);
  double centroid = (0.01 + 0.0) / 2.0;
  double dx = centroid - 0.0;
  std::vector<std::vector<double>> expected = {{0.0, 0.0},
                                               {0.01, 0.0},
                                               {0.0, 0.01},
                                               {centroid + dx, centroid + dx},
                                               {centroid - 0.5 * dx, centroid - 0.5 * dx}};
  EXPECT_EQ(probe.points, expected);
}

TEST_F(RobustTest, EqualBoundsAreRefusedByTheFirstRun) {
  // The bounds of variable 2 are equal at 2.
  QorVector x0(2, 1.0, 2.0), xL(2, 0.0, 2.0), xU(2, 3.0, 2.0);
  QorMinimizationRobust m(x0, OffsetBowl, xL, xU);
  // The constructor accepts the set-up silently and evaluates the start, which the last check
  // counts.
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(m(0), -1);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "Wrong Bound on variable 2 "
                                                "\nFunction not implemented\n"));
  EXPECT_EQ(probe.calls, 1);
}

// Points outside the bounds

TEST_F(RobustTest, PointsOutsideTheBoundsAreNeitherEvaluatedNorCounted) {
  // OffsetBowl's free minimum (3, -2) lies outside the box, so the search presses on its bounds.
  QorVector x0(2, 1.5, 0.0), xL(2, 0.0, -1.0), xU(2, 2.0, 1.0);
  probe.lower = {0.0, -1.0};
  probe.upper = {2.0, 1.0};
  QorMinimizationRobust m(x0, OffsetBowl, xL, xU);
  m(0);
  EXPECT_EQ(probe.outside, 0);
  EXPECT_EQ(m.GetIterations(), probe.calls);
  EXPECT_EQ(m.GetFeasibleIterations(), probe.calls);
}

TEST_F(RobustTest, ASearchOnAFaceOfTheBoxIsNotRoundedOutOfIt) {
  // Every vertex starts with x3 = 0.1 on its upper bound, and the sum of three such values
  // divided by 3 rounds above 0.1: the centroid must stay on the face, or each reflection
  // would leave the box by a rounding error and be penalized instead of evaluated.
  QorVector x0(3, 0.0, 0.0, 0.1), xL(3, 0.0, 0.0, 0.0), xU(3, 0.1, 0.1, 0.1);
  // Documents the rounding the test relies on: in doubles, the mean of three 0.1s exceeds 0.1.
  ASSERT_GT((0.1 + 0.1 + 0.1) / 3.0, 0.1);
  QorMinimizationRobust m(x0, Face, xL, xU);
  m.SetTrace(1);
  m(0);
  m.SetTrace(0);
  std::string text = Output();
  std::string reflection = "\n*** QorMinimizationRobust: Reflection";
  // Only the reflections before the first Collapsed line are checked. If there is none, end is
  // npos and all reflections are checked.
  size_t end = text.find("Collapsed");
  int reflections = 0;
  for (size_t at = text.find(reflection); at < end; at = text.find(reflection, at + 1)) {
    ++reflections;
    // Face prints "\nf" when called, so this checks that each reflection point was evaluated
    // rather than penalized.
    EXPECT_EQ(text.substr(at + reflection.size(), 2), "\nf") << "reflection " << reflections;
  }
  EXPECT_GT(reflections, 20);
  QorVector x;
  EXPECT_NEAR(m.GetSolution(&x), -0.1, 1e-12);
  // Exact: the solution must lie on the face itself.
  EXPECT_EQ(x[3], 0.1);
}

TEST_F(RobustTest, AStartBeyondTheDefaultBoundsIsPenalizedNotEvaluated) {
  // The start lies beyond the default box [-1e30, 1e30], the box the older-form test below also
  // relies on.
  QorVector x0(1, 2e30);
  QorMinimizationRobust m(x0, Identity);
  EXPECT_EQ(probe.calls, 0);
  EXPECT_EQ(m.GetIterations(), 0);
  // Penalty 100 (2e30 - 1e30) / (1e30 + 1e-10) on the value 1e30 the object held.
  QorVector x;
  // The test computes the expected value with the same double arithmetic. Since 2e30 - 1e30 is
  // 1e30 and 1e30 + 1e-10 rounds to 1e30, the ratio is 1.
  EXPECT_EQ(m.GetSolution(&x), 100.0 * (2e30 - 1e30) / (1e30 + 1e-10) + 1e30);
}

// Set-up errors

TEST_F(RobustTest, SetUpErrorsReportTheirTextsAndLeaveAnObjectThatRefusesToRun) {
  QorVector x0(2, 1.0, 1.0), x3(3, 1.0, 1.0, 1.0), l2(2, 0.0, 0.0), u2(2, 2.0, 2.0);
  QorVector lEmpty, uEmpty;
  std::string dimension = classText + "\nDimension check failure\n";
  std::unique_ptr<QorMinimizationRobust> built;
  // The shared object that each call case first sets up successfully and then tries to set up
  // wrongly.
  QorMinimizationRobust m;
  // Each case sets up `m` (first a working object) or builds a new object, and returns it.
  using SetUp = std::function<QorMinimizationRobust &()>;
  // Each call case first gives m a working set-up, so the refusal is seen to replace it.
  auto call = [&](std::function<void()> setUp) -> SetUp {
    return [&m, setUp]() -> QorMinimizationRobust & {
      m(QorVector(2, 1.0, 1.0), OffsetBowl);
      setUp();
      return m;
    };
  };
  // Arguments are captured by value, so pointers such as &l2 still refer to the test's own
  // vectors.
  auto build = [&](auto... args) -> SetUp {
    return [&built, args...]() -> QorMinimizationRobust & {
      // Captured copies are const inside the lambda; copying them into a local tuple lets them
      // reach the constructor as non-const lvalues.
      auto copies = std::make_tuple(args...);
      built = std::apply([](auto &...a) { return std::make_unique<QorMinimizationRobust>(a...); },
                         copies);
      return *built;
    };
  };
  struct Case {
    const char *what;
    SetUp setUp;
    std::string text;
  };
  const Case cases[] = {
      {"ctor copy", build(x3, OffsetBowl, l2, u2), dimension + " constructor xL xU"},
      {"op copy", call([&] { m(x3, OffsetBowl, l2, u2); }), dimension + " constructor xL xU"},
      {"ctor take", build(x3, OffsetBowl, &l2, &u2), dimension + " constructor xL xU"},
      {"op take", call([&] { m(x3, OffsetBowl, &l2, &u2); }), dimension + " operator() xL xU"},
      {"ctor f0 copy", build(x3, 1.0, OffsetBowl, l2, u2),
       dimension + " constructor x,f,name,xL,xU"},
      {"op f0 copy", call([&] { m(x3, 1.0, OffsetBowl, l2, u2); }),
       dimension + " operator() x,f,name,xL,xU"},
      {"ctor f0 take", build(x3, 1.0, OffsetBowl, &l2, &u2),
       dimension + " constructor x,f,name,&xL,&xU"},
      {"op f0 take", call([&] { m(x3, 1.0, OffsetBowl, &l2, &u2); }),
       dimension + " operator x,f,name,&xL,&xU"},
      {"op take, empty bounds", call([&] { m(x0, OffsetBowl, &lEmpty, &uEmpty); }),
       dimension + " operator() xL xU"},
      {"empty start", call([&] { m(QorVector(), OffsetBowl); }), dimension},
      {"no function", call([&] { m(x0, nullptr); }), classText + " Error in Initialization"},
      {"outside", call([&] { m(QorVector(2, 3.0, 1.0), OffsetBowl, l2, u2); }), boundsText},
      {"outside, f0", call([&] { m(QorVector(2, 1.0, -1.0), 1.0, OffsetBowl, l2, u2); }),
       boundsText},
      {"NaN start", call([&] { m(QorVector(2, NAN, 1.0), OffsetBowl, l2, u2); }), boundsText},
      {"unfeasible start", call([&] { m(QorVector(2, 2.5, 1.0), CutBowl); }), feasibleText},
      {"coordinates out of range", call([&] { m(x0, 1.0, OffsetBowl, 1, 0, 1, 3, 0, 1); }),
       classText + "\nIndex out of range\n"},
      {"directions of one variable", call([&] {
         QorVector b(1, 0.0), d(1, 1.0), l(1, -1.0), u(1, 1.0);
         m(b, 1.0, OffsetBowl, d, d, &l, &u);
       }),
       dimension},
  };
  // For every case: the set-up prints its fatal text, and the refused object then returns -1 from
  // a run and refuses a restart, each time printing notSetUpText without evaluating.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QorMinimizationRobust &refused = c.setUp();
    EXPECT_EQ(TakeOutput(), FatalText(c.text));
    int calls = probe.calls;
    EXPECT_EQ(refused(0), -1);
    EXPECT_EQ(TakeOutput(), notSetUpText);
    EXPECT_EQ(probe.calls, calls);
    refused.Restart(x0);
    EXPECT_EQ(TakeOutput(), notSetUpText);
  }
  // The "ctor take" and "op take" cases passed &l2 and &u2 and were refused; l2 must still hold
  // both values.
  EXPECT_EQ(l2.Size(), 2) << "a refused take-over leaves the caller's bounds";
}

TEST_F(RobustTest, ReversedBoundsAreExchangedInTheCallersVectorsByTheCopyingForm) {
  QorVector x0(3, 1.0, 1.0, 9.0);
  QorVector xL(3, 2.0, 0.0, 3.0), xU(3, 0.0, 2.0, 1.0);
  // The copying form without f0 swaps reversed pairs in the caller's vectors. It checks each pair
  // in turn against the start.
  QorMinimizationRobust m(x0, ShiftedQuadratic, xL, xU);
  // Pairs 1 and 3 are reversed; the start lies outside pair 3, so the loop stops there.
  EXPECT_EQ(TakeOutput(), FatalText(boundsText));
  EXPECT_EQ(Values(xL), (std::vector<double>{0.0, 0.0, 1.0}));
  EXPECT_EQ(Values(xU), (std::vector<double>{2.0, 2.0, 3.0}));

  // yL and yU are reversed in variable 1. The f0 form leaves the caller's vectors as they are.
  QorVector yL(2, 2.0, -1.0), yU(2, 0.0, 1.0), y0(2, 1.0, 0.5);
  QorMinimizationRobust given(y0, 11.25, OffsetBowl, yL, yU);
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(Values(yL), (std::vector<double>{2.0, -1.0})) << "copies are put in order";
  EXPECT_EQ(given(0) >= 2, true);
  QorVector x;
  given.GetSolution(&x);
  // The free minimum (3, -2), clamped to the box [0, 2] × [-1, 1], gives the corner (2, -1).
  EXPECT_NEAR(x[1], 2.0, 1e-6);
  EXPECT_NEAR(x[2], -1.0, 1e-6);
}

TEST_F(RobustTest, TakenBoundsComeBackHoldingWhatTheObjectHeld) {
  QorVector x0(2, 1.0, 0.0);
  QorVector xL(2, 0.0, -1.0), xU(2, 2.0, 1.0);
  // The taking form empties the caller's vectors.
  QorMinimizationRobust m(x0, OffsetBowl, &xL, &xU);
  EXPECT_EQ(xL.Size(), 0);
  EXPECT_EQ(xU.Size(), 0);
  QorVector yL(2, 0.5, -0.5), yU(2, 1.5, 0.5);
  // A second taking set-up hands the previously held bounds back into the new vectors.
  m(x0, 9.0, OffsetBowl, &yL, &yU);
  EXPECT_EQ(Values(yL), (std::vector<double>{0.0, -1.0}));
  EXPECT_EQ(Values(yU), (std::vector<double>{2.0, 1.0}));
  m(0);
  QorVector x;
  m.GetSolution(&x);
  // In the new box [0.5, 1.5] × [-0.5, 0.5], the minimum of OffsetBowl is the corner (1.5, -0.5).
  EXPECT_NEAR(x[1], 1.5, 1e-9);
  EXPECT_NEAR(x[2], -0.5, 1e-9);
  EXPECT_EQ(Output(), "");
}

TEST_F(RobustTest, CopyConstructionIsRefused) {
  QorVector x0(1, 0.0);
  QorMinimizationRobust m(x0, Cliff);
  m(0);
  // The copy prints a fatal message and refuses to run.
  QorMinimizationRobust copy(m);
  EXPECT_EQ(TakeOutput(),
            FatalText(classText + "Copy-initializer \nFunction not implemented\n") + "3");
  EXPECT_EQ(copy(0), -1);
}

// Restart

TEST_F(RobustTest, RestartStartsANewSearchFromAnotherPoint) {
  QorVector x0(2, 0.0, 0.0), xL(2, -1.0, -1.0), xU(2, 1.0, 1.0);
  QorMinimizationRobust m(x0, OffsetBowl, xL, xU);
  m(0);
  QorVector second(2, -0.5, 0.5);
  int calls = probe.calls;
  m.Restart(second);
  // Restart evaluates the new start.
  EXPECT_EQ(probe.calls, calls + 1);
  // A given start value is used without evaluating and appears in the report.
  m.Restart(second, 123.0);
  EXPECT_EQ(probe.calls, calls + 1) << "a given value is not computed";
  m.QorPrint();
  EXPECT_TRUE(Contains(TakeOutput(), "starting point 1.23000000000000e+02"));
  m(0);
  QorVector x;
  // In [-1, 1]², the minimum is the corner (1, -1): 4 + 1 + 1 = 6.
  EXPECT_NEAR(m.GetSolution(&x), 2.0 * 2.0 + 1.0 * 1.0 + 1.0, 1e-10);
  EXPECT_NEAR(x[1], 1.0, 1e-6);
  EXPECT_NEAR(x[2], -1.0, 1e-6);

  // The start has the wrong dimension, then it lies above the upper bound 1, then it lies where
  // CutBowl is unfeasible (2 + 2 > 3).
  m.Restart(QorVector(3, 0.0, 0.0, 0.0));
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nDimension check failure\n"));
  m.Restart(QorVector(2, 0.0, 2.0));
  EXPECT_EQ(TakeOutput(), FatalText(boundsText));
  QorMinimizationRobust cut(QorVector(2, 0.0, 0.0), CutBowl);
  cut.Restart(QorVector(2, 2.0, 2.0));
  EXPECT_EQ(TakeOutput(), FatalText(feasibleText));
  // The run still works, since a refused restart keeps the previous set-up.
  EXPECT_EQ(cut(0) >= 2, true) << "a refused restart keeps the previous set-up";
}

// Progress file

TEST_F(RobustTest, SaveWritesTheStartAndEveryImprovement) {
  ScratchFile file("robust_progress.txt");
  {
    QorVector x0(1, 1.0);
    QorMinimizationRobust m(x0, Identity);
    // The set-up evaluates the start before Save is called, yet the start is still written to the
    // file.
    m.Save(file.Name());
    m(2);
  }
  // 1 - 0.22 = 0.78, as in the hand-computed report above.
  double expansion = 1.0 + 2.0 * (1.0 - (1.0 + (0.1 * 1.0 + 0.01)));
  std::string expected = "iter F x[1] " + std::string("\n         1 ") + Format("%22.14e ", 1.0) +
                         Format("%22.14e ", 1.0) + "\n         4 " + Format("%22.14e ", expansion) +
                         Format("%22.14e ", expansion);
  EXPECT_EQ(file.Read(), expected);

  QorMinimizationRobust m;
  // A path in a missing directory cannot be opened, and the object reports it.
  m.Save("no_such_directory/progress.txt");
  EXPECT_EQ(TakeOutput(), FatalText("\nCan't open FILE\n"));
}

TEST_F(RobustTest, SaveTraceHasItsOwnPrefix) {
  ScratchFile file("robust_progress_trace.txt");
  QorVector x0(1, 1.0);
  QorMinimizationRobust m(x0, Identity);
  m.SetTrace(1);
  m.Save(file.Name());
  // The trace line of Save uses the prefix MinMulTask, not the class name.
  EXPECT_EQ(TakeOutput(), "\n*** MinMulTask: Save");
}

// Two-variable forms

// Minimum over x1 and x3 at (2, -1), whatever x2 holds.
double coordinateValue(QorVector &x) {
  Note(x);
  return (x[1] - 2.0) * (x[1] - 2.0) + (x[3] + 1.0) * (x[3] + 1.0) + x[2];
}

TEST_F(RobustTest, CoordinateModeMovesTwoCoordinatesOfTheBasePoint) {
  QorVector base(3, 0.0, 7.0, 0.0);
  double f0 = coordinateValue(base);
  probe.record = true;
  // Searches coordinates 1 and 3 of base, each within [-5, 5], while x2 stays at 7.
  QorMinimizationRobust m(base, f0, coordinateValue, 1, -5.0, 5.0, 3, -5.0, 5.0);
  m(0);
  QorVector t;
  double f = m.GetSolution(&t);
  EXPECT_NEAR(t[1], 2.0, 1e-6);
  EXPECT_NEAR(t[2], -1.0, 1e-6);
  // GetSolution gives the two searched coordinates, and the value is 0 + 0 + x2 = 7.
  EXPECT_NEAR(f, 7.0, 1e-10);
  // p is 0-based, so p[1] is x2; it must never move.
  for (const auto &p : probe.points) EXPECT_EQ(p[1], 7.0);

  // With a bound on the second coordinate above its free minimum, the search stays in it
  // and ends on it.
  probe = Probe();
  probe.record = true;
  // The lower bound -0.5 on x3 lies above the free minimum -1.
  m(base, f0, coordinateValue, 1, -5.0, 5.0, 3, -0.5, 5.0);
  m(0);
  f = m.GetSolution(&t);
  EXPECT_EQ(t[2], -0.5);
  EXPECT_LT(f, f0);
  // p[2] is x3, which must never fall below its bound.
  for (const auto &p : probe.points) EXPECT_GE(p[2], -0.5);
  EXPECT_EQ(Output(), "");
}

TEST_F(RobustTest, DirectionModeSearchesThePlaneThroughTheBasePoint) {
  QorVector base(3, 1.0, 1.0, 1.0), d1(3, 1.0, 0.0, 0.0), d2(3, 0.0, 0.0, 1.0);
  QorVector xL(3, -10.0, -10.0, -10.0), xU(3, 10.0, 10.0, 10.0);
  // The taking form is used, so xL is emptied by the set-up.
  QorMinimizationRobust m(base, coordinateValue(base), coordinateValue, d1, d2, &xL, &xU);
  EXPECT_EQ(xL.Size(), 0);
  m(0);
  QorVector t;
  double f = m.GetSolution(&t);
  // The results 1 and -2 are the multiples of d1 and d2 that carry base to x1 = 2 and x3 = -1. The
  // value is then x2 = 1.
  EXPECT_NEAR(t[1], 1.0, 1e-6);
  EXPECT_NEAR(t[2], -2.0, 1e-6);
  EXPECT_NEAR(f, 1.0, 1e-8);
  EXPECT_EQ(Output(), "");
}

// The older library's form

TEST_F(RobustTest, OlderFormSearchesAsFormCWhereNoDifferenceApplies) {
  QorVector x0(3, 0.0, 0.0, 0.0);
  std::vector<std::vector<double>> ofForm[2];
  std::string traces[2];
  const char forms[] = {'C', '6'};
  // Runs form C and form 6 on the same unbounded problem, recording points and traces for
  // comparison.
  for (int k = 0; k < 2; ++k) {
    probe = Probe();
    probe.record = true;
    QorMinimizationRobust m;
    m.SetForm(forms[k]);
    m(x0, Valley);
    m.SetTrace(1);
    // In steps: the older form too goes on after the limit.
    while (m(50) == 1) {
    }
    m.SetTrace(0);
    ofForm[k] = probe.points;
    traces[k] = TakeOutput();
  }
  // Identical points and traces, with no Collapsed line and with Action lines present in form 6
  // too.
  EXPECT_EQ(ofForm[1], ofForm[0]);
  EXPECT_EQ(traces[1], traces[0]);
  EXPECT_EQ(traces[1].find("Collapsed"), std::string::npos);
  EXPECT_NE(traces[1].find("Action"), std::string::npos);

  // The start polytope with a step cut at the upper bound.
  QorVector x1(3, 0.0, 0.0, 0.09), xL(3, 0.0, 0.0, 0.0), xU(3, 0.1, 0.1, 0.1);
  for (int k = 0; k < 2; ++k) {
    probe = Probe();
    probe.record = true;
    QorMinimizationRobust m;
    m.SetForm(forms[k]);
    m(x1, Valley, xL, xU);
    EXPECT_EQ(m(3), 1);
    ofForm[k] = probe.points;
  }
  EXPECT_EQ(ofForm[1], ofForm[0]);
  // The last start vertex shows the cut in both forms.
  EXPECT_EQ(ofForm[1].back(), (std::vector<double>{0.0, 0.0, 0.1}));
}

TEST_F(RobustTest, OlderFormPenalizesTheLastViolatedBoundFiveTimesHarder) {
  // Both variables lie outside the default box [-1e30, 1e30], on the value 1e30 the object
  // held; the objective is not called.
  QorVector x0(2, 2e30, -3e30);
  // Both ratios are 1 in doubles, because each difference is 1e30 and the divisor rounds to 1e30.
  double first = (2e30 - 1e30) / (1e30 + 1e-10), second = (-1e30 - -3e30) / (1e30 + 1e-10);
  QorVector x;
  QorMinimizationRobust c, older;
  c.SetForm('C');
  older.SetForm('6');
  c(x0, Identity);
  older(x0, Identity);
  // Form C sums 100 times each violation.
  EXPECT_EQ(c.GetSolution(&x), 100.0 * first + 100.0 * second + 1e30);
  // Form 6 keeps only the last violated bound, at 500 times.
  EXPECT_EQ(older.GetSolution(&x), 500.0 * second + 1e30);
  EXPECT_EQ(probe.calls, 0);
}

TEST_F(RobustTest, OlderFormStopsOnVertexValuesBelow1e20WithAWarning) {
  QorVector x0(2, 0.0, 0.0);
  QorMinimizationRobust older;
  older.SetForm('6');
  older(x0, Tiny);
  // Tiny's values of about 1.9e-16 do not stop form 6 early, and it ends with cause 4.
  EXPECT_EQ(older(0), 4) << "values of 1e-17 stop form C only";
  EXPECT_EQ(Output(), "");

  older(x0, Tinier);
  // Tinier's values of about 1.9e-21 stop form 6 with cause 2.
  EXPECT_EQ(older(0), 2);
  QorVector x;
  char text[80];
  // The warning carries the iteration count and the best value.
  std::snprintf(text, sizeof text, "\nWarning!!\nRobust 0 %d %e", older.GetIterations(),
                older.GetSolution(&x));
  EXPECT_EQ(TakeOutput(), text);

  // This warning mode silences the warning.
  qorWarningMode = -1;
  older(x0, Tinier);
  EXPECT_EQ(older(0), 2);
  EXPECT_EQ(Output(), "");
}

TEST_F(RobustTest, OlderFormReportEndsWithTheExitCause) {
  QorVector x0(2, 0.0, 0.0);
  QorMinimizationRobust older;
  older.SetForm('6');
  older(x0, ShiftedQuadratic);
  EXPECT_EQ(older(0), 4);
  older.QorPrint();
  std::string text = Output();
  // Form 6's report ends with the cause text, without the line that closes form C's reports.
  EXPECT_TRUE(EndsWith(
      text, "\n\nCause of exit:\nSatisfied test on the function values for simplex vertices"))
      << text;
}

}  // namespace
