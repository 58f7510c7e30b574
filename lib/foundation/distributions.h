// Special functions and the probability distributions built on them. Every value comes from the
// library's own formulas (a six-term Lanczos log-gamma, series and continued fractions to a
// relative tolerance of 3e-7), so results are the same on every platform and are not those of
// the C library.
#ifndef ORVANUM_FOUNDATION_DISTRIBUTIONS_H
#define ORVANUM_FOUNDATION_DISTRIBUTIONS_H

// The six coefficients of the log-gamma approximation, in the order they are added.
extern const double lanczosCoefficients[6];

// ln Gamma(x), about 1e-10 relative; x <= 0 is reported and gives 0.
double QorLogGamma(double x);
// Gamma(x) for x > 0; otherwise reported, 0.
double QorGamma(double x);
// ln n!, from a cache up to n = 100; n < 0 is reported and gives 0.
double QorLogFactorial(int n);
// The binomial coefficient rounded to the nearest integer; n < 0, k < 0 or k > n are reported
// and give 0.
double QorBinomial(int n, int k);
double QorBeta(double a, double b);
// 1 / c4(n), the factor that unbiases the sample standard deviation of normal data; 1 for
// n <= 1, where there is no spread to correct.
double QorUnbiasingFactor(int n);

// The regularized lower incomplete gamma function by its series and the upper one by its
// continued fraction. *gln receives ln Gamma(a). Neither output is written after a report or
// without convergence (a warning).
void QorGammaSerie(double *gamser, double a, double x, double *gln);
void QorGammaContinueFractions(double *gammcf, double a, double x, double *gln);
// P(a, x) and Q(a, x) = 1 - P(a, x); x < 0 or a <= 0 is reported and gives 0. Without
// convergence (a warning) the value reached after the last term is returned.
double QorIncompleteGammaP(double a, double x);
double QorIncompleteGammaQ(double a, double x);

// Chi-square with nu degrees of freedom: probability of at most x, and of more than x.
double QorChiSquareP(int nu, double x);
double QorChiSquareQ(int nu, double x);
double QorErf(double x);
double QorErfc(double x);
// Probability that a standard normal variable exceeds z.
double QorNormalTailProbability(double z);

// The continued fraction of the incomplete beta function; 0 without convergence (a warning).
double QorBetaContinuedFractions(double a, double b, double x);
// I_x(a, b); a <= 0, b <= 0 or x outside [0, 1] are reported and give 0.
double QorIncompleteBeta(double a, double b, double x);
// Probability that Student's t with nu degrees of freedom exceeds |t| (one tail).
double QorStudentTailProbability(int nu, double t);
// Probability that F(nu1, nu2) exceeds f.
double QorFDistributionQ(int nu1, int nu2, double f);
// Two-tailed F test of the ratio f of two variances.
double QorFTestProbability(int nu1, int nu2, double f);

// C(n, k) p^k (1 - p)^(n - k); p outside [0, 1] warns and gives 0.
double QorBinomialProbability(int n, int k, double p);
// (lambda t)^k exp(-lambda t) / k!; k < 0, lambda > t and non-positive t or lambda warn and
// give 0.
double QorPoissonProbability(double t, double lambda, int k);

#endif
