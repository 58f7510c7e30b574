#include <omp.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/standard_functions.h"

namespace {

using Engine = QorNonLinearSystemEngine;

QorVector Vec(std::initializer_list<double> values) {
  QorVector v(static_cast<int>(values.size()));
  int i = 1;
  for (double t : values) v[i++] = t;
  return v;
}

double LargestResidual(const QorVector &f) {
  double m = 0;
  for (int i = 1; i <= f.Size(); ++i) m = std::max(m, std::fabs(f[i]));
  return m;
}

// Known solutions.

// 3 x1 + x2 - x3 = 2, x1 + 4 x2 + x3 = 12, 2 x1 - x2 + 5 x3 = 15: x = (1, 2, 3).
void Linear(QorVector &x, QorVector &f) {
  f[1] = 3 * x[1] + x[2] - x[3] - 2;
  f[2] = x[1] + 4 * x[2] + x[3] - 12;
  f[3] = 2 * x[1] - x[2] + 5 * x[3] - 15;
}
void LinearJacobian(QorVector &, QorMatrix &J) {
  const double a[3][3] = {{3, 1, -1}, {1, 4, 1}, {2, -1, 5}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) J[i][j] = a[i - 1][j - 1];
}

// Rosenbrock's system: root (1, 1).
void Rosenbrock(QorVector &x, QorVector &f) {
  f[1] = 10 * (x[2] - x[1] * x[1]);
  f[2] = 1 - x[1];
}
void RosenbrockJacobian(QorVector &x, QorMatrix &J) {
  J[1][1] = -20 * x[1];
  J[1][2] = 10;
  J[2][1] = -1;
  J[2][2] = 0;
}

// Powell's badly scaled system.
void PowellBadlyScaled(QorVector &x, QorVector &f) {
  f[1] = 10000 * x[1] * x[2] - 1;
  f[2] = std::exp(-x[1]) + std::exp(-x[2]) - 1.0001;
}

// Powell's singular function: root 0, singular Jacobian there.
void PowellSingular(QorVector &x, QorVector &f) {
  f[1] = x[1] + 10 * x[2];
  f[2] = std::sqrt(5.) * (x[3] - x[4]);
  f[3] = (x[2] - 2 * x[3]) * (x[2] - 2 * x[3]);
  f[4] = std::sqrt(10.) * (x[1] - x[4]) * (x[1] - x[4]);
}

// Broyden's tridiagonal system of any size.
void BroydenTridiagonal(QorVector &x, QorVector &f) {
  const int n = x.Size();
  for (int i = 1; i <= n; ++i) {
    double left = i > 1 ? x[i - 1] : 0, right = i < n ? x[i + 1] : 0;
    f[i] = (3 - 2 * x[i]) * x[i] - left - 2 * right + 1;
  }
}

// The trigonometric function: f_i = n - sum cos x_j + i (1 - cos x_i) - sin x_i; root 0.
void Trigonometric(QorVector &x, QorVector &f) {
  const int n = x.Size();
  double sum = 0;
  for (int j = 1; j <= n; ++j) sum += std::cos(x[j]);
  for (int i = 1; i <= n; ++i) f[i] = n - sum + i * (1 - std::cos(x[i])) - std::sin(x[i]);
}

void Nan(QorVector &x, QorVector &f) {
  for (int i = 1; i <= x.Size(); ++i) f[i] = std::numeric_limits<double>::quiet_NaN();
}

// Large residuals wherever it is evaluated: no root.
void NoRoot(QorVector &x, QorVector &f) {
  f[1] = x[1] * x[1] + 1;
  f[2] = x[2] * x[2] + 1;
}

int calls = 0;
int throwAtCall = 0;
void Counted(QorVector &x, QorVector &f) {
  int call;
#pragma omp atomic capture
  call = ++calls;
  if (call == throwAtCall) throw QorExceptionHandling();
  Rosenbrock(x, f);
}

// The parallel Jacobian is checked on its own; elsewhere the runs stay serial, which gives the
// same results without a thread team per Jacobian.
class NonLinearSystemTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    savedParallel = qorParallel;
    qorParallel = 0;
  }
  void TearDown() override {
    qorParallel = savedParallel;
    QorTest::TearDown();
  }
  int savedParallel = 0;
};

struct SystemCase {
  const char *name;
  QorSystemFunction system;
  std::vector<double> start;
  std::vector<double> solution;  // empty: only the residuals are checked
  double residual;
};

TEST_F(NonLinearSystemTest, SolvesSystemsWithKnownSolutions) {
  const double xPowell[] = {1.0981593296999e-5, 9.1061467398658};
  std::vector<SystemCase> cases = {
      {"linear", Linear, {0, 0, 0}, {1, 2, 3}, 1e-12},
      {"Rosenbrock", Rosenbrock, {-1.2, 1}, {1, 1}, 1e-12},
      {"Powell badly scaled", PowellBadlyScaled, {0, 1}, {xPowell[0], xPowell[1]}, 1e-12},
      {"Powell singular", PowellSingular, {3, -1, 0, 1}, {}, 1e-8},
      {"Broyden tridiagonal", BroydenTridiagonal, std::vector<double>(10, -1.), {}, 1e-12},
      {"Broyden banded", BroydenBanded, std::vector<double>(10, -1.), {}, 1e-12},
      {"trigonometric", Trigonometric, std::vector<double>(5, 0.2), {}, 1e-12},
  };
  for (const SystemCase &c : cases) {
    SCOPED_TRACE(c.name);
    QorVector x0(static_cast<int>(c.start.size()));
    for (int i = 1; i <= x0.Size(); ++i) x0[i] = c.start[i - 1];
    QorNonLinearSystem solver(x0, c.system);
    signed char state = solver(10000);
    EXPECT_GE(state, 2);
    EXPECT_LE(state, 6);
    QorVector f(x0.Size());
    QorVector x = solver.GetX();
    c.system(x, f);
    EXPECT_LE(LargestResidual(f), c.residual);
    EXPECT_EQ(LargestResidual(f), LargestResidual(solver.GetF()));
    for (size_t i = 0; i < c.solution.size(); ++i)
      EXPECT_NEAR(x[static_cast<int>(i) + 1], c.solution[i], 1e-9 * (1 + std::fabs(c.solution[i])));
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(NonLinearSystemTest, GivenJacobianIsUsedAndNeverPerturbs) {
  QorVector x0 = Vec({-1.2, 1});
  QorNonLinearSystem given(x0, Rosenbrock);
  given.SetJacobian(RosenbrockJacobian);
  EXPECT_GE(given(10000), 2);
  EXPECT_NEAR(given.GetX()[1], 1, 1e-12);
  EXPECT_NEAR(given.GetX()[2], 1, 1e-12);
  EXPECT_GT(given.GetAnalyticalJacobianCount(), 0);
  EXPECT_EQ(given.GetNumericalJacobianCount(), 0);

  QorVector y0(3);
  QorNonLinearSystem linear(y0, Linear);
  linear.SetJacobian(LinearJacobian);
  EXPECT_GE(linear(10000), 2);
  EXPECT_NEAR(linear.GetX()[3], 3, 1e-13);
}

// The numerical Jacobian of a run: serial, and in 1, 2, 3 and 8 threads (the system's cost
// pinned high enough to share the columns), bitwise equal, and close to the analytic one.
TEST_F(NonLinearSystemTest, ParallelJacobianIsBitwiseSerial) {
  const int savedThreads = omp_get_max_threads();
  const int savedParallel = qorParallel;
  QorVector x0(10);
  for (int i = 1; i <= 10; ++i) x0[i] = 0.3 * i - 1.1;
  x0[4] = 0;  // a zero start value takes the step sqrt(eps)
  qorParallel = 0;
  QorNonLinearSystem serial(x0, BroydenTridiagonal);
  serial(-1);
  serial.NumericalJacobian();
  const QorMatrix reference = serial.GetJacobian();
  for (int i = 1; i <= 10; ++i)
    for (int j = 1; j <= 10; ++j) {
      double exact = i == j ? 3 - 4 * x0[i] : (j == i - 1 ? -1 : (j == i + 1 ? -2 : 0));
      EXPECT_NEAR(reference[i][j], exact, 1e-6) << i << "," << j;
    }
  for (int parallel : {0, 1}) {
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + " parallel " + std::to_string(parallel));
      qorParallel = parallel;
      omp_set_num_threads(threads);
      QorNonLinearSystem solver(x0, BroydenTridiagonal);
      EXPECT_EQ(solver.GetNumThreads(), parallel ? threads : 1);
      solver.EvaluationCost().Pin(qorTeamSeconds);
      solver(-1);
      // A larger team than at set-up must not reach past the workers.
      omp_set_num_threads(threads + 3);
      solver.NumericalJacobian();
      for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 10; ++j) EXPECT_EQ(solver.GetJacobian()[i][j], reference[i][j]);
      EXPECT_EQ(solver.GetCallsTotal(), 1 + 10);
    }
  }
  omp_set_num_threads(savedThreads);
  qorParallel = savedParallel;
}

TEST_F(NonLinearSystemTest, ExceptionOnAWorkerThreadStopsTheSolver) {
  const int savedThreads = omp_get_max_threads();
  omp_set_num_threads(4);
  qorParallel = 1;
  QorVector x0 = Vec({-1.2, 1});
  QorNonLinearSystem solver(x0, Counted);
  EXPECT_EQ(solver.GetNumThreads(), 4);
  calls = 0;
  throwAtCall = 3;  // inside the first Jacobian
  EXPECT_THROW(solver(10000), QorExceptionHandling);
  EXPECT_EQ(solver.GetState(), -2);
  EXPECT_NE(Output().find("QorExceptionHandling"), std::string::npos);
  TakeOutput();
  int before = calls;
  EXPECT_EQ(solver(10000), -2);
  EXPECT_EQ(calls, before);
  omp_set_num_threads(savedThreads);
  throwAtCall = 0;
}

// Broyden's tridiagonal system, throwing on any thread but the calling one: with eight
// components and four threads, a Jacobian costly enough to share gives every thread columns.
// Each throw is counted with the size of the team it was thrown in.
int workerThrows = 0;
int throwingTeam = 0;
void ThrowingOnWorker(QorVector &x, QorVector &f) {
  if (omp_get_thread_num() != 0) {
#pragma omp atomic
    ++workerThrows;
#pragma omp atomic write
    throwingTeam = omp_get_num_threads();
    throw QorExceptionHandling();
  }
  BroydenTridiagonal(x, f);
}

TEST_F(NonLinearSystemTest, ExceptionOnAWorkerThreadOfTheJacobianIsThrownOn) {
  const int savedThreads = omp_get_max_threads();
  omp_set_num_threads(4);
  qorParallel = 1;
  QorVector x0(8);
  x0 = -1.;
  QorNonLinearSystem solver(x0, ThrowingOnWorker);
  EXPECT_EQ(solver.GetNumThreads(), 4);
  solver.EvaluationCost().Pin(qorTeamSeconds);
  workerThrows = throwingTeam = 0;
  EXPECT_THROW(solver(10000), QorExceptionHandling);
  // The first Jacobian ran in a team of four, and each worker threw at its first column.
  EXPECT_EQ(throwingTeam, 4);
  EXPECT_EQ(workerThrows, 3);
  EXPECT_EQ(solver.GetState(), -2);
  EXPECT_NE(Output().find("QorExceptionHandling"), std::string::npos);
  omp_set_num_threads(savedThreads);
}

TEST_F(NonLinearSystemTest, FailuresEndAndAreNeverSuccess) {
  QorVector x0 = Vec({1, 2});
  QorNonLinearSystem nan(x0, Nan);
  signed char state = nan(10000);
  EXPECT_TRUE(state < 0 || state == 1) << int(state);
  EXPECT_LE(nan.GetCallsTotal(), 20000);
  TakeOutput();

  QorNonLinearSystem none(x0, NoRoot);
  state = none(100000);
  EXPECT_TRUE(state < 0 || state == 1 || state == 7) << int(state);
  TakeOutput();

  qorStopAll = 1;
  QorNonLinearSystem stopped(x0, Rosenbrock);
  EXPECT_EQ(stopped(10000), -2);
  qorStopAll = 0;
  EXPECT_NE(Output().find("The program has been stopped"), std::string::npos);
  TakeOutput();

  QorVector y0(10);
  y0 = -1.;
  QorNonLinearSystem limited(y0, BroydenTridiagonal);
  EXPECT_EQ(limited(-1), 1);
  EXPECT_EQ(limited.GetCallsTotal(), 1);
  EXPECT_EQ(limited(3), 1);  // the evaluation limit ends a call whatever the residuals
  EXPECT_GT(LargestResidual(limited.GetF()), 0.001);
  EXPECT_GE(limited(10000), 2);
  EXPECT_LE(LargestResidual(limited.GetF()), 1e-12);
}

TEST_F(NonLinearSystemTest, StartAtARootEndsAfterOneEvaluation) {
  QorVector x0 = Vec({1, 1});
  QorNonLinearSystem solver(x0, Rosenbrock);
  EXPECT_EQ(solver(10000), 6);
  EXPECT_EQ(solver.GetCallsTotal(), 1);
  EXPECT_EQ(solver.GetNewtonCount(), 0);
}

TEST_F(NonLinearSystemTest, StateTextsAndPrintOut) {
  EXPECT_STREQ(Engine::StateText(2), "\nThe Newton correction has reached the required precision");
  EXPECT_STREQ(Engine::StateText(8),
               "\nThe search has been stopped \nbecause the number of Newton calls has reached "
               "its maximum value");
  EXPECT_STREQ(Engine::StateText(7),
               "\nThe Objective function phiNew has reached the required precision,\nBUT THE "
               "SOLUTION IS DUBIOUS,\nsince the functions' residuals are highly unbalanced.");
  EXPECT_STREQ(Engine::StateText(-5), "\nComputation stopped for bad convergence");
  EXPECT_EQ(Engine::StateText(9), nullptr);
  EXPECT_EQ(Engine::StateText(-6), nullptr);

  QorVector x0 = Vec({-1.2, 1});
  QorNonLinearSystem solver(x0, Rosenbrock);
  signed char state = solver(10000);
  TakeOutput();
  solver.QorPrint();
  std::string text = Output();
  const char *lines[] = {"\nx values in starting point\n",
                         "\nf values in starting point\n",
                         "\nNumber of system evaluations in this call ",
                         "\nTotal number of system evaluations ",
                         "\nNumber of system evaluations in monodimensional search ",
                         "\nNumber of system evaluations for monodimensional gradient search ",
                         "\nNumber of system evaluations for numerical Jacobian ",
                         "\nNumber of Newton method applications ",
                         "\nNumber of Quasi Newton method applications ",
                         "\nNumber of analytical Jacobian evaluations 0",
                         "\nNumber of numerical Jacobian evaluations ",
                         "\nNumber of Gradient searches ",
                         "\nNumber of Gauss factorizations ",
                         "\nNumber of LQ factorizations ",
                         "\nNumber of linear system solutions ",
                         "\nx Solution\n",
                         "\nf Solution\n",
                         "\nWeights in PH\n"};
  size_t at = 0;
  for (const char *line : lines) {
    size_t next = text.find(line, at);
    EXPECT_NE(next, std::string::npos) << line;
    if (next != std::string::npos) at = next;
  }
  std::string tail = "\n\nnlsCalculationState " + std::to_string(state) + Engine::StateText(state);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Error weights so small that the first Newton correction counts as converged, while the
// residuals stay large: the solution is reported dubious, not as a plain success.
TEST_F(NonLinearSystemTest, ConvergedCorrectionWithLargeResidualsIsDubious) {
  QorVector x0 = Vec({-1.2, 1});
  QorNonLinearSystem solver(x0, Rosenbrock);
  solver.SetTolerances(0, 1e10, 0, QorVector(), QorVector());
  EXPECT_EQ(solver(10000), 7);
  EXPECT_GT(LargestResidual(solver.GetF()), 0.001);
  TakeOutput();
  solver.QorPrint();
  std::string text = Output();
  EXPECT_NE(text.find(std::string("\n\nnlsCalculationState 7") + Engine::StateText(7)),
            std::string::npos);
}

TEST_F(NonLinearSystemTest, OneEquationGoesToTheRootFinders) {
  QorVector x0 = Vec({1});
  QorNonLinearSystem cube(x0, [](QorVector &x, QorVector &f) { f[1] = x[1] * x[1] * x[1] - 2; });
  EXPECT_EQ(cube(10), 5);
  EXPECT_NEAR(cube.GetX()[1], std::cbrt(2.), 1e-13);
  TakeOutput();
  cube.QorPrint();
  std::string text = Output();
  EXPECT_EQ(text.find("\nMono dimensional problem solved as multi dimensional\n"), 0u);
  EXPECT_NE(text.find("tMin =  -2.00000000000000e+00\ntMax =   4.00000000000000e+00"),
            std::string::npos);

  // No root in [-2, 2]: the robust search finds only the smallest |f|, which is no solution.
  QorNonLinearSystem none(x0, [](QorVector &x, QorVector &f) { f[1] = x[1] * x[1] + 1; });
  EXPECT_EQ(none(10), -1);
  EXPECT_NEAR(none.GetF()[1], 1, 1e-6);
  TakeOutput();
}

TEST_F(NonLinearSystemTest, EmptyStartIsFatalAndRefused) {
  QorVector empty;
  QorNonLinearSystem solver(empty, Rosenbrock);
  EXPECT_EQ(Output(), FatalText("QorNonLinearSystem class\n N must be >= 2"));
  TakeOutput();
  EXPECT_EQ(solver(10), -3);
}

// A Jacobian that Gauss finds singular at the start switches the solve to LQ for good.
void SquareAndLine(QorVector &x, QorVector &f) {
  f[1] = x[1] * x[1] - 1;
  f[2] = x[2] - 2;
}
void SquareAndLineJacobian(QorVector &x, QorMatrix &J) {
  J[1][1] = 2 * x[1];
  J[1][2] = 0;
  J[2][1] = 0;
  J[2][2] = 1;
}

TEST_F(NonLinearSystemTest, SingularJacobianSwitchesToLQ) {
  QorVector x0 = Vec({0, 0});
  QorNonLinearSystem solver(x0, SquareAndLine);
  solver.SetJacobian(SquareAndLineJacobian);
  signed char state = solver(10000);
  TakeOutput();
  EXPECT_GT(solver.GetLQCount(), 0);
  EXPECT_GE(state, 2);
  EXPECT_LE(LargestResidual(solver.GetF()), 1e-10);
  EXPECT_NEAR(std::fabs(solver.GetX()[1]), 1, 1e-10);
}

// The object form runs the same engine: the same iterates as the function form.
class RosenbrockObject : public QorMyNonLinearSystemObject {
 public:
  void QorPrint() override { QorPrintMessage("\nRosenbrock object"); }
  void Jacobian(QorVector &x, QorMatrix &J) override {
    ++jacobians;
    RosenbrockJacobian(x, J);
  }
  void System(QorVector &x, QorVector &f) override { Rosenbrock(x, f); }
  int jacobians = 0;
};

TEST_F(NonLinearSystemTest, ObjectFormFollowsTheFunctionForm) {
  QorVector x0 = Vec({-1.2, 1});
  QorNonLinearSystem function(x0, Rosenbrock);
  RosenbrockObject problem;
  QorNonLinearSystemObject object(x0, &problem);
  EXPECT_EQ(function(10000), object(10000));
  EXPECT_EQ(function.GetCallsTotal(), object.GetCallsTotal());
  QorVector x, f;
  object.GetSolution(&x, &f);
  EXPECT_TRUE(x == function.GetX());
  EXPECT_TRUE(f == function.GetF());
  double phiW = -1, phiNew = -1;
  object.GetSolution(nullptr, nullptr, &phiW, &phiNew);
  EXPECT_GE(phiW, 0);
  EXPECT_GE(phiNew, 0);
  TakeOutput();
  object.QorPrint();
  std::string text = Output();
  EXPECT_EQ(text.find("\nStarting point\n"), 0u);
  EXPECT_NE(text.find("\n\n\n\nRosenbrock object"), std::string::npos);

  RosenbrockObject given;
  QorNonLinearSystemObject analytic(x0, &given);
  analytic.UseAnalyticalJacobian(1);
  EXPECT_GE(analytic(10000), 2);
  EXPECT_EQ(analytic.GetNumericalJacobianCount(), 0);
  EXPECT_EQ(analytic.GetAnalyticalJacobianCount(), given.jacobians);

  QorVector one = Vec({1});
  QorNonLinearSystemObject refused(one, &problem);
  EXPECT_EQ(Output().substr(Output().size() - FatalText("x").size() + 1).empty(), false);
  EXPECT_NE(Output().find("QorNonLinearSystemObject class\n N must be >= 2"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(NonLinearSystemTest, ErrorWeightsTakeTheMagnitudeOfX) {
  // With tolRel = tolAbs = 1 a weight taken with the sign of x1 = -1 would divide by zero.
  QorVector x0 = Vec({-1, 0, 0});
  QorNonLinearSystem solver(x0, Linear);
  solver.SetTolerances(0, 1, 1, QorVector(), QorVector());
  EXPECT_GE(solver(10000), 2);
  EXPECT_EQ(Output(), "");
  EXPECT_NEAR(solver.GetX()[2], 2, 1e-10);
}

TEST_F(NonLinearSystemTest, BoundsClipTheStartAndHoldTheSearch) {
  QorVector x0 = Vec({-1.2, 1});
  QorNonLinearSystem solver(x0, Rosenbrock);
  solver.SetBounds(3, Vec({0, 0}), Vec({2, 2}));
  EXPECT_EQ(solver.GetX()[1], 0.);
  EXPECT_GE(solver(10000), 2);
  EXPECT_NEAR(solver.GetX()[1], 1, 1e-12);
  EXPECT_NEAR(solver.GetX()[2], 1, 1e-12);
  solver.SetBounds(3, Vec({0}), Vec({2, 2}));
  EXPECT_NE(Output().find("QorNonLinearSystem class\n"), std::string::npos);
}

// Settings that end a run: each state is returned, never turned into a success.
TEST_F(NonLinearSystemTest, SettingsEndTheRunWithTheirStates) {
  QorVector x0 = Vec({1, 2});
  struct Case {
    const char *name;
    void (*set)(QorNonLinearSystem &);
    int state;
  };
  const Case cases[] = {
      {"no Newton", [](QorNonLinearSystem &s) { s.SetMaxNewtonCalls(0); }, 8},
      {"no gradient", [](QorNonLinearSystem &s) { s.SetExcludedMethod(3); }, -5},
      {"no restart", [](QorNonLinearSystem &s) { s.SetRestartImpossible(1); }, -4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QorNonLinearSystem solver(x0, NoRoot);
    c.set(solver);
    EXPECT_EQ(solver(10000), c.state);
    EXPECT_EQ(solver.GetState(), c.state);
    TakeOutput();
  }
  // A run that exhausts its gradient searches and re-initializations ends with -1 and the
  // best values printed.
  QorNonLinearSystem solver(x0, NoRoot);
  signed char state = solver(1000000);
  EXPECT_EQ(state, -1);
  EXPECT_LE(solver.GetReinitializeCount(), 4);
  TakeOutput();
  solver.QorPrint();
  std::string text = Output();
  EXPECT_NE(text.find("\nx Best Values\n"), std::string::npos);
  EXPECT_NE(text.find("\nIt has been impossible to reach the solution"), std::string::npos);
}

TEST_F(NonLinearSystemTest, TraceNamesTheTasks) {
  QorVector x0 = Vec({-1.2, 1});
  QorNonLinearSystem solver(x0, Rosenbrock);
  solver.SetTrace(1);
  solver(10000);
  std::string text = Output();
  for (const char *task : {"NonLinearSolve", "NEWTON", "NumericalJacobian", "GetJacobian",
                           "ControlPrevision", "Restart"})
    EXPECT_NE(text.find(std::string("\n*** NLSTask: ") + task), std::string::npos) << task;
}

// f1 = x1^2 - 4, f2 = x1 x2 - 2: root (2, 1); one Newton step from (3, 2) does not reach it.
void ParabolaAndHyperbola(QorVector &x, QorVector &f) {
  f[1] = x[1] * x[1] - 4;
  f[2] = x[1] * x[2] - 2;
}

// The exact Jacobian times jacobianScale: with a scale other than 1 a freshly evaluated
// Jacobian differs from any held one, so the step shows which of the two was used.
double jacobianScale = 1;
void ScaledParabolaAndHyperbolaJacobian(QorVector &x, QorMatrix &J) {
  J[1][1] = jacobianScale * 2 * x[1];
  J[1][2] = 0;
  J[2][1] = jacobianScale * x[2];
  J[2][2] = jacobianScale * x[1];
}

// x - J^-1 f by Cramer's rule.
QorVector NewtonPoint(const QorVector &x, const QorMatrix &J, const QorVector &f) {
  const double det = J[1][1] * J[2][2] - J[1][2] * J[2][1];
  QorVector next = x;
  next[1] -= (f[1] * J[2][2] - J[1][2] * f[2]) / det;
  next[2] -= (J[1][1] * f[2] - f[1] * J[2][1]) / det;
  return next;
}

// A run stopped before its first step holds the difference Jacobian at the start; a call that
// allows one iteration then takes exactly one Newton step, with that Jacobian or a new one.
TEST_F(NonLinearSystemTest, SuppliedJacobianServesTheNextNewtonStep) {
  struct Case {
    const char *name;
    bool analytical;
    char supplied;
    int calls;  // system evaluations of the step
    int numericalJacobians, analyticalJacobians;
  };
  const Case cases[] = {
      {"difference Jacobian held", false, 1, 1, 0, 0},
      {"difference Jacobian evaluated", false, 0, 3, 1, 0},
      {"given Jacobian held", true, 1, 1, 0, 0},
      {"given Jacobian evaluated", true, 0, 1, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    jacobianScale = 2;
    QorVector x0 = Vec({3, 2});
    QorNonLinearSystem solver(x0, ParabolaAndHyperbola);
    if (c.analytical) solver.SetJacobian(ScaledParabolaAndHyperbolaJacobian);
    ASSERT_EQ(solver(-1), 1);
    solver.NumericalJacobian();
    const QorMatrix held = solver.GetJacobian();
    const QorVector f0 = solver.GetF();
    ASSERT_EQ(solver.GetMethod(), Engine::NEWTON);
    solver.SetJacobianSupplied(c.supplied);
    EXPECT_EQ(solver(0), 1);
    EXPECT_EQ(solver.GetNewtonCount(), 1);
    EXPECT_EQ(solver.GetCallsThisCall(), c.calls);
    EXPECT_EQ(solver.GetNumericalJacobianCount(), c.numericalJacobians);
    EXPECT_EQ(solver.GetAnalyticalJacobianCount(), c.analyticalJacobians);
    QorMatrix used = held;
    if (c.analytical && !c.supplied) ScaledParabolaAndHyperbolaJacobian(x0, used);
    EXPECT_TRUE(solver.GetJacobian() == used);
    QorVector expected = NewtonPoint(x0, used, f0);
    EXPECT_NEAR(solver.GetX()[1], expected[1], 1e-14 * std::fabs(expected[1]));
    EXPECT_NEAR(solver.GetX()[2], expected[2], 1e-14 * std::fabs(expected[2]));
  }
  jacobianScale = 1;
  EXPECT_EQ(Output(), "");
}

// While the Jacobian is singular the method stays Newton: the step after the one that used the
// held Jacobian evaluates a new one, as the flag is cleared.
TEST_F(NonLinearSystemTest, SuppliedJacobianServesOneStepOnly) {
  QorVector x0 = Vec({0, 0});
  QorNonLinearSystem solver(x0, SquareAndLine);
  solver.SetJacobian(SquareAndLineJacobian);
  const char supplied[] = {0, 1, 0};
  const int jacobians[] = {1, 1, 2};
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(solver.GetMethod(), Engine::NEWTON);
    solver.SetJacobianSupplied(supplied[step]);
    EXPECT_EQ(solver(0), 1);
    EXPECT_EQ(solver.GetNewtonCount(), step + 1);
    EXPECT_EQ(solver.GetCallsThisCall(), 1);
    EXPECT_EQ(solver.GetAnalyticalJacobianCount(), jacobians[step]);
  }
  TakeOutput();

  // Before any Jacobian is held the one held is zero: the solve falls back on the minimum-norm
  // correction and still reaches the root.
  QorVector y0 = Vec({-1.2, 1});
  QorNonLinearSystem early(y0, Rosenbrock);
  early.SetJacobianSupplied(1);
  EXPECT_GE(early(10000), 2);
  EXPECT_LE(LargestResidual(early.GetF()), 1e-12);
  EXPECT_GT(early.GetLQCount(), 0);
}

// Systems whose first row of the Jacobian vanishes at the root: the second equation's weight
// falls to its floor while the residuals are small, and the solve leaves state 7.
void FlatCube(QorVector &x, QorVector &f) {
  const double d = x[1] - 1;
  f[1] = 1e-3 * d * d * d;
  f[2] = x[2] - 2;
}
void FlatFifth(QorVector &x, QorVector &f) {
  const double d = x[1] - 1;
  f[1] = d * d * d * d * d;
  f[2] = x[2] - 2;
}
void FlatSquare(QorVector &x, QorVector &f) {
  const double d = x[1] - 1;
  f[1] = 1e-6 * d * d;
  f[2] = x[2] - 2;
}

// A root that no double reaches: the closest doubles to sqrt 2 square to 2 -/+ 2^-51, so the
// first residual stays at 1e13 2^-51 (about 4.4e-3) while the Newton correction converges.
void ScaledSquareRoot(QorVector &x, QorVector &f) {
  f[1] = 1e13 * (x[1] * x[1] - 2);
  f[2] = x[2] - 1;
}

// The line the print-out gives a solution whose largest residual m exceeds 0.001.
std::string DubiousLine(double m) {
  char line[100];
  std::snprintf(line, sizeof line,
                "\nTHE SOLUTION IS DUBIOUS\nsince some functions' residuals are large: %e", m);
  return line;
}

bool EndsWith(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class FlatCubeObject : public QorMyNonLinearSystemObject {
 public:
  void QorPrint() override {}
  void Jacobian(QorVector &, QorMatrix &) override {}
  void System(QorVector &x, QorVector &f) override { FlatCube(x, f); }
};

// The restarts from a solution end as a solution (2) unless the residuals stay above 0.001;
// then they end as dubious (7), and the print-out gives the largest residual.
TEST_F(NonLinearSystemTest, RestartSequenceIsDubiousOnlyWithLargeResiduals) {
  struct Case {
    const char *name;
    QorSystemFunction system;
    std::vector<double> start;
    double tolAbs;  // 0: the default tolerances
    int state;
    double above, atMost;  // bounds on the largest final residual
  };
  const double big = std::numeric_limits<double>::max();
  const Case cases[] = {
      {"cube from above", FlatCube, {1.1, 2}, 0, 2, 1e-14, 1e-3},
      {"cube from below", FlatCube, {0.5, 2}, 0, 2, 1e-14, 1e-3},
      {"fifth power", FlatFifth, {2, 2}, 0, 2, 1e-14, 1e-3},
      {"square", FlatSquare, {1.1, 2}, 0, 2, 1e-14, 1e-3},
      {"converged correction, large residuals", Rosenbrock, {-1.2, 1}, 1e10, 7, 1e-3, big},
      {"root between doubles", ScaledSquareRoot, {1, 0}, 0, 7, 4.4e-3, 4.5e-3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QorVector x0 = Vec({c.start[0], c.start[1]});
    QorNonLinearSystem solver(x0, c.system);
    if (c.tolAbs > 0) solver.SetTolerances(0, c.tolAbs, 0, QorVector(), QorVector());
    EXPECT_EQ(static_cast<int>(solver(10000)), c.state);
    EXPECT_EQ(solver.GetState(), c.state);
    QorVector x = solver.GetX(), f(2);
    c.system(x, f);
    EXPECT_TRUE(f == solver.GetF());
    EXPECT_GT(LargestResidual(f), c.above);
    EXPECT_LE(LargestResidual(f), c.atMost);
    TakeOutput();
    solver.QorPrint();
    std::string text = Output();
    std::string tail =
        "\n\nnlsCalculationState " + std::to_string(c.state) + Engine::StateText(c.state);
    if (c.state == 7) tail += DubiousLine(LargestResidual(f));
    EXPECT_TRUE(EndsWith(text, tail)) << text;
    EXPECT_EQ(text.find("THE SOLUTION IS DUBIOUS\nsince some") != std::string::npos, c.state == 7);
    EXPECT_EQ(solver.GetState(), c.state);
    TakeOutput();
  }

  FlatCubeObject problem;
  QorVector x0 = Vec({1.1, 2});
  QorNonLinearSystemObject object(x0, &problem);
  EXPECT_EQ(object(10000), 2);
  EXPECT_LE(LargestResidual(object.GetF()), 1e-3);
  EXPECT_NEAR(object.GetX()[2], 2, 1e-12);
}

// Residuals above 0.001 cost the print-out one line with their size, whatever state the solve
// ended in; the state is then 7, and a second print-out of the same solve has no such line. A
// further call that ends with the residuals still large owes the line again.
TEST_F(NonLinearSystemTest, PrintOutGivesLargeResidualsOncePerSolve) {
  struct Case {
    const char *name;
    QorSystemFunction system;
    std::vector<double> start;
    int maxCalls;
    int state;
    bool dubious;
  };
  const std::vector<double> broydenStart(10, -1.);
  const Case cases[] = {
      {"root between doubles", ScaledSquareRoot, {1, 0}, 10000, 7, true},
      {"evaluation limit", BroydenTridiagonal, broydenStart, 3, 1, true},
      {"solution", Rosenbrock, {-1.2, 1}, 10000, 2, false},
  };
  auto stateTail = [](int state) {
    return "\n\nnlsCalculationState " + std::to_string(state) + Engine::StateText(state);
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QorVector x0(static_cast<int>(c.start.size()));
    for (int i = 1; i <= x0.Size(); ++i) x0[i] = c.start[i - 1];
    QorNonLinearSystem solver(x0, c.system);
    EXPECT_EQ(static_cast<int>(solver(c.maxCalls)), c.state);
    QorVector x = solver.GetX(), f(x.Size());
    c.system(x, f);
    const double m = LargestResidual(f);
    EXPECT_EQ(m > 1e-3, c.dubious);
    TakeOutput();
    solver.QorPrint();
    std::string text = TakeOutput();
    EXPECT_TRUE(EndsWith(text, stateTail(c.state) + (c.dubious ? DubiousLine(m) : ""))) << text;
    const int printed = c.dubious ? 7 : c.state;
    EXPECT_EQ(solver.GetState(), printed);
    solver.QorPrint();
    text = TakeOutput();
    EXPECT_TRUE(EndsWith(text, stateTail(printed))) << text;
    EXPECT_EQ(text.find("THE SOLUTION IS DUBIOUS\nsince some"), std::string::npos);
  }

  // No double squares to 2: the nearest ones leave 2 -/+ 2^-51.
  QorVector x0 = Vec({1, 0});
  QorNonLinearSystem solver(x0, ScaledSquareRoot);
  const double closest = std::ldexp(1e13, -51);
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(solver(10000), 7);
    QorVector x = solver.GetX(), f(2);
    ScaledSquareRoot(x, f);
    EXPECT_EQ(LargestResidual(f), closest);
    TakeOutput();
    solver.QorPrint();
    EXPECT_TRUE(EndsWith(TakeOutput(), stateTail(7) + DubiousLine(closest)));
  }

  // The problem-object form prints the same line before the problem's own print-out.
  class ScaledSquareRootObject : public QorMyNonLinearSystemObject {
   public:
    void QorPrint() override {}
    void Jacobian(QorVector &, QorMatrix &) override {}
    void System(QorVector &x, QorVector &f) override { ScaledSquareRoot(x, f); }
  } problem;
  QorNonLinearSystemObject object(x0, &problem);
  EXPECT_EQ(object(10000), 7);
  TakeOutput();
  object.QorPrint();
  EXPECT_TRUE(EndsWith(TakeOutput(), stateTail(7) + DubiousLine(closest) + "\n\n\n"));
}

}  // namespace
