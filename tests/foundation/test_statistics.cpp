/*
 * Checks the statistics functions on QorVector data and on vector files against reference values
 * computed here: medians, trimmed means, moments, deviates, outlier-resistant estimates, reports
 * on empty or unreadable input, and the printed report. Data makes seeded uniform samples, and
 * Sorted with MedianOfSorted gives exact medians by full sorting. Most checks use EXPECT_EQ rather
 * than a tolerance, so the reference must repeat the library's arithmetic step for step, for
 * example multiplying by a reciprocal instead of dividing. Each test ends by checking through
 * Output or TakeOutput that nothing, or exactly the expected report, was written.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class StatisticsTest : public QorTest {};

// Gives n values in [offset - 1, offset + 1), filling indices 1..n, and the same seed always gives
// the same sample; Data(1000, 3, 1e3), for example, lies between 999 and 1001.
QorVector Data(int n, unsigned seed, double offset) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1, 1);
  QorVector x(n);
  for (int i = 1; i <= n; i++) x[i] = offset + uniform(generator);
  return x;
}

std::vector<double> Sorted(const QorVector &x) {
  std::vector<double> s = Values(x);
  std::sort(s.begin(), s.end());
  return s;
}

// Expects a non-empty sorted vector: an odd size takes the middle element, an even one the mean of
// the two middle ones, e.g. size 4 gives (s[1] + s[2]) / 2.
double MedianOfSorted(const std::vector<double> &s) {
  const size_t n = s.size();
  return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

TEST_F(StatisticsTest, MediansAndLocationByHand) {
  EXPECT_EQ(Median(QorVector(3, 3.0, 1.0, 2.0)), 2);
  EXPECT_EQ(Median(QorVector(4, 4.0, 1.0, 3.0, 2.0)), 2.5);
  EXPECT_EQ(MedianAbs(QorVector(3, -3.0, 1.0, 2.0)), 2);
  // The shortest window of three of 1 2 4 8 9 is 1..4 (width 3, against 6 and 5), so its midpoint
  // is 2.5.
  EXPECT_EQ(ShortestHalfMidpoint(QorVector(5, 1.0, 2.0, 4.0, 8.0, 9.0)), 2.5);
  EXPECT_EQ(ShortestHalfMidpoint(QorVector(1, 7.0)), 7);
  EXPECT_EQ(ShortestHalfMidpoint(QorVector(2, 7.0, 8.0)), 7.5);
  // The median is 3, the absolute deviations 2 1 0 1 97 have median 1, and scaling by 1.4826 gives
  // exactly 1.4826: the outlier 100 has no weight.
  EXPECT_EQ(Mad(QorVector(5, 1.0, 2.0, 3.0, 4.0, 100.0)), 1.4826);
  // A shuffled 1..n has the median (n + 1) / 2.
  for (int n : {1, 2, 9, 10, 1001, 30000}) {
    QorVector x(n);
    for (int i = 1; i <= n; i++) x[i] = i;
    // The elements are contiguous from FirstElementAddress, and the seed n makes each shuffle
    // repeatable.
    std::shuffle(x.FirstElementAddress(), x.FirstElementAddress() + n, std::mt19937(n));
    EXPECT_EQ(Median(x), (n + 1) / 2.0) << n;
    // Sizes up to 30000 include that boundary itself, where FastMedian must still be exact.
    EXPECT_EQ(FastMedian(x), (n + 1) / 2.0) << n;
  }
  const QorVector ten(10, 5.0, 1.0, 9.0, 2.0, 8.0, 3.0, 7.0, 4.0, 6.0, 100.0);
  EXPECT_EQ(TrimmedMean(0, ten), Mean(ten));
  // Fractions of 1 and above collapse to the median, here (5 + 6) / 2 = 5.5.
  EXPECT_EQ(TrimmedMean(1.5, ten), FastMedian(ten));
  EXPECT_EQ(TrimmedMean(1, ten), FastMedian(ten));
  // h = 5 and c = 2: the sorted elements 2..9, one dropped at each end.
  EXPECT_EQ(TrimmedMean(0.2, ten), (2 + 3 + 4 + 5 + 6 + 7 + 8 + 9) / 8.0);
  // c = 4 reaches h: elements 5..6.
  EXPECT_EQ(TrimmedMean(0.8, ten), (5 + 6) / 2.0);
  // Only 2 and 3 stay, so the outlier 50 drops out and the result is 2.5.
  EXPECT_EQ(TrimmedMean(0.5, QorVector(4, 1.0, 2.0, 3.0, 50.0)), 2.5);
  EXPECT_EQ(Output(), "");
}

// Beyond 30000 elements, the exact median of the triple medians and the leftover elements.
TEST_F(StatisticsTest, FastMedianOfTriples) {
  // 30001 leaves one element after its 10000 triples and 30002 leaves two; 90005 gives 30001
  // triple medians plus 2 leftovers, 30003 in all, which is above 30000 and forces a second round
  // of 10001 medians with no leftover.
  for (int n : {30001, 30002, 90005}) {
    const QorVector x = Data(n, n, 0);
    std::vector<double> w;
    for (int k = 0; k + 2 < n; k += 3) {
      double t[3] = {x[k + 1], x[k + 2], x[k + 3]};
      std::sort(t, t + 3);
      w.push_back(t[1]);
    }
    // Leftovers start after the last full triple, at the 1-based index 3 * (n / 3) + 1.
    for (int i = 3 * (n / 3) + 1; i <= n; i++) w.push_back(x[i]);
    // The second round happens only above 30000 triple medians.
    if (w.size() > 30000) {
      std::vector<double> w2;
      for (size_t k = 0; k + 2 < w.size(); k += 3) {
        double t[3] = {w[k], w[k + 1], w[k + 2]};
        std::sort(t, t + 3);
        w2.push_back(t[1]);
      }
      for (size_t i = 3 * (w.size() / 3); i < w.size(); i++) w2.push_back(w[i]);
      w = w2;
    }
    std::sort(w.begin(), w.end());
    // Exact equality: the reference must pick the same element that FastMedian picks.
    EXPECT_EQ(FastMedian(x), MedianOfSorted(w)) << n;
  }
}

TEST_F(StatisticsTest, MomentsAgainstLongDouble) {
  for (double offset : {0.0, 1e3, -1e6}) {
    const QorVector x = Data(1000, 3, offset);
    long double sum = 0;
    for (int i = 1; i <= x.Size(); i++) sum += x[i];
    // The reference sums in long double, so its rounding is far smaller than the function's.
    const long double mean = sum / x.Size();
    long double squares = 0, absolute = 0;
    for (int i = 1; i <= x.Size(); i++) {
      squares += (x[i] - mean) * (x[i] - mean);
      absolute += std::fabs(x[i] - mean);
    }
    // Dividing by 999 = n - 1 makes this the sample variance.
    const double variance = static_cast<double>(squares / 999);
    ExpectRelClose(Mean(x), static_cast<double>(mean), 1e-14, "mean");
    // The deviations from a mean of size |offset| carry its rounding.
    const double tolerance = 1e-12 * (1 + std::fabs(offset));
    ExpectRelClose(Variance(x), variance, tolerance, "variance");
    ExpectRelClose(StandardDeviation(x), std::sqrt(variance), tolerance, "standard deviation");
    // Unlike the variance, the mean absolute deviation divides by n = 1000.
    ExpectRelClose(MeanAbsoluteDeviation(x), static_cast<double>(absolute / 1000), tolerance,
                   "mean absolute deviation");
    // The variance about a given centre of 0.5 still divides by n - 1.
    ExpectRelClose(Variance(x, 0.5), static_cast<double>([&] {
                     long double s = 0;
                     for (int i = 1; i <= x.Size(); i++) s += (x[i] - 0.5L) * (x[i] - 0.5L);
                     return s / 999;
                   }()),
                   1e-13, "variance about 0.5");
  }
  const QorVector two(2, 1.0, 4.0);
  // c4(2) = sqrt(2 / pi).
  ExpectRelClose(UnbiasedStandardDeviation(two), StandardDeviation(two) * std::sqrt(M_PI / 2), 1e-9,
                 "unbiased");
  // The mean of 1 and 4 is 2.5; the squares 2.25 + 2.25 = 4.5 over one degree give sqrt(4.5).
  EXPECT_EQ(StandardDeviation(two), std::sqrt(4.5));
  const QorVector five(5, 1.0, 2.0, 3.0, 4.0, 100.0);
  const double c4 = 1 / QorUnbiasingFactor(5);
  // The Mad of these five is 1.4826, as checked above; dividing it by the unbiasing factor and
  // squaring gives the robust variance.
  EXPECT_EQ(RobustVariance(five), (1.4826 * c4) * (1.4826 * c4));
  EXPECT_EQ(Output(), "");
}

TEST_F(StatisticsTest, TrimmedStandardDeviation) {
  const QorVector x(5, 1.0, 2.0, 3.0, 4.0, 5.0);
  // Squares about 3, sorted: 0 1 1 4 4; the sum stops at the first positive one from k = 2.
  EXPECT_EQ(TrimmedStandardDeviation(x, 2, 3), 1 * (6 - 5 * 0.4));
  // Leaving out the third argument gives the same result as passing 3.
  EXPECT_EQ(TrimmedStandardDeviation(x, 2), 1 * (6 - 5 * 0.4));
  // k = 4 stops at the fourth: S = 0 + 1 + 1 + 4 over 3 degrees.
  EXPECT_EQ(TrimmedStandardDeviation(x, 4, 3), std::sqrt(6 / 3.0) * (6 - 5 * 0.8));
  // The first square is positive at once: one degree of freedom, not a division by 0.
  EXPECT_EQ(TrimmedStandardDeviation(QorVector(2, 1.0, 2.0), 1, 0), 1 * (6 - 5 * 0.5));
  // Constant data never stop: S is the whole sum, i = n + 1.
  QorVector constant(4);
  constant = 2;
  EXPECT_EQ(TrimmedStandardDeviation(constant, 2, 2), 0);
}

TEST_F(StatisticsTest, DeviatesAndCorrelation) {
  const QorVector x(4, 1.0, 2.0, 4.0, 9.0);
  // The arguments are centre and scale: a scale of 0 gives zeros, and (x - 2) / 4 gives -0.25 0
  // 0.5 1.75.
  EXPECT_EQ(Values(NormalDeviate(x, 2, 0)), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(Values(RobustDeviate(x, 2, 4)), (std::vector<double>{-0.25, 0, 0.5, 1.75}));
  // (1 + 2 + 4 + 9) / 4 = 4.
  const double mean = 4, sd = StandardDeviation(x, mean);
  const QorVector d = NormalDeviate(x);
  // The reference multiplies by 1 / sd, as the function does, so both round alike.
  for (int i = 1; i <= 4; i++) EXPECT_EQ(d[i], (x[i] - mean) * (1 / sd));
  const QorVector u = UnbiasedNormalDeviate(x);
  for (int i = 1; i <= 4; i++)
    EXPECT_EQ(u[i], (x[i] - mean) * (1 / UnbiasedStandardDeviation(x, mean)));
  const QorVector r = RobustDeviate(x);
  // The median of 1 2 4 9 is (2 + 4) / 2 = 3.
  const double mad = Mad(x, 3);
  for (int i = 1; i <= 4; i++) EXPECT_EQ(r[i], (x[i] - 3) * (1 / mad));
  const QorVector y = Data(50, 1, 0);
  EXPECT_NEAR(LinearRegressionCoefficient(y, y), 1, 1e-15);
  QorVector line(y);
  for (int i = 1; i <= 50; i++) line[i] = 3 - 2 * y[i];
  // The line has slope -2, yet the result is -1: the coefficient is normalized like a correlation.
  EXPECT_NEAR(LinearRegressionCoefficient(y, line), -1, 1e-15);
  EXPECT_EQ(Output(), "");
  QorVector constant(50);
  constant = 4;
  // A constant vector has zero norm, so the call warns and returns 0.
  EXPECT_EQ(LinearRegressionCoefficient(y, constant), 0);
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nnorm = 0");
  // x has 4 elements against 50: a dimension failure and 0.
  EXPECT_EQ(LinearRegressionCoefficient(y, x), 0);
  EXPECT_EQ(TakeOutput(), FatalText("QorVector class\n\nDimension check failure\n\nFunction: "
                                    "LinearRegressionCoefficient"));
}

TEST_F(StatisticsTest, OutlierResistantMeanAndVariance) {
  const QorVector x(7, 10.0, 10.1, 9.9, 10.05, 9.95, 10.02, 50.0);
  double mean, variance;
  QorVectorInt positions;
  QorVector values;
  MeanVarianceWithoutOutliers(x, &mean, &variance, &positions, &values);
  EXPECT_EQ(Values(positions), (std::vector<int>{7}));
  EXPECT_EQ(Values(values), (std::vector<double>{50}));
  const QorVector six(6, 10.0, 10.1, 9.9, 10.05, 9.95, 10.02);
  ExpectRelClose(mean, Mean(six), 1e-14, "mean of the six");
  ExpectRelClose(variance, Variance(six), 1e-9, "variance of the six");
  // CleverMean and CleverVariance return exactly what MeanVarianceWithoutOutliers computes.
  EXPECT_EQ(CleverMean(x), mean);
  EXPECT_EQ(CleverVariance(x), variance);
  // Fewer than six values: the median, the robust variance and the large robust deviates.
  const QorVector five(5, 1.0, 2.0, 3.0, 4.0, 100.0);
  MeanVarianceWithoutOutliers(five, &mean, &variance, &positions, &values);
  EXPECT_EQ(mean, 3);
  EXPECT_EQ(variance, RobustVariance(five));
  EXPECT_EQ(Values(positions), (std::vector<int>{5}));
  // The outlier is reported as its robust deviate (100 - 3) / Mad, with Mad = 1.4826.
  EXPECT_EQ(Values(values), (std::vector<double>{97 * (1 / 1.4826)}));
  // Ten ever larger values at the top use up all five passes: the robust fallback again.
  QorVector climbing = Data(30, 4, 50);
  // Elements 21..30 become 100, 200, ..., 51200, far above the rest, which lie in [49, 51).
  for (int i = 1; i <= 10; i++) climbing[20 + i] = 50 * std::pow(2.0, i);
  MeanVarianceWithoutOutliers(climbing, &mean, &variance, &positions, &values);
  EXPECT_EQ(mean, Median(climbing));
  EXPECT_EQ(variance, RobustVariance(climbing));
  EXPECT_EQ(Values(positions), (std::vector<int>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
  EXPECT_EQ(Output(), "");
}

TEST_F(StatisticsTest, FileFormsAgreeWithTheVectorForms) {
  ScratchFile file("statistics.txt");
  for (int n : {7, 25000}) {
    const QorVector x = Data(n, 11, 20);
    // The file holds the vector in text form, so every file function must match its vector form
    // exactly.
    file.Write(VectorText(x));
    EXPECT_EQ(Mean(file.Name()), Mean(x));
    EXPECT_EQ(Variance(file.Name()), Variance(x));
    EXPECT_EQ(Variance(file.Name(), 19.5), Variance(x, 19.5));
    EXPECT_EQ(CleverMean(file.Name()), CleverMean(x));
    EXPECT_EQ(CleverVariance(file.Name()), CleverVariance(x));
    // The median of the exact medians of blocks of 10000 values.
    std::vector<double> medians;
    // For n = 25000 the blocks are 1..10000, 10001..20000 and 20001..25000, and the median of
    // their three medians is the reference; n = 7 is one block and thus the exact median.
    for (int first = 1; first <= n; first += 10000)
      medians.push_back(
          MedianOfSorted(Sorted(GetQorVector(std::min(10000, n - first + 1), first, x))));
    std::sort(medians.begin(), medians.end());
    const double median = MedianOfSorted(medians);
    EXPECT_EQ(FastMedian(file.Name()), median);
    QorVector absolute(x);
    for (int i = 1; i <= n; i++) absolute[i] = std::fabs(x[i] - 20.25);
    std::vector<double> absoluteMedians;
    for (int first = 1; first <= n; first += 10000)
      absoluteMedians.push_back(
          MedianOfSorted(Sorted(GetQorVector(std::min(10000, n - first + 1), first, absolute))));
    std::sort(absoluteMedians.begin(), absoluteMedians.end());
    const double mad = 1.4826 * MedianOfSorted(absoluteMedians);
    EXPECT_EQ(Mad(file.Name(), 20.25), mad);
    const double c4 = 1 / QorUnbiasingFactor(n);
    EXPECT_EQ(RobustVariance(file.Name(), 20.25), (mad * c4) * (mad * c4));
    // Only one block is read here, so the block median is the exact median; the default-centre
    // file and vector forms are compared only in that case.
    if (n < 10000) {
      EXPECT_EQ(Mad(file.Name()), Mad(x));
      EXPECT_EQ(RobustVariance(file.Name()), RobustVariance(x));
    }
  }
  EXPECT_EQ(Output(), "");
}

// No data: a report and 0, never a division by zero passed on.
TEST_F(StatisticsTest, EmptyDataAndBadFilesAreReported) {
  const QorVector empty;
  // Each call is paired with the name its report must carry; CleverMean reports under
  // MeanVarianceWithoutOutliers.
  const std::vector<std::pair<std::function<double()>, std::string>> vectorCases = {
      {[&] { return Mean(empty); }, "Mean"},
      {[&] { return Median(empty); }, "Median"},
      {[&] { return FastMedian(empty); }, "FastMedian"},
      {[&] { return TrimmedMean(0.2, empty); }, "TrimmedMean"},
      {[&] { return Variance(empty); }, "Variance"},
      {[&] { return StandardDeviation(empty); }, "StandardDeviation"},
      {[&] { return Mad(empty); }, "Mad"},
      {[&] { return CleverMean(empty); }, "MeanVarianceWithoutOutliers"},
  };
  for (const auto &c : vectorCases) {
    EXPECT_EQ(c.first(), 0) << c.second;
    EXPECT_EQ(TakeOutput(),
              FatalText("QorVector class\n\nDimension check failure\n\nFunction: " + c.second));
  }
  // Some calls return 0 without a report: the empty midpoint and the spread of a single value.
  EXPECT_EQ(ShortestHalfMidpoint(empty), 0);
  EXPECT_EQ(Variance(QorVector(1, 5.0)), 0);
  EXPECT_EQ(StandardDeviation(QorVector(1, 5.0)), 0);
  EXPECT_EQ(Output(), "");
  empty.PrintStatistics("none");
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVector class\n\nDimension check failure\n\nFunction: PrintStatistics"));

  ScratchFile file("empty.txt");
  file.Write("0\n");
  EXPECT_EQ(Mean(file.Name()), 0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVector class\n\nDimension check failure\n\nFunction: Mean"));
  EXPECT_EQ(Variance(file.Name()), 0);
  EXPECT_EQ(FastMedian(file.Name()), 0);
  EXPECT_EQ(RobustVariance(file.Name()), 0);
  // This discards the reports of the three calls above, which are not compared.
  TakeOutput();
  const std::string name = file.Name();
  const std::string readFailure =
      FatalText("QorVector class\n\nCan't read FILE\n" + name + "\nConstructor: FILE");
  // A count of 3 with two values, a non-number, a negative count, and a count of 99999 with one
  // value: each of the five functions must return 0 and report the read failure.
  for (const char *content : {"3\n1 2\n", "2\n1 x\n", "-1\n", "99999 1\n"}) {
    file.Write(content);
    for (const std::function<double()> &f : std::vector<std::function<double()>>{
             [&] { return Mean(file.Name()); }, [&] { return Variance(file.Name()); },
             [&] { return FastMedian(file.Name()); }, [&] { return Mad(file.Name()); },
             [&] { return RobustVariance(file.Name()); }}) {
      EXPECT_EQ(f(), 0) << content;
      EXPECT_EQ(TakeOutput(), readFailure) << content;
    }
  }
  // The file is never written here, so opening it fails.
  ScratchFile missing("missing.txt");
  EXPECT_EQ(Mean(missing.Name()), 0);
  EXPECT_EQ(TakeOutput(), FatalText("QorVector class\n\nCan't open FILE\n" +
                                    std::string(missing.Name()) + "\nConstructor: FILE"));
}

TEST_F(StatisticsTest, DeleteMinAndMax) {
  QorVector x(5, 3.0, 1.0, 4.0, 1.0, 5.0);
  x.DeleteMinAndMax();
  // The first 1 (the minimum) and the 5 are removed; the second 1 stays and the rest keep their
  // order.
  EXPECT_EQ(Values(x), (std::vector<double>{3, 4, 1}));
}

TEST_F(StatisticsTest, ReportLayout) {
  const QorVector x(3, 1.0, 2.0, 6.0);
  // The title holds a percent sign that must be printed as is; the expected text writes it as %%.
  x.PrintStatistics("Fit 100% done");
  const std::string out = TakeOutput();
  // For 1 2 6: the mean is 3, the variance (4 + 1 + 9) / 2 = 7, the median 2, Mad 1.4826
  // (deviations 1 0 4), the mean absolute deviation 6 / 3 = 2 and the range 5.
  const double mean = 3, sd = StandardDeviation(x), c4 = 1 / QorUnbiasingFactor(3);
  char expected[2000];
  std::snprintf(expected, sizeof expected,
                "\n\nFit 100%% done\n\nMeasures of Central Tendency\n============================"
                "\nMean = %e\nMedian = %e\nMedianAbs = %e\nTrimmedMean(.2) = %e"
                "\nTrimmedMean(.5) = %e\nTrimmedMean(.8) = %e\nCleverMean = %e"
                "\n\nMeasures of Dispersion\n======================\nVariance = %e"
                "\nStandard Deviation = %e\nUnbiased Standard Deviation = %e\nMad = %e"
                "\nMean Absolute Deviation = %e\nRange = %e"
                "\n\nResiduals Analysis\n==================\n\nResiduals Normal Deviate",
                mean, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 7.0, sd, sd / c4, 1.4826, 2.0, 5.0);
  ASSERT_EQ(out.substr(0, std::strlen(expected)), expected);
  char lines[200];
  // Each residual row is an index in four columns and a deviate in %12.4e, computed with the
  // reciprocal of sd as above.
  std::snprintf(lines, sizeof lines, "\n%4d %12.4e\n%4d %12.4e\n%4d %12.4e", 1,
                (1 - mean) * (1 / sd), 2, (2 - mean) * (1 / sd), 3, (6 - mean) * (1 / sd));
  EXPECT_NE(out.find(std::string("\n\nResiduals Normal Deviate") + lines), std::string::npos);
  EXPECT_NE(out.find("\n\nResiduals Unbiased Normal Deviate\n   1"), std::string::npos);
  // The first robust deviate is (1 - 2) / 1.4826.
  EXPECT_NE(out.find("\n\nResiduals Robust Deviate\n   1  -6.7449e-01"), std::string::npos);
}

// On the console the report waits for a key between its parts; at the end of standard input it
// goes on at once.
TEST_F(StatisticsTest, ReportGoesOnAtTheEndOfInput) {
  StdinFrom noKeys("/dev/null");
  // qorOutputFile is pointed at the captured standard output so the report takes its console path,
  // and it is restored afterwards.
  FILE *captured = qorOutputFile;
  testing::internal::CaptureStdout();
  qorOutputFile = stdout;
  QorVector(4, 1.0, 2.0, 3.0, 5.0).PrintStatistics("console");
  std::fflush(stdout);
  qorOutputFile = captured;
  const std::string out = testing::internal::GetCapturedStdout();
  size_t waits = 0;
  for (size_t at = out.find("Press any key"); at != std::string::npos;
       at = out.find("Press any key", at + 1))
    waits++;
  // Four pauses are printed, and at the end of input none of them stops the report, which still
  // reaches its last part.
  EXPECT_EQ(waits, 4u);
  EXPECT_NE(out.find("Residuals Robust Deviate"), std::string::npos);
}

}  // namespace
