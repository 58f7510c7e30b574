#include "foundation/utilities.h"

#include <cmath>
#include <memory>
#include <new>

#include "foundation/array_kernels.h"
#include "foundation/messages.h"
#include "foundation/platform.h"
#include "foundation/vector.h"

double qorLastClockSeconds = 0;

namespace {

// The chains are fixed so that every power is the same product on every machine.
double PowChain(double x, unsigned n) {
  const double x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
  const double x5 = x * x4, x6 = x2 * x4, x9 = x * x8, x10 = x2 * x8;
  switch (n) {
    case 1: return x;
    case 2: return x2;
    case 3: return x * x2;
    case 4: return x4;
    case 5: return x5;
    case 6: return x6;
    case 7: return x * x6;
    case 8: return x8;
    case 9: return x9;
    case 10: return x5 * x5;
    case 11: return x5 * (x * x5);
    case 12: return x6 * x6;
    case 13: return x6 * (x * x6);
    case 14: return x6 * (x2 * x6);
    case 15: return x6 * ((x * x2) * x6);
    case 16: return x8 * x8;
    case 17: return x8 * x9;
    case 18: return x9 * x9;
    case 19: return x9 * (x * x9);
    case 20: return x10 * x10;
    case 21: return x10 * (x * x10);
    default: return x10 * (x2 * x10);
  }
}

// Binary powering from the lowest bit of n.
double PowBinary(double x, unsigned n) {
  double r = 1;
  for (;;) {
    if (n & 1u) r = x * r;
    if (n <= 1) return r;
    n >>= 1;
    x = x * x;
  }
}

// n >= 1; unsigned so that the magnitude of the most negative int is representable.
double PowPositive(double x, unsigned n) { return n <= 22 ? PowChain(x, n) : PowBinary(x, n); }

// The table is computed in double; only what it stores is rounded to the array's type.
void Store(double *to, double value) { *to = ClampToDouble(value); }
void Store(float *to, double value) { *to = ClampToFloat(value); }

// An abscissa of 0 is the point of extrapolation itself, so its value is the limit: every t
// takes it and every difference is 0. The highest such abscissa wins.
template <typename Real>
bool FillWithValueAtZero(int n, const Real *h, const Real *y, Real *t, Real *e) {
  for (int k = n - 1; k >= 0; --k) {
    if (h[k] != 0) continue;
    for (int l = 0; l < n; ++l) t[l] = y[k];
    for (int l = 0; l < n - 1; ++l) e[l] = 0;
    return true;
  }
  return false;
}

// Pass j turns t from column j-1 of the table into column j in place; s keeps column j-2.
template <typename Real>
void ExtrapolationTable(int n, const Real *h, Real *t, Real *s) {
  for (int j = 1; j < n; ++j) {
    for (int k = n - 1; k >= j; --k) {
      const double tk = t[k];
      const double d = tk - static_cast<double>(s[k - 1]);
      double r = 0, q = 0;
      if (d != 0) {
        r = tk - static_cast<double>(t[k - 1]);
        q = (static_cast<double>(h[k - j]) / h[k]) * (1 - r / d) - 1;
      }
      s[k] = t[k];
      if (q != 0) Store(&t[k], tk + r / q);
    }
  }
}

template <typename Real>
bool Extrapolate(int n, const Real *h, const Real *y, Real *t, Real *e) {
  if (n < 1 || FillWithValueAtZero(n, h, y, t, e)) return false;
  constexpr int stackSize = 16;
  Real stackWork[stackSize];
  std::unique_ptr<Real[]> heapWork;
  Real *s = stackWork;
  if (n > stackSize) {
    heapWork.reset(new (std::nothrow) Real[n]);
    if (!heapWork) {
      QorFatalError("Memory in BulSto0");
      return false;
    }
    s = heapWork.get();
  }
  for (int k = 0; k < n; ++k) {
    s[k] = 0;
    t[k] = y[k];
  }
  ExtrapolationTable(n, h, t, s);
  for (int k = 0; k < n - 1; ++k) Store(&e[k], static_cast<double>(t[k + 1]) - t[k]);
  return true;
}

// F(k) with F(1) = F(2) = 1; in double, since the search goes far beyond any integer type.
double FibonacciNumber(long long k) {
  double previous = 1, current = 1;
  for (long long i = 3; i <= k && !std::isinf(current); ++i) {
    const double next = current + previous;
    previous = current;
    current = next;
  }
  return current;
}

}  // namespace

double QorPowInt(double x, int n) {
  if (n > 0) return PowPositive(x, static_cast<unsigned>(n));
  if (x == 0) {
    QorFatalError("\n\nError!!!\nQorPowInt x^n with x == 0. and n <= 0");
    return 0;
  }
  if (n == 0) return 1;
  return 1 / PowPositive(x, 0u - static_cast<unsigned>(n));
}

double QorCubeRoot(double x) {
  constexpr double oneThird = 0.3333333333333333;
  return x < 0 ? -std::pow(-x, oneThird) : std::pow(x, oneThird);
}

bool BulSto0(int n, const double *h, const double *y, double *t, double *e) {
  return Extrapolate(n, h, y, t, e);
}

bool BulSto0(int n, const float *h, const float *y, float *t, float *e) {
  return Extrapolate(n, h, y, t, e);
}

double QorClockSeconds() { return QorPlatformWallSeconds(); }

double QorElapsedSeconds() {
  const double now = QorClockSeconds();
  const double elapsed = now - qorLastClockSeconds;
  qorLastClockSeconds = now;
  return elapsed;
}

double QorUserSeconds() { return QorPlatformProcessTimes().user; }

double QorKernelSeconds() { return QorPlatformProcessTimes().kernel; }

double QorProcessSeconds() {
  const QorProcessTimes times = QorPlatformProcessTimes();
  return times.user + times.kernel;
}

double QorTimerCalibration() {
  const double start = QorProcessSeconds();
  long long calls = 0;
  do {
    ++calls;
  } while (QorProcessSeconds() - start <= 0.1);
  return calls * 0.00004;
}

double QorFibonacci(double L, double delta, int N) {
  if (N < 2) {
    QorFatalError("\nQorFibonacci used with N < 2");
    return 0;
  }
  return (L + FibonacciNumber(N - 1) * delta) / FibonacciNumber(N + 1LL);
}

void QorFibonacci(double L, double delta, int N, QorVector *lengths) {
  const double last = QorFibonacci(L, delta, N);
  if (N < 2 || lengths == nullptr) return;
  ChangeDimensions(N, lengths, 1);
  if (lengths->Size() != N) return;
  QorVector &length = *lengths;
  length[1] = L;
  length[N] = last;
  // Walking k down walks the Fibonacci numbers up: F(N-k), F(N-k+1), F(N-k+2).
  double smaller = 1, middle = 1;
  for (int k = N - 1; k >= 2; --k) {
    const double larger = middle + smaller;
    length[k] = last * larger - delta * smaller;
    smaller = middle;
    middle = larger;
  }
}

int QorFibonacciNumberOfSteps(double L, double delta, double *finalInterval) {
  if (finalInterval == nullptr) return 0;
  constexpr int maxSteps = 1000;
  const double wanted = *finalInterval;
  int steps = 2;
  while (steps < maxSteps && !(QorFibonacci(L, delta, steps) < wanted)) ++steps;
  const double interval = QorFibonacci(L, delta, steps);
  *finalInterval = interval;
  if (interval < 2 * delta) QorShowWarning("the final interval with Fibonacci is < 2 * delta");
  return interval < wanted ? steps : maxSteps + 1;
}

double QorFibonacciGetL1GivenL3(double L3, double delta, int N) {
  if (N < 4) {
    QorFatalError("\nQorFibonacciGetL1GivenL3 used with N < 4");
    return 0;
  }
  const double before = FibonacciNumber(N - 1);
  const double after = FibonacciNumber(N + 1LL);
  return ((L3 + delta * FibonacciNumber(N - 3)) / before) * after - delta * before;
}
