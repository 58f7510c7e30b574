/*
 * Tests a bracketing root finder, QorFunctionRoot, and a robust interval search,
 * QorFunctionRootRobust, using scalar functions that all pass through Note. Note counts calls,
 * records each abscissa and can throw QorExceptionHandling at a chosen call. The fixture resets
 * these counters and the global qorStopAll before each test and clears the flag again afterwards,
 * so a test that stops or throws does not leak into the next one. Bracket tests compare exit
 * causes, final brackets, iteration counts against evaluation counts, and printed texts. Robust
 * tests cover points flagged undefined through qorUnfeasible, two roots, limits and refusals.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

// Prefixes of the two classes' messages, joined below into the exact texts the tests expect.
const std::string rootClassText = "QorFunctionRoot error\n";
const std::string robustClassText = "QorFunctionRootRobust class\n";

// Calls of the functions below, and a call at which to throw.
int calls = 0;
// Note increments calls before comparing, so calls is at least 1 there and the default 0 never
// throws.
int throwAtCall = 0;
std::vector<double> points;

// Every test function calls Note before computing its value, so a throw happens before evaluation,
// while the point that triggered it is still recorded.
void Note(double t) {
  ++calls;
  points.push_back(t);
  if (calls == throwAtCall) throw QorExceptionHandling();
}

double F1(double t) {
  Note(t);
  return t - std::exp(-t);
}
double Cubic(double t) {
  Note(t);
  return (t * t - 2) * t - 5;
}
double CosMinusT(double t) {
  Note(t);
  return std::cos(t) - t;
}
double SquareMinusTwo(double t) {
  Note(t);
  return t * t - 2;
}
// Flat near its root 1: a slow side for the extrapolation.
double Ninth(double t) {
  Note(t);
  return std::pow(t - 1, 9);
}
double SteepExp(double t) {
  Note(t);
  return std::exp(t) - 1e6;
}
double Linear(double t) {
  Note(t);
  return 2 * t - 1;
}
// Not a number beyond 0.5, root at 0.7.
double BrokenRight(double t) {
  Note(t);
  return t > 0.5 ? std::numeric_limits<double>::quiet_NaN() : t - 0.7;
}
// sqrt(t - 1) - 0.5, undefined below 1: root 1.25.
double RootAfterWall(double t) {
  Note(t);
  if (t < 1) {
    // Below 1 the point is flagged through qorUnfeasible; the robust tests below expect tMin to be
    // found just at or above 1.
    qorUnfeasible = 1;
    return 0;
  }
  return std::sqrt(t - 1) - 0.5;
}
// Roots 1 and 3.
double TwoRoots(double t) {
  Note(t);
  return (t - 1) * (t - 3);
}
// t - 2.5, undefined on (1, 1.5).
double Holed(double t) {
  Note(t);
  if (t > 1 && t < 1.5) {
    qorUnfeasible = 1;
    return 0;
  }
  return t - 2.5;
}
double NowhereDefined(double t) {
  Note(t);
  qorUnfeasible = 1;
  return 0;
}

bool Contains(const std::string &text, const std::string &fragment) {
  return text.find(fragment) != std::string::npos;
}

class RootTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    calls = 0;
    throwAtCall = 0;
    points.clear();
    qorStopAll = 0;
  }
  // The flag is cleared on the way out as well, because the stop test sets it and a failed
  // assertion could leave it set.
  void TearDown() override {
    qorStopAll = 0;
    QorTest::TearDown();
  }
};

// One bracket case: a label, the function, the two starting ends (which may be in either order)
// and the known root.
struct RootCase {
  const char *what;
  QorMonoFunction f;
  double tLeft, tRight, root;
};

// The cases include a reversed bracket (3, 0), a function flat near its root and one whose values
// span about a million over [0, 30].
const RootCase rootCases[] = {
    {"t - exp(-t)", F1, 0, 10, 0.5671432904097838},
    {"t^3 - 2t - 5", Cubic, 2, 3, 2.0945514815423265},
    {"cos t - t", CosMinusT, 0, 1, 0.7390851332151607},
    {"t^2 - 2, reversed bracket", SquareMinusTwo, 3, 0, 1.4142135623730951},
    {"(t - 1)^9", Ninth, -2, 3.5, 1.0},
    {"exp(t) - 1e6", SteepExp, 0, 30, 13.815510557964274},
};

// The bracket

TEST_F(RootTest, BracketClosesOnKnownRootsWithinTheIntervalTest) {
  // Cause 2 means the bracket shrank to its tolerance and cause 3 means a value small enough was
  // hit, matching the printed causes checked in later tests.
  for (const RootCase &c : rootCases) {
    QorFunctionRoot root(c.tLeft, c.tRight, c.f);
    signed char cause = root(100);
    EXPECT_TRUE(cause == 2 || cause == 3) << c.what << ": cause " << int(cause);
    double tL = root.GetTLeft(), tR = root.GetTRight();
    // Relative slack of 4e-16 lets a bracket end one rounding step past the root still pass; for
    // the root 13.8155 it is about 5.5e-15.
    double rounding = 4e-16 * std::fabs(c.root);
    EXPECT_LE(tL, c.root + rounding) << c.what;
    EXPECT_GE(tR, c.root - rounding) << c.what;
    // The 1e-30 floor keeps the bound from being zero when both ends are zero.
    if (cause == 2)
      EXPECT_LE(tR - tL, (std::fabs(tL) + std::fabs(tR)) * 1e-14 + 1e-30) << c.what;
    else
      EXPECT_LE(std::fabs(root.GetYSolution()), 1e-30) << c.what;
    EXPECT_TRUE(root.GetTSolution() == tL || root.GetTSolution() == tR) << c.what;
    EXPECT_LT(root.GetTotalIterations(), 60) << c.what;
    // Total iterations include the two end evaluations made at construction, so they equal every
    // call of the function.
    EXPECT_EQ(root.GetTotalIterations(), calls) << c.what;
    // Each evaluated point must lie inside the starting interval, whichever end was given first.
    for (double t : points) {
      EXPECT_GE(t, std::fmin(c.tLeft, c.tRight)) << c.what;
      EXPECT_LE(t, std::fmax(c.tLeft, c.tRight)) << c.what;
    }
    // SetUp runs once per test, so the shared counters are cleared by hand between cases.
    calls = 0;
    points.clear();
  }
}

// The secant through (0, -1) and (1, 1) lands on 0.5, where the value is exactly 0, so one
// iteration suffices; total 3 = two end evaluations + 1.
TEST_F(RootTest, SecantSolvesALinearFunctionAtOnceByTheFunctionTest) {
  QorFunctionRoot root(0, 1, Linear);
  EXPECT_EQ(root(100), 3);
  EXPECT_EQ(root.GetTSolution(), 0.5);
  EXPECT_EQ(root.GetYSolution(), 0.0);
  EXPECT_EQ(root.GetIterationsThisCall(), 1);
  EXPECT_EQ(root.GetTotalIterations(), 3);
  root.QorPrint();
  EXPECT_EQ(Output(),
            "\nNumber of iterations in the last call 1\nTotal number of iterations 3"
            "\n\ntLeft  0.000000000000000e+00\nyLeft -1.000000000000000e+00"
            "\n\ntRight  5.000000000000000e-01\nyRight  0.000000000000000e+00"
            "\n\ntSolution  5.000000000000000e-01\nySolution  0.000000000000000e+00"
            "\n\nCause of exit:\nfabs(ySolution) <= yTollAbs\n");
  // A finished search stays finished.
  EXPECT_EQ(root(100), 3);
  // Still 3 calls, so the repeated call evaluated nothing.
  EXPECT_EQ(calls, 3);
}

// The four set-ups are: default constructor then operator() with ends, constructor with ends, and
// both forms with end values supplied.
TEST_F(RootTest, GivenEndValuesCountNoEvaluationsAndAllFourSetUpsAgree) {
  QorFunctionRoot z1;
  z1(0, 10, F1);
  QorFunctionRoot z2(0, 10, F1);
  QorFunctionRoot z3;
  z3(0, 10, F1, F1(0), F1(10));
  QorFunctionRoot z4(0, 10, F1, F1(0), F1(10));
  for (QorFunctionRoot *z : {&z1, &z2, &z3, &z4}) z->operator()(100);
  EXPECT_EQ(z1.GetTSolution(), z2.GetTSolution());
  EXPECT_EQ(z1.GetTSolution(), z3.GetTSolution());
  EXPECT_EQ(z1.GetTSolution(), z4.GetTSolution());
  // Supplied end values spare the two end evaluations, so the totals differ by exactly 2.
  EXPECT_EQ(z3.GetTotalIterations(), z1.GetTotalIterations() - 2);
  EXPECT_EQ(z4.GetTotalIterations(), z3.GetTotalIterations());
}

TEST_F(RootTest, OneIterationPerCallEndsWhereOneLongCallEnds) {
  QorFunctionRoot whole(0, 10, F1);
  signed char wholeCause = whole(100);
  QorFunctionRoot steps(0, 10, F1);
  signed char cause = 1;
  // Cause 1 means the per-call limit was reached, so the loop keeps calling until another cause
  // appears, with 100 calls as a cap.
  for (int k = 0; k < 100 && cause == 1; ++k) cause = steps(1);
  // Exact equality shows that all search state carries over between calls.
  EXPECT_EQ(cause, wholeCause);
  EXPECT_EQ(steps.GetTotalIterations(), whole.GetTotalIterations());
  EXPECT_EQ(steps.GetTSolution(), whole.GetTSolution());
  EXPECT_EQ(steps.GetTLeft(), whole.GetTLeft());
  EXPECT_EQ(steps.GetTRight(), whole.GetTRight());
}

TEST_F(RootTest, IterationLimitsAndTheirTexts) {
  QorFunctionRoot root(0, 10, F1);
  // A limit of zero gives cause 0 and the text "Found problems"; only the two end evaluations from
  // construction have happened.
  EXPECT_EQ(root(0), 0);
  EXPECT_EQ(calls, 2);
  root.QorPrint();
  EXPECT_TRUE(Contains(TakeOutput(), "\n\nCause of exit:\nFound problems\n"));
  EXPECT_EQ(root(3), 1);
  EXPECT_EQ(root.GetIterationsThisCall(), 3);
  root.QorPrint();
  EXPECT_TRUE(Contains(TakeOutput(), "\n\nCause of exit:\nMaximum number of iterations\n"));
  EXPECT_EQ(root(100), 2);
  root.QorPrint();
  EXPECT_TRUE(Contains(
      Output(),
      "\n\nCause of exit:\n(tRight - tLeft) <= tTolAbs + EPS*(fabs(tLeft) + fabs(tRight))\n"));
}

// The table fixes which end values pass: a zero at either end or contrary signs pass, with yLeft 0
// and yRight -1 as the one refused zero pair, and a NaN at either end is refused.
TEST_F(RootTest, EndsWithoutContrarySignsAreRefused) {
  const std::string warning =
      "\nWarning!!\n" + rootClassText + " \nThe function values have to be of contrary sign";
  struct {
    double yLeft, yRight;
    bool accepted;
  } cases[] = {{1, 2, false}, {-1, -2, false}, {0, -1, false},  {0, 1, true},    {1, 0, true},
               {-1, 0, true}, {0, 0, true},    {NAN, 1, false}, {-1, NAN, false}};
  for (const auto &c : cases) {
    QorFunctionRoot root(0, 1, Linear, c.yLeft, c.yRight);
    std::string text = TakeOutput();
    // Refused pairs print exactly the warning, and accepted pairs must print something other than
    // it.
    EXPECT_EQ(text == warning, !c.accepted) << c.yLeft << " " << c.yRight << ": " << text;
    if (c.accepted) continue;
    // A refused object returns -2 without evaluating anything; the ends were given as values, so
    // calls stays 0.
    EXPECT_EQ(root(100), -2);
    EXPECT_EQ(calls, 0);
    root.QorPrint();
    EXPECT_EQ(TakeOutput(), "\nSearch failed before reaching the solution\n");
  }
  // A default object never set up also returns -2, and a null function is reported as fatal at
  // construction.
  QorFunctionRoot empty;
  EXPECT_EQ(empty(10), -2);
  QorFunctionRoot noFunction(0, 1, nullptr);
  EXPECT_EQ(Output(), FatalText(rootClassText + " Error in Initialization"));
  EXPECT_EQ(noFunction(10), -2);
}

TEST_F(RootTest, AValueThatIsNotANumberEndsTheRunAsAFailure) {
  // A secant step from (0, -0.7) and (1, 0.3) would land at 0.7, where BrokenRight gives NaN; the
  // run then returns 0 with the bracket left as [0, 1].
  QorFunctionRoot root(0, 1, BrokenRight, -0.7, 0.3);
  EXPECT_EQ(root(100), 0);
  EXPECT_LT(calls, 100);
  EXPECT_EQ(root.GetTLeft(), 0.0);
  EXPECT_EQ(root.GetTRight(), 1.0);
}

TEST_F(RootTest, StopRequestAndExceptionStopTheObject) {
  const std::string refusal =
      "\nWarning!!\n" + rootClassText + "\nObject QorFunctionRoot used with qorStop == 1";
  QorFunctionRoot root(0, 10, F1);
  qorStopAll = 1;
  // Under qorStopAll the call returns -1, and only the two construction evaluations have been
  // made.
  EXPECT_EQ(root(100), -1);
  EXPECT_EQ(calls, 2);
  qorStopAll = 0;
  // Clearing the flag does not revive the object; it stays stopped and prints the refusal.
  EXPECT_EQ(root(100), -1);
  EXPECT_EQ(TakeOutput(), refusal);
  root.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nSearch failed before reaching the solution\n");

  QorFunctionRoot thrown(0, 10, F1);
  // calls is 4 here (two objects built), so the throw happens at the third evaluation inside
  // thrown(100), after the exception warning is printed.
  throwAtCall = calls + 3;
  EXPECT_THROW(thrown(100), QorExceptionHandling);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nQorExceptionHandling");
  EXPECT_EQ(thrown(100), -1);
  EXPECT_EQ(TakeOutput(), refusal);
  // A new set-up starts over.
  thrown(0, 10, F1);
  EXPECT_EQ(thrown(100), 2);
}

// The robust search

TEST_F(RootTest, RobustSearchResolvesARootToItsResolution) {
  // Status 1 is the state printed elsewhere as solutions found with the required precision; every
  // point is feasible, so both counters equal calls.
  QorFunctionRootRobust search(1, SquareMinusTwo, 0, 3);
  EXPECT_EQ(search(1000), 1);
  EXPECT_LE(std::fabs(search.GetTS() - std::sqrt(2.0)), 2e-13);
  EXPECT_EQ(search.GetFeasibleIterations(), calls);
  EXPECT_EQ(search.GetIterations(), calls);
  // The stored points are kept in strictly increasing t.
  for (int k = 2; k <= search.GetNumPoints(); ++k) EXPECT_LT(search.GetT(k - 1), search.GetT(k));
  // A finished search returns its status without work.
  int before = calls;
  EXPECT_EQ(search(1000), 1);
  EXPECT_EQ(calls, before);
}

TEST_F(RootTest, RobustSearchFindsTheWallOfAnUndefinedRegion) {
  QorFunctionRootRobust search(2, RootAfterWall, 0, 3);
  // tMin is located during construction, before operator() is called, within 1e-13 above the wall
  // at 1.
  EXPECT_GE(search.GetTMin(), 1.0);
  EXPECT_LE(search.GetTMin() - 1.0, 1e-13);
  EXPECT_EQ(search(1000), 1);
  EXPECT_LE(std::fabs(search.GetTS() - 1.25), 1e-12);

  // From an undefined start the scan walks forward from tMin.
  calls = 0;
  QorFunctionRootRobust scanned(0.5, RootAfterWall, 0, 3);
  EXPECT_GE(scanned.GetTMin(), 1.0);
  EXPECT_LE(scanned.GetTMin() - 1.0, 1e-13);
  EXPECT_EQ(scanned(1000), 1);
  EXPECT_LE(std::fabs(scanned.GetTS() - 1.25), 1e-12);
  EXPECT_EQ(scanned.GetIterations(), calls);

  // From the right end the left end is found the same way.
  QorFunctionRootRobust fromRight(3, RootAfterWall, 0, 3);
  EXPECT_GE(fromRight.GetTMin(), 1.0);
  EXPECT_LE(fromRight.GetTMin() - 1.0, 1e-13);
  EXPECT_EQ(fromRight(1000), 1);
  EXPECT_LE(std::fabs(fromRight.GetTS() - 1.25), 1e-12);
}

TEST_F(RootTest, AnUndefinedPointInsideSplitsTheRegion) {
  // The hole (1, 1.5) splits [0, 3] into two feasible intervals, each printed with its own iMin
  // block, and no stored point may fall inside the hole.
  QorFunctionRootRobust search(3, Holed, 0, 3);
  EXPECT_EQ(search(2000), 1);
  EXPECT_EQ(search.GetNumIntervals(), 2);
  EXPECT_LE(std::fabs(search.GetTS() - 2.5), 1e-12);
  search.QorPrint();
  std::string text = Output();
  EXPECT_TRUE(Contains(text, "\nNumber of feasible intervals 2"));
  size_t first = text.find("\n\niMin "), second = text.find("\n\niMin ", first + 1);
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_TRUE(Contains(text, "\n\nFounded solutions with the required precision"));
  for (int k = 1; k <= search.GetNumPoints(); ++k) {
    EXPECT_FALSE(search.GetT(k) > 1 && search.GetT(k) < 1.5) << search.GetT(k);
  }
}

// Declared ahead so the test reads first.
void ExpectTwoRoots(const std::string &text, double yS);

TEST_F(RootTest, TwoRootsAreBothReportedAndTheBestIsTheSmallerValue) {
  // The starts cover an interior point and both ends of [0, 4].
  for (double start : {0.5, 0.0, 4.0}) {
    QorFunctionRootRobust search(start, TwoRoots, 0, 4);
    EXPECT_EQ(search(2000), 1);
    search.QorPrint();
    ExpectTwoRoots(TakeOutput(), search.GetYS());
  }
}

void ExpectTwoRoots(const std::string &text, double yS) {
  EXPECT_TRUE(Contains(text, "\n\nNumber of solutions detected: 2"));
  size_t one = text.find("\n\nNo. 1\n tS: "), two = text.find("\n\nNo. 2\n tS: ");
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(two, std::string::npos);
  // 13 is the length of "\n\nNo. 1\n tS: ", so stod parses the number that follows it.
  double tOne = std::stod(text.substr(one + 13)), tTwo = std::stod(text.substr(two + 13));
  EXPECT_NEAR(tOne, 1.0, 1e-12);
  EXPECT_NEAR(tTwo, 3.0, 1e-12);
  // The best value yS is no larger than the residual at the first reported root.
  EXPECT_LE(yS, std::fabs((tOne - 1) * (tOne - 3)));
  EXPECT_TRUE(Contains(text, "\n\nThe best solution is:\n tS: "));
}

TEST_F(RootTest, RobustLimitsStatusesAndRefusals) {
  QorFunctionRootRobust limited(1, SquareMinusTwo, 0, 3);
  int feasible = limited.GetFeasibleIterations();
  // Status -1 after exactly 5 more feasible iterations shows the limit counts feasible
  // evaluations.
  EXPECT_EQ(limited(5), -1);
  EXPECT_EQ(limited.GetFeasibleIterations() - feasible, 5);
  limited.QorPrint();
  EXPECT_TRUE(Contains(TakeOutput(), "\n\nSolution not yet founded with the required precision"));

  // A degenerate interval [2, 2] ends with status 1 and a single point.
  QorFunctionRootRobust point(2, SquareMinusTwo, 2, 2);
  EXPECT_EQ(point(10), 1);
  EXPECT_EQ(point.GetNumPoints(), 1);

  QorFunctionRootRobust tolerance(1, SquareMinusTwo, 0, 3);
  tolerance.SetTollY(1e-6);
  // With SetTollY the search stops with status 0 as soon as a value falls below that tolerance.
  EXPECT_EQ(tolerance(1000), 0);
  EXPECT_LT(tolerance.GetYS(), 1e-6);
  tolerance.QorPrint();
  EXPECT_TRUE(Contains(TakeOutput(), "\n\nFounded solution with a value < to setTollY required"));

  QorFunctionRootRobust unimodal(1, SquareMinusTwo, 0, 3);
  unimodal.SetUnimodal(1);
  EXPECT_EQ(unimodal(1000), 2);
  EXPECT_LE(std::fabs(unimodal.GetTS() - std::sqrt(2.0)), 1e-12);

  calls = 0;
  // A start outside [tMin, tMax] is rejected at construction without evaluating, and later calls
  // return -1.
  QorFunctionRootRobust outside(5, SquareMinusTwo, 0, 3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(TakeOutput(), FatalText(robustClassText + " t0 5.000000e+00 out of range Min "
                                                      "0.000000e+00 Max 3.000000e+00"));
  EXPECT_EQ(outside(10), -1);
  EXPECT_EQ(TakeOutput(), FatalText(robustClassText + " Error in Initialization"));

  QorFunctionRootRobust nowhere(1, NowhereDefined, 0, 3);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nNo feasible region has been located");
  EXPECT_EQ(nowhere(10), -1);
  QorFunctionRootRobust single(1, NowhereDefined, 1, 1);
  EXPECT_TRUE(Contains(TakeOutput(), "\nWarning!!\ntMin == tMax"));

  QorFunctionRootRobust empty;
  EXPECT_EQ(empty(10), -1);
  TakeOutput();
  empty.QorPrint();
  EXPECT_EQ(Output(), "\n\nSolution not yet founded with the required precision");
}

TEST_F(RootTest, RobustSearchStopsOnAnException) {
  QorFunctionRootRobust search(1, SquareMinusTwo, 0, 3);
  // The throw comes at the fourth evaluation after construction; the object is then stopped and
  // refuses later calls.
  throwAtCall = calls + 4;
  EXPECT_THROW(search(100), QorExceptionHandling);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nQorExceptionHandling");
  EXPECT_EQ(search(100), -1);
  EXPECT_EQ(Output(), "\nWarning!!\n" + robustClassText +
                          "\nObject QorFunctionRootRobust used with qorStop == 1");
}

TEST_F(RootTest, RobustTraceNamesEachStep) {
  QorFunctionRootRobust search(2, RootAfterWall, 0, 3);
  search.SetTrace(1);
  search(3);
  search.QorPrint();
  std::string text = Output();
  // rfind from position 0 returning 0 checks that the trace starts with these two lines.
  EXPECT_EQ(text.rfind("\n*** QorFunctionRootRobust: operator()(int ni)"
                       "\n*** QorFunctionRootRobust: MonoSearch",
                       0),
            0u);
  EXPECT_TRUE(Contains(text,
                       "\n*** QorFunctionRootRobust: QorPrint\n\nValues in starting point\n"
                       "t0 =   2.00000000000000e+00"));
}

}  // namespace
