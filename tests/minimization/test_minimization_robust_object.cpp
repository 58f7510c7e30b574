#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

const std::string classText = "QorMinimizationRobustObject class\n";

QorVector Vector(const std::vector<double> &values) {
  QorVector v(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i) + 1] = values[i];
  return v;
}

bool EndsWith(const std::string &text, const std::string &ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Every point the objectives were called at, in order.
std::vector<std::vector<double>> points;
int throwAtCall = 0;

void Note(QorVector &x) {
  points.push_back(Values(x));
  if (static_cast<int>(points.size()) == throwAtCall) throw QorExceptionHandling();
}

// 1 + sum of i (x_i - i)^2: minimum 1 at x_i = i.
double ShiftedQuadratic(QorVector &x) {
  Note(x);
  double sum = 1.0;
  for (int i = 1; i <= x.Size(); ++i) sum += i * (x[i] - i) * (x[i] - i);
  return sum;
}

// A curved valley in three variables, 1 at (1, 1, 1).
double Valley(QorVector &x) {
  Note(x);
  double a = x[2] - x[1] * x[1];
  double b = x[3] - x[2] * x[2];
  return 1.0 + 10.0 * a * a + 10.0 * b * b + (1.0 - x[1]) * (1.0 - x[1]);
}

// (x1 - 2)^2 + (x2 - 2)^2 + 1, undefined where x1 + x2 > 3: the minimum 1.5 lies at (1.5, 1.5).
double CutBowl(QorVector &x) {
  Note(x);
  if (x[1] + x[2] > 3.0) {
    qorUnfeasible = 1;
    return 0.0;
  }
  return (x[1] - 2.0) * (x[1] - 2.0) + (x[2] - 2.0) * (x[2] - 2.0) + 1.0;
}

// Positive values of the given scale, least at (3, 3).
double scale = 1.0;
double Scaled(QorVector &x) {
  Note(x);
  return scale * (1.0 + (x[1] - 3.0) * (x[1] - 3.0) + (x[2] - 3.0) * (x[2] - 3.0));
}

double Identity(QorVector &x) {
  Note(x);
  return x[1];
}

double NotANumber(QorVector &x) {
  Note(x);
  return NAN;
}

double Unfeasible(QorVector &x) {
  Note(x);
  qorUnfeasible = 1;
  return 0.0;
}

// A problem object over a plain objective; its print-out names it.
class Problem : public QorMyMinimizationRobustObject {
 public:
  explicit Problem(QorMultiFunction f) : f_(f) {}
  double operator()(QorVector &x) override { return f_(x); }
  void QorPrint() override { QorPrintMessage("\nProblem"); }

 private:
  QorMultiFunction f_;
};

class RobustObjectTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    points.clear();
    throwAtCall = 0;
    scale = 1.0;
  }

  // The traces of a whole search of the object form, which must end with the given cause.
  std::string TracedSearch(QorMultiFunction f, const QorVector &x0, int cause) {
    Problem problem(f);
    QorMinimizationRobustObject m;
    m(x0, &problem);
    m.SetTrace(1);
    EXPECT_EQ(m(0), cause);
    m.SetTrace(0);
    return Output();
  }
};

// What a search did: the points it evaluated, its exit cause and its best point.
struct Search {
  std::vector<std::vector<double>> points;
  signed char cause;
  double f;
  std::vector<double> x;
};

// Runs a set-up search with the given limit; `points` holds what the set-up evaluated.
Search Finish(QorMinimizationRobustEngine &m, int limit) {
  Search run;
  run.cause = m(limit);
  QorVector x;
  run.f = m.GetSolution(&x);
  run.x = Values(x);
  run.points = points;
  return run;
}

Search RunObject(QorMultiFunction f, const QorVector &x0, int limit) {
  points.clear();
  Problem problem(f);
  QorMinimizationRobustObject m;
  m(x0, &problem);
  return Finish(m, limit);
}

Search RunFunction(QorMultiFunction f, const QorVector &x0, int limit, char form) {
  points.clear();
  QorMinimizationRobust m;
  m.SetForm(form);
  m(x0, f);
  return Finish(m, limit);
}

TEST_F(RobustObjectTest, SearchesTheSamePointsAsTheFunctionFormWithTheCollapseProcedure) {
  struct Case {
    const char *what;
    QorMultiFunction f;
    std::vector<double> start, xExpected;
    double fExpected;
  };
  const Case cases[] = {
      {"quadratic", ShiftedQuadratic, {0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}, 1.0},
      {"valley", Valley, {0, 0, 0}, {1, 1, 1}, 1.0},
      {"beside an unfeasible region", CutBowl, {0, 0}, {1.5, 1.5}, 1.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QorVector x0 = Vector(c.start);
    Search object = RunObject(c.f, x0, 0);
    Search function = RunFunction(c.f, x0, 0, 'C');
    EXPECT_EQ(object.cause, 4);
    EXPECT_EQ(object.cause, function.cause);
    EXPECT_EQ(object.points, function.points);
    EXPECT_EQ(object.f, function.f);
    EXPECT_EQ(object.x, function.x);
    EXPECT_NEAR(object.f, c.fExpected, 1e-6);
    for (size_t i = 0; i < c.xExpected.size(); ++i) EXPECT_NEAR(object.x[i], c.xExpected[i], 1e-3);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(RobustObjectTest, TheLimitFinishesTheSearch) {
  QorVector x0(2, 0.0, 0.0);
  Problem problem(ShiftedQuadratic);
  QorMinimizationRobustObject m;
  m(x0, &problem);
  EXPECT_EQ(m(20), 1);
  size_t calls = points.size();
  EXPECT_EQ(calls, 21u) << "the start and 20 more";
  EXPECT_EQ(m(20), 1);
  EXPECT_EQ(m(0), 1);
  EXPECT_EQ(points.size(), calls) << "a finished search evaluates nothing";
  // The same 20 evaluations as the function form, which would go on.
  std::vector<std::vector<double>> ofObject = points;
  Search function = RunFunction(ShiftedQuadratic, x0, 20, 'C');
  EXPECT_EQ(function.points, ofObject);
  m.QorPrint();
  EXPECT_NE(Output().find("\n\nCause of exit:\nMaximum number of iterations\n"), std::string::npos);

  // A new set-up searches again.
  points.clear();
  m(x0, &problem);
  EXPECT_EQ(m(0), 4);
  QorVector x;
  EXPECT_NEAR(m.GetSolution(&x), 1.0, 1e-8);
}

TEST_F(RobustObjectTest, AStartStepBeyondTheUpperBoundIsTakenBackFromTheStart) {
  // 9.5e29 + h passes the default bound 1e30: the function form cuts the step at the bound,
  // the object form steps back by h.
  QorVector x0(2, 9.5e29, 0.0);
  double h = 0.1 * 9.5e29 + 0.01;
  Search object = RunObject(Identity, x0, 2);
  std::vector<std::vector<double>> expected = {{9.5e29, 0}, {9.5e29 - h, 0}, {9.5e29, 0.01}};
  EXPECT_EQ(std::vector<std::vector<double>>(object.points.begin(), object.points.begin() + 3),
            expected);
  Search function = RunFunction(Identity, x0, 2, 'C');
  EXPECT_EQ(function.points[1], (std::vector<double>{1e30, 0}));
}

TEST_F(RobustObjectTest, APointBeyondTheDefaultBoundsIsPenalizedByItsLastViolatedBound) {
  // Both variables lie outside the box: only the second counts, on the value 1e30 the object
  // held, and the objective is not called.
  QorVector x0(2, 2e30, -3e30);
  Problem problem(Identity);
  QorMinimizationRobustObject m;
  m(x0, &problem);
  EXPECT_TRUE(points.empty());
  QorVector x;
  EXPECT_EQ(m.GetSolution(&x), 100.0 * (-1e30 - -3e30) / (1e30 + 1e-10) + 1e30);
  // Ordinary points are never penalized.
  QorVector x1(2, 1e29, -1e29);
  m(x1, &problem);
  EXPECT_EQ(points.size(), 1u);
  EXPECT_EQ(m.GetSolution(&x), 1e29);
}

TEST_F(RobustObjectTest, VertexValuesStopTheSearchOnlyBelow1e20) {
  // Values of 1e-17 stop the function form, not the object form, which ends by its collapse
  // procedure; values of 1e-22 stop both, the object form with its trace.
  QorVector x0(2, 0.0, 0.0);
  scale = 1e-17;
  EXPECT_EQ(RunFunction(Scaled, x0, 0, 'C').cause, 2);
  EXPECT_EQ(RunObject(Scaled, x0, 0).cause, 4);

  scale = 1e-22;
  std::string text = TracedSearch(Scaled, x0, 2);
  EXPECT_GT(points.size(), 2u * 2 + 101);
  EXPECT_TRUE(EndsWith(
      text, "\n*** QorMinimizationRobust: SimplexAction\n*** QorMinimizationRobust: Optnov"))
      << text;
  EXPECT_EQ(text.find("\n*** QorMinimizationRobust: Action"), std::string::npos);
}

TEST_F(RobustObjectTest, TheHalvingStepOfTheCollapseProcedureTracesOptnov) {
  std::string text = TracedSearch(ShiftedQuadratic, QorVector(2, 0.0, 0.0), 4);
  // A collapse is found after the centroid, before any reflection, and starts with halving.
  EXPECT_NE(text.find("\n*** QorMinimizationRobust: Baricenter\n*** QorMinimizationRobust: Optnov"),
            std::string::npos);
  EXPECT_EQ(text.find("Collapsed"), std::string::npos);
}

TEST_F(RobustObjectTest, AnObjectiveWithoutValuesEndsTheSearch) {
  // No comparison with NaN holds: the polytope contracts until it collapses, and the collapse
  // procedure gives up after its restart.
  Search run = RunObject(NotANumber, QorVector(2, 1.0, 1.0), 0);
  EXPECT_EQ(run.cause, 4);
  EXPECT_LT(run.points.size(), 10000u);
  EXPECT_TRUE(std::isnan(run.f));
}

TEST_F(RobustObjectTest, ReportEndsWithThePrintOutOfTheUsersObject) {
  QorVector x0(1, 1.0);
  Problem problem(Identity);
  QorMinimizationRobustObject m;
  m(x0, &problem);
  m(2);
  m.QorPrint();
  std::string text = Output();
  EXPECT_EQ(text.find("\nStarting Point\nx0\nQorVector No."), 0u) << text;
  EXPECT_TRUE(EndsWith(
      text, "\n\nCause of exit:\nMaximum number of iterations\n\n\n\nObject printout: \nProblem"))
      << text;
  EXPECT_EQ(text.find("has been used"), std::string::npos);
}

TEST_F(RobustObjectTest, AnUnfeasibleStartIsRefusedAndTheObjectDoesNotRun) {
  QorVector x0(2, 1.0, 1.0);
  Problem problem(Unfeasible);
  QorMinimizationRobustObject m;
  m(x0, &problem);
  EXPECT_EQ(TakeOutput(),
            FatalText("The starting point must be feasible in QorMinimizationRobustObject"));
  EXPECT_EQ(m(0), -1);
  EXPECT_EQ(TakeOutput(), FatalText(classText + " Error in Initialization"));
  EXPECT_EQ(points.size(), 1u);

  QorMinimizationRobustObject empty;
  EXPECT_EQ(empty(0), -1);
  EXPECT_EQ(TakeOutput(), FatalText(classText + " Error in Initialization"));
  empty(x0, nullptr);
  EXPECT_EQ(TakeOutput(), FatalText(classText + " Error in Initialization"));
}

TEST_F(RobustObjectTest, AThrowingObjectStopsTheSearchUntilANewSetUp) {
  QorVector x0(2, 0.0, 0.0);
  Problem problem(ShiftedQuadratic);
  QorMinimizationRobustObject m;
  m(x0, &problem);
  throwAtCall = 10;
  EXPECT_THROW(m(0), QorExceptionHandling);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nQorExceptionHandling");
  EXPECT_EQ(m(0), -2);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\n" + classText +
                              "\nObject QorMinimizationRobustObject used with qorStop == 1");
  EXPECT_EQ(points.size(), 10u);
  throwAtCall = 0;
  m(x0, &problem);
  EXPECT_EQ(m(0), 4);
}

TEST_F(RobustObjectTest, ASecondSetUpTakesAnotherSizeAndTheDestructorTraces) {
  Problem problem(ShiftedQuadratic);
  {
    QorMinimizationRobustObject m;
    QorVector x3(3, 0.0, 0.0, 0.0), x1(1, 0.0);
    m(x3, &problem);
    m(0);
    m(x1, &problem);
    EXPECT_EQ(m(0), 4);
    QorVector x;
    EXPECT_NEAR(m.GetSolution(&x), 1.0, 1e-10);
    EXPECT_EQ(x.Size(), 1);
    m.SetTrace(1);
  }
  EXPECT_EQ(Output(), "\n*** QorMinimizationRobust: Destructor");
}

}  // namespace
