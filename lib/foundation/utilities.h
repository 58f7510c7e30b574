// Small numerical services: integer powers, the cube root, rational extrapolation to zero,
// timers and the interval formulas of the Fibonacci search.
#ifndef ORVANUM_FOUNDATION_UTILITIES_H
#define ORVANUM_FOUNDATION_UTILITIES_H

// x to the power n with fixed multiplication chains, so results are reproducible to the bit.
// x == 0 with n <= 0 is an error and gives 0.
double QorPowInt(double x, int n);
// An integer x: without this form the literal 0 would also match the matrix power's pointer.
inline double QorPowInt(int x, int n) { return QorPowInt(static_cast<double>(x), n); }

// The real cube root, negative for negative x.
double QorCubeRoot(double x);

// Rational (Bulirsch-Stoer) extrapolation to h = 0 of the values y at the abscissas h, both
// of n elements. t receives the last diagonal of the table (t[n-1] is the extrapolated value)
// and e the n-1 differences t[k+1] - t[k]. When an abscissa is 0 the value there is the limit:
// every t is that y, every e is 0, and the result is false. n < 1 gives false and writes
// nothing. The float form computes in double and rounds what it stores into float.
bool BulSto0(int n, const double *h, const double *y, double *t, double *e);
bool BulSto0(int n, const float *h, const float *y, float *t, float *e);

// The last value QorElapsedSeconds read from the clock.
extern double qorLastClockSeconds;

// Wall-clock seconds since the program started.
double QorClockSeconds();
// Wall-clock seconds since the previous call (the first call measures from program start).
double QorElapsedSeconds();

// Processor time of this process in seconds: user, kernel, and their sum.
double QorUserSeconds();
double QorKernelSeconds();
double QorProcessSeconds();
// Busy-waits 0.1 s of processor time and returns the number of clock reads it took, times
// 0.00004: a rough measure of the machine's speed.
double QorTimerCalibration();

class QorVector;

// Fibonacci search of N points over an interval of length L with resolution delta, where
// F(1) = F(2) = 1, F(k) = F(k-1) + F(k-2). The final interval: (L + F(N-1) delta) / F(N+1).
// N < 2 is reported and gives 0 (the vector form leaves lengths untouched).
double QorFibonacci(double L, double delta, int N);
// All N interval lengths, from L down to the final one, into lengths (re-sized to N):
// lengths[k] = LN F(N-k+2) - delta F(N-k) between lengths[1] = L and lengths[N] = LN.
void QorFibonacci(double L, double delta, int N, QorVector *lengths);
// The smallest N in 2..1000 whose final interval is below *finalInterval (1001 when none is,
// using the interval of N = 1000); *finalInterval receives the interval reached.
int QorFibonacciNumberOfSteps(double L, double delta, double *finalInterval);
// The first interval length of an N-point search whose third interval is L3.
double QorFibonacciGetL1GivenL3(double L3, double delta, int N);

#endif
