#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class ArrayKernelsTest : public QorTest {};

const std::string divisionError = FatalText("Division with 0.");
const std::string normRangeError = FatalText("\nIndex out of range\n\nFunction: SqrtSumSqr");

std::uint64_t BitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Values with random signs and magnitudes spread over 10^-8 .. 10^8, so that the order of the
// additions shows in the last bits.
std::vector<double> SpreadValues(std::mt19937_64 &random, int n) {
  std::uniform_real_distribution<double> mantissa(-1., 1.);
  std::uniform_int_distribution<int> exponent(-8, 8);
  std::vector<double> x(n);
  for (double &value : x) value = mantissa(random) * std::pow(10., exponent(random));
  return x;
}

// ---------------------------------------------------------------------------------------------
// Element-wise kernels

// One kernel applied to x, y, z with count n, and the three arrays expected after a full
// application to x = (1, -2, 3.5), y = (4, 0.5, -1), z = (9, 9, 9).
template <class T>
struct ElementCase {
  const char *name;
  std::function<void(int n, T *x, T *y, T *z)> apply;
  std::vector<T> x, y, z;
};

template <class T>
std::vector<ElementCase<T>> ElementCases() {
  const std::vector<T> x0{1, -2, 3.5}, y0{4, 0.5, -1}, z0{9, 9, 9};
  const std::vector<T> sum{5, -1.5, 2.5}, difference{-3, -2.5, 4.5};
  const std::vector<T> product{-2, 4, -7}, quotient{0.25, -0.5, 0.875};
  return {
      {"ArraySum into z", [](int n, T *x, T *y, T *z) { ArraySum(n, x, y, z); }, x0, y0, sum},
      {"ArraySum in place", [](int n, T *x, T *y, T *) { ArraySum(n, x, y); }, sum, y0, z0},
      {"ArrayTwice", [](int n, T *x, T *, T *) { ArrayTwice(n, x); }, {2, -4, 7}, y0, z0},
      {"ArrayDifference into z",
       [](int n, T *x, T *y, T *z) { ArrayDifference(n, x, y, z); }, x0, y0, difference},
      {"ArrayDifference in place", [](int n, T *x, T *y, T *) { ArrayDifference(n, x, y); },
       difference, y0, z0},
      {"ArrayDifferenceInSecond",
       [](int n, T *x, T *y, T *) { ArrayDifferenceInSecond(n, x, y); }, x0, difference, z0},
      {"ArrayProduct into y", [](int n, T *x, T *y, T *) { ArrayProduct(n, -2., x, y); }, x0,
       product, z0},
      {"ArrayProduct in place", [](int n, T *x, T *, T *) { ArrayProduct(n, -2., x); },
       product, y0, z0},
      {"ArrayDivision into y", [](int n, T *x, T *y, T *) { ArrayDivision(n, x, 4., y); }, x0,
       quotient, z0},
      {"ArrayDivision in place", [](int n, T *x, T *, T *) { ArrayDivision(n, x, 4.); },
       quotient, y0, z0},
  };
}

// With count n, elements below n take the full result and the others keep their values;
// n <= 0 changes nothing.
template <class T>
std::vector<T> Expected(const std::vector<T> &before, const std::vector<T> &after, int n) {
  std::vector<T> expected = before;
  for (int i = 0; i < n; ++i) expected[i] = after[i];
  return expected;
}

template <class T>
void CheckElementKernels() {
  const std::vector<T> x0{1, -2, 3.5}, y0{4, 0.5, -1}, z0{9, 9, 9};
  for (const ElementCase<T> &c : ElementCases<T>()) {
    for (int n : {3, 2, 1, 0, -1}) {
      std::vector<T> x = x0, y = y0, z = z0;
      c.apply(n, x.data(), y.data(), z.data());
      EXPECT_EQ(x, Expected(x0, c.x, n)) << c.name << " x, n = " << n;
      EXPECT_EQ(y, Expected(y0, c.y, n)) << c.name << " y, n = " << n;
      EXPECT_EQ(z, Expected(z0, c.z, n)) << c.name << " z, n = " << n;
    }
  }
}

TEST_F(ArrayKernelsTest, ElementKernelsDouble) {
  CheckElementKernels<double>();
  EXPECT_EQ(Output(), "");
}

TEST_F(ArrayKernelsTest, ElementKernelsFloat) {
  CheckElementKernels<float>();
  EXPECT_EQ(Output(), "");
}

// c = 1 + 7 * 2^-27 rounds to 1 in float, so the float kernels leave x = 2 - 2^-23 as it is;
// with c unrounded, x c would round up to 2 and x / c down to 2 - 2^-22.
TEST_F(ArrayKernelsTest, FloatFormsRoundTheScalarFirst) {
  const double c = 1. + 7. * std::ldexp(1., -27);
  const float x0 = 2.f - std::ldexp(1.f, -23);
  ASSERT_EQ(float(double(x0) * c), 2.f);
  ASSERT_EQ(float(double(x0) / c), 2.f - std::ldexp(1.f, -22));

  float x = x0, y = 0.f;
  ArrayProduct(1, c, &x, &y);
  EXPECT_EQ(y, x0);
  ArrayProduct(1, c, &x);
  EXPECT_EQ(x, x0);
  y = 0.f;
  ArrayDivision(1, &x, c, &y);
  EXPECT_EQ(y, x0);
  ArrayDivision(1, &x, c);
  EXPECT_EQ(x, x0);
}

TEST_F(ArrayKernelsTest, DivisionIsAQuotientNotAProductWithTheReciprocal) {
  std::mt19937_64 random(11);
  const int n = 400;
  std::vector<double> x = SpreadValues(random, n);
  for (double c : {3., 10., 0.7, -49.}) {
    std::vector<double> y(n), inPlace = x;
    ArrayDivision(n, x.data(), c, y.data());
    ArrayDivision(n, inPlace.data(), c);
    int differsFromReciprocal = 0;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(BitsOf(y[i]), BitsOf(x[i] / c)) << "c = " << c << ", i = " << i;
      EXPECT_EQ(BitsOf(inPlace[i]), BitsOf(x[i] / c)) << "c = " << c << ", i = " << i;
      if (x[i] * (1. / c) != x[i] / c) ++differsFromReciprocal;
    }
    EXPECT_GT(differsFromReciprocal, 0) << "c = " << c << " cannot tell the two apart";
  }
}

TEST_F(ArrayKernelsTest, DivisionByZeroIsReportedAndTouchesNothing) {
  struct Case {
    const char *name;
    std::function<void(double *x, double *y, float *xf, float *yf)> apply;
  };
  const std::vector<Case> cases{
      {"double into y, 0",
       [](double *x, double *y, float *, float *) { ArrayDivision(3, x, 0., y); }},
      {"double in place, -0",
       [](double *x, double *, float *, float *) { ArrayDivision(3, x, -0.); }},
      {"float into y, 0",
       [](double *, double *, float *x, float *y) { ArrayDivision(3, x, 0., y); }},
      {"float in place, 0",
       [](double *, double *, float *x, float *) { ArrayDivision(3, x, 0.); }},
      // A divisor that is 0 once rounded to float.
      {"float into y, 1e-50",
       [](double *, double *, float *x, float *y) { ArrayDivision(3, x, 1e-50, y); }},
      {"float in place, 1e-50",
       [](double *, double *, float *x, float *) { ArrayDivision(3, x, 1e-50); }},
  };
  for (const Case &c : cases) {
    std::vector<double> x{1, 2, 3}, y{7, 8, 9};
    std::vector<float> xf{1, 2, 3}, yf{7, 8, 9};
    c.apply(x.data(), y.data(), xf.data(), yf.data());
    EXPECT_EQ(TakeOutput(), divisionError) << c.name;
    EXPECT_EQ(x, (std::vector<double>{1, 2, 3})) << c.name;
    EXPECT_EQ(y, (std::vector<double>{7, 8, 9})) << c.name;
    EXPECT_EQ(xf, (std::vector<float>{1, 2, 3})) << c.name;
    EXPECT_EQ(yf, (std::vector<float>{7, 8, 9})) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Dot products

TEST_F(ArrayKernelsTest, DotOfSmallCases) {
  const double x[] = {1, 2, 3}, y[] = {4, 5, 6};
  const float xf[] = {1, 2, 3}, yf[] = {4, 5, 6};
  EXPECT_EQ(ArrayDot(3, x, y), 32.);
  EXPECT_EQ(ArrayDot(3, xf, yf), 32.f);
  EXPECT_EQ(ArrayDot(0, x, y), 0.);
  EXPECT_EQ(ArrayDot(-1, xf, yf), 0.f);
}

// In index order 2^53 + 1 + 1 - 2^53 is 0 (each 1 is lost to rounding to even); two or four
// partial sums would give 1, and the reversed order 2.
TEST_F(ArrayKernelsTest, DotAddsInIndexOrder) {
  const double big = std::ldexp(1., 53);
  const double x[] = {big, 1, 1, -big}, ones[] = {1, 1, 1, 1};
  EXPECT_EQ(ArrayDot(4, x, ones), 0.);
}

TEST_F(ArrayKernelsTest, DotIsBitwiseThePlainLoop) {
  std::mt19937_64 random(5);
  for (int n : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 63, 200, 1001}) {
    std::vector<double> x = SpreadValues(random, n), y = SpreadValues(random, n);
    double sum = 0.;
    for (int i = 0; i < n; ++i) sum += x[i] * y[i];
    EXPECT_EQ(BitsOf(ArrayDot(n, x.data(), y.data())), BitsOf(sum)) << "n = " << n;
  }
}

// The float form sums the exact products in double: 2^24 + 1 - 2^24 is 1, where a float sum
// would lose the 1; and a sum beyond the float range is clamped, not infinite.
TEST_F(ArrayKernelsTest, FloatDotAccumulatesInDoubleAndClamps) {
  const float big = std::ldexp(1.f, 24);
  const float x[] = {big, 1, -big}, ones[] = {1, 1, 1};
  EXPECT_EQ(ArrayDot(3, x, ones), 1.f);

  const float huge[] = {3e38f, 3e38f};
  EXPECT_EQ(ArrayDot(2, huge, ones), FLT_MAX);
  const float negative[] = {-3e38f, -3e38f};
  EXPECT_EQ(ArrayDot(2, negative, ones), -FLT_MAX);

  std::mt19937_64 random(6);
  std::uniform_real_distribution<float> value(-100.f, 100.f);
  const int n = 500;
  std::vector<float> a(n), b(n);
  for (int i = 0; i < n; ++i) {
    a[i] = value(random);
    b[i] = value(random);
  }
  double sum = 0.;
  for (int i = 0; i < n; ++i) sum += double(a[i]) * double(b[i]);
  EXPECT_EQ(ArrayDot(n, a.data(), b.data()), float(sum));
}

// ---------------------------------------------------------------------------------------------
// Extremes of absolute values

TEST_F(ArrayKernelsTest, MaxAbsAndMinAbsTakeTheFirstExtreme) {
  struct Case {
    std::vector<double> x;
    double max;
    int maxAt;
    double min;
    int minAt;
  };
  const std::vector<Case> cases{
      {{-3, 3}, 3, 0, 3, 0},
      {{1, -5, 2, 5}, 5, 1, 1, 0},
      {{4, -1, 1, 2, -0.5}, 4, 0, 0.5, 4},
      {{-7}, 7, 0, 7, 0},
      {{2, -0., 0.}, 2, 0, 0, 1},
  };
  for (const Case &c : cases) {
    const int n = int(c.x.size());
    int at = -1;
    EXPECT_EQ(ArrayMaxAbs(n, c.x.data(), &at), c.max);
    EXPECT_EQ(at, c.maxAt);
    EXPECT_EQ(ArrayMaxAbs(n, c.x.data()), c.max);
    at = -1;
    EXPECT_EQ(ArrayMinAbs(n, c.x.data(), &at), c.min);
    EXPECT_EQ(at, c.minAt);
    EXPECT_EQ(ArrayMinAbs(n, c.x.data()), c.min);
  }
}

// Nothing is read (the array may not exist) and the position keeps its value.
TEST_F(ArrayKernelsTest, MaxAbsAndMinAbsOfNoElements) {
  for (int n : {0, -1}) {
    int at = 99;
    EXPECT_EQ(ArrayMaxAbs(n, nullptr, &at), 0.);
    EXPECT_EQ(ArrayMinAbs(n, nullptr, &at), 0.);
    EXPECT_EQ(at, 99);
  }
  EXPECT_EQ(Output(), "");
}

// ---------------------------------------------------------------------------------------------
// Euclidean norm

TEST_F(ArrayKernelsTest, NormOfExactCases) {
  struct Case {
    const char *name;
    std::vector<double> x;
    double norm;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases{
      {"(3, 4)", {3, 4}, 5},
      {"(1, 2, 2)", {1, 2, 2}, 3},
      {"one element", {-2}, 2},
      {"zeros", {0, -0.}, 0},
      {"beyond the overflow of squares", {std::ldexp(3., 1000), std::ldexp(4., 1000)},
       std::ldexp(5., 1000)},
      {"squares that would vanish", {std::ldexp(3., -1000), std::ldexp(-4., -1000)},
       std::ldexp(5., -1000)},
      {"squares that would be subnormal", {std::ldexp(3., -520), std::ldexp(4., -520)},
       std::ldexp(5., -520)},
      {"subnormal elements", {std::ldexp(3., -1060), std::ldexp(4., -1060)},
       std::ldexp(5., -1060)},
      {"an infinite element", {1, inf, 2}, inf},
      {"a negative infinite element", {-inf, 0}, inf},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SqrtSumSqr(int(c.x.size()), c.x.data()), c.norm) << c.name;
  }
  const double zeros[] = {0, 0};
  EXPECT_FALSE(std::signbit(SqrtSumSqr(2, zeros)));
  const double withNaN[] = {1, std::nan("")};
  EXPECT_TRUE(std::isnan(SqrtSumSqr(2, withNaN)));
  EXPECT_EQ(Output(), "");
}

TEST_F(ArrayKernelsTest, NormThroughTheScalingPath) {
  const double x[] = {3e200, 4e200};
  ExpectRelClose(SqrtSumSqr(2, x), 5e200, 4 * DBL_EPSILON, "(3e200, 4e200)");
}

// Between the thresholds the norm is the square root of the plain sum of squares, in order.
TEST_F(ArrayKernelsTest, NormOfModerateValuesIsThePlainSum) {
  std::mt19937_64 random(7);
  for (int n = 1; n <= 40; ++n) {
    std::vector<double> x = SpreadValues(random, n);
    double sum = 0.;
    for (int i = 0; i < n; ++i) sum += x[i] * x[i];
    EXPECT_EQ(BitsOf(SqrtSumSqr(n, x.data())), BitsOf(std::sqrt(sum))) << "n = " << n;
  }
}

// Against an extended-precision sum, whose squares neither overflow nor underflow, on both
// sides of each threshold, down to subnormal elements and up to norms beyond the range.
TEST_F(ArrayKernelsTest, NormMatchesAnExtendedPrecisionReference) {
  std::mt19937_64 random(8);
  std::uniform_real_distribution<double> mantissa(-1., 1.);
  const double scales[] = {1e-320, 1e-310, 1e-305, std::ldexp(1., -1000), 1e-300,
                           std::ldexp(1., -998), 1e-200, 1e-160, std::ldexp(1., -512),
                           std::ldexp(1., -510), 1e-100, 1, 1e100, 1e150, 1e154, 1e155,
                           1e200, 1e300, 1e307};
  for (int n : {1, 2, 3, 10, 1000}) {
    for (double scale : scales) {
      std::vector<double> x(n);
      for (double &value : x) value = mantissa(random) * scale;
      long double sum = 0;
      for (double value : x) sum += (long double)value * value;
      const double reference = double(std::sqrt(sum));
      if (std::isinf(reference)) {
        // A norm beyond the double range can only overflow.
        EXPECT_EQ(SqrtSumSqr(n, x.data()), reference) << "n = " << n << ", scale = " << scale;
        continue;
      }
      const double tolerance = (n + 4) * DBL_EPSILON * reference + std::ldexp(1., -1074);
      EXPECT_NEAR(SqrtSumSqr(n, x.data()), reference, tolerance)
          << "n = " << n << ", scale = " << scale;
    }
  }
}

TEST_F(ArrayKernelsTest, FloatNormSumsInDoubleAndClamps) {
  struct Case {
    const char *name;
    std::vector<float> x;
    float norm;
  };
  const std::vector<Case> cases{
      {"(3, 4)", {3, 4}, 5},
      {"squares below the float range", {std::ldexp(3.f, -100), std::ldexp(4.f, -100)},
       std::ldexp(5.f, -100)},
      {"squares beyond the float range", {std::ldexp(3.f, 100), std::ldexp(-4.f, 100)},
       std::ldexp(5.f, 100)},
      {"a norm beyond the float range", {3e38f, 3e38f}, FLT_MAX},
      {"zeros", {0, 0, 0}, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SqrtSumSqr(int(c.x.size()), c.x.data()), c.norm) << c.name;
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(ArrayKernelsTest, NormOfNoElementsIsReported) {
  for (int n : {0, -3}) {
    EXPECT_EQ(SqrtSumSqr(n, static_cast<const double *>(nullptr)), 0.) << "n = " << n;
    EXPECT_EQ(TakeOutput(), normRangeError) << "n = " << n;
    EXPECT_EQ(SqrtSumSqr(n, static_cast<const float *>(nullptr)), 0.f) << "n = " << n;
    EXPECT_EQ(TakeOutput(), normRangeError) << "n = " << n;
  }
}

// ---------------------------------------------------------------------------------------------
// Clamping to float

TEST_F(ArrayKernelsTest, ClampToFloat) {
  struct Case {
    double x;
    float clamped;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases{
      {1e39, 3.4028235e38f},   {-1e39, -3.4028235e38f}, {inf, FLT_MAX},
      {-inf, -FLT_MAX},        {3.4028235e38, FLT_MAX}, {FLT_MAX, FLT_MAX},
      {1.5, 1.5f},             {0.1, 0.1f},             {-2.5e-40, -2.5e-40f},
  };
  for (const Case &c : cases) EXPECT_EQ(ClampToFloat(c.x), c.clamped) << "x = " << c.x;
  EXPECT_EQ(3.4028235e38f, FLT_MAX);
  EXPECT_TRUE(std::isnan(ClampToFloat(std::nan(""))));
}

TEST_F(ArrayKernelsTest, ClampToDoubleReturnsItsArgument) {
  for (double x : {1e39, -1e39, 0.1, 1e-310, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(BitsOf(ClampToDouble(x)), BitsOf(x)) << "x = " << x;
  }
}

// ---------------------------------------------------------------------------------------------
// Heap sort

// Traced by hand through the heap's exchanges; equal values are exchanged while sifting up,
// which decides the order of their companions.
TEST_F(ArrayKernelsTest, SortExchangesInTheHeapOrder) {
  struct Case {
    std::vector<double> x;
    std::vector<double> sorted;
    std::vector<int> positions;
  };
  const std::vector<Case> cases{
      {{3, 1, 2, 1}, {1, 1, 2, 3}, {4, 2, 3, 1}},
      {{3, 1, 2}, {1, 2, 3}, {2, 3, 1}},
      {{2, 2, 2}, {2, 2, 2}, {1, 2, 3}},
      {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {4, 2, 1, 3, 5}},
      {{2, 1, 2, 1, 2}, {1, 1, 2, 2, 2}, {4, 2, 1, 3, 5}},
  };
  for (const Case &c : cases) {
    const int n = int(c.x.size());
    std::vector<double> x = c.x, plain = c.x;
    std::vector<int> positions(n);
    for (int i = 0; i < n; ++i) positions[i] = i + 1;
    ArraySort(n, x.data(), positions.data());
    ArraySort(n, plain.data());
    EXPECT_EQ(x, c.sorted);
    EXPECT_EQ(plain, c.sorted);
    EXPECT_EQ(positions, c.positions);
  }
}

TEST_F(ArrayKernelsTest, SortOfRandomValuesWithManyTies) {
  std::mt19937_64 random(9);
  for (int n : {2, 3, 4, 5, 10, 31, 32, 33, 1000}) {
    for (int distinct : {2, 5, 1000}) {
      std::uniform_int_distribution<int> value(-distinct / 2, distinct / 2);
      std::vector<double> original(n);
      for (double &v : original) v = 0.5 * value(random);
      std::vector<double> x = original, plain = original;
      std::vector<int> positions(n);
      for (int i = 0; i < n; ++i) positions[i] = i + 1;

      ArraySort(n, x.data(), positions.data());
      ArraySort(n, plain.data());

      std::vector<double> expected = original;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(x, expected) << "n = " << n << ", distinct = " << distinct;
      EXPECT_EQ(plain, expected) << "n = " << n << ", distinct = " << distinct;
      std::vector<int> seen = positions;
      std::sort(seen.begin(), seen.end());
      for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], i + 1) << "positions not a permutation";
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(x[i], original[positions[i] - 1]) << "companion of element " << i;
      }
    }
  }
}

TEST_F(ArrayKernelsTest, SortOfFewerThanTwoElementsChangesNothing) {
  double x = 4;
  int position = 7;
  ArraySort(1, &x, &position);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(position, 7);
  ArraySort(0, nullptr, nullptr);
  ArraySort(-2, nullptr);
  EXPECT_EQ(Output(), "");
}

// ---------------------------------------------------------------------------------------------
// Several rows at a time

// Restores the widest instruction-set path of the wide kernels.
class RowKernelsTest : public QorTest {
 protected:
  void TearDown() override {
    QorSelectVectorPath(QorVectorPathCount() - 1);
    QorTest::TearDown();
  }
};

// m rows of n spread values with zeros, negative zeros and a few non-finite values, and the
// guard value that must survive past the end of each result.
struct Rows {
  Rows(std::mt19937_64 &random, int m, int n) : values(m), pointers(m) {
    const double inf = std::numeric_limits<double>::infinity();
    for (int r = 0; r < m; ++r) {
      values[r] = SpreadValues(random, n);
      for (int j = 0; j < n; ++j) {
        const int kind = (7 * r + 3 * j) % 97;
        if (kind == 0) values[r][j] = 0.0;
        if (kind == 1) values[r][j] = -0.0;
        if (kind == 2 && r % 5 == 4) values[r][j] = inf;
      }
      pointers[r] = values[r].data();
    }
  }
  std::vector<std::vector<double>> values;
  std::vector<const double *> pointers;
};

constexpr double guard = 12345.0;

bool SameBits(const std::vector<double> &x, const std::vector<double> &y) {
  return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

// The census of a row counts its non-zero elements (-0 is zero) and tells whether one is
// infinite or NaN, on every path, for lengths on both sides of the vector widths and with the
// non-finite element in the vector part and in the tail.
TEST_F(RowKernelsTest, CensusCountsNonZerosAndFindsNonFiniteElementsOnEveryPath) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937_64 random(7);
  for (int n : {0, 1, 3, 7, 8, 9, 17, 64, 65})
    for (int place = -1; place < n; place += std::max(1, n / 3))
      for (double odd : {inf, -inf, nan}) {
        std::vector<double> x = SpreadValues(random, n);
        for (int j = 0; j < n; j += 3) x[j] = j % 2 ? 0.0 : -0.0;
        if (place >= 0) x[place] = odd;
        int nonZeros = 0;
        for (double v : x) nonZeros += v != 0.0;
        for (int path = 0; path < QorVectorPathCount(); ++path) {
          QorSelectVectorPath(path);
          const QorArrayCensus census = ArrayCensus(n, x.data());
          EXPECT_EQ(census.nonZeros, nonZeros) << n << " elements, path " << path;
          EXPECT_EQ(census.nonFinite, place >= 0) << n << " elements, at " << place;
        }
      }
  EXPECT_EQ(Output(), "");
}

TEST_F(RowKernelsTest, DotsAreArrayDotsOfEachRow) {
  std::mt19937_64 random(24);
  for (int m : {0, 1, 2, 3, 7, 8, 9, 15, 17})
    for (int n : {0, 1, 7, 63, 64, 65, 257}) {
      const Rows a(random, m, n);
      const std::vector<double> x = SpreadValues(random, n);
      std::vector<double> expected(m + 1, guard), y(m + 1, -1.0);
      y[m] = guard;
      for (int r = 0; r < m; ++r) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += a.values[r][j] * x[j];
        expected[r] = sum;
      }
      ArrayDots(m, n, a.pointers.data(), x.data(), y.data());
      EXPECT_TRUE(SameBits(y, expected)) << m << " rows of " << n;
    }
  EXPECT_EQ(Output(), "");
}

TEST_F(RowKernelsTest, TermsAreAddedInTheirOrderOnEveryPath) {
  std::mt19937_64 random(2024);
  for (int m : {0, 1, 2, 3, 4, 7, 8, 9, 15, 16, 19})
    for (int n : {0, 1, 7, 63, 64, 65, 257}) {
      const Rows a(random, m, n);
      std::vector<double> c = SpreadValues(random, m), start = SpreadValues(random, n + 1);
      if (m > 2) c[1] = -0.0;
      if (n > 3) start[2] = -0.0;
      start[n] = guard;
      std::vector<double> expected = start;
      for (int j = 0; j < n; ++j)
        for (int r = 0; r < m; ++r) expected[j] = expected[j] + a.values[r][j] * c[r];
      for (int path = 0; path < QorVectorPathCount(); ++path) {
        QorSelectVectorPath(path);
        std::vector<double> y = start;
        ArrayAddTerms(m, n, a.pointers.data(), c.data(), y.data());
        EXPECT_TRUE(SameBits(y, expected)) << m << " terms of " << n << ", path " << path;
      }
    }
  EXPECT_EQ(Output(), "");
}

// Rows of X solved against a lower triangle, several rows side by side: each element's sum
// continues its start value in column order and is subtracted whole before the division, on
// every path, for row counts on both sides of the vector blocks, zeros of both signs, spread
// magnitudes and infinities (whose NaNs must come out the same).
TEST_F(RowKernelsTest, LowerSolveRowsIsThePlainLoopOnEveryPath) {
  std::mt19937_64 random(31);
  for (int m : {0, 1, 3, 8, 9, 31, 33, 70})
    for (int w : {1, 2, 5, 48, 49}) {
      Rows x(random, m, w), s(random, m, w), t(random, w, w);
      for (int c = 0; c < w; ++c)
        if (t.values[c][c] == 0.0 || !std::isfinite(t.values[c][c])) t.values[c][c] = 0.75;
      std::vector<std::vector<double>> expected = x.values;
      for (int r = 0; r < m; ++r)
        for (int c = 0; c < w; ++c) {
          double sum = s.values[r][c];
          for (int k = 0; k < c; ++k) sum = sum + expected[r][k] * t.values[c][k];
          expected[r][c] = (expected[r][c] - sum) / t.values[c][c];
        }
      for (int path = 0; path < QorVectorPathCount(); ++path) {
        QorSelectVectorPath(path);
        Rows y = x;
        std::vector<double *> rows(m);
        for (int r = 0; r < m; ++r) rows[r] = y.values[r].data();
        ArrayLowerSolveRows(m, w, rows.data(), s.pointers.data(), t.pointers.data());
        for (int r = 0; r < m; ++r)
          EXPECT_TRUE(SameBits(y.values[r], expected[r]))
              << m << " rows of " << w << ", row " << r << ", path " << path;
      }
    }
  EXPECT_EQ(Output(), "");
}

// Reflections applied to blocks of columns: every column meets them in their order, each sum
// from 0 over its rows in increasing order and doubled, then the update, on every path, for
// column counts on both sides of the vector groups, first rows that step, stay or jump, and
// values with zeros, spread magnitudes and infinities.
TEST_F(RowKernelsTest, ReflectColumnsIsThePlainLoopOnEveryPath) {
  std::mt19937_64 random(47);
  const std::vector<std::vector<int>> firsts = {{0}, {3}, {0, 1, 2, 3, 4}, {2, 2, 5, 9, 9, 40}};
  for (int rows : {1, 10, 45, 130})
    for (const std::vector<int> &first : firsts)
      for (int columns : {1, 7, 8, 31, 33, 70}) {
        const int count = static_cast<int>(first.size()), last = rows - 1;
        const Rows w(random, count, rows);
        const Rows a(random, rows, columns + 5);
        std::vector<std::vector<double>> expected = a.values;
        for (int r = 0; r < count; ++r)
          for (int j = 2; j < columns + 2; ++j) {
            double s = 0.0;
            for (int i = first[r]; i <= last; ++i) s += w.values[r][i] * expected[i][j];
            s = 2.0 * s;
            for (int i = first[r]; i <= last; ++i) expected[i][j] -= s * w.values[r][i];
          }
        for (int path = 0; path < QorVectorPathCount(); ++path) {
          QorSelectVectorPath(path);
          Rows b = a;
          std::vector<double *> pointers(rows);
          for (int i = 0; i < rows; ++i) pointers[i] = b.values[i].data();
          ArrayReflectColumns(count, first.data(), last, w.pointers.data(), 2, columns + 1,
                              pointers.data());
          for (int i = 0; i < rows; ++i)
            EXPECT_TRUE(SameBits(b.values[i], expected[i]))
                << count << " reflections of " << rows << " rows, " << columns << " columns, row "
                << i << ", path " << path;
        }
      }
  EXPECT_EQ(Output(), "");
}

// The collector adds whole groups and then the rest, in the order of Add.
TEST_F(RowKernelsTest, RowTermsAddEveryTermOnce) {
  const int terms = 19, n = 5;
  std::vector<std::vector<double>> rows(terms, std::vector<double>(n));
  std::vector<double> y(n, 0.0), expected(n, 0.0);
  QorRowTerms sum(y.data(), n);
  for (int k = 0; k < terms; ++k) {
    for (int j = 0; j < n; ++j) rows[k][j] = std::ldexp(1.0, k) + j;
    sum.Add(rows[k].data(), 1.0 + k % 3);
    for (int j = 0; j < n; ++j) expected[j] = expected[j] + rows[k][j] * (1.0 + k % 3);
  }
  sum.Flush();
  EXPECT_TRUE(SameBits(y, expected));
  sum.Flush();
  EXPECT_TRUE(SameBits(y, expected));
}

// Both element-wise kernels against their plain loops on every path, with zeros, negative
// zeros, badly scaled coefficients and lengths on both sides of the vector widths; the element
// past the end keeps its guard.
TEST_F(RowKernelsTest, RankTwoUpdateAndRotationAreThePlainLoopsOnEveryPath) {
  std::mt19937_64 random(31);
  for (int n : {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 63, 257}) {
    const Rows rows(random, 4, n + 1);
    const std::vector<double> &x = rows.values[0], &y = rows.values[1];
    std::vector<double> a = rows.values[2], b = rows.values[3];
    a[n] = b[n] = guard;
    for (const double f : {0.75, -0.0, 3e150}) {
      const double g = f == 0.75 ? -2.5e-100 : 1.0;
      std::vector<double> updated = a, rotatedX = a, rotatedY = b;
      for (int i = 0; i < n; ++i) {
        updated[i] = updated[i] - (f * x[i] + g * y[i]);
        rotatedX[i] = a[i] * f + b[i] * g;
        rotatedY[i] = b[i] * f - a[i] * g;
      }
      for (int path = 0; path < QorVectorPathCount(); ++path) {
        QorSelectVectorPath(path);
        std::vector<double> z = a, u = a, v = b;
        ArraySubtractRankTwo(n, f, x.data(), g, y.data(), z.data());
        ArrayRotate(n, f, g, u.data(), v.data());
        EXPECT_TRUE(SameBits(z, updated)) << n << " path " << path << " f " << f;
        EXPECT_TRUE(SameBits(u, rotatedX) && SameBits(v, rotatedY)) << n << " path " << path;
      }
    }
  }
  EXPECT_EQ(Output(), "");
}

}  // namespace
