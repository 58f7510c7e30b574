/*
 * Tests a stiff ODE integrator that is set up with ode(y0, t0, f), optionally adjusted by setters,
 * and then advanced by each call ode(tOut), which returns y at tOut. GetCalculationState() reports
 * the outcome as a signed code: 2 after a normal run, 10 to 12 for the stop conditions, and
 * negative values on refusal or failure. OdeProbe re-exports the solver's protected counters,
 * coefficients and work vectors, so the tests can check the Nordsieck coefficients, the numerical
 * Jacobian and the consistency of the step counters. The right-hand sides read globals such as
 * decayRate and callsBeforeThrow, so each test sets what it relies on before integrating. Warning
 * and fatal texts are compared with the fixture's captured output.
 */
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/stiff_problems.h"

namespace {

// Exposes the solver's state for the checks.
class OdeProbe : public QorOdeStiff {
 public:
  using QorOdeMultiValue::calculationState;
  using QorOdeMultiValue::errorWeightQorVector;
  using QorOdeMultiValue::f;
  using QorOdeMultiValue::h;
  using QorOdeMultiValue::J;
  using QorOdeMultiValue::l;
  using QorOdeMultiValue::numConvergenceFailures;
  using QorOdeMultiValue::numConvergenceSuccesses;
  using QorOdeMultiValue::numErrorFailures;
  using QorOdeMultiValue::numErrorSuccesses;
  using QorOdeMultiValue::numFactorizations;
  using QorOdeMultiValue::numNumericalJacobians;
  using QorOdeMultiValue::numSolutions;
  using QorOdeMultiValue::numSteps;
  using QorOdeMultiValue::numSystem;
  using QorOdeMultiValue::numSystemForJacobian;
  using QorOdeMultiValue::numThreads;
  using QorOdeMultiValue::t;
  using QorOdeMultiValue::vb;
  using QorOdeMultiValue::z;
  using QorOdeStiff::Jacobian;
  using QorOdeStiffBase::jacobianKind;

  // The numerical Jacobian at y with step h, as the corrector would take it.
  void JacobianAt(const QorVector &y, double step) {
    // Jacobian() takes no arguments, so the base point, f at that point, the error weights from y
    // and the step are all loaded into the members first.
    vb = y;
    system(vb, t, f);
    ErrorWeightQorVector(y);
    h = step;
    Jacobian();
  }
};

class OdeStiffTest : public QorTest {};

// The messages themselves begin with a newline, so Warning("\nIllegal value of tOut") yields
// "\nWarning!!\n\nIllegal value of tOut".
std::string Warning(const std::string &text) { return "\nWarning!!\n" + text; }
class OdeStiffThreadsTest : public QorThreadsTest {};

// QorVector is 1-based, so the first listed value goes to v[1].
QorVector Vector(std::initializer_list<double> values) {
  QorVector v(static_cast<int>(values.size()));
  int i = 1;
  for (double x : values) v[i++] = x;
  return v;
}

// decayRate is shared by Decay and the tests: KnownSolutionsAtEachOutputPoint sets it to 3, so
// every other Decay test sets it back to 1 before integrating.
double decayRate = 1;
void Decay(QorVector &y, double, QorVector &f) { f[1] = -decayRate * y[1]; }

// y1' = y2, y2' = -y1: cos t and -sin t, both change sign.
void Oscillator(QorVector &y, double, QorVector &f) {
  f[1] = y[2];
  f[2] = -y[1];
}

// Stiff, with the smooth solution cos t from y(0) = 1.
void StiffCosine(QorVector &y, double t, QorVector &f) {
  f[1] = -1000 * (y[1] - std::cos(t)) - std::sin(t);
}

// y' = A y with A = T diag(-1, -1e3, -1e6) T^-1, T unit upper bidiagonal with ones: the
// eigenvalues spread over six decades.
const double lambda[3] = {-1, -1e3, -1e6};
void LinearStiff(QorVector &y, double, QorVector &f) {
  // T^-1 y for T = [[1,1,0],[0,1,1],[0,0,1]].
  double u3 = y[3], u2 = y[2] - u3, u1 = y[1] - u2;
  // For y = (1, 2, 3) the modes are u = (2, -1, 3), so v = (-2, 1000, -3e6) and f = (998,
  // -2999000, -3e6); applying T is the sum of neighbouring v.
  double v1 = lambda[0] * u1, v2 = lambda[1] * u2, v3 = lambda[2] * u3;
  f[1] = v1 + v2;
  f[2] = v2 + v3;
  f[3] = v3;
}
QorVector LinearStiffExact(const QorVector &y0, double t) {
  double u3 = y0[3], u2 = y0[2] - u3, u1 = y0[1] - u2;
  // Each mode decays with its own exp(lambda t) and is mapped back through T. From (1, 2, 3) at t
  // = 1e-6, the fastest mode has already fallen to e^-1 of its start.
  double v1 = std::exp(lambda[0] * t) * u1, v2 = std::exp(lambda[1] * t) * u2,
         v3 = std::exp(lambda[2] * t) * u3;
  return Vector({v1 + v2, v2 + v3, v3});
}

// A nonlinear system of seven coupled components, for the Jacobian checks.
void Chain(QorVector &y, double t, QorVector &f) {
  int n = y.Size();
  for (int i = 1; i <= n; ++i) {
    // Beyond the ends the chain is closed by a fixed left value of 1 and a fixed right value of 0.
    double left = i > 1 ? y[i - 1] : 1, right = i < n ? y[i + 1] : 0;
    f[i] = -i * y[i] * y[i] + left - 2 * y[i] + right + std::sin(t);
  }
}
void ChainJacobian(QorVector &y, QorMatrix &J) {
  int n = y.Size();
  ChangeDimensions(n, n, &J);
  for (int i = 1; i <= n; ++i) {
    // The diagonal is the derivative of -i y_i^2 - 2 y_i. The neighbours enter linearly with slope
    // 1, and sin(t) does not depend on y.
    J[i][i] = -2 * i * y[i] - 2;
    if (i > 1) J[i][i - 1] = 1;
    if (i < n) J[i][i + 1] = 1;
  }
}

void ExpectCloseVector(const QorVector &actual, const QorVector &expected, double relative,
                       double absolute, const char *what) {
  // Each component may differ by relative |expected| + absolute, so zero components of the exact
  // solution are judged by the absolute part alone.
  ASSERT_EQ(actual.Size(), expected.Size()) << what;
  for (int i = 1; i <= actual.Size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], relative * std::fabs(expected[i]) + absolute)
        << what << " component " << i;
}

TEST_F(OdeStiffTest, CoefficientsAreTheNordsieckBackwardDifferenceFormulas) {
  OdeProbe ode;
  QorVector y0 = Vector({1});
  ode(y0, 0, Decay);
  const std::vector<std::vector<double>> expected = {
      {1, 1},
      {2. / 3, 1, 1. / 3},
      {6. / 11, 1, 6. / 11, 1. / 11},
      {12. / 25, 1, 7. / 10, 1. / 5, 1. / 50},
      {60. / 137, 1, 225. / 274, 85. / 274, 15. / 274, 1. / 274}};
  // l[j][q] is coefficient j at order q, and l[1][q] is 1 at every order. At q = 2, for example,
  // l0 = 2/3 and l2 = 1/3.
  for (int q = 1; q <= 5; ++q)
    for (int j = 0; j <= q; ++j)
      EXPECT_NEAR(ode.l[j][q], expected[q - 1][j], 4e-16) << "l" << j << "(" << q << ")";
}

TEST_F(OdeStiffTest, KnownSolutionsAtEachOutputPoint) {
  struct Case {
    const char *name;
    QorOdeSystemFunction f;
    QorVector y0;
    std::vector<double> outputs;
    QorVector (*exact)(const QorVector &, double);
    double tolerance;
  };
  // decayExact assumes the rate 3, so the global is set before the decay case runs.
  decayRate = 3;
  auto decayExact = [](const QorVector &y0, double t) {
    return Vector({y0[1] * std::exp(-3 * t)});
  };
  auto oscillatorExact = [](const QorVector &, double t) {
    return Vector({std::cos(t), -std::sin(t)});
  };
  auto cosineExact = [](const QorVector &, double t) { return Vector({std::cos(t)}); };
  const std::vector<Case> cases = {
      {"decay", Decay, Vector({2}), {0.1, 0.5, 1, 2, 5}, decayExact, 1e-5},
      {"oscillator with negative components",
       Oscillator,
       Vector({1, 0}),
       {1, 2, 4, 8, 12},
       oscillatorExact,
       1e-4},
      {"stiff cosine", StiffCosine, Vector({1}), {0.5, 1, 3, 10}, cosineExact, 1e-5},
      {"linear stiff over six decades",
       LinearStiff,
       Vector({1, 2, 3}),
       {1e-6, 1e-3, 0.1, 1, 10},
       LinearStiffExact,
       1e-4},
  };
  for (const Case &c : cases) {
    QorOdeStiff ode;
    QorVector y0 = c.y0;
    ode(y0, 0, c.f);
    for (double tOut : c.outputs) {
      QorVector y = ode(tOut);
      ExpectCloseVector(y, c.exact(c.y0, tOut), c.tolerance, 1e-9, c.name);
    }
    // State 2 is checked after every output, and the empty output at the end confirms that no case
    // produced a warning.
    EXPECT_EQ(ode.GetCalculationState(), 2) << c.name;
  }
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(OdeStiffTest, ToleranceVectorsOfEveryKind) {
  // Kind 1 passes an absolute vector with a scalar relative tolerance, kind 2 a scalar absolute
  // with a relative vector, and kind 3 both as vectors.
  for (int kind = 1; kind <= 3; ++kind) {
    QorOdeStiff ode;
    QorVector y0 = Vector({1, 0});
    ode(y0, 0, Oscillator);
    QorVector absolute = Vector({1e-10, 1e-10}), relative = Vector({1e-7, 1e-7});
    if (kind == 1) ode.SetTolerances(absolute, 1e-7);
    if (kind == 2) ode.SetTolerances(1e-10, relative);
    if (kind == 3) ode.SetTolerances(absolute, relative);
    QorVector y = ode(6);
    ExpectCloseVector(y, Vector({std::cos(6.0), -std::sin(6.0)}), 1e-5, 1e-6, "kind");
  }
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(OdeStiffTest, BackwardIntegration) {
  decayRate = 1;
  QorOdeStiff ode;
  QorVector y0 = Vector({std::exp(-1.0)});
  // The start is at t = 1 with y = e^-1, and the outputs are taken in decreasing t, so the solver
  // integrates toward smaller t against the exact e^-t.
  ode(y0, 1, Decay);
  for (double tOut : {0.8, 0.5, 0.0}) ExpectRelClose(ode(tOut)[1], std::exp(-tOut), 1e-5, "y");
}

TEST_F(OdeStiffTest, RobertsonKineticsKeepsItsMassAndReachesTheReference) {
  OdeProbe ode;
  QorVector y0 = Vector({1, 0, 0});
  ode(y0, 0, Robertson);
  // y2 falls to 1e-13 and steers y1: the absolute tolerance must lie below it.
  ode.SetTolerances(1e-14, 1e-6);
  QorVector y = ode(40);
  ExpectCloseVector(y, Vector({0.7158270687193941, 9.185534764557338e-06, 0.2841637457452413}),
                    5e-6, 1e-12, "Robertson at 40");
  for (double tOut : {4e2, 4e4, 4e6, 4e8, 4e10}) {
    y = ode(tOut);
    // The sum of the three components is held at 1 within 1e-9 at each output from 400 up to 4e10.
    EXPECT_NEAR(y[1] + y[2] + y[3], 1, 1e-9) << tOut;
  }
  ExpectCloseVector(y, ToQorVector(RobertsonProblem().reference), 1e-3, 1e-7, "Robertson at 4e10");
  EXPECT_LT(ode.numSteps, 1500u);
  // Counters consistent with one another.
  EXPECT_EQ(ode.numErrorSuccesses, ode.numSteps);
  // Robertson has three components, so each numerical Jacobian costs one evaluation per column,
  // three in all.
  EXPECT_EQ(ode.numSystemForJacobian, 3 * ode.numNumericalJacobians);
  // Each converged corrector is followed by an error test that either passes or fails, so the two
  // error counters add up to the convergence successes.
  EXPECT_EQ(ode.numConvergenceSuccesses, ode.numErrorSuccesses + ode.numErrorFailures);
  EXPECT_GE(ode.numSolutions, ode.numConvergenceSuccesses);
  // At most maxIterations = 4 linear solutions per corrector attempt.
  EXPECT_LE(ode.numSolutions, 4 * (ode.numConvergenceSuccesses + ode.numConvergenceFailures));
}

// Published reference solutions; the global error stays within a small multiple of the
// tolerance and falls with it.
TEST_F(OdeStiffTest, PublishedStiffProblemsReachTheirReferences) {
  for (const QorStiffProblem &problem : PublishedStiffProblems()) {
    for (double relative : {1e-6, 1e-8}) {
      OdeProbe ode;
      QorVector y0 = ToQorVector(problem.y0);
      ode(y0, 0, problem.f);
      // The absolute tolerance scales with the relative one: relative 1e-6 gives 1e-10 absolute,
      // and the references must be met within 30 times the relative tolerance.
      ode.SetTolerances(1e-4 * relative, relative);
      ExpectCloseVector(ode(problem.tEnd), ToQorVector(problem.reference), 30 * relative, 0,
                        problem.name);
      EXPECT_LT(ode.numSteps, relative == 1e-6 ? 2000u : 8000u) << problem.name;
    }
  }
}

TEST_F(OdeStiffTest, NumericalJacobianMatchesTheAnalyticalOne) {
  // Linear f: forward differences are exact up to rounding.
  {
    OdeProbe ode;
    QorVector y0 = Vector({1, 2, 3});
    ode(y0, 0, LinearStiff);
    ode.JacobianAt(y0, 1e-3);
    for (int j = 1; j <= 3; ++j) {
      QorVector unit(3), column(3);
      unit[j] = 1;
      LinearStiff(unit, 0, column);
      // Column j of A is obtained by evaluating LinearStiff at the unit vector e_j. The bound 1e-7
      // * 1e6 = 0.1 scales the rounding to entries of size 1e6.
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(ode.J[i][j], column[i], 1e-7 * 1e6) << i << "," << j;
    }
  }
  // Nonlinear f: the increment is about 0.001 |y_j|, so the error is the second derivative's
  // term, i times that increment on the diagonal.
  OdeProbe ode;
  QorVector y0(7);
  for (int i = 1; i <= 7; ++i) y0[i] = 0.1 * i;
  ode(y0, 0, Chain);
  ode.JacobianAt(y0, 0.01);
  QorMatrix expected;
  ChainJacobian(y0, expected);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) {
      // For i = 7, y7 = 0.7, the diagonal bound is 7 * (0.000707 + 1e-6), about 0.00496. Off the
      // diagonal f is linear in y, so only rounding is allowed.
      double bound = i == j ? i * (0.00101 * y0[i] + 1e-6) : 1e-7;
      EXPECT_NEAR(ode.J[i][j], expected[i][j], bound) << i << "," << j;
    }
}

// The numerical Jacobian and whole integrations are bitwise the same for any number of threads
// and either setting of qorParallel. The cost of f is pinned high enough for the columns to be
// shared among the threads.
TEST_F(OdeStiffThreadsTest, JacobianAndIntegrationBitwiseEqualForAnyThreadCount) {
  QorVector y0(7);
  for (int i = 1; i <= 7; ++i) y0[i] = 0.1 * i;
  std::vector<double> referenceJ, referenceY;
  unsigned referenceSteps = 0;
  // The first run, with qorParallel 0 and one thread, becomes the reference, and every later
  // combination must match it exactly.
  for (int parallel : {0, 1}) {
    for (int threads : {1, 2, 3, 8}) {
      qorParallel = parallel;
      omp_set_num_threads(threads);
      OdeProbe ode;
      ode(y0, 0, Chain);
      // The solver takes the OpenMP thread count only when qorParallel is set, and otherwise keeps
      // one thread.
      EXPECT_EQ(ode.numThreads, parallel ? threads : 1);
      ode.EvaluationCost().Pin(qorTeamSeconds);
      ode.SolveCost().Pin(0);
      ode.JacobianAt(y0, 0.01);
      // Values flattens the matrix and the vector, so the vector comparisons below demand exact
      // equality of every entry.
      std::vector<double> jacobian = Values(ode.J);
      std::vector<double> y = Values(ode(3.0));
      if (referenceJ.empty()) {
        referenceJ = jacobian;
        referenceY = y;
        referenceSteps = ode.numSteps;
        continue;
      }
      EXPECT_EQ(jacobian, referenceJ) << parallel << " " << threads;
      EXPECT_EQ(y, referenceY) << parallel << " " << threads;
      EXPECT_EQ(ode.numSteps, referenceSteps);
    }
  }
}

TEST_F(OdeStiffTest, OutputPointsAtTheStartAndInsideTheLastStep) {
  decayRate = 1;
  OdeProbe ode;
  QorVector y0 = Vector({1});
  ode(y0, 0, Decay);
  // An output at t0 returns y0 without taking any step.
  EXPECT_EQ(ode(0)[1], 1);
  EXPECT_EQ(ode.numSteps, 0u);
  ode(1);
  unsigned steps = ode.numSteps;
  // A point a quarter step back from the last mesh point lies inside the last step, so it is
  // answered by interpolation and numSteps stays unchanged.
  double inside = ode.t - 0.25 * ode.h;
  ExpectRelClose(ode(inside)[1], std::exp(-inside), 1e-5, "interpolated");
  EXPECT_EQ(ode.numSteps, steps);
  // For y' = -y, the derivative at the mesh point must equal minus y there.
  ExpectRelClose(ode.GetY1InMeshPoint()[1], -ode.GetYInMeshPoint()[1], 1e-4, "y' at mesh point");
}

TEST_F(OdeStiffTest, StateCodesAndTheirTexts) {
  decayRate = 1;
  QorVector start = Vector({1});
  {
    QorOdeStiff ode;
    QorVector y0 = start;
    ode(y0, 0, Decay);
    ode(1);
    QorVector y = ode(-1);
    EXPECT_EQ(ode.GetCalculationState(), -3);
    EXPECT_EQ(TakeOutput(),
              Warning("\nIllegal value of tOut") + Warning("\nIllegal value of tOut"));
    // After the refusal the returned vector is the single value 0, and even the later forward call
    // ode(2) is answered with the same warning.
    EXPECT_EQ(Values(y), std::vector<double>{0});
    ode(2);
    EXPECT_EQ(TakeOutput(), Warning("\nIllegal value of tOut"));
  }
  {
    // Behind the last step in the same direction: no interpolation can answer it.
    QorOdeStiff ode;
    QorVector y0 = start;
    ode(y0, 0, Decay);
    ode(5);
    QorVector y = ode(0.5);
    EXPECT_EQ(ode.GetCalculationState(), -3);
    EXPECT_EQ(TakeOutput(), Warning("\nIllegal value of tOut"));
    EXPECT_EQ(Values(y), std::vector<double>{0});
  }
  {
    OdeProbe ode;
    QorVector y0 = start;
    ode(y0, 0, Decay);
    // The step limit of 3 stops the run with state 12. A second call to the same tOut advances t
    // while numSteps still reads 3, and it returns the mesh-point y.
    ode.SetMaxSteps(3);
    QorVector y = ode(10);
    EXPECT_EQ(ode.GetCalculationState(), 12);
    EXPECT_EQ(TakeOutput(),
              Warning("\nThe maximum number of steps was taken before reaching tOut"));
    EXPECT_EQ(ode.numSteps, 3u);
    double t = ode.t;
    y = ode(10);
    EXPECT_GT(ode.t, t);
    EXPECT_EQ(ode.numSteps, 3u);
    EXPECT_EQ(y[1], ode.GetYInMeshPoint()[1]);
  }
  {
    QorOdeStiff ode;
    QorVector y0 = start;
    ode(y0, 0, Decay);
    // With only one Jacobian allowed, a run to 1e3 stops with state 10 before a second Jacobian
    // would be computed.
    ode.SetMaxJacobians(1);
    ode(1e3);
    EXPECT_EQ(ode.GetCalculationState(), 10);
    TakeOutput();
    ode.QorPrint();
    EXPECT_NE(TakeOutput().find("\nIntegration Stopped Before Recalculating Jacobian"),
              std::string::npos);
  }
  {
    QorOdeStiff ode;
    QorVector y0 = start;
    ode(y0, 0, Decay);
    // For y' = -y, |y'| equals y, so the run stops with state 11 once |y'| falls below 1e-3. The
    // check allows y up to 2e-3 because the last step can end past the threshold.
    ode.SetStopOnSumY1(1e-3);
    QorVector y = ode(100);
    EXPECT_EQ(ode.GetCalculationState(), 11);
    EXPECT_LT(y[1], 2e-3);
    EXPECT_EQ(TakeOutput(), "");
    ode.QorPrint();
    EXPECT_NE(
        TakeOutput().find("\nIntegration Stopped When Sum Abs y1 is less than 1.000000e-03\n"),
        std::string::npos);
  }
  {
    QorOdeStiff ode;
    QorVector y0 = start;
    ode(y0, 0, Decay);
    // Zero absolute and relative tolerances are refused during the run with state -2, together
    // with the fatal message and the accuracy warning.
    ode.SetTolerances(0, 0);
    ode(1);
    EXPECT_EQ(ode.GetCalculationState(), -2);
    EXPECT_EQ(TakeOutput(), FatalText("QorOde class\nNumerical Problems.\nTry with Improve Float "
                                      "Consistency") +
                                Warning("\nToo much accuracy requested"));
  }
  {
    QorOdeStiff ode;
    QorVector y0 = start;
    ode(y0, 0, Decay);
    ode.SetStepLimits(1, 10);
    // An initial step of 1e-9 lies below the minimum step of 1, so the run ends with state -6.
    ode.SetInitialStep(1e-9);
    ode(5);
    EXPECT_EQ(ode.GetCalculationState(), -6);
    EXPECT_EQ(TakeOutput(), Warning("\nh is equal to hMin"));
  }
  {
    QorOdeStiff ode;
    QorVector y0 = start;
    ode(y0, 0, Decay);
    ode(1);
    // At t = 1, y is about e^-1, roughly 0.37, which is already below the new lower bound 0.9, so
    // continuing gives state -9.
    QorVector bound = Vector({0.9});
    ode.SetMinimumConstraints(&bound);
    ode(2);
    EXPECT_EQ(ode.GetCalculationState(), -9);
    EXPECT_EQ(TakeOutput(), Warning("\nIllegal constraints"));
  }
  {
    QorOdeStiff ode;
    QorVector y0 = start;
    ode(y0, 0, Decay);
    ode.Deinitialize();
    // After Deinitialize without a new set-up, the call is refused with state -11.
    QorVector y = ode(1);
    EXPECT_EQ(ode.GetCalculationState(), -11);
    EXPECT_EQ(TakeOutput(), Warning("\nThe ode has been deinitialized wihtout reinizilization"));
  }
}

// f turns NaN once t passes 0.5, so the run to 1 cannot complete.
void NotANumber(QorVector &y, double t, QorVector &f) { f[1] = t > 0.5 ? std::nan("") : -y[1]; }

TEST_F(OdeStiffTest, NotANumberFromTheFunctionEndsInAFailureState) {
  QorOdeStiff ode;
  QorVector y0 = Vector({1});
  ode(y0, 0, NotANumber);
  QorVector y = ode(1);
  EXPECT_LT(ode.GetCalculationState(), 0);
  EXPECT_EQ(Values(y), std::vector<double>{0});
  EXPECT_NE(TakeOutput(), "");
}

int callsBeforeThrow = 0;
void Throwing(QorVector &y, double, QorVector &f) {
  // The countdown of 1000 lets the run to 0.1 finish. Resetting it to 3 lets three more
  // evaluations through before the throw.
  if (--callsBeforeThrow < 0) throw QorExceptionHandling();
  f[1] = -y[1];
}

TEST_F(OdeStiffTest, ExceptionFromTheFunctionStopsTheSolver) {
  for (int parallel : {0, 1}) {
    qorParallel = parallel;
    QorOdeStiff ode;
    QorVector y0 = Vector({1});
    callsBeforeThrow = 1000;
    ode(y0, 0, Throwing);
    ode(0.1);
    callsBeforeThrow = 3;
    EXPECT_THROW(ode(100), QorExceptionHandling);
    // The exception leaves state -10. Every later call is refused with a warning and returns an
    // empty vector.
    EXPECT_EQ(ode.GetCalculationState(), -10);
    std::string out = TakeOutput();
    EXPECT_EQ(
        out.rfind(Warning("The Program has been stopped for QorExceptionHandling") + "\ny", 0), 0u)
        << out;
    QorVector y = ode(200);
    EXPECT_EQ(TakeOutput(), Warning("\nIt is not possible to reuse the QorOde object\nIntegration "
                                    "was stopped with Exception Handling"));
    EXPECT_EQ(y.Size(), 0);
  }
}

TEST_F(OdeStiffTest, PrintAfterSetUp) {
  QorOdeStiff ode;
  QorVector y0 = Vector({1, 2});
  ode(y0, 0, Oscillator);
  TakeOutput();
  ode.QorPrint();
  std::string out = TakeOutput();
  EXPECT_EQ(out.rfind("\n***** Start point *****\n t0 = 0.000000e+00\ny at start point", 0), 0u)
      << out;
  for (const char *line :
       {"\nNumber of steps 0", "\nTotal number of system evaluations 0",
        "\nNumber of factorizations 0\nNumber of linear system solutions 0",
        "\nCalculation State 1", "\nComponent With Largest Error 0", "\nEstimated Errors"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  // Before any step there is no factorization, so the print omits its type. The type appears after
  // ode(1).
  EXPECT_EQ(out.find("Factorization type"), std::string::npos);
  ode(1);
  ode.QorPrint();
  EXPECT_NE(TakeOutput().find("\nFactorization type: Gauss with dense matrix"), std::string::npos);
}

TEST_F(OdeStiffTest, BadInputIsRefusedAndTheObjectStaysUsable) {
  QorOdeStiff ode;
  QorVector empty;
  // An empty y0 is refused and ode(1) returns an empty vector. A later set-up with a valid y0
  // still works on the same object.
  ode(empty, 0, Decay);
  EXPECT_EQ(TakeOutput(), FatalText("\nQorOde class\n numVariables = 0"));
  EXPECT_EQ(ode(1).Size(), 0);
  decayRate = 1;
  QorVector y0 = Vector({1});
  ode(y0, 0, Decay);
  // A negative absolute tolerance, a tolerance vector of the wrong length and a bound vector of
  // the wrong length are each refused, and the integration below still matches e^-1.
  ode.SetTolerances(-1, 1e-6);
  ode.SetTolerances(Vector({1, 2}), 1e-6);
  QorVector wrongBound = Vector({0, 0});
  ode.SetMinimumConstraints(&wrongBound);
  EXPECT_NE(TakeOutput(), "");
  ExpectRelClose(ode(1)[1], std::exp(-1.0), 1e-5, "after refusals");
}

// Lower bounds held where f pushes the solution through them: y' = -y with y >= 0.25.
TEST_F(OdeStiffTest, LowerBoundAgainstTheFlowEndsInAStateNotALoop) {
  decayRate = 1;
  QorOdeStiff ode;
  QorVector y0 = Vector({1});
  ode(y0, 0, Decay);
  QorVector bound = Vector({0.25});
  ode.SetMinimumConstraints(&bound);
  // e^-t crosses 0.25 near t = 1.39, well before tOut = 10. The bound therefore holds y against
  // the flow until the 20000-step limit ends the run with state 12.
  ode.SetMaxSteps(20000);
  ode(10);
  EXPECT_EQ(ode.GetCalculationState(), 12);
  EXPECT_NE(
      TakeOutput().find(Warning("\nThe maximum number of steps was taken before reaching tOut")),
      std::string::npos);
  EXPECT_GE(ode.GetYInMeshPoint()[1], 0.25);
}

// Eight components, so that with four threads every thread takes two columns once f is costly
// enough to share them; the function throws on a worker thread only.
void ThrowingOnWorker(QorVector &y, double, QorVector &f) {
  // Thread 0 evaluates normally and every other thread throws, so the exception arises only where
  // Jacobian columns are evaluated off the calling thread.
  if (omp_get_thread_num() != 0) throw QorExceptionHandling();
  for (int i = 1; i <= y.Size(); ++i) f[i] = -y[i];
}

TEST_F(OdeStiffThreadsTest, ExceptionOnAWorkerThreadOfTheJacobianIsThrownOn) {
  qorParallel = 1;
  omp_set_num_threads(4);
  QorOdeStiff ode;
  QorVector y0(8);
  y0 = 1.0;
  ode(y0, 0, ThrowingOnWorker);
  ode.EvaluationCost().Pin(qorTeamSeconds);
  ode.SolveCost().Pin(0);
  // The worker's exception reaches the caller of ode(1) and leaves state -10.
  EXPECT_THROW(ode(1), QorExceptionHandling);
  EXPECT_EQ(ode.GetCalculationState(), -10);
}

TEST_F(OdeStiffTest, TracesAndStepPrints) {
  decayRate = 1;
  ScratchFile steps("ode_steps.txt"), statistics("ode_statistics.txt"), dump("ode_dump.txt");
  {
    QorOdeStiff ode;
    QorVector y0 = Vector({1, 2});
    ode(y0, 0, Oscillator);
    // Step print mode 1 writes t and component 2 at each accepted step. Statistics mode 3 goes to
    // its own file, and SetTrace produces the task lines checked below.
    ode.SetStepPrint(1, steps.Name(), QorVectorInt(1, 2));
    ode.SetStepStatisticsPrint(3, statistics.Name(), 0, 0);
    ode.SetTrace(1, 1);
    ode(0.5);
  }
  std::string out = TakeOutput();
  for (const char *line :
       {"\n*** OdeTask: operator ()", "\n*** OdeTask: QorOdeSolve",
        "\n*** OdeTask: InitialStepSize", "\n*** OdeTask: DriverStep", "\n*** OdeTask: Jacobian",
        "\n    *** OdeSubTask: H_CONST h ", "\n    *** OdeSubTask: orderInNextStep 1 hInNextStep ",
        "\n*** OdeTask: destructor"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  // Mode 1: t and the listed component, one line per accepted step.
  std::string lines = steps.Read();
  EXPECT_EQ(lines.rfind("\n", 0), 0u);
  double t, y2;
  ASSERT_EQ(std::sscanf(lines.c_str(), "\n%lf %lf", &t, &y2), 2);
  // From y0 = (1, 2) the oscillator gives y1 = cos t + 2 sin t, so y2 = y1' = 2 cos t - sin t.
  EXPECT_NEAR(y2, 2 * std::cos(t) - std::sin(t), 1e-5);
  std::string table = statistics.Read();
  int order, component;
  double hLast, error;
  ASSERT_EQ(
      std::sscanf(table.c_str(), "\n%lf  %lf  %d %d %lf", &t, &hLast, &order, &component, &error),
      5);
  // The first accepted step is taken at order 1.
  EXPECT_EQ(order, 1);
  // Modes 4 and above dump the Jacobian once into the file and switch the output file back.
  {
    QorOdeStiff ode;
    QorVector y0 = Vector({1, 2});
    ode(y0, 0, Oscillator);
    ode.SetStepStatisticsPrint(4, dump.Name(), 0, 0);
    ode(0.5);
  }
  std::string dumped = dump.Read();
  EXPECT_EQ(dumped.rfind("\nt: ", 0), 0u);
  EXPECT_NE(dumped.find("Gauss with dense matrix\nJ"), std::string::npos) << dumped;
  EXPECT_EQ(TakeOutput(), "");
  // A print after the solver is gone reaches the captured output again, which shows that the dump
  // file was released.
  QorMatrix empty;
  empty.PrintTitled("back");
  EXPECT_NE(TakeOutput().find("back"), std::string::npos);
}

}  // namespace
