/*
 * Checks the numeric and timing helpers of the platform layer: integer powers QorPowInt, the
 * signed cube root, the BulSto0 extrapolation of points (h, y) to h = 0 in double and float, the
 * wall, process, user, kernel and counter clocks, and the Fibonacci search helpers. Tests that
 * expect a message compare TakeOutput with its exact text, and those that expect silence check
 * that Output is empty. The Fibonacci tests use 1-based QorVector indexing and the F(k) table
 * below as the hand-counted reference.
 */
#include <chrono>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/platform.h"
#include "support/qor_test.h"

namespace {

class UtilitiesTest : public QorTest {};

// Expected capture for QorPowInt when x is zero and n <= 0, including 0^0.
const std::string powIntError = FatalText("\n\nError!!!\nQorPowInt x^n with x == 0. and n <= 0");
// A warning, not wrapped in FatalText: QorFibonacciNumberOfSteps writes it when the interval
// reached is below 2 * delta.
const std::string fibonacciWarning =
    "\nWarning!!\nthe final interval with Fibonacci is < 2 * delta";

// F(1) .. F(12) counted by hand: 1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144.
const double fibonacci[] = {0, 1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144};

// A ratio of two linear functions, so its limit at h = 0 is 2, and three points already pin it
// down; at h = 1 it is 5 / 1.5 = 10/3.
double BulirschStoerSample(double h) { return (2 + 3 * h) / (1 + 0.5 * h); }

TEST_F(UtilitiesTest, PowIntFollowsItsMultiplicationChains) {
  using Chain = std::function<double(double)>;
  // chains[n - 1] fixes the grouping of the multiplications for x^n. EXPECT_EQ compares bit for
  // bit, and rounding depends on the grouping, so each chain must match the order QorPowInt
  // multiplies in, not just the same power.
  const std::vector<Chain> chains = {
      [](double x) { return x; },
      [](double x) { return x * x; },
      [](double x) { return x * (x * x); },
      [](double x) { return (x * x) * (x * x); },
      [](double x) { return x * ((x * x) * (x * x)); },
      [](double x) { return (x * x) * ((x * x) * (x * x)); },
      [](double x) { return x * ((x * x) * ((x * x) * (x * x))); },
      [](double x) { double x4 = (x * x) * (x * x); return x4 * x4; },
      [](double x) { double x4 = (x * x) * (x * x); return x * (x4 * x4); },
      [](double x) { double x5 = x * ((x * x) * (x * x)); return x5 * x5; },
      [](double x) { double x5 = x * ((x * x) * (x * x)); return x5 * (x * x5); },
      [](double x) { double x6 = (x * x) * ((x * x) * (x * x)); return x6 * x6; },
      [](double x) { double x6 = (x * x) * ((x * x) * (x * x)); return x6 * (x * x6); },
      [](double x) { double x6 = (x * x) * ((x * x) * (x * x)); return x6 * ((x * x) * x6); },
      [](double x) {
        double x6 = (x * x) * ((x * x) * (x * x));
        return x6 * ((x * (x * x)) * x6);
      },
      [](double x) { double x8 = ((x * x) * (x * x)) * ((x * x) * (x * x)); return x8 * x8; },
      [](double x) { double x8 = ((x * x) * (x * x)) * ((x * x) * (x * x)); return x8 * (x * x8); },
      [](double x) {
        double x9 = x * (((x * x) * (x * x)) * ((x * x) * (x * x)));
        return x9 * x9;
      },
      [](double x) {
        double x9 = x * (((x * x) * (x * x)) * ((x * x) * (x * x)));
        return x9 * (x * x9);
      },
      [](double x) {
        double x10 = (x * x) * (((x * x) * (x * x)) * ((x * x) * (x * x)));
        return x10 * x10;
      },
      [](double x) {
        double x10 = (x * x) * (((x * x) * (x * x)) * ((x * x) * (x * x)));
        return x10 * (x * x10);
      },
      [](double x) {
        double x10 = (x * x) * (((x * x) * (x * x)) * ((x * x) * (x * x)));
        return x10 * ((x * x) * x10);
      }};
  // Negatives, a small value and one just past -1 check the sign of odd powers and rounding away
  // from 1.
  for (double x : {1.1, -0.7, 3.3, 1.0e-3, 2.718281828459045, -1.0000001}) {
    for (int n = 1; n <= 22; ++n) {
      double expected = chains[n - 1](x);
      EXPECT_EQ(QorPowInt(x, n), expected) << "x " << x << " n " << n;
      EXPECT_EQ(QorPowInt(x, -n), 1 / expected) << "x " << x << " n " << -n;
    }
  }
}

TEST_F(UtilitiesTest, PowIntIsExactWhereThePowerIsRepresentable) {
  std::uint64_t power = 1;
  // 3^33 is below 2^53, so every power up to it is an exact double and any rounding in QorPowInt
  // would show.
  for (int n = 0; n <= 33; ++n, power *= 3)
    EXPECT_EQ(QorPowInt(3, n), static_cast<double>(power)) << "3^" << n;
  for (int n = -60; n <= 60; ++n) EXPECT_EQ(QorPowInt(2, n), std::ldexp(1.0, n)) << "2^" << n;
  // -2^-1075 lies below the smallest subnormal and rounds to zero, and the odd exponent must keep
  // the negative sign.
  EXPECT_EQ(QorPowInt(-0.5, 1075), -0.0);
  // 0.5^1023 is subnormal, yet its reciprocal 2^1023 is still finite and exact.
  EXPECT_EQ(QorPowInt(0.5, -1023), std::ldexp(1.0, 1023));
}

TEST_F(UtilitiesTest, PowIntAgreesWithPowOnTheBinaryPath) {
  for (double x : {1.0001, 0.99, -1.7, 12.5})
    for (int n : {23, 24, 31, 64, 100, 257}) {
      // Past n = 22 no chain is fixed, so only a relative agreement of 1e-13 with std::pow is
      // asked.
      ExpectRelClose(QorPowInt(x, n), std::pow(x, n), 1e-13, "x^n");
      ExpectRelClose(QorPowInt(x, -n), std::pow(x, -n), 1e-13, "x^-n");
    }
}

TEST_F(UtilitiesTest, PowIntEdgeCases) {
  struct Case {
    double x;
    int n;
    double expected;
  } cases[] = {{2, 10, 1024}, {2, -2, 0.25}, {-2, 3, -8}, {5, 0, 1}, {2, 30, 1073741824},
               {0, 3, 0}, {-1, INT_MIN, 1}, {-1, INT_MAX, -1}, {1, INT_MIN, 1}, {2, INT_MIN, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(QorPowInt(c.x, c.n), c.expected) << c.x << "^" << c.n;
  EXPECT_EQ(Output(), "");
}

TEST_F(UtilitiesTest, PowIntOfZeroToANonPositivePowerIsAnError) {
  for (int n : {0, -1, INT_MIN}) {
    // The result is 0 even for n = 0, next to the error text.
    EXPECT_EQ(QorPowInt(0, n), 0) << n;
    EXPECT_EQ(TakeOutput(), powIntError) << n;
  }
}

TEST_F(UtilitiesTest, CubeRootKeepsTheSign) {
  EXPECT_EQ(QorCubeRoot(-8), -2);
  EXPECT_EQ(QorCubeRoot(27), 3);
  EXPECT_EQ(QorCubeRoot(0), 0);
  for (double x : {-1e-9, -2.5, 0.3, 7.0, 1e30}) {
    double root = QorCubeRoot(x);
    EXPECT_EQ(std::signbit(root), std::signbit(x)) << x;
    // root^3 / x close to 1 also covers 1e30 and -1e-9, where an absolute check would mean
    // nothing.
    ExpectRelClose(root * root * root / x, 1, 1e-14, "cube of the root");
  }
}

TEST_F(UtilitiesTest, BulSto0OfTwoPointsFitsOneOverALine) {
  // 1 / (2/3 - h/3) passes through (1, 3) and (1/2, 2) and is 3/2 at h = 0.
  const double h[] = {1, 0.5}, y[] = {3, 2};
  double t[2], e[1];
  ASSERT_TRUE(BulSto0(2, h, y, t, e));
  EXPECT_EQ(t[0], 3);
  EXPECT_EQ(t[1], 1.5);
  // e holds the differences of successive t, here t[1] - t[0] = 1.5 - 3.
  EXPECT_EQ(e[0], -1.5);
}

TEST_F(UtilitiesTest, BulSto0ReproducesRationalAndPolynomialLimits) {
  struct Case {
    const char *what;
    std::function<double(double)> f;
    double limit;
    int minimumPoints;
  } cases[] = {{"(2 + 3h) / (1 + h/2)", BulirschStoerSample, 2, 3},
               {"1 + 4h", [](double x) { return 1 + 4 * x; }, 1, 3},
               {"5 + 3h - 2h^2", [](double x) { return 5 + 3 * x - 2 * x * x; }, 5, 5},
               {"-3", [](double) { return -3.0; }, -3, 1}};
  for (const Case &c : cases) {
    for (int n = c.minimumPoints; n <= 5; ++n) {
      double h[5], y[5], t[5], e[4];
      for (int k = 0; k < n; ++k) {
        // Abscissas halve from 1: 1, 1/2, 1/4 and so on.
        h[k] = std::ldexp(1.0, -k);
        y[k] = c.f(h[k]);
      }
      ASSERT_TRUE(BulSto0(n, h, y, t, e)) << c.what;
      // Each case starts at its minimumPoints and goes up to five points. t[n - 1], from all n
      // points, must give the limit, and each e[k] must be exactly t[k + 1] - t[k].
      ExpectRelClose(t[n - 1], c.limit, 1e-13, c.what);
      for (int k = 0; k < n - 1; ++k) EXPECT_EQ(e[k], t[k + 1] - t[k]) << c.what;
    }
  }
}

TEST_F(UtilitiesTest, BulSto0OnManyPointsUsesAWorkArrayOfTheirSize) {
  const int n = 40;
  // e starts at 1, so the zeros checked below must have been written; a constant y leaves every t
  // at 7.25.
  std::vector<double> h(n), y(n, 7.25), t(n), e(n - 1, 1);
  for (int k = 0; k < n; ++k) h[k] = 1.0 / (k + 1);
  ASSERT_TRUE(BulSto0(n, h.data(), y.data(), t.data(), e.data()));
  for (int k = 0; k < n; ++k) EXPECT_EQ(t[k], 7.25);
  for (int k = 0; k < n - 1; ++k) EXPECT_EQ(e[k], 0);
}

TEST_F(UtilitiesTest, BulSto0AtAZeroAbscissaReturnsTheValueThere) {
  struct Case {
    double h[3];
    double expected;
  } cases[] = {{{1, 0, 0.25}, 20}, {{0, 0.5, 0.25}, 10}, {{0.5, 0.25, 0}, 30}, {{0, 1, 0}, 30}};
  const double y[] = {10, 20, 30};
  for (const Case &c : cases) {
    double t[3] = {-1, -1, -1}, e[3] = {-1, -1, -1};
    EXPECT_FALSE(BulSto0(3, c.h, y, t, e));
    for (double value : t) EXPECT_EQ(value, c.expected);
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[1], 0);
    EXPECT_EQ(e[2], -1) << "only n - 1 differences";
  }
  const double h1 = 0, y1 = 4;
  double t1 = -1;
  // With one point there are no differences, so e may be null.
  EXPECT_FALSE(BulSto0(1, &h1, &y1, &t1, nullptr));
  EXPECT_EQ(t1, 4);
  EXPECT_EQ(Output(), "");
}

TEST_F(UtilitiesTest, BulSto0OnOnePointOrNone) {
  const double h = 0.5, y = 4;
  double t = -1, e = -1;
  // One nonzero h succeeds with t = y and leaves e as it was; n <= 0 fails and writes nothing.
  EXPECT_TRUE(BulSto0(1, &h, &y, &t, &e));
  EXPECT_EQ(t, 4);
  EXPECT_EQ(e, -1);
  t = -1;
  EXPECT_FALSE(BulSto0(0, &h, &y, &t, &e));
  EXPECT_FALSE(BulSto0(-3, &h, &y, &t, &e));
  EXPECT_EQ(t, -1);
  EXPECT_EQ(e, -1);
}

TEST_F(UtilitiesTest, BulSto0InFloatExtrapolatesAndStaysInRange) {
  float h[4], y[4], t[4], e[3];
  for (int k = 0; k < 4; ++k) {
    h[k] = std::ldexp(1.0f, -k);
    y[k] = static_cast<float>(BulirschStoerSample(h[k]));
  }
  ASSERT_TRUE(BulSto0(4, h, y, t, e));
  ExpectRelClose(t[3], 2, 1e-5, "float limit");

  // Through (1, 2^106) and (1/2, 2^107 - 2^83) the limit is about 2^130, past the float range.
  const float hBig[] = {1, 0.5f};
  // yBig[1] is the float just below 2^107, where floats are spaced 2^83 apart, which gives 2^107 -
  // 2^83. Then 1/t = 2/y1 - 1/y0 is about 2^-130.
  const float yBig[] = {std::ldexp(1.0f, 106), std::nextafter(std::ldexp(1.0f, 107), 0.0f)};
  float tBig[2], eBig[1];
  ASSERT_TRUE(BulSto0(2, hBig, yBig, tBig, eBig));
  // The float form clamps the overflowing limit to FLT_MAX, and e[0] is measured from that clamped
  // value.
  EXPECT_EQ(tBig[1], FLT_MAX);
  EXPECT_EQ(eBig[0], FLT_MAX - std::ldexp(1.0f, 106));
  const double hDouble[] = {1, 0.5}, yDouble[] = {yBig[0], yBig[1]};
  double tDouble[2], eDouble[1];
  ASSERT_TRUE(BulSto0(2, hDouble, yDouble, tDouble, eDouble));
  ExpectRelClose(tDouble[1], std::ldexp(1.0, 130), 1e-6, "the double form is not clamped");

  const float hZero[] = {0.5f, 0}, yZero[] = {1.5f, 2.5f};
  float tZero[2], eZero[1];
  // A zero h in the float form behaves as in the double form: the y at that point fills t and the
  // difference is 0.
  EXPECT_FALSE(BulSto0(2, hZero, yZero, tZero, eZero));
  EXPECT_EQ(tZero[0], 2.5f);
  EXPECT_EQ(tZero[1], 2.5f);
  EXPECT_EQ(eZero[0], 0);
}

TEST_F(UtilitiesTest, ElapsedSecondsTwiceInARowIsNearZero) {
  QorElapsedSeconds();
  double second = QorElapsedSeconds();
  EXPECT_GE(second, 0);
  EXPECT_LT(second, 0.05);
  // The global qorLastClockSeconds must never be ahead of a fresh clock reading.
  EXPECT_LE(qorLastClockSeconds, QorClockSeconds());
}

TEST_F(UtilitiesTest, ClockCountsWallSecondsNotProcessorTime) {
  double clockBefore = QorClockSeconds(), processBefore = QorProcessSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  double waited = QorClockSeconds() - clockBefore;
  EXPECT_GE(waited, 0.19);
  EXPECT_LT(waited, 2.0);
  // A sleep moves the wall clock by its length but adds under 0.1 s of processor time.
  EXPECT_LT(QorProcessSeconds() - processBefore, 0.1);
  double elapsedBefore = QorElapsedSeconds();
  EXPECT_GE(elapsedBefore, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Elapsed time counts from the previous QorElapsedSeconds call, so it covers the 100 ms sleep.
  EXPECT_GE(QorElapsedSeconds(), 0.09);
}

// The counter's seconds keep pace with the wall clock's, within the reads' own jitter and the
// system's interruptions.
TEST_F(UtilitiesTest, CounterSecondsFollowTheWallClock) {
  for (int wait : {2, 30}) {
    const double wallBefore = QorPlatformWallSeconds(), before = QorPlatformCounterSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    const double counted = QorPlatformCounterSeconds() - before;
    const double waited = QorPlatformWallSeconds() - wallBefore;
    EXPECT_GE(counted, 0.9 * wait * 1e-3) << wait << " ms";
    // The counter must cover at least 90% of the requested wait and stay within 2% plus 0.1 ms of
    // the wall clock's own measure of it.
    EXPECT_NEAR(counted, waited, 0.02 * waited + 1e-4) << wait << " ms";
  }
  double last = QorPlatformCounterSeconds();
  for (int k = 0; k < 1000; ++k) {
    const double now = QorPlatformCounterSeconds();
    // A thousand reads in a row must never go backwards.
    ASSERT_GE(now, last);
    last = now;
  }
}

TEST_F(UtilitiesTest, TimersAreNonNegativeAndMonotone) {
  double clock = QorClockSeconds(), user = QorUserSeconds(), kernel = QorKernelSeconds();
  EXPECT_GE(clock, 0);
  EXPECT_GE(user, 0);
  EXPECT_GE(kernel, 0);
  EXPECT_GE(QorProcessSeconds(), user + kernel);
  // volatile keeps the compiler from dropping the loop, so user time must strictly grow.
  volatile double sink = 0;
  for (int k = 0; k < 3000000; ++k) sink = sink + std::sqrt(static_cast<double>(k));
  EXPECT_GE(QorClockSeconds(), clock);
  EXPECT_GT(QorUserSeconds(), user);
  EXPECT_GE(QorKernelSeconds(), kernel);
}

TEST_F(UtilitiesTest, TimerCalibrationSpendsATenthOfASecond) {
  double before = QorProcessSeconds();
  double calibration = QorTimerCalibration();
  EXPECT_GT(calibration, 0);
  // Calibration takes more than 0.1 s of processor time, not just of wall time.
  EXPECT_GT(QorProcessSeconds() - before, 0.1);
}

TEST_F(UtilitiesTest, FibonacciFinalInterval) {
  struct Case {
    double L, delta;
    int N;
    double expected;
  } cases[] = {{1, 0, 2, 0.5},
               {1, 0, 4, 0.2},
               {18, 1, 4, 4},
               {18, 1, 2, 9.5},
               {10, 0.5, 6, (10 + 0.5 * fibonacci[5]) / fibonacci[7]},
               {100, 1, 10, (100 + fibonacci[9]) / fibonacci[11]}};
  for (const Case &c : cases)
    EXPECT_EQ(QorFibonacci(c.L, c.delta, c.N), c.expected) << c.L << " " << c.delta << " " << c.N;
  // 1/F(1001) is close to sqrt(5) / phi^1001, so the product checks the result for large N.
  ExpectRelClose(QorFibonacci(1, 0, 1000) * std::pow((1 + std::sqrt(5.0)) / 2, 1001),
                 std::sqrt(5.0), 1e-11, "1 / F(1001) from Binet's formula");
  EXPECT_EQ(Output(), "");
}

TEST_F(UtilitiesTest, FibonacciNeedsTwoPoints) {
  for (int N : {1, 0, -5}) {
    // With fewer than two points the result is 0 next to the fatal text.
    EXPECT_EQ(QorFibonacci(18, 1, N), 0) << N;
    EXPECT_EQ(TakeOutput(), FatalText("\nQorFibonacci used with N < 2")) << N;
  }
}

TEST_F(UtilitiesTest, FibonacciIntervalsOfTheSearch) {
  QorVector lengths(7);
  QorFibonacci(18, 1, 4, &lengths);
  ASSERT_EQ(lengths.Size(), 4);
  // The vector of size 7 is resized to N = 4 and holds 18, 11, 7, 4, each the sum of the next two
  // (18 = 11 + 7). expected[0] only pads the 1-based indexing.
  const double expected[] = {0, 18, 11, 7, 4};
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(lengths[k], expected[k]) << k;

  QorFibonacci(1, 0, 2, &lengths);
  ASSERT_EQ(lengths.Size(), 2);
  EXPECT_EQ(lengths[1], 1);
  EXPECT_EQ(lengths[2], 0.5);
  EXPECT_EQ(Output(), "");
}

TEST_F(UtilitiesTest, FibonacciIntervalsAreEachTheSumOfTheNextTwo) {
  struct Case {
    double L, delta;
    int N;
  } cases[] = {{100, 0.5, 12}, {1, 1e-3, 3}, {2.5, 0, 30}};
  for (const Case &c : cases) {
    QorVector lengths;
    QorFibonacci(c.L, c.delta, c.N, &lengths);
    ASSERT_EQ(lengths.Size(), c.N);
    EXPECT_EQ(lengths[1], c.L);
    EXPECT_EQ(lengths[c.N], QorFibonacci(c.L, c.delta, c.N));
    for (int k = 1; k <= c.N - 2; ++k)
      ExpectRelClose(lengths[k + 1] + lengths[k + 2], lengths[k], 1e-13, "L(k+1) + L(k+2)");
    // For N >= 4, QorFibonacciGetL1GivenL3 must take the third length back to L.
    if (c.N >= 4)
      ExpectRelClose(QorFibonacciGetL1GivenL3(lengths[3], c.delta, c.N), c.L, 1e-13, "L1 of L3");
  }
}

TEST_F(UtilitiesTest, FibonacciIntervalsLeaveTheVectorAloneOnRefusal) {
  QorVector lengths(3, 1.0, 2.0, 3.0);
  QorFibonacci(18, 1, 1, &lengths);
  EXPECT_EQ(TakeOutput(), FatalText("\nQorFibonacci used with N < 2"));
  ASSERT_EQ(lengths.Size(), 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(lengths[k], k);

  QorVector part;
  // part is set up over lengths by UseSubVectorAsVector. Asking it to hold four lengths produces a
  // message, and lengths still reads 1, 2, 3.
  part.UseSubVectorAsVector(2, 1, lengths);
  QorFibonacci(18, 1, 4, &part);
  EXPECT_NE(TakeOutput(), "");
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(lengths[k], k);

  // With no vector only the final interval is computed, silently.
  QorFibonacci(18, 1, 4, nullptr);
  EXPECT_EQ(Output(), "");
}

TEST_F(UtilitiesTest, FibonacciGetL1GivenL3InvertsTheThirdInterval) {
  // With L = 18, delta = 1 and 4 points the intervals are 18, 11, 7, 4.
  EXPECT_EQ(QorFibonacciGetL1GivenL3(7, 1, 4), 18);
  // With L = 100, delta = 1 and 6 points the final interval is 105/13 and the third
  // 5 (105/13) - 2 = 499/13.
  ExpectRelClose(QorFibonacciGetL1GivenL3(499.0 / 13, 1, 6), 100, 1e-15, "L1 from L3");
  EXPECT_EQ(Output(), "");
  // Below four points there is no third interval to invert: the result is 0 with a message.
  EXPECT_EQ(QorFibonacciGetL1GivenL3(7, 1, 3), 0);
  EXPECT_EQ(TakeOutput(), FatalText("\nQorFibonacciGetL1GivenL3 used with N < 4"));
}

TEST_F(UtilitiesTest, FibonacciNumberOfStepsFindsTheSmallestN) {
  const double limitRatio = (3 - std::sqrt(5.0)) / 2;
  struct Case {
    double L, delta, wanted;
    int steps;
    double interval;
    bool warns;
  } cases[] = {{18, 1, 5, 4, 4, false},
               {18, 1, 10, 2, 9.5, false},
               {18, 1, 4, 5, 21.0 / 8, false},
               {18, 1, 2.5, 6, 23.0 / 13, true},
               {18, 1, 0.3, 1001, limitRatio, true}};
  for (const Case &c : cases) {
    double interval = c.wanted;
    EXPECT_EQ(QorFibonacciNumberOfSteps(c.L, c.delta, &interval), c.steps) << c.wanted;
    ExpectRelClose(interval, c.interval, 1e-12, "interval reached");
    EXPECT_EQ(TakeOutput(), c.warns ? fibonacciWarning : "") << c.wanted;
  }
}

TEST_F(UtilitiesTest, FibonacciNumberOfStepsWithoutResolutionGoesToTheLastStep) {
  double interval = 1e-300;
  // With delta 0 the interval 1/F(N+1) stays far above 1e-300 through the last step. The interval
  // written back equals the final interval for 1000 points, and a null pointer gives 0 steps with
  // no message.
  EXPECT_EQ(QorFibonacciNumberOfSteps(1, 0, &interval), 1001);
  EXPECT_EQ(interval, QorFibonacci(1, 0, 1000));
  EXPECT_EQ(QorFibonacciNumberOfSteps(1, 0, nullptr), 0);
  EXPECT_EQ(Output(), "");
}

}  // namespace
