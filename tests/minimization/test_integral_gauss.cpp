/*
 * Tests an adaptive integrator of one-variable functions that evaluates the integrand 15 times per
 * subinterval, so each call count is checked as a multiple of 15. The free integrands share the
 * atomic counter `calls` and read the globals `degree` and `throwAbove`, which the fixture resets
 * before each test. Tests set `qorParallel` to choose serial or shared node evaluation. They also
 * cover the call and width limits and their printed warnings, reversed and empty intervals,
 * exceptions and the printout.
 */
#include <omp.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "support/qor_test.h"

namespace {

// Atomic because in parallel runs several threads call the integrand at once; a plain int could
// lose increments and break the equality with `GetFunctionCalls()`.
std::atomic<int> calls{0};
int degree = 0;
// So large that `Throwing` never throws unless a test lowers it.
double throwAbove = 1e300;

// t raised to the global `degree`; degree 0 gives 1 for any t.
double Monomial(double t) {
  ++calls;
  double p = 1;
  for (int k = 0; k < degree; ++k) p *= t;
  return p;
}
double Sine(double t) {
  ++calls;
  return std::sin(t);
}
double Exponential(double t) {
  ++calls;
  return std::exp(t);
}
double Lorentz(double t) {
  ++calls;
  return 1 / (1 + t * t);
}
double SquareRoot(double t) {
  ++calls;
  return std::sqrt(t);
}
// Height 1e4 at 0 and width about 1e-2: the antiderivative is 100 atan(100 t), so the integral
// over [-1, 1] is 200 atan(100).
double Peak(double t) {
  ++calls;
  return 1 / (1e-4 + t * t);
}
double Step(double t) {
  ++calls;
  return t < 0.3 ? 0.0 : 1.0;
}
// NaN for every t above 0.5, so no subinterval reaching past 0.5 can meet the tolerance.
double NotANumber(double t) {
  ++calls;
  return t > 0.5 ? std::numeric_limits<double>::quiet_NaN() : t;
}
double Throwing(double t) {
  ++calls;
  if (t > throwAbove) throw QorExceptionHandling();
  return t;
}

bool Contains(const std::string &text, const std::string &fragment) {
  return text.find(fragment) != std::string::npos;
}

class IntegralGaussTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    calls = 0;
    throwAbove = 1e300;
  }
  void TearDown() override {
    // Restores the team size that the parallel test changes, so later tests do not inherit it.
    omp_set_num_threads(4);
    QorTest::TearDown();
  }
};

// The accuracy and limit tests run serially: the parallel nodes give the same bits (below),
// and a busy machine makes thousands of small parallel loops slow.
TEST_F(IntegralGaussTest, PolynomialsUpToDegreeThirteenTakeOneSubinterval) {
  qorParallel = 0;
  const double a = -0.5, b = 2;
  for (degree = 0; degree <= 13; ++degree) {
    calls = 0;
    QorIntegralGauss quadrature(Monomial, -1);
    // The integral of t^degree over [a, b]; for degree 0 it is 2 - (-0.5) = 2.5.
    double exact = (std::pow(b, degree + 1) - std::pow(a, degree + 1)) / (degree + 1);
    EXPECT_NEAR(quadrature(a, b), exact, 4e-15 * std::fabs(exact)) << "degree " << degree;
    EXPECT_EQ(quadrature.GetFunctionCalls(), 15) << "degree " << degree;
    EXPECT_EQ(calls, 15);
  }
}

TEST_F(IntegralGaussTest, SmoothPeakedAndSingularIntegrandsMeetTheTolerance) {
  qorParallel = 0;
  struct {
    const char *what;
    QorMonoFunction f;
    double a, b, exact;
  } cases[] = {
      {"sin on [0, pi]", Sine, 0, M_PI, 2},
      {"exp on [0, 1]", Exponential, 0, 1, std::exp(1.0) - 1},
      {"1/(1+t^2) on [0, 1]", Lorentz, 0, 1, M_PI / 4},
      {"sqrt on [0, 1]", SquareRoot, 0, 1, 2.0 / 3},
      {"peak on [-1, 1]", Peak, -1, 1, 200 * std::atan(100.0)},
      {"monomial 20 on [0, 1]", Monomial, 0, 1, 1.0 / 21},
      // The jump is closed in on down to the width limit, which is reported.
      {"step at 0.3 on [0, 1]", Step, 0, 1, 0.7},
  };
  degree = 20;
  for (const auto &c : cases) {
    QorIntegralGauss quadrature(c.f, -1);
    double value = quadrature(c.a, c.b);
    EXPECT_LE(std::fabs(value - c.exact), 1e-8 * std::fabs(c.exact)) << c.what << ": " << value;
    // Every subinterval costs exactly 15 evaluations, however many subintervals were needed.
    EXPECT_EQ(quadrature.GetFunctionCalls() % 15, 0) << c.what;
    std::string text = TakeOutput();
    if (c.f == Step)
      EXPECT_TRUE(Contains(text, "QorIntegralGauss class\nh is too small = ")) << text;
    else
      EXPECT_EQ(text, "") << c.what;
  }
}

TEST_F(IntegralGaussTest, EndsInEitherOrderRepeatsAndEmptyIntervals) {
  QorIntegralGauss quadrature(Exponential, -1);
  double forward = quadrature(1, 2);
  int used = quadrature.GetFunctionCalls();
  // The ends are put in order, so (2, 1) returns the same positive value as (1, 2), with no new
  // evaluations.
  EXPECT_EQ(quadrature(2, 1), forward);
  EXPECT_EQ(quadrature.GetFunctionCalls(), used);
  EXPECT_EQ(quadrature(3, 3), 0.0);
  EXPECT_EQ(quadrature.GetFunctionCalls(), used);
  // Calls on one object accumulate, and a later call's tolerance includes the magnitudes of
  // the earlier integrals: it needs fewer subintervals than on a fresh object.
  QorIntegralGauss fresh(Peak, -1);
  double alone = fresh(-0.9, 1);
  QorIntegralGauss earlier(Peak, -1);
  earlier(-1, 1);
  int before = earlier.GetFunctionCalls();
  double later = earlier(-0.9, 1);
  // The earlier integral over [-1, 1] enters the tolerance, so the second call on `earlier` needs
  // fewer new evaluations than `fresh` used.
  EXPECT_LT(earlier.GetFunctionCalls() - before, fresh.GetFunctionCalls());
  EXPECT_NEAR(later, alone, 1e-6 * alone);
}

TEST_F(IntegralGaussTest, TheCallLimitAndTheWidthLimitEndTheSubdivision) {
  qorParallel = 0;
  // A limit of 0 already refuses the first 15 calls, and the run ends with the fatal text checked
  // below.
  QorIntegralGauss limited(SquareRoot, 0);
  double value = limited(0, 1);
  std::string text = TakeOutput();
  // `rfind(..., 0) == 0` holds only when the output begins with the text.
  EXPECT_EQ(text.rfind(FatalText("\nThe number of iterations is\t15 > MAX"), 0), 0u) << text;
  EXPECT_LT(limited.GetFunctionCalls(), 15 * 200);
  EXPECT_NEAR(value, 2.0 / 3, 1e-2);

  // A value that is not a number is never accepted: the width limit ends each branch.
  QorIntegralGauss undefined(NotANumber, 3000);
  EXPECT_TRUE(std::isnan(undefined(0, 1)));
  EXPECT_LT(undefined.GetFunctionCalls(), 3000 + 15 * 200);
  text = Output();
  EXPECT_TRUE(Contains(text, "QorIntegralGauss class\nh is too small = "));
  EXPECT_TRUE(Contains(text, "\nThe number of iterations is\t"));
}

// The integrand's cost pinned high enough for the nodes to be shared among the threads.
TEST_F(IntegralGaussTest, ParallelNodesGiveTheSerialResultBitForBit) {
  // `SquareRoot`, `Peak` and `Step` force subdivision, so the shared evaluation is checked across
  // many subintervals.
  QorMonoFunction integrands[] = {Sine, SquareRoot, Peak, Step};
  for (QorMonoFunction f : integrands) {
    qorParallel = 0;
    QorIntegralGauss serial(f, -1);
    double expected = serial(0, 1.75);
    EXPECT_EQ(serial.GetThreads(), 1);
    qorParallel = 1;
    for (int threads : {1, 2, 3, 5}) {
      omp_set_num_threads(threads);
      QorIntegralGauss parallel(f, -1);
      parallel.EvaluationCost().Pin(qorTeamSeconds);
      double value = parallel(0, 1.75);
      // Compares the bits rather than using ==, so even a sign of zero or a last-digit difference
      // would fail.
      EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << threads;
      EXPECT_EQ(parallel.GetFunctionCalls(), serial.GetFunctionCalls());
      EXPECT_EQ(parallel.GetThreads(), threads);
    }
  }
}

TEST_F(IntegralGaussTest, AnExceptionFromTheIntegrandReachesTheCaller) {
  // Only nodes above 0.9 throw, and the interval [0, 1] always has some.
  throwAbove = 0.9;
  for (int parallel : {0, 1}) {
    qorParallel = parallel;
    QorIntegralGauss quadrature(Throwing, -1);
    // Pinned, as in the parallel test, so that with `qorParallel` 1 the nodes are evaluated on the
    // team.
    quadrature.EvaluationCost().Pin(qorTeamSeconds);
    EXPECT_THROW(quadrature(0, 1), QorExceptionHandling);
  }
}

TEST_F(IntegralGaussTest, PrintOut) {
  qorParallel = 0;
  degree = 2;
  QorIntegralGauss quadrature(Monomial, -1);
  // Reversed ends: the integral of t^2 over [0, 3] is 9, and the printout shows tA 0 and tB 3.
  double value = quadrature(3, 0);
  EXPECT_NEAR(value, 9, 4e-15 * 9);
  quadrature.QorPrint();
  char expected[300];
  std::snprintf(expected, sizeof expected,
                "\n\nQorIntegralGauss class\nThreads Number =  1"
                "\ntA =   0.00000000000000e+00\ntB =   3.00000000000000e+00"
                "\nFunction Calls =     15\nIntegral Value = %22.14e",
                value);
  EXPECT_EQ(Output(), expected);
  // With no integrand the call returns 0.
  QorIntegralGauss missing(nullptr, -1);
  EXPECT_EQ(missing(0, 1), 0.0);
}

}  // namespace
