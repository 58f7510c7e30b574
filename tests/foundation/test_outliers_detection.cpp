/*
 * Tests QorOutliersDetection, which removes the most extreme value one at a time while it lies
 * more than 2.5 standard deviations from the mean of the others. It also tests two routines that
 * compare values found at positions shared by two lists. Large inputs are read in blocks of
 * extreme candidates, and PeelSorted recomputes the expected removals on the whole data sorted at
 * once, in long double, so block results can be compared with it. Uniform makes reproducible
 * random data, and the ratio tests share scratch vectors through RatioComparisonTest that every
 * call must leave cleared.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class OutliersDetectionTest : public QorTest {};

// Returns n values drawn uniformly from [-1, 1) at 1-based positions, reproducible from the seed;
// the block tests pass n itself as the seed.
QorVector Uniform(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1, 1);
  QorVector x(n);
  for (int i = 1; i <= n; i++) x[i] = uniform(generator);
  return x;
}

// The peeling done on all the data sorted at once, in long double: the removed positions in
// order, and the mean and variance of what stays.
struct Reference {
  // 1-based positions of the removed values, in removal order.
  std::vector<int> positions;
  // Mean and sample variance (divisor N - 1) of the values that stay.
  double mean, variance;
};

Reference PeelSorted(const QorVector &x) {
  const int n = x.Size();
  std::vector<int> order(n);
  for (int i = 0; i < n; i++) order[i] = i + 1;
  // Positions are sorted by value, with ties keeping position order; lo and hi then index the
  // smallest and largest values still kept.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return x[a] < x[b]; });
  long double sum = 0, squares = 0;
  for (int i = 1; i <= n; i++) sum += x[i], squares += (long double)x[i] * x[i];
  Reference r;
  int lo = 0, hi = n - 1;
  long double N = n;
  for (;;) {
    const long double m = sum / N;
    // The candidate is whichever end lies farther from the current mean, and a tie goes to the low
    // end.
    const bool low = std::fabs(m - x[order[lo]]) >= std::fabs(m - x[order[hi]]);
    const int at = low ? order[lo] : order[hi];
    // l is the mean without the candidate t, and kept sums the squared deviations of the other
    // values about l. Dividing kept by N - 2 gives their sample variance.
    const long double t = x[at], l = (sum - t) / (N - 1);
    long double kept = 0;
    for (int i = lo; i <= hi; i++)
      if (order[i] != at) kept += (x[order[i]] - l) * (x[order[i]] - l);
    if (std::fabs(l - t) <= 2.5 * std::sqrt(kept / (N - 2))) break;
    r.positions.push_back(at);
    // The removed end moves inward, and sum and N drop the value so the next mean excludes it.
    low ? lo++ : hi--;
    sum -= t;
    N -= 1;
  }
  r.mean = static_cast<double>(sum / N);
  long double deviations = 0;
  for (int i = lo; i <= hi; i++) deviations += (x[order[i]] - sum / N) * (x[order[i]] - sum / N);
  r.variance = static_cast<double>(deviations / (N - 1));
  return r;
}

TEST_F(OutliersDetectionTest, SmallCasesByHand) {
  // For 1, 2, 3, 4 and 100 the mean is 22, so 100 is the candidate. The others have mean 2.5 and
  // deviations summing to 5, so 2.5 * sqrt(5/3) ≈ 3.23 < 97.5 and 100 goes. Next the mean is 2.5
  // and the ends tie, so 1 is tried. The others have l = 3 and kept = 2, giving 2.5 * sqrt(2/2) =
  // 2.5 ≥ |3 - 1| = 2, so the removals stop.
  QorOutliersDetection five(QorVector(5, 1.0, 2.0, 3.0, 4.0, 100.0), 0);
  EXPECT_EQ(five.GetMaxClever(), 1);
  EXPECT_EQ(Values(five.GetOutlierPositions()), (std::vector<int>{5}));
  EXPECT_EQ(Values(five.GetOutlierValues()), (std::vector<double>{100}));
  EXPECT_EQ(five.GetMean(), 2.5);
  EXPECT_NEAR(five.GetVariance(), 5.0 / 3, 1e-14);
  EXPECT_EQ(Values(five.GetStepMeans()), (std::vector<double>{2.5}));
  EXPECT_EQ(Values(five.GetSmallestValues()), (std::vector<double>{1}));
  EXPECT_EQ(Values(five.GetLargestValues()), (std::vector<double>{100}));
  EXPECT_EQ(Values(five.GetLargestPositions()), (std::vector<int>{5}));

  // Two values are not tested; their variance is (1.5² + 1.5²) / 1 = 4.5.
  QorOutliersDetection two(QorVector(2, 1.0, 4.0), 0);
  EXPECT_EQ(two.GetMean(), 2.5);
  EXPECT_EQ(two.GetVariance(), 4.5);
  EXPECT_EQ(Values(two.GetStepMeans()), (std::vector<double>{2.5}));
  EXPECT_EQ(two.GetOutlierValues().Size(), 0);
  // Empty input gives zero moments and writes nothing but its QorPrint title.
  QorOutliersDetection none(QorVector(), 0);
  EXPECT_EQ(none.GetMean(), 0);
  EXPECT_EQ(none.GetVariance(), 0);
  EXPECT_EQ(none.GetStepMeans().Size(), 0);

  none.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorOutliersDetection No." + std::to_string(none.GetObjectNumber()));
}

TEST_F(OutliersDetectionTest, BlocksReadEveryValueOnce) {
  struct Case {
    int n, maxClever, iterations, base, modified;
  };
  for (const Case &c : {Case{30000, 500, 2, 14500, 15500}, Case{20999, 500, 1, 20999, 20999},
                        Case{21000, 500, 2, 10000, 11000}, Case{70000, 10, 6, 11663, 11685},
                        Case{220000, 10000, 10, 20000, 40000}}) {
    QorVector x = Uniform(c.n, c.n);
    QorOutliersDetection detection(x, c.maxClever);
    EXPECT_EQ(detection.GetNumIteration(), c.iterations) << c.n;
    EXPECT_EQ(detection.GetNumElementsBase(), c.base) << c.n;
    EXPECT_EQ(detection.GetNumElementsModified(), c.modified) << c.n;
    EXPECT_EQ(c.modified + (c.iterations - 1) * c.base, c.n);
  }
}

// Over several blocks, with planted values at both ends fewer than the candidates kept, the
// result is that of peeling all the data sorted at once.
TEST_F(OutliersDetectionTest, PlantedOutliersOverSeveralBlocks) {
  QorVector x = Uniform(30000, 7);
  // Five planted values lie far outside [-1, 1), at both ends and in both blocks, fewer than the
  // 100 candidates kept per end.
  const std::vector<int> planted = {3, 14000, 15600, 29999, 22222};
  x[3] = 9;
  x[14000] = -7;
  x[15600] = 12;
  x[29999] = -10;
  x[22222] = 6;
  QorOutliersDetection detection(x, 100);
  ASSERT_EQ(detection.GetNumIteration(), 2);
  const Reference reference = PeelSorted(x);
  std::vector<int> found = Values(detection.GetOutlierPositions());
  // The removal order must match the reference, not only the set of positions.
  EXPECT_EQ(found, reference.positions);
  std::sort(found.begin(), found.end());
  std::vector<int> sortedPlanted = planted;
  std::sort(sortedPlanted.begin(), sortedPlanted.end());
  EXPECT_EQ(found, sortedPlanted);
  EXPECT_NEAR(detection.GetMean(), reference.mean, 1e-15);
  EXPECT_NEAR(detection.GetVariance(), reference.variance, 1e-12 * reference.variance);
  // The ends of the buffer are the true extremes.
  std::vector<double> sorted = Values(x);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(detection.GetLargestValues()[1], sorted.back());
  // Entry 1 of the largest buffer is the maximum, and entry 100 of the smallest buffer is the
  // 100th smallest value.
  EXPECT_EQ(detection.GetSmallestValues()[100], sorted[99]);
  EXPECT_EQ(x[detection.GetLargestPositions()[1]], sorted.back());

  ScratchFile file("outliers.txt");
  file.Write(VectorText(x));
  // The same values read back from a file must give identical results and write nothing to the
  // output.
  QorOutliersDetection fromFile(file.Name(), 100);
  EXPECT_EQ(fromFile.GetOutlierPositions(), detection.GetOutlierPositions());
  EXPECT_EQ(fromFile.GetMean(), detection.GetMean());
  EXPECT_EQ(fromFile.GetVariance(), detection.GetVariance());
  EXPECT_EQ(Output(), "");
}

TEST_F(OutliersDetectionTest, CleanAndConstantDataGiveNone) {
  QorOutliersDetection clean(Uniform(5000, 3), 0);
  EXPECT_EQ(clean.GetOutlierPositions().Size(), 0);
  QorVector constant(999);
  constant = 0.1;
  QorOutliersDetection flat(constant, 0);
  EXPECT_EQ(flat.GetOutlierPositions().Size(), 0);
  // A tolerance is used because summing 999 copies of 0.1 is not exact.
  EXPECT_NEAR(flat.GetMean(), 0.1, 1e-13);
}

TEST_F(OutliersDetectionTest, ResidualAnalysis) {
  // Here the first argument is the parameter count and the values are residuals, which appear
  // squared among the outliers (10 gives 100). Without the removed one the squares 1, 1, 1, 1 give
  // 4 / (4 - 0) = 1.
  QorOutliersDetection fit(0, QorVector(5, 1.0, -1.0, 1.0, -1.0, 10.0));
  EXPECT_EQ(Values(fit.GetOutlierValues()), (std::vector<double>{100}));
  EXPECT_EQ(Values(fit.GetOutlierPositions()), (std::vector<int>{5}));
  EXPECT_EQ(fit.GetResidualVariance(), 1);
  EXPECT_EQ(Values(fit.GetStepMeanSquares()), (std::vector<double>{1}));
  EXPECT_EQ(fit.GetLargestValues()[1], 100);
  // Two parameters: the mean square of the others is 4 / 2.
  QorOutliersDetection two(2, QorVector(5, 1.0, -1.0, 1.0, -1.0, 10.0));
  EXPECT_EQ(two.GetResidualVariance(), 2);
  // As many parameters as residuals: no degree of freedom, nothing removed, no division by 0.
  QorOutliersDetection saturated(3, QorVector(3, 1.0, 2.0, 30.0));
  EXPECT_EQ(saturated.GetOutlierValues().Size(), 0);
  EXPECT_EQ(saturated.GetResidualVariance(), 0);
  QorOutliersDetection empty(0, QorVector());
  EXPECT_EQ(empty.GetLargestValues().Size(), 0);
  EXPECT_EQ(Output(), "");
  QorOutliersDetection wrong(-1, QorVector(3, 1.0, 2.0, 3.0));
  // A negative parameter count is reported as a fatal error naming the count.
  EXPECT_EQ(TakeOutput(), FatalText("numParameters -1"));
}

TEST_F(OutliersDetectionTest, BadFilesAreReported) {
  ScratchFile file("detection.txt");
  const std::string name = file.Name();
  // A file that does not exist yet is reported as an open failure naming the file.
  QorOutliersDetection missing(file.Name(), 0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorOutliersDetection \nCan't open FILE\n" + name + "\nConstructor: "));
  // The cases are: a count of 6 with three values, a non-numeric value, a negative count, and a
  // count of 2000000000 with one value. Each is a read failure that leaves the mean at 0 and no
  // outliers.
  for (const char *content : {"6\n1 2 3\n", "4\n1 2 y 4\n", "-2\n", "2000000000\n1\n"}) {
    file.Write(content);
    QorOutliersDetection detection(file.Name(), 0);
    EXPECT_EQ(TakeOutput(),
              FatalText("QorOutliersDetection \nCan't read FILE\n" + name + "\nConstructor: "))
        << content;
    EXPECT_EQ(detection.GetMean(), 0);
    EXPECT_EQ(detection.GetOutlierValues().Size(), 0);
  }
  // Fewer than 3 values: nothing tested, the moments of what there is.
  file.Write("2\n1 3\n");
  QorOutliersDetection two(file.Name(), 0);
  EXPECT_EQ(two.GetMean(), 2);
  // With 1 and 3 the mean is 2 and the variance is (1 + 1) / 1 = 2.
  EXPECT_EQ(two.GetVariance(), 2);
  EXPECT_EQ(Output(), "");
}

// marks and ratios are scratch vectors of 20 entries indexed by position, so positions must lie in
// 1..20. After every call, including one that fails, the routines must leave them all zero;
// ExpectScratchClear checks this.
class RatioComparisonTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    ChangeDimensions(20, &marks);
    ChangeDimensions(20, &ratios);
  }
  void ExpectScratchClear() {
    EXPECT_EQ(Values(marks), std::vector<int>(20, 0));
    EXPECT_EQ(Values(ratios), std::vector<double>(20, 0.0));
  }
  QorVectorInt marks, common, commonPositions, meanPositions;
  QorVector ratios, commonRatios, meanRatios;
};

TEST_F(RatioComparisonTest, MeanOfTheCommonRatios) {
  const QorVectorInt positions1(7, 2, 4, 6, 8, 10, 12, 19), positions2(7, 12, 10, 8, 6, 4, 2, 3);
  const QorVector values1(7, 2.0, 4.0, 6.0, 8.0, 10.0, 240.0, 5.0);
  const QorVector values2(7, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 9.0);
  const double m =
      CommonElementsRatioMean(&marks, &common, &ratios, positions1, values1, positions2, values2,
                              &commonPositions, &commonRatios, &meanPositions, &meanRatios);
  // Positions 19 and 3 each occur in only one list. Each ratio is the first list's value over the
  // second's at the same position: 2/1 at position 2 and 240/6 = 40 at position 12. The results
  // come in ascending position order.
  EXPECT_EQ(Values(commonPositions), (std::vector<int>{2, 4, 6, 8, 10, 12}));
  EXPECT_EQ(Values(commonRatios), (std::vector<double>{2, 2, 2, 2, 2, 40}));
  // 40 is peeled off; the others are exactly 2.
  EXPECT_EQ(m, 2);
  EXPECT_EQ(Values(meanPositions), (std::vector<int>{2, 4, 6, 8, 10}));
  EXPECT_EQ(Values(meanRatios), (std::vector<double>{2, 2, 2, 2, 2}));
  ExpectScratchClear();
  // Without a common position the marks must not stay set for the next call.
  const double none = CommonElementsRatioMean(
      &marks, &common, &ratios, QorVectorInt(2, 1, 5), QorVector(2, 1.0, 1.0), QorVectorInt(1, 7),
      QorVector(1, 1.0), &commonPositions, &commonRatios, &meanPositions, &meanRatios);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(commonPositions.Size(), 0);
  EXPECT_EQ(meanPositions.Size(), 0);
  EXPECT_EQ(meanRatios.Size(), 0);
  ExpectScratchClear();
  EXPECT_EQ(Output(), "");
  // Position 21 lies past the 20 scratch entries, so an index error is reported and the scratch
  // must still end cleared.
  CommonElementsRatioMean(&marks, &common, &ratios, QorVectorInt(1, 21), QorVector(1, 1.0),
                          positions2, values2, &commonPositions, &commonRatios, &meanPositions,
                          &meanRatios);
  EXPECT_EQ(TakeOutput(), FatalText("QorOutliersDetection \nIndex out of range\n\nFunction: "
                                    "CommonElementsRatioMean"));
  ExpectScratchClear();
}

TEST_F(RatioComparisonTest, DensestWindowOfRatios) {
  const QorVectorInt positions1(6, 9, 1, 5, 3, 7, 11), positions2(6, 1, 3, 5, 7, 9, 13);
  const QorVector values1(6, 1.33, 1.0, 1.31, 1.29, 1.32, 4.0);
  const QorVector values2(6, 1.0, 1.0, 1.0, 1.0, 1.0, 2.0);
  QorVectorInt best, only1Positions, only2Positions;
  QorVector only1Values, only2Values;
  const double mode = CommonElementsRatioMode(
      &marks, &common, &ratios, positions1, values1, positions2, values2, &commonPositions,
      &commonRatios, &best, &only1Positions, &only1Values, &only2Positions, &only2Values, 0.3);
  // Runs from 1.0 (1.0, 1.29) and from 1.31 (1.31, 1.32, 1.33): the second is longer.
  EXPECT_EQ(mode, 1.31);
  EXPECT_EQ(Values(commonRatios), (std::vector<double>{1.0, 1.29, 1.31, 1.32, 1.33}));
  EXPECT_EQ(Values(commonPositions), (std::vector<int>{1, 3, 5, 7, 9}));
  EXPECT_EQ(Values(best), (std::vector<int>{3, 5, 7, 9}));
  // Position 11 occurs only in the first list and 13 only in the second; each is returned with its
  // value.
  EXPECT_EQ(Values(only1Positions), (std::vector<int>{11}));
  EXPECT_EQ(Values(only1Values), (std::vector<double>{4}));
  EXPECT_EQ(Values(only2Positions), (std::vector<int>{13}));
  EXPECT_EQ(Values(only2Values), (std::vector<double>{2}));
  ExpectScratchClear();
  // With no common position the result is 0 and no best positions are returned.
  EXPECT_EQ(CommonElementsRatioMode(&marks, &common, &ratios, QorVectorInt(1, 2), QorVector(1, 1.0),
                                    QorVectorInt(1, 4), QorVector(1, 1.0), &commonPositions,
                                    &commonRatios, &best, &only1Positions, &only1Values,
                                    &only2Positions, &only2Values, 0.3),
            0);
  EXPECT_EQ(best.Size(), 0);
  ExpectScratchClear();
  EXPECT_EQ(Output(), "");
}

}  // namespace
