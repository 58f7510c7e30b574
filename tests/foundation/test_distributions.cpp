/*
 * Tests the special functions and probability laws against long double references, closed forms,
 * symmetries and recurrences, and checks the text each bad call writes. Three helpers compute
 * references in long double: a sum of logarithms, the incomplete gamma series and the erf Taylor
 * series. Each test compares a Qor function to these within a stated tolerance. Output shows the
 * text the library has written, and the tests that expect no report require it to be empty.
 * TakeOutput is read after each reporting call, so each expected message is checked on its own.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class SpecialFunctionsTest : public QorTest {};

// Pi to long double precision, for ErfReference and the half-integer Gamma values.
const long double piL = 3.141592653589793238462643383279502884L;

// ln Gamma(n) = ln (n-1)! by summing logarithms in long double.
long double LogFactorialReference(int n) {
  long double sum = 0;
  // The sum from 2 to n gives ln n!, and 0 for n below 2; for example, n = 4 gives ln 2 + ln 3 +
  // ln 4 = ln 24. Callers therefore pass n - 1 to get ln Gamma(n).
  for (int k = 2; k <= n; k++) sum += std::log(static_cast<long double>(k));
  return sum;
}

// The series of the regularized lower incomplete gamma function, summed in long double until
// the terms no longer count.
long double LowerGammaReference(long double a, long double x) {
  // Term n is x^n / (a(a+1)...(a+n)); for a = 1 the sum is (e^x - 1)/x, and the prefactor turns it
  // into 1 - e^-x.
  long double term = 1 / a, sum = term;
  for (int n = 1; n < 100000 && term > sum * 1e-21L; n++) {
    term *= x / (a + n);
    sum += term;
  }
  // The prefactor x^a e^-x / Gamma(a) is taken through logarithms, so a = 30, x = 40 does not
  // overflow.
  return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// erf by its Taylor series in long double (|x| <= 3 keeps the cancellation harmless).
long double ErfReference(long double x) {
  long double term = x, sum = x;
  for (int n = 1; n < 200; n++) {
    // term holds (-1)^n x^(2n+1)/n!; at |x| = 3, 9^n/n! is negligible long before 200 terms.
    term *= -x * x / n;
    sum += term / (2 * n + 1);
  }
  return 2 / std::sqrt(piL) * sum;
}

// The six-term approximation is good to about 2e-10 relative to ln Gamma, absolute near its
// zeros at 1 and 2.
TEST_F(SpecialFunctionsTest, LogGammaMatchesFactorialsAndHalfIntegers) {
  for (int n = 1; n <= 170; n++) {
    const long double expected = LogFactorialReference(n - 1);
    // The tolerance is relative where |ln Gamma| exceeds 1 and absolute below that, because ln
    // Gamma(1) = ln Gamma(2) = 0.
    EXPECT_NEAR(QorLogGamma(n), static_cast<double>(expected),
                2e-10 * std::fmax(1.0, std::fabs(static_cast<double>(expected))))
        << n;
  }
  // Gamma(n + 1/2) = (2n)! sqrt(pi) / (4^n n!).
  for (int n = 0; n <= 60; n++) {
    // For n = 1: ln 2 + ln sqrt(pi) - ln 4 - ln 1 = ln(sqrt(pi)/2) = ln Gamma(3/2).
    const long double expected = LogFactorialReference(2 * n) + 0.5L * std::log(piL) -
                                 n * std::log(4.0L) - LogFactorialReference(n);
    EXPECT_NEAR(QorLogGamma(n + 0.5), static_cast<double>(expected),
                2e-10 * std::fmax(1.0, std::fabs(static_cast<double>(expected))))
        << n;
  }
}

TEST_F(SpecialFunctionsTest, LogGammaKeepsTheRecurrence) {
  // x grows by a factor of 1.37 from 0.3 to below 60, and each step checks ln Gamma(x+1) - ln
  // Gamma(x) = ln x.
  for (double x = 0.3; x < 60; x *= 1.37)
    EXPECT_NEAR(QorLogGamma(x + 1) - QorLogGamma(x), std::log(x), 5e-10) << x;
}

TEST_F(SpecialFunctionsTest, GammaFactorialsAndBinomials) {
  ExpectRelClose(QorGamma(5), 24, 1e-9, "Gamma(5)");
  ExpectRelClose(QorGamma(0.5), std::sqrt(M_PI), 1e-9, "Gamma(1/2)");
  EXPECT_NEAR(QorLogFactorial(5), std::log(120.0), 1e-9);
  // The second request is served by the cache and gives the same bits.
  EXPECT_EQ(QorLogFactorial(5), QorLogFactorial(5));
  EXPECT_EQ(QorLogFactorial(0), 0);
  EXPECT_EQ(QorLogFactorial(1), 0);
  for (int n : {50, 100, 101, 150})
    EXPECT_NEAR(QorLogFactorial(n), static_cast<double>(LogFactorialReference(n)),
                2e-10 * static_cast<double>(LogFactorialReference(n)))
        << n;
  EXPECT_EQ(QorBinomial(5, 2), 10);
  EXPECT_EQ(QorBinomial(10, 0), 1);
  // C(30,15) = 155117520 must come out exact, not merely close.
  EXPECT_EQ(QorBinomial(30, 15), 155117520);
  ExpectRelClose(QorBeta(2, 3), 1.0 / 12, 1e-9, "B(2,3)");
  EXPECT_EQ(QorUnbiasingFactor(1), 1);
  // c4(2) = sqrt(2/pi) and c4(3) = sqrt(pi)/2, so their inverses are the values checked here.
  ExpectRelClose(QorUnbiasingFactor(2), std::sqrt(M_PI / 2), 1e-9, "1/c4(2)");
  ExpectRelClose(QorUnbiasingFactor(3), 2 / std::sqrt(M_PI), 1e-9, "1/c4(3)");
  // None of the valid calls above may write a report.
  EXPECT_EQ(Output(), "");
}

TEST_F(SpecialFunctionsTest, IncompleteGammaAgainstLongDoubleSeries) {
  for (double a : {0.5, 1.0, 2.5, 5.0, 10.0, 30.0}) {
    for (double x : {0.01, 0.3, 1.0, 2.0, 4.5, 9.0, 15.0, 40.0}) {
      const double p = QorIncompleteGammaP(a, x), q = QorIncompleteGammaQ(a, x);
      const double expected = static_cast<double>(LowerGammaReference(a, x));
      // The expansions stop at a relative step of 3e-7: the smaller of P and Q carries it.
      EXPECT_NEAR(p, expected, 1e-6 * std::fmin(expected, 1 - expected) + 1e-15) << a << " " << x;
      // P and Q must complement each other to within rounding, whichever expansion each one used.
      EXPECT_NEAR(p + q, 1, 1e-15) << a << " " << x;
    }
  }
  for (double x : {0.1, 1.0, 3.0, 20.0})
    ExpectRelClose(QorIncompleteGammaQ(1, x), std::exp(-x), 1e-6, "Q(1,x) = exp(-x)");
  // At x = 0 the boundary values must be exact.
  EXPECT_EQ(QorIncompleteGammaP(2, 0), 0);
  EXPECT_EQ(QorIncompleteGammaQ(2, 0), 1);
  EXPECT_EQ(Output(), "");
}

TEST_F(SpecialFunctionsTest, ErrorFunctionAndNormalTail) {
  EXPECT_EQ(QorErf(0), 0);
  EXPECT_EQ(QorErfc(0), 1);
  EXPECT_EQ(QorNormalTailProbability(0), 0.5);
  // Steps of 0.125 are exact in binary, so x reaches 0 and 3 without drift.
  for (double x = -3; x <= 3; x += 0.125) {
    const long double erf = ErfReference(x);
    EXPECT_NEAR(QorErf(x), static_cast<double>(erf), 1e-6 * std::fabs(static_cast<double>(erf)))
        << x;
    // erfc comes from 1 - erf in long double; at x = 3 it is about 2e-5, so the relative bound is
    // tight.
    const double erfc = static_cast<double>(1 - erf);
    EXPECT_NEAR(QorErfc(x), erfc, 1e-6 * erfc) << x;
  }
  // 1.959963984540054 is the standard normal quantile with upper tail 0.025.
  EXPECT_NEAR(QorNormalTailProbability(1.959963984540054), 0.025, 1e-8);
  EXPECT_NEAR(QorNormalTailProbability(-1.959963984540054), 0.975, 1e-8);
}

TEST_F(SpecialFunctionsTest, IncompleteBetaClosedFormsAndSymmetry) {
  // The log-gamma of the prefactor limits agreement to about 1e-10.
  EXPECT_NEAR(QorIncompleteBeta(1, 1, 0.3), 0.3, 1e-9);
  for (double x : {0.0, 0.05, 0.3, 0.5, 0.77, 0.99, 1.0}) {
    for (double a : {0.5, 1.0, 3.0, 7.5}) {
      // With b = 1 the incomplete beta is x^a, and with a = 1 it is 1 - (1-x)^b.
      EXPECT_NEAR(QorIncompleteBeta(a, 1, x), std::pow(x, a), 1e-6) << a << " " << x;
      EXPECT_NEAR(QorIncompleteBeta(1, a, x), 1 - std::pow(1 - x, a), 1e-6) << a << " " << x;
      for (double b : {0.5, 2.0, 9.0})
        EXPECT_NEAR(QorIncompleteBeta(a, b, x), 1 - QorIncompleteBeta(b, a, 1 - x), 1e-6)
            << a << " " << b << " " << x;
    }
    // I_x(2,2) integrates 6t(1-t) to give 3x^2 - 2x^3.
    EXPECT_NEAR(QorIncompleteBeta(2, 2, x), 3 * x * x - 2 * x * x * x, 1e-7) << x;
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(SpecialFunctionsTest, DistributionsAgainstClosedForms) {
  for (double t : {0.0, 0.5, 1.0, 2.228, 10.0}) {
    // Student with one degree of freedom is Cauchy's law, with two it has a closed tail.
    EXPECT_NEAR(QorStudentTailProbability(1, t), 0.5 - std::atan(t) / M_PI, 1e-7) << t;
    EXPECT_NEAR(QorStudentTailProbability(2, t), 0.5 * (1 - t / std::sqrt(2 + t * t)), 1e-7) << t;
  }
  // 2.228 is the upper 2.5% point of Student's law with 10 degrees of freedom.
  EXPECT_NEAR(QorStudentTailProbability(10, 2.228), 0.025, 1e-4);
  for (double x : {0.5, 2.0, 7.0}) {
    // With 2 degrees of freedom, chi-square is exponential with mean 2.
    EXPECT_NEAR(QorChiSquareQ(2, x), std::exp(-x / 2), 1e-7) << x;
    EXPECT_NEAR(QorChiSquareP(2, x), 1 - std::exp(-x / 2), 1e-7) << x;
  }
  EXPECT_NEAR(QorChiSquareQ(1, 3.841458820694124), 0.05, 1e-7);
  for (double f : {0.2, 1.0, 3.0}) {
    // F(2, 2) exceeds f with probability 1 / (1 + f).
    EXPECT_NEAR(QorFDistributionQ(2, 2, f), 1 / (1 + f), 1e-7) << f;
    // The value is required to stay the same when the degrees of freedom are swapped and f is
    // inverted.
    EXPECT_NEAR(QorFTestProbability(3, 8, f), QorFTestProbability(8, 3, 1 / f), 1e-12) << f;
  }
  EXPECT_EQ(QorFTestProbability(3, 8, 0), 1);
  EXPECT_NEAR(QorFTestProbability(4, 4, 1), 1, 1e-9);
  // C(4,2) / 2^4 = 6/16 = 0.375.
  EXPECT_NEAR(QorBinomialProbability(4, 2, 0.5), 0.375, 1e-15);
  // The certain outcomes, whose powers have exponent 0 with a zero base.
  EXPECT_EQ(QorBinomialProbability(6, 6, 1), 1);
  EXPECT_EQ(QorBinomialProbability(6, 0, 0), 1);
  EXPECT_EQ(QorBinomialProbability(6, 2, 1), 0);
  EXPECT_NEAR(QorPoissonProbability(2, 1, 0), std::exp(-2.0), 1e-15);
  // The mean is the product of the first two arguments, 2 * 1.5 = 3, so P(3) = 3^3 e^-3 / 3!.
  ExpectRelClose(QorPoissonProbability(2, 1.5, 3), std::exp(-3.0) * 27 / 6, 1e-9, "Poisson");
  // (100)^200 overflows and exp(-100 - ln 200!) underflows; the product is about 1.6e-17.
  const double large = QorPoissonProbability(100, 1, 200);
  // The reference is built in logarithms, because neither factor fits a double.
  const long double expected = std::exp(200 * std::log(100.0L) - 100 - LogFactorialReference(200));
  ExpectRelClose(large, static_cast<double>(expected), 1e-7, "Poisson(100, 1, 200)");
  EXPECT_EQ(Output(), "");
}

TEST_F(SpecialFunctionsTest, OutOfDomainArgumentsReport) {
  struct Case {
    std::function<double()> call;
    std::string text;
  };
  // ChiSquareP reports through IncompleteGammaP, and Student and F report through IncompleteBeta,
  // so their texts name those functions.
  const std::vector<Case> cases = {
      {[] { return QorGamma(0); }, FatalText("QorGamma requires positive argument")},
      {[] { return QorLogGamma(-1.5); }, FatalText("QorLogGamma requires positive argument")},
      {[] { return QorLogFactorial(-1); }, FatalText("QorLogFactorial requires positive argument")},
      {[] { return QorBinomial(-1, 0); }, FatalText("QorBinomial requires positive argument")},
      {[] { return QorBinomial(2, 5); }, FatalText("QorBinomial(n,k) requires k <= n")},
      {[] { return QorIncompleteGammaP(0, 1); },
       FatalText("Invalid argument in QorIncompleteGammaP function")},
      {[] { return QorIncompleteGammaQ(1, -1); },
       FatalText("Invalid argument in QorIncompleteGammaQ function")},
      {[] { return QorChiSquareP(0, 1); },
       FatalText("Invalid argument in QorIncompleteGammaP function")},
      {[] { return QorIncompleteBeta(0, 1, 0.5); },
       FatalText("Bad a in function QorIncompleteBeta")},
      {[] { return QorIncompleteBeta(1, -1, 0.5); },
       FatalText("Bad b in function QorIncompleteBeta")},
      {[] { return QorIncompleteBeta(1, 1, 1.5); },
       FatalText("Bad x in function QorIncompleteBeta")},
      {[] { return QorStudentTailProbability(0, 1); },
       FatalText("Bad a in function QorIncompleteBeta")},
      {[] { return QorFDistributionQ(2, 2, -3); },
       FatalText("Bad x in function QorIncompleteBeta")},
      {[] { return QorBinomialProbability(4, 2, 1.5); }, "\nWarning!!\np must be 0 <= p <= 1."},
      {[] { return QorBinomialProbability(2, 4, 0.5); },
       FatalText("QorBinomial(n,k) requires k <= n")},
      {[] { return QorPoissonProbability(2, 1, -1); }, "\nWarning!!\nk < 0"},
      {[] { return QorPoissonProbability(2, 3, 0); }, "\nWarning!!\nt >= lambda"},
      {[] { return QorPoissonProbability(-2, -3, 0); }, "\nWarning!!\nt and lambda must be > 0"},
  };
  for (const Case &c : cases) {
    // Every rejected call returns 0 and writes exactly its text.
    EXPECT_EQ(c.call(), 0) << c.text;
    EXPECT_EQ(TakeOutput(), c.text);
  }
  // -7 marks an output that has not been written.
  double out = -7, gln = -7;
  QorGammaSerie(&out, 1, -1, &gln);
  EXPECT_EQ(TakeOutput(), FatalText("x less then 0 in function QorGammaSerie"));
  QorGammaSerie(&out, 0, 1, &gln);
  EXPECT_EQ(TakeOutput(), FatalText("a must be positive in function QorGammaSerie"));
  // Neither bad-argument call may write out.
  EXPECT_EQ(out, -7);
  // At x = 0 the series gives 0 and still sets gln to ln Gamma(2).
  QorGammaSerie(&out, 2, 0, &gln);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(gln, QorLogGamma(2));
}

// Far beyond the reach of 1000 terms: a warning, the output of the expansion left unwritten,
// and the incomplete functions returning the value reached rather than an unset one.
TEST_F(SpecialFunctionsTest, NonConvergenceWarnsAndKeepsTheValueReached) {
  double out = -7, gln;
  // a = 1e7 with x just below it needs far more terms than the limit allows.
  QorGammaSerie(&out, 1e7, 1e7 - 10, &gln);
  EXPECT_EQ(out, -7);
  EXPECT_EQ(TakeOutput(),
            "\nWarning!!\nEither the value of a is too large or is ITMAX to small in function "
            "QorGammaSerie");
  // Even without convergence, P must stay a probability.
  const double p = QorIncompleteGammaP(1e7, 1e7 - 10);
  EXPECT_TRUE(p >= 0 && p <= 1) << p;
  EXPECT_NE(TakeOutput(), "");
}

}  // namespace
