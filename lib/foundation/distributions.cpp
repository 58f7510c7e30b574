/*
 * Gamma, beta, factorial and binomial functions, and the probability laws built on them. ln Gamma
 * comes from a six-term series. The incomplete gamma functions P and Q use a power series below x
 * = a + 1 and a continued fraction above it, and the incomplete beta uses one continued fraction,
 * applied either directly or through the symmetry in 1 - x. Log factorials up to 100 sit in a
 * table shared by all threads. Argument faults go to QorFatalError and non-convergence to
 * QorShowWarning, each followed by a fallback return value.
 */
#include "foundation/distributions.h"

#include <atomic>
#include <cmath>

#include "foundation/messages.h"
#include "foundation/utilities.h"

// The six coefficients summed in QorLogGamma, each divided by y + j + 1.
const double lanczosCoefficients[6] = {76.18009173,  -86.50532033,  24.01409822,
                                       -1.231739516, 0.00120858003, -5.36382e-06};

namespace {

constexpr double lanczosScale = 2.50662827465;
constexpr double seriesTolerance = 3e-7;
constexpr int maxIterations = 1000;
// The cache covers indices 0 .. 100; a larger n goes straight to QorLogGamma.
constexpr int cachedFactorials = 100;

// 0 marks an entry not yet computed. Atomic, because statistics may run inside parallel loops.
std::atomic<double> logFactorialCache[cachedFactorials + 1];

// exp(-x + a ln x - ln Gamma(a)), the factor in front of both incomplete gamma expansions.
double IncompleteGammaPrefactor(double a, double x, double gln) {
  return std::exp(-x + a * std::log(x) - gln);
}

// The partial sum of the series of P(a, x) for x > 0, a > 0; false without convergence.
bool GammaSeries(double a, double x, double gln, double *value) {
  // Term n is x^n / (a (a+1) ... (a+n)), built from the previous term by one multiply and one
  // divide. The loop stops once a term falls below 3e-7 of the sum, or after 1000 terms.
  double ap = a;
  double del = 1 / a;
  double sum = del;
  bool converged = false;
  for (int n = 1; n <= maxIterations && !converged; n++) {
    ap += 1;
    del = del * x / ap;
    sum += del;
    converged = std::fabs(del) < std::fabs(sum) * seriesTolerance;
  }
  *value = sum * IncompleteGammaPrefactor(a, x, gln);
  return converged;
}

// The continued fraction of Q(a, x); false without convergence, *value then holding the last
// convergent reached.
bool GammaContinuedFraction(double a, double x, double gln, double *value) {
  double gold = 0, g = 0;
  double a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1;
  for (int n = 1; n <= maxIterations; n++) {
    const double ana = n - a;
    // The three-term recurrence of the convergents. After each step everything is rescaled by fac
    // = 1 / a1, so the numbers stay finite and g = b1 / a1 is the current convergent.
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    const double anf = n * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    // A zero a1 keeps fac and g from the previous step, since the rescaling would divide by it.
    if (a1 == 0) continue;
    fac = 1 / a1;
    g = b1 * fac;
    // Stops once the convergent changes by less than 3e-7 relative to itself.
    if (std::fabs((g - gold) / g) < seriesTolerance) {
      *value = IncompleteGammaPrefactor(a, x, gln) * g;
      return true;
    }
    gold = g;
  }
  *value = IncompleteGammaPrefactor(a, x, gln) * g;
  return false;
}

void WarnSeriesNotConverged() {
  QorShowWarning(
      "Either the value of a is too large or is ITMAX to small in function QorGammaSerie");
}

void WarnContinuedFractionNotConverged() {
  QorShowWarning(
      "Either the value of a is too large or ITMAX is to small in function "
      "QorGammaContinueFractions");
}

// P(a, x) for valid arguments; the value reached is kept when the expansion does not converge.
double LowerIncompleteGamma(double a, double x) {
  const double gln = QorLogGamma(a);
  double value = 0;
  // The series runs below x = a + 1. Above it, the fraction gives Q and P = 1 - Q. Example: a = 2,
  // x = 2.5 takes the series; x = 4 takes the fraction.
  if (x < a + 1) {
    // x == 0 is answered directly, because the prefactor takes ln x.
    if (x == 0) return 0;
    if (!GammaSeries(a, x, gln, &value)) WarnSeriesNotConverged();
    return value;
  }
  if (!GammaContinuedFraction(a, x, gln, &value)) WarnContinuedFractionNotConverged();
  return 1 - value;
}

bool IncompleteGammaArgumentsValid(double a, double x, const char *function) {
  // NaN fails every comparison, so it is tested on its own.
  if (x < 0 || a <= 0 || std::isnan(x) || std::isnan(a)) {
    QorFatalError("Invalid argument in %s function", function);
    return false;
  }
  return true;
}

// A power with a zero exponent is 1, also for a zero base (p = 0 or p = 1 in the binomial law).
double PowIntOrOne(double x, int n) { return n == 0 ? 1 : QorPowInt(x, n); }

}  // namespace

double QorLogGamma(double x) {
  // Written as !(x > 0) so that NaN is rejected too.
  if (!(x > 0)) {
    QorFatalError("QorLogGamma requires positive argument");
    return 0;
  }
  const double y = x - 1;
  double tmp = y + 5.5;
  tmp -= (y + 0.5) * std::log(tmp);
  double ser = 1;
  for (int j = 0; j < 6; j++) ser += lanczosCoefficients[j] / (y + (j + 1));
  return std::log(lanczosScale * ser) - tmp;
}

double QorGamma(double x) {
  if (!(x > 0)) {
    QorFatalError("QorGamma requires positive argument");
    return 0;
  }
  return std::exp(QorLogGamma(x));
}

double QorLogFactorial(int n) {
  if (n < 0) {
    QorFatalError("QorLogFactorial requires positive argument");
    return 0;
  }
  // 0! and 1! give 0 without the cache. Every cached n >= 2 has a positive value, so 0 can mark an
  // empty entry. Two threads filling the same entry store the same value.
  if (n <= 1) return 0;
  // Example: n = 150 is recomputed on every call.
  if (n > cachedFactorials) return QorLogGamma(n + 1.0);
  double value = logFactorialCache[n].load(std::memory_order_relaxed);
  if (value == 0) {
    value = QorLogGamma(n + 1.0);
    logFactorialCache[n].store(value, std::memory_order_relaxed);
  }
  return value;
}

double QorBinomial(int n, int k) {
  if (n < 0 || k < 0) {
    QorFatalError("QorBinomial requires positive argument");
    return 0;
  }
  if (k > n) {
    QorFatalError("QorBinomial(n,k) requires k <= n");
    return 0;
  }
  // Rounds the exponential to the nearest integer. Example: n = 5, k = 2 gives exp(ln 120 - ln 2 -
  // ln 6), close to 10, and floor(that + 0.5) = 10.
  return std::floor(std::exp(QorLogFactorial(n) - QorLogFactorial(k) - QorLogFactorial(n - k)) +
                    0.5);
}

double QorBeta(double a, double b) {
  return std::exp(QorLogGamma(a) + QorLogGamma(b) - QorLogGamma(a + b));
}

double QorUnbiasingFactor(int n) {
  if (n <= 1) return 1;
  // Example: n = 2 gives 1 / (sqrt(2) Gamma(1) / Gamma(0.5)), about 1.2533.
  return 1 /
         (std::sqrt(2.0 / (n - 1)) * std::exp(QorLogGamma(n / 2.0) - QorLogGamma((n - 1) / 2.0)));
}

void QorGammaSerie(double *gamser, double a, double x, double *gln) {
  if (x < 0) {
    QorFatalError("x less then 0 in function QorGammaSerie");
    return;
  }
  // Checked before ln Gamma(a) is formed, which a <= 0 would make meaningless.
  if (!(a > 0)) {
    QorFatalError("a must be positive in function QorGammaSerie");
    return;
  }
  *gln = QorLogGamma(a);
  // At x = 0 the series is 0; returning early avoids ln 0 in the prefactor.
  if (x == 0) {
    *gamser = 0;
    return;
  }
  double value;
  if (GammaSeries(a, x, *gln, &value))
    *gamser = value;
  else
    WarnSeriesNotConverged();
}

void QorGammaContinueFractions(double *gammcf, double a, double x, double *gln) {
  if (!(a > 0)) {
    QorFatalError("a must be positive in function QorGammaContinueFractions");
    return;
  }
  *gln = QorLogGamma(a);
  double value;
  if (GammaContinuedFraction(a, x, *gln, &value))
    *gammcf = value;
  else
    WarnContinuedFractionNotConverged();
}

double QorIncompleteGammaP(double a, double x) {
  if (!IncompleteGammaArgumentsValid(a, x, "QorIncompleteGammaP")) return 0;
  return LowerIncompleteGamma(a, x);
}

double QorIncompleteGammaQ(double a, double x) {
  if (!IncompleteGammaArgumentsValid(a, x, "QorIncompleteGammaQ")) return 0;
  const double gln = QorLogGamma(a);
  double value = 0;
  // Mirrors LowerIncompleteGamma with P and Q exchanged; x == 0 gives Q = 1.
  if (x < a + 1) {
    if (x == 0) return 1;
    if (!GammaSeries(a, x, gln, &value)) WarnSeriesNotConverged();
    return 1 - value;
  }
  if (!GammaContinuedFraction(a, x, gln, &value)) WarnContinuedFractionNotConverged();
  return value;
}

double QorChiSquareP(int nu, double x) { return QorIncompleteGammaP(nu / 2.0, x / 2.0); }

double QorChiSquareQ(int nu, double x) { return QorIncompleteGammaQ(nu / 2.0, x / 2.0); }

double QorErf(double x) {
  // erf(x) = P(1/2, x^2) for x >= 0, and odd symmetry covers negative x.
  return x < 0 ? -QorIncompleteGammaP(0.5, x * x) : QorIncompleteGammaP(0.5, x * x);
}

double QorErfc(double x) {
  // For x < 0, erfc(x) = 1 + erf(|x|) = 1 + P(1/2, x^2).
  return x < 0 ? 1 + QorIncompleteGammaP(0.5, x * x) : QorIncompleteGammaQ(0.5, x * x);
}

// Example: z = 0 reaches the x == 0 branch of Q, which returns 1, so the result is 0.5.
double QorNormalTailProbability(double z) { return 0.5 * QorErfc(z / std::sqrt(2.0)); }

double QorBetaContinuedFractions(double a, double b, double x) {
  double am = 1, bm = 1, az = 1;
  const double qab = a + b, qap = a + 1, qam = a - 1;
  // Each m takes an even step and an odd step of the fraction, then rescales by bpp so that bz
  // returns to 1; az is the current convergent.
  double bz = 1 - qab * x / qap;
  for (int m = 1; m <= maxIterations; m++) {
    const double tem = 2.0 * m;
    double d = m * (b - m) * x / ((qam + tem) * (a + tem));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + m) * (qab + m) * x / ((qap + tem) * (a + tem));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1;
    if (std::fabs(az - aold) < seriesTolerance * std::fabs(az)) return az;
  }
  // Without convergence the warning is followed by a result of 0.
  QorShowWarning("a or b too big or is ITMAX to small in function QorBetaContinuedFractions");
  return 0;
}

double QorIncompleteBeta(double a, double b, double x) {
  if (!(a > 0)) {
    QorFatalError("Bad a in function QorIncompleteBeta");
    return 0;
  }
  if (!(b > 0)) {
    QorFatalError("Bad b in function QorIncompleteBeta");
    return 0;
  }
  if (!(x >= 0 && x <= 1)) {
    QorFatalError("Bad x in function QorIncompleteBeta");
    return 0;
  }
  double bt = 0;
  // bt = x^a (1-x)^b / B(a, b) is formed only strictly inside (0, 1), where both logarithms exist;
  // at the ends it stays 0.
  if (x != 0 && x != 1)
    bt = std::exp(QorLogGamma(a + b) - QorLogGamma(a) - QorLogGamma(b) + a * std::log(x) +
                  b * std::log(1 - x));
  // The fraction converges fast below (a + 1) / (a + b + 2). Above that point it is applied to 1 -
  // x with a and b exchanged. Example: a = b = 1 switches at x = 0.5.
  if (x < (a + 1) / (a + b + 2)) return bt * QorBetaContinuedFractions(a, b, x) / a;
  return 1 - bt * QorBetaContinuedFractions(b, a, 1 - x) / b;
}

double QorStudentTailProbability(int nu, double t) {
  return 0.5 * QorIncompleteBeta(nu / 2.0, 0.5, nu / (nu + t * t));
}

double QorFDistributionQ(int nu1, int nu2, double f) {
  return QorIncompleteBeta(nu2 / 2.0, nu1 / 2.0, nu2 / (nu2 + nu1 * f));
}

double QorFTestProbability(int nu1, int nu2, double f) {
  if (f == 0) return 1;
  double d = nu1, e = nu2, c;
  // The ratio c is always at least 1, and the degrees of freedom are swapped to match. Example: f
  // = 4 uses c = 4 with d and e swapped; f = 0.25 uses c = 4 unswapped.
  if (f > 1) {
    ExchangeValues(&d, &e);
    c = f;
  } else {
    c = 1 / f;
  }
  const double p = 2 * QorIncompleteBeta(d / 2, e / 2, d / (d + e * c));
  // Twice the tail can exceed 1, so it is folded back: 1.4 gives 0.6.
  return p > 1 ? 2 - p : p;
}

double QorBinomialProbability(int n, int k, double p) {
  if (!(p >= 0 && p <= 1)) {
    QorShowWarning("p must be 0 <= p <= 1.");
    return 0;
  }
  const double coefficient = QorBinomial(n, k);
  if (n < 0 || k < 0 || k > n) return 0;
  return PowIntOrOne(1 - p, n - k) * (coefficient * PowIntOrOne(p, k));
}

double QorPoissonProbability(double t, double lambda, int k) {
  if (k < 0) {
    QorShowWarning("k < 0");
    return 0;
  }
  if (lambda > t) {
    QorShowWarning("t >= lambda");
    return 0;
  }
  if (lambda <= 0 || t <= 0) {
    QorShowWarning("t and lambda must be > 0");
    return 0;
  }
  // g is the mean count, and the direct form g^k e^(-g) / k! is tried first.
  const double g = lambda * t;
  const double direct = QorPowInt(g, k) * std::exp(-g - QorLogFactorial(k));
  if (std::isfinite(direct)) return direct;
  // g^k overflowed while the exponential underflowed: the same value through logarithms.
  return std::exp(k * std::log(g) - g - QorLogFactorial(k));
}
