#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

const std::string monoClassText = "QorMinimizationMono class\n";
const std::string objectClassText = "QorMinimizationMonoObject class\n";

// Every point evaluated, a call at which to throw and one at which to request a stop.
std::vector<double> points;
int throwAtCall = 0;
int stopAtCall = 0;

void Note(double t) {
  points.push_back(t);
  int calls = static_cast<int>(points.size());
  if (calls == stopAtCall) qorStopAll = 1;
  if (calls == throwAtCall) throw QorExceptionHandling();
}

double Reciprocal(double t) {
  Note(t);
  return t + 10 / (t * t);
}
double Exponentials(double t) {
  Note(t);
  return std::exp(3 * t) + 5 * std::exp(-2 * t);
}
double Shifted(double t) {
  Note(t);
  return (t - 2) * (t - 2) + 1;
}
double Cosine(double t) {
  Note(t);
  return std::cos(t);
}
double LogTerm(double t) {
  Note(t);
  return 0.2 * t * std::log(t) + (t - 2.3) * (t - 2.3);
}
double Cubic(double t) {
  Note(t);
  return (t - 0.3) * (t - 0.3) * (t + 2);
}
double Constant(double t) {
  Note(t);
  return 7.0;
}
// Not a number beyond 0.45, on the way to the minimum 0.6.
double NotANumberAbove(double t) {
  Note(t);
  return t > 0.45 ? std::numeric_limits<double>::quiet_NaN() : (t - 0.6) * (t - 0.6);
}
double MinusInfinity(double t) {
  Note(t);
  return t > 0.9 ? -std::numeric_limits<double>::infinity() : t;
}
// (t - center)^2.
double center = 0;
double Parabola(double t) {
  Note(t);
  return (t - center) * (t - center);
}
// -t, falling off to minus infinity beyond 100.
double Cliff(double t) {
  Note(t);
  return t > 100 ? -std::numeric_limits<double>::infinity() : -t;
}
// (x1 - 1)^2 + 2 (x2 + 0.5)^2 + (x1 - x2)^2.
double Bowl(QorVector &x) {
  Note(x[1]);
  return (x[1] - 1) * (x[1] - 1) + 2 * (x[2] + 0.5) * (x[2] + 0.5) + (x[1] - x[2]) * (x[1] - x[2]);
}

// The minimizer of g on [a, b] from the root of its derivative by bisection.
double ArgMin(double (*derivative)(double), double a, double b) {
  for (int k = 0; k < 200; ++k) {
    double m = 0.5 * (a + b);
    (derivative(m) > 0 ? b : a) = m;
  }
  return 0.5 * (a + b);
}
double LogTermDerivative(double t) { return 0.2 * (std::log(t) + 1) + 2 * (t - 2.3); }

bool Contains(const std::string &text, const std::string &fragment) {
  return text.find(fragment) != std::string::npos;
}

class MonoTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    points.clear();
    throwAtCall = stopAtCall = 0;
    qorStopAll = 0;
  }
  void TearDown() override {
    qorStopAll = 0;
    QorTest::TearDown();
  }
};

void ExpectFinishedAt(const QorMinimizationMonoEngine &search, signed char cause, double tMin,
                      double fMin, const char *what) {
  EXPECT_TRUE(cause == 2 || cause == 4) << what << ": cause " << int(cause);
  EXPECT_LE(std::fabs(search.GetTSolution() - tMin), 3e-8 * (1 + std::fabs(tMin)))
      << what << ": " << search.GetTSolution();
  EXPECT_LE(search.GetFSolution() - fMin, 1e-14 * (1 + std::fabs(fMin))) << what;
  EXPECT_LE(search.GetTLeft(), search.GetTSolution()) << what;
  EXPECT_GE(search.GetTRight(), search.GetTSolution()) << what;
  EXPECT_LE(search.GetFSolution(), std::fmin(search.GetFLeft(), search.GetFRight())) << what;
}

// QorMinimizationMono

TEST_F(MonoTest, FindsKnownMinimaOfFunctionsOfOneVariable) {
  double tLog = ArgMin(LogTermDerivative, 0.5, 2.5);
  const double cubeRoot = std::cbrt(20.0), tExp = std::log(10.0 / 3) / 5;
  struct {
    const char *what;
    QorMonoFunction f;
    double tLeft, tRight, tMin, fMin;
  } cases[] = {
      {"t + 10/t^2", Reciprocal, 1, 4, cubeRoot, 1.5 * cubeRoot},
      {"exp(3t) + 5 exp(-2t)", Exponentials, 0, 1, tExp,
       std::exp(3 * tExp) + 5 * std::exp(-2 * tExp)},
      {"(t - 2)^2 + 1, reversed", Shifted, 5, 0, 2, 1},
      {"cos t", Cosine, 2, 4, M_PI, -1},
      {"0.2 t ln t + (t - 2.3)^2", LogTerm, 0.5, 2.5, tLog,
       0.2 * tLog * std::log(tLog) + (tLog - 2.3) * (tLog - 2.3)},
      {"(t - 0.3)^2 (t + 2)", Cubic, -1, 2, 0.3, 0},
  };
  for (const auto &c : cases) {
    points.clear();
    QorMinimizationMono search(c.tLeft, c.tRight, c.f);
    signed char cause = search(100);
    ExpectFinishedAt(search, cause, c.tMin, c.fMin, c.what);
    EXPECT_EQ(search.GetTotalIterations(), static_cast<int>(points.size())) << c.what;
    EXPECT_LT(search.GetTotalIterations(), 60) << c.what;
    for (double t : points) {
      EXPECT_GE(t, std::fmin(c.tLeft, c.tRight)) << c.what;
      EXPECT_LE(t, std::fmax(c.tLeft, c.tRight)) << c.what;
    }
  }
}

TEST_F(MonoTest, ARunInPiecesEndsWhereOneRunEnds) {
  QorMinimizationMono whole(1, 4, Reciprocal);
  signed char cause = whole(100);
  QorMinimizationMono pieces(1, 4, Reciprocal);
  EXPECT_EQ(pieces(7), 1);
  EXPECT_EQ(pieces.GetIterationsInCall(), 7);
  EXPECT_EQ(pieces(93), cause);
  EXPECT_EQ(pieces.GetTotalIterations(), whole.GetTotalIterations());
  EXPECT_EQ(pieces.GetTSolution(), whole.GetTSolution());
  EXPECT_EQ(pieces.GetFSolution(), whole.GetFSolution());
  EXPECT_EQ(pieces.GetTLeft(), whole.GetTLeft());
  EXPECT_EQ(pieces.GetTRight(), whole.GetTRight());
  // A finished search stays finished.
  size_t before = points.size();
  EXPECT_EQ(pieces(100), cause);
  EXPECT_EQ(points.size(), before);
}

TEST_F(MonoTest, AConstantFunctionStopsAfterTheFirstInteriorPoint) {
  QorMinimizationMono search(0, 1, Constant);
  // Ties make the right end the best point.
  EXPECT_EQ(search.GetTSolution(), 1.0);
  EXPECT_EQ(search(100), 4);
  EXPECT_EQ(search.GetTotalIterations(), 3);
  EXPECT_EQ(search.GetTSolution(), 0.3819660112501051);
  search.QorPrint();
  EXPECT_EQ(Output(),
            "\nNumber of iterations in the last call 1\nTotal number of iterations 3"
            "\n\ntLeft =  0.000000000000000e+00\nfLeft =  7.000000000000000e+00"
            "\n\ntRight =  1.000000000000000e+00\nfRight =  7.000000000000000e+00"
            "\n\ntSolution =  3.819660112501051e-01\nfSolution =  7.000000000000000e+00"
            "\n\nCause of exit:\nThe Function is constant in the three best points\n");
}

TEST_F(MonoTest, LimitsAndTheirTexts) {
  QorMinimizationMono search(1, 4, Reciprocal);
  EXPECT_EQ(search(0), 1);
  EXPECT_EQ(points.size(), 2u);
  EXPECT_EQ(search(3), 1);
  search.QorPrint();
  EXPECT_TRUE(Contains(TakeOutput(), "\n\nCause of exit:\nMaximum number of iterations\n"));
  EXPECT_EQ(search(100), 2);
  search.QorPrint();
  EXPECT_TRUE(Contains(
      TakeOutput(),
      "\n\nCause of exit:\n(tRight - tLeft) <= tTolAbs + EPS*(fabs(tLeft) + fabs(tRight))\n"));

  // Values given at the ends count no evaluations; a zero-width bracket is already small.
  QorMinimizationMono given(1, 4, Reciprocal, Reciprocal(1), Reciprocal(4));
  EXPECT_EQ(given.GetTotalIterations(), 0);
  QorMinimizationMono point(2, 2, Reciprocal);
  EXPECT_EQ(point(100), 2);
  EXPECT_EQ(point.GetTotalIterations(), 2);

  QorMinimizationMono cliff(0, 1, MinusInfinity);
  EXPECT_EQ(cliff(100), 3);
  cliff.QorPrint();
  EXPECT_TRUE(Contains(Output(), "\n\nCause of exit:\nfSolution <= fToll\n"));
}

TEST_F(MonoTest, AValueThatIsNotANumberEndsTheRunAsAFailure) {
  QorMinimizationMono search(0, 1, NotANumberAbove, 0.16, 0.36);
  EXPECT_EQ(search(100), 0);
  EXPECT_LT(points.size(), 100u);
  search.QorPrint();
  EXPECT_TRUE(Contains(Output(), "\n\nCause of exit:\nFound problems\n"));
  QorMinimizationMono undefinedEnd(0, 1, NotANumberAbove, 0.16, NAN);
  EXPECT_EQ(undefinedEnd.GetTSolution(), 1.0);
  EXPECT_EQ(undefinedEnd(100), 0);
}

TEST_F(MonoTest, StopRequestsExceptionsAndObjectsNotSetUp) {
  const std::string refusal =
      "\nWarning!!\n" + monoClassText + "Object QorMinimizationMono used with qorStop == 1";
  qorStopAll = 1;
  QorMinimizationMono atSetUp(1, 4, Reciprocal);
  qorStopAll = 0;
  EXPECT_EQ(atSetUp(100), -1);
  EXPECT_EQ(TakeOutput(), refusal);

  // At the first interior point the cause is -1, later 0; either way the object is stopped.
  for (int call : {3, 6}) {
    points.clear();
    stopAtCall = call;
    QorMinimizationMono search(1, 4, Reciprocal);
    EXPECT_EQ(search(100), call == 3 ? -1 : 0);
    qorStopAll = 0;
    EXPECT_EQ(static_cast<int>(points.size()), call);
    EXPECT_EQ(search(100), -1);
    EXPECT_EQ(TakeOutput(), refusal);
    search.QorPrint();
    EXPECT_TRUE(Contains(TakeOutput(), call == 3
                                           ? "Cause of exit:\nSearch failed before reaching the "
                                             "solution\n"
                                           : "Cause of exit:\nFound problems\n"));
  }

  points.clear();
  stopAtCall = 0;
  throwAtCall = 5;
  QorMinimizationMono thrown(1, 4, Reciprocal);
  EXPECT_THROW(thrown(100), QorExceptionHandling);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nQorExceptionHandling");
  EXPECT_EQ(thrown(100), -1);
  EXPECT_EQ(TakeOutput(), refusal);
  throwAtCall = 0;
  thrown(1, 4, Reciprocal);
  EXPECT_EQ(thrown(100), 2);

  QorMinimizationMono empty;
  EXPECT_EQ(empty(10), -1);
  EXPECT_EQ(Output(), FatalText(monoClassText + " Error in Initialization"));
}

TEST_F(MonoTest, MinimizesAlongACoordinateAndAlongALine) {
  // Along x2 with x1 = 1: 2 (x2 + 0.5)^2 + (1 - x2)^2 is least at x2 = 0.
  QorMinimizationMono coordinate;
  coordinate(-3, 3, 2, QorVector(2, 1.0, 7.0), Bowl);
  ExpectFinishedAt(coordinate, coordinate(100), 0, 2.25, "coordinate");
  // Along (1, 1) from (0, -1): (t - 1)^2 + 2 (t - 0.5)^2 + 1 = 3 t^2 - 4 t + 2.5, least at
  // t = 2/3.
  QorMinimizationMono line;
  line(-5, 5, QorVector(2, 0.0, -1.0), QorVector(2, 1.0, 1.0), Bowl);
  ExpectFinishedAt(line, line(100), 2.0 / 3, 2.5 - 4.0 / 3, "line");

  line(0, 1, QorVector(2, 0.0, -1.0), QorVector(3, 1.0, 1.0, 1.0), Bowl);
  EXPECT_EQ(TakeOutput(), FatalText(monoClassText + "\nDimension check failure\n\nOperator: ()"));
  EXPECT_EQ(line(10), -1);
  TakeOutput();
  coordinate(0, 1, 3, QorVector(2, 0.0, -1.0), Bowl);
  EXPECT_EQ(TakeOutput(), FatalText(monoClassText + "\nIndex out of range\n\nOperator: ()"));
}

// The bracketing start

// A search started from tStart and tNext that has asked for the value at tNext and been given
// it; the function has not been called since.
void StartBracketing(QorMinimizationMonoEngine &search, QorMonoFunction f, double tStart,
                     double tNext) {
  double fStart = f(tStart), fNext = f(tNext);
  search.SetBracketingStart(tStart, fStart, tNext);
  points.clear();
  EXPECT_EQ(search(100), -11);
  EXPECT_EQ(search.GetTAsk(), tNext);
  EXPECT_EQ(search.GetIterationsInCall(), 0);
  EXPECT_TRUE(points.empty());
  search.SetFGiven(fNext);
}

// Once bracketed, the best point lies strictly inside; while stepping it is an end.
bool Bracketed(const QorMinimizationMonoEngine &search) {
  return search.GetTLeft() < search.GetTSolution() && search.GetTSolution() < search.GetTRight();
}

TEST_F(MonoTest, BracketingStepsDownhillWithDoublingSteps) {
  // On (t - c)^2 every value is exact; the steps double from the better of the two points
  // (the right one on ties) until a value is no lower.
  struct {
    const char *what;
    double c, tStart, tNext;
    std::vector<double> steps;
    double tLeft, tBest, tRight;
  } cases[] = {
      {"rightwards", 10, 0, 1, {3, 7, 15}, 3, 7, 15},
      {"leftwards", -10, 0, 1, {-2, -6, -14}, -14, -6, -2},
      {"rightwards, next point on the left", 10, 0, -1, {2, 6, 14}, 2, 6, 14},
      {"leftwards, next point on the left", -10, 0, -1, {-3, -7, -15}, -15, -7, -3},
      {"bracketed at the first step", 2, 0, 1, {3}, 0, 1, 3},
      // The points of the start must not make the function look constant.
      {"a tie steps rightwards", 0.5, 0, 1, {3}, 0, 1, 3},
  };
  for (const auto &c : cases) {
    center = c.c;
    QorMinimizationMono search(0, 1, Parabola);
    StartBracketing(search, Parabola, c.tStart, c.tNext);
    // The value handed in counts; the limit is met once the minimum is bracketed.
    int evaluations = 1 + static_cast<int>(c.steps.size());
    EXPECT_EQ(search(evaluations), 1) << c.what;
    EXPECT_EQ(points, c.steps) << c.what;
    EXPECT_EQ(search.GetIterationsInCall(), evaluations) << c.what;
    EXPECT_EQ(search.GetTotalIterations(), evaluations) << c.what;
    EXPECT_EQ(search.GetTLeft(), c.tLeft) << c.what;
    EXPECT_EQ(search.GetTRight(), c.tRight) << c.what;
    EXPECT_EQ(search.GetTSolution(), c.tBest) << c.what;
    EXPECT_EQ(search.GetFLeft(), (c.tLeft - c.c) * (c.tLeft - c.c)) << c.what;
    EXPECT_EQ(search.GetFRight(), (c.tRight - c.c) * (c.tRight - c.c)) << c.what;
    EXPECT_EQ(search.GetFSolution(), (c.tBest - c.c) * (c.tBest - c.c)) << c.what;
    ExpectFinishedAt(search, search(100), c.c, 0, c.what);
    EXPECT_EQ(search.GetTotalIterations(), 1 + static_cast<int>(points.size())) << c.what;
  }
  // A function that is constant indeed is found so in the three points of the bracket.
  QorMinimizationMono flat(0, 1, Constant);
  StartBracketing(flat, Constant, 0, 1);
  EXPECT_EQ(flat(100), 4);
  EXPECT_EQ(points, std::vector<double>{3});
  EXPECT_EQ(flat.GetTSolution(), 1.0);
}

TEST_F(MonoTest, ABracketFoundKeepsTheWorseStartingPointAsSecondAndThirdBest) {
  // On (t - c)^2: once bracketed, the worse starting point is both the second and the third
  // best point, so no parabola passes through the three and the first step is a golden-section
  // one from the best point into the larger part of the bracket. Through that point, the old
  // best and the starting point the parabola is the function itself, with its vertex at c. The
  // next vertex is c, the best point, again: it is moved by tol = |c| 1e-8 + 1e-30 towards the
  // farther end, and the one after it to the other side, which leaves a bracket of 2 tol, small
  // enough for the interval test.
  const double g = 0.3819660112501051;
  const double tol10 = 10 * 1e-8 + 1e-30;
  // Values at 0 and 1 that nearly tie: the first golden step is worse than the starting point
  // 0, which stays second and third best, so a second golden step comes before a parabola. The
  // bracket of 2 tol after the two steps by tol is here one rounding too wide for the interval
  // test; the next vertex, c again, moved by tol lands on the left end and is refused, and a
  // golden step from c into [c, c + tol] closes the bracket.
  const double cNear = 0.5078125, tolNear = cNear * 1e-8 + 1e-30;
  const double tLastNear = cNear + g * ((cNear + tolNear) - cNear);
  struct {
    const char *what;
    double c, tStart, tNext;
    std::vector<double> path;
    double tLeft, tRight;
  } cases[] = {
      {"rightwards",
       10,
       0,
       1,
       {3, 7, 15, 7 + g * (15 - 7), 10, 10 - tol10, 10 + tol10},
       10 - tol10,
       10 + tol10},
      {"leftwards",
       -10,
       0,
       1,
       {-2, -6, -14, -6 - g * (-6 - -14), -10, -10 - tol10, -10 + tol10},
       -10 - tol10,
       -10 + tol10},
      {"rightwards, next point on the left",
       10,
       0,
       -1,
       {2, 6, 14, 6 + g * (14 - 6), 10, 10 + tol10, 10 - tol10},
       10 - tol10,
       10 + tol10},
      {"values at the start that nearly tie",
       cNear,
       0,
       1,
       {3, 1 + g * (3 - 1), 1 - g * (1 - 0), cNear, cNear - tolNear, cNear + tolNear, tLastNear},
       cNear - tolNear,
       tLastNear},
  };
  for (const auto &c : cases) {
    center = c.c;
    QorMinimizationMono search(0, 1, Parabola);
    StartBracketing(search, Parabola, c.tStart, c.tNext);
    EXPECT_EQ(search(500), 2) << c.what;
    EXPECT_EQ(points, c.path) << c.what;
    EXPECT_EQ(search.GetTLeft(), c.tLeft) << c.what;
    EXPECT_EQ(search.GetTRight(), c.tRight) << c.what;
    EXPECT_EQ(search.GetTSolution(), c.c) << c.what;
    EXPECT_EQ(search.GetFSolution(), 0.0) << c.what;
    EXPECT_EQ(search.GetTotalIterations(), 1 + static_cast<int>(c.path.size())) << c.what;
  }
}

TEST_F(MonoTest, ATieAtTheStartIsNotTakenForAConstantFunction) {
  // (t - 0.5)^2 is 0.25 at 0 and at 1 and 6.25 at 3, the first step: the best point 1 and the
  // worse starting point carry one value, and the bracket's ends 0 and 3 become the second and
  // third best points. The parabola through 0, 1 and 3 is the function, with its vertex 0.5;
  // the next vertex is 0.5 again, moved by tol = 0.5 1e-8 + 1e-30 to the left (both ends are
  // 0.5 away), and the one after it to the right, which leaves a bracket of 2 tol.
  const double tol = 0.5 * 1e-8 + 1e-30;
  const std::vector<double> tiePath = {3, 0.5, 0.5 - tol, 0.5 + tol};
  // A function constant indeed ends with 4 in the three points of the bracket.
  struct {
    const char *what;
    QorMonoFunction f;
    double tStart, tNext;
    signed char cause;
    std::vector<double> path;
    double tLeft, tBest, tRight, fBest;
  } cases[] = {
      {"tie, 0 then 1", Parabola, 0, 1, 2, tiePath, 0.5 - tol, 0.5, 0.5 + tol, 0},
      {"tie, 1 then 0", Parabola, 1, 0, 2, tiePath, 0.5 - tol, 0.5, 0.5 + tol, 0},
      {"constant, 0 then 1", Constant, 0, 1, 4, {3}, 0, 1, 3, 7},
      {"constant, 1 then 0", Constant, 1, 0, 4, {3}, 0, 1, 3, 7},
  };
  center = 0.5;
  for (const auto &c : cases) {
    QorMinimizationMono search(0, 1, c.f);
    StartBracketing(search, c.f, c.tStart, c.tNext);
    EXPECT_EQ(search(500), c.cause) << c.what;
    EXPECT_EQ(points, c.path) << c.what;
    EXPECT_EQ(search.GetTLeft(), c.tLeft) << c.what;
    EXPECT_EQ(search.GetTSolution(), c.tBest) << c.what;
    EXPECT_EQ(search.GetTRight(), c.tRight) << c.what;
    EXPECT_EQ(search.GetFSolution(), c.fBest) << c.what;
    EXPECT_EQ(search.GetTotalIterations(), 1 + static_cast<int>(c.path.size())) << c.what;
  }
}

TEST_F(MonoTest, ABracketedRunEndsAtTheMinimumOfARunOnTheBracketFound) {
  double tLog = ArgMin(LogTermDerivative, 0.5, 2.5);
  struct {
    const char *what;
    QorMonoFunction f;
    double tStart, tNext, tMin;
  } cases[] = {
      {"t + 10/t^2", Reciprocal, 1, 1.1, std::cbrt(20.0)},
      {"exp(3t) + 5 exp(-2t)", Exponentials, 1, 0.8, std::log(10.0 / 3) / 5},
      {"cos t", Cosine, 2, 2.5, M_PI},
      {"0.2 t ln t + (t - 2.3)^2", LogTerm, 2.5, 2.4, tLog},
  };
  for (const auto &c : cases) {
    QorMinimizationMono bracketed(0, 1, c.f);
    StartBracketing(bracketed, c.f, c.tStart, c.tNext);
    for (int k = 0; k < 40 && !Bracketed(bracketed); ++k) ASSERT_EQ(bracketed(1), 1) << c.what;
    ASSERT_TRUE(Bracketed(bracketed)) << c.what;
    double tLeft = bracketed.GetTLeft(), tRight = bracketed.GetTRight();
    EXPECT_LT(tLeft, c.tMin) << c.what;
    EXPECT_GT(tRight, c.tMin) << c.what;
    ExpectFinishedAt(bracketed, bracketed(100), c.tMin, c.f(c.tMin), c.what);

    QorMinimizationMono fresh(tLeft, tRight, c.f);
    ExpectFinishedAt(fresh, fresh(100), c.tMin, c.f(c.tMin), c.what);
    EXPECT_LE(std::fabs(fresh.GetTSolution() - bracketed.GetTSolution()),
              3e-8 * (1 + std::fabs(c.tMin)))
        << c.what;
  }
}

TEST_F(MonoTest, BracketingHandsOutOnePointAndTakesItsValue) {
  center = 10;
  QorMinimizationMono search(0, 1, Parabola);
  search.SetBracketingStart(0, 100, 1);
  points.clear();
  EXPECT_EQ(search(100), -11);
  EXPECT_EQ(search.GetTAsk(), 1.0);
  search.QorPrint();
  EXPECT_TRUE(
      Contains(TakeOutput(), "\n\nCause of exit:\nSearch failed before reaching the solution\n"));
  // No value handed in, or one that is not a number: the run ends and the point is asked
  // for again.
  EXPECT_EQ(search(100), 0);
  search.SetFGiven(NAN);
  EXPECT_EQ(search(100), 0);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(search.GetTotalIterations(), 0);
  search.SetFGiven(81);
  signed char cause = search(100);
  ExpectFinishedAt(search, cause, 10, 0, "after the hand-in");
  EXPECT_EQ(points.front(), 3.0);
  EXPECT_EQ(search.GetTotalIterations(), 1 + static_cast<int>(points.size()));

  // A run in pieces, some ending while stepping, ends where one run ends.
  std::vector<double> whole = points;
  QorMinimizationMono pieces(0, 1, Parabola);
  StartBracketing(pieces, Parabola, 0, 1);
  EXPECT_EQ(pieces(2), 1);
  EXPECT_EQ(points, std::vector<double>{3});
  EXPECT_EQ(pieces(1), 1);
  EXPECT_EQ(pieces(100), cause);
  EXPECT_EQ(points, whole);
  EXPECT_EQ(pieces.GetTSolution(), search.GetTSolution());
  EXPECT_EQ(pieces.GetTotalIterations(), search.GetTotalIterations());

  // Any later set-up starts without bracketing.
  search(0, 1, Parabola);
  points.clear();
  EXPECT_EQ(search(1), 1);
  EXPECT_EQ(points, std::vector<double>{0.3819660112501051});
  QorMinimizationMono empty;
  empty.SetBracketingStart(0, 100, 1);
  EXPECT_EQ(Output(), FatalText(monoClassText + " Error in Initialization"));
  EXPECT_EQ(empty(10), -1);
}

TEST_F(MonoTest, BracketingStopsAtTheLimitsAndOnRequest) {
  // Downhill without end: the limit ends the run after a step, a later run steps on, and a
  // value at or below fToll ends it.
  QorMinimizationMono search(0, 1, Cliff);
  StartBracketing(search, Cliff, 0, 1);
  EXPECT_EQ(search(4), 1);
  EXPECT_EQ(points, (std::vector<double>{3, 7, 15}));
  EXPECT_EQ(search.GetTLeft(), 7.0);
  EXPECT_EQ(search.GetTSolution(), 15.0);
  EXPECT_EQ(search.GetTRight(), 15.0);
  EXPECT_EQ(search(100), 3);
  EXPECT_EQ(points, (std::vector<double>{3, 7, 15, 31, 63, 127}));
  EXPECT_EQ(search.GetTSolution(), 127.0);
  TakeOutput();
  search.QorPrint();
  EXPECT_TRUE(Contains(TakeOutput(), "\n\nCause of exit:\nfSolution <= fToll\n"));

  const std::string refusal =
      "\nWarning!!\n" + monoClassText + "Object QorMinimizationMono used with qorStop == 1";
  StartBracketing(search, Cliff, 0, 1);
  stopAtCall = 2;
  EXPECT_EQ(search(100), 0);
  qorStopAll = 0;
  EXPECT_EQ(points, (std::vector<double>{3, 7}));
  EXPECT_EQ(search(100), -1);
  EXPECT_EQ(TakeOutput(), refusal);

  stopAtCall = 0;
  StartBracketing(search, Cliff, 0, 1);
  throwAtCall = 2;
  EXPECT_THROW(search(100), QorExceptionHandling);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nQorExceptionHandling");
  EXPECT_EQ(search(100), -1);
}

// QorMinimizationMonoObject

class Reciprocals : public QorMyMinimizationMonoObject {
 public:
  explicit Reciprocals(double c) : c(c) {}
  void QorPrint() override { QorPrintMessage("MyMinimizationMonoObject object"); }
  double value(double t) override {
    Note(t);
    return t + c / (t * t);
  }
  double c;
};

// (t - 3)^2 - 2, undefined on (lo, hi).
class Gapped : public QorMyMinimizationMonoObject {
 public:
  Gapped(double lo, double hi) : lo(lo), hi(hi) {}
  void QorPrint() override { QorPrintMessage("Gapped"); }
  double value(double t) override {
    Note(t);
    if (t > lo && t < hi) {
      qorUnfeasible = 1;
      return -1e9;
    }
    return (t - 3) * (t - 3) - 2;
  }
  double lo, hi;
};

TEST_F(MonoTest, ObjectFormRunsTheSameSearch) {
  Reciprocals problem(10);
  QorMinimizationMonoObject search;
  search(1, 4, &problem);
  signed char cause = search(100);
  std::vector<double> objectPoints = points;
  points.clear();
  QorMinimizationMono plain(1, 4, Reciprocal);
  EXPECT_EQ(plain(100), cause);
  EXPECT_EQ(points, objectPoints);
  EXPECT_EQ(search.GetTSolution(), plain.GetTSolution());
  EXPECT_EQ(search.GetFSolution(), plain.GetFSolution());
  TakeOutput();
  search.QorPrint();
  char expected[600];
  std::snprintf(expected, sizeof expected,
                "\nNumber of iterations in the last call %d\nTotal number of iterations %d"
                "\ntLeft = %22.15e\t\tfLeft = %22.15e\ntRight = %22.15e\t\tfRight = %22.15e"
                "\ntSolution = %22.15e\tfSolution = %22.15e\n\nCause of exit:%s"
                "\n\nObject printout: MyMinimizationMonoObject object",
                search.GetIterationsInCall(), search.GetTotalIterations(), search.GetTLeft(),
                search.GetFLeft(), search.GetTRight(), search.GetFRight(), search.GetTSolution(),
                search.GetFSolution(), qorIntervalTestText);
  EXPECT_EQ(Output(), expected);

  // The bracketing start takes the same steps.
  StartBracketing(search, Reciprocal, 1, 1.1);
  cause = search(100);
  objectPoints = points;
  StartBracketing(plain, Reciprocal, 1, 1.1);
  EXPECT_EQ(plain(100), cause);
  EXPECT_EQ(points, objectPoints);
  EXPECT_EQ(search.GetTSolution(), plain.GetTSolution());
  EXPECT_EQ(search.GetTotalIterations(), plain.GetTotalIterations());
}

TEST_F(MonoTest, UndefinedPointsArePenalizedAndAvoided) {
  Gapped problem(1.5, 2.2);
  QorMinimizationMonoObject search;
  search(0, 4, &problem);
  ExpectFinishedAt(search, search(100), 3, -2, "gap below the minimum");
  Gapped cover(2.9, 3.1);
  search(0, 4, &cover);
  search(100);
  EXPECT_FALSE(search.GetTSolution() > 2.9 && search.GetTSolution() < 3.1);
  EXPECT_NEAR(std::fabs(search.GetTSolution() - 3), 0.1, 1e-7);

  // An undefined right end takes fLeft + 1.5 |fLeft|; an undefined left end is an error.
  Gapped right(3.5, 5);
  search(0, 4, &right);
  EXPECT_EQ(search.GetFRight(), 7 + 1.5 * 7);
  EXPECT_EQ(search.GetTSolution(), 0.0);
  Gapped left(-1, 0.5);
  search(0, 4, &left);
  EXPECT_EQ(Output(), FatalText("Unfeasible function in starting left point"));
  EXPECT_EQ(search(100), -1);
}

TEST_F(MonoTest, ParabolicStepLimitEndsTheRunBeforeTheBetterPoint) {
  Reciprocals problem(10);
  QorMinimizationMonoObject search;
  search.SetMaxParabolicSteps(4);  // cleared by the set-up
  search(1, 4, &problem);
  EXPECT_EQ(search(100), 2);

  search(1, 4, &problem);
  search.SetMaxParabolicSteps(4);
  points.clear();
  EXPECT_EQ(search(100), 5);
  // The last point was better, yet the best point is the one from before it.
  double last = points.back();
  EXPECT_LT(last + 10 / (last * last), search.GetFSolution());
  EXPECT_NE(search.GetTSolution(), last);
  TakeOutput();
  search.QorPrint();
  EXPECT_TRUE(Contains(Output(),
                       "\n\nCause of exit:\n\tThe number of parabolic interpolations "
                       "is equal to 4"));
}

TEST_F(MonoTest, GuessIsTheFirstInteriorPointWhenInside) {
  Reciprocals problem(10);
  QorMinimizationMonoObject search;
  for (double guess : {2.7, 7.0}) {
    search(1, 4, &problem);
    search.SetGuess(guess);
    points.clear();
    search(1);
    EXPECT_EQ(points.front(), guess == 2.7 ? 2.7 : 1 + 0.3819660112501051 * 3);
  }
  QorMinimizationMonoObject empty;
  EXPECT_EQ(empty(10), -1);
  EXPECT_TRUE(Contains(Output(), objectClassText + " Error in Initialization"));
}

}  // namespace
