/*
 * Checks the vector numerics routines against values worked out by hand or recomputed
 * independently: Aitken acceleration, mixed error estimation, projection onto a hyperplane,
 * bounded fraction steps, and mean and variance with outliers removed. Each test runs on the
 * QorTest fixture. Its captured output must stay empty after good calls, and after bad ones it
 * must hold the fatal text, which TakeOutput reads and clears. Several cases pass one vector as
 * both input and result, so in-place calls must give the same answer. The outlier tests compare
 * the routine's moments with KeptMoments, which recomputes them from scratch in long double, and
 * write the same data to a scratch file so the file forms must match the vector form.
 */
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

// Adds nothing to QorTest, so every test here shares its output capture.
class VectorNumericsTest : public QorTest {};

// Components L + c r^k with powers of two, so that every Aitken step is exact.
QorVector GeometricIterate(int k) {
  // Per component x_k - L = c r^k, so a Δ² step is exact. For the first component, k = 0, 1, 2
  // gives 3, 2.5, 2.25, and 2.25 - 0.0625 / 0.25 = 2.
  const double L[] = {2, -1, 0.5}, c[] = {1, 4, -0.25}, r[] = {0.5, -0.5, 0.25};
  QorVector x(3);
  // QorVector is indexed from 1, hence i + 1.
  for (int i = 0; i < 3; i++) x[i + 1] = L[i] + c[i] * std::pow(r[i], k);
  return x;
}

TEST_F(VectorNumericsTest, AitkenIsExactOnGeometricSequences) {
  std::vector<QorVector> x;
  for (int k = 0; k < 7; k++) x.push_back(GeometricIterate(k));
  const std::vector<double> limits = {2, -1, 0.5};
  QorVector xa;
  AitkenAccelerator(x[0], x[1], x[2], &xa);
  EXPECT_EQ(Values(xa), limits);
  // The five- and seven-iterate forms, each after a leading 0, must reach the same exact limits as
  // the three-iterate form.
  AitkenAccelerator(0, x[0], x[1], x[2], x[3], x[4], &xa);
  EXPECT_EQ(Values(xa), limits);
  AitkenAccelerator(0, x[0], x[1], x[2], x[3], x[4], x[5], x[6], &xa);
  EXPECT_EQ(Values(xa), limits);
  // Each component halves toward 0, e.g. 1, 0.5, 0.25 gives 0.25 - 0.0625 / 0.25 = 0. Passing
  // third as the result checks that the output may alias an input.
  QorVector first(3, 1.0, 0.5, 0.25), second(3, 0.5, 0.25, 0.125), third(3, 0.25, 0.125, 0.0625);
  AitkenAccelerator(first, second, third, &third);
  EXPECT_EQ(Values(third), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorNumericsTest, AitkenEdgeCases) {
  QorVector xa;
  // A straight sequence has no curvature: its last iterate is kept, with a warning.
  AitkenAccelerator(QorVector(1, 1.0), QorVector(1, 2.0), QorVector(1, 3.0), &xa);
  // The second difference 3 - 2*2 + 1 is 0, so the last iterate 3 is kept and the warning is
  // printed.
  EXPECT_EQ(Values(xa), (std::vector<double>{3}));
  EXPECT_EQ(TakeOutput(), "\nWarning!!\nDenominator == 0 in AitkenAccelerator function");
  // Converged components are kept as they are.
  AitkenAccelerator(QorVector(1, 5.0), QorVector(1, 7.0), QorVector(1, 7.0), &xa);
  // Here x2 == x1 makes the correction's numerator 0, while the denominator 7 - 14 + 5 = -2 is not
  // zero, so 7 comes back unchanged.
  EXPECT_EQ(Values(xa), (std::vector<double>{7}));
  // Sizes 2, 1 and 2 trigger the fatal text, and xa keeps the value left by the previous call.
  AitkenAccelerator(QorVector(2, 1.0, 2.0), QorVector(1, 2.0), QorVector(2, 3.0, 1.0), &xa);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVector class\n\nDimension check failure\n\nFunction: AitkenAccelerator"));
  EXPECT_EQ(Values(xa), (std::vector<double>{7}));
}

TEST_F(VectorNumericsTest, MixedErrorEstimation) {
  const QorVector x(3, 1.0, -2.0, 4.0), y(3, 1.5, -2.0, 3.0);
  QorVector e;
  // With the last argument 0 the estimates are the plain differences |x_i - y_i| = 0.5, 0, 1, and
  // the return is their mean.
  EXPECT_EQ(MixedErrorEstimation(x, y, &e, 0.1, 0), (0.5 + 0 + 1.0) / 3);
  EXPECT_EQ(Values(e), (std::vector<double>{0.5, 0, 1}));
  // Each difference is divided by 0.5 + |x_i|: 0.5 / 1.5, 0 and 1 / 4.5.
  EXPECT_EQ(MixedErrorEstimation(x, y, &e, 0.5, 1), (0.5 / 1.5 + 0 + 1 / 4.5) / 3);
  MixedErrorEstimation(x, y, &e, 0, 0.5);
  // With the first argument 0 the divisors become 1e-20 + 0.5|x_i|, so 0.5 / 0.5 and 1 / 2 up to
  // that tiny term.
  EXPECT_EQ(Values(e), (std::vector<double>{0.5 / (1e-20 + 0.5), 0, 1 / (1e-20 + 2.0)}));
  QorVector same = x;
  EXPECT_EQ(MixedErrorEstimation(same, y, &same, 0.1, 0), (0.5 + 0 + 1.0) / 3);
  EXPECT_EQ(Values(same), (std::vector<double>{0.5, 0, 1}));
  // An empty first vector returns 0 and prints nothing.
  EXPECT_EQ(MixedErrorEstimation(QorVector(), y, &e, 0.1, 0), 0);
  EXPECT_EQ(Output(), "");
  // Sizes 3 and 2 return 0 and print the fatal text.
  EXPECT_EQ(MixedErrorEstimation(x, QorVector(2, 1.0, 1.0), &e, 0.1, 0), 0);
  EXPECT_EQ(TakeOutput(), FatalText("\nDimension check failure\n\nFunction: MixedErrorEstimation"));
}

TEST_F(VectorNumericsTest, ProjectionLandsOnTheHyperplane) {
  const QorVector x(3, 1.0, 2.0, -1.0), d(3, 0.5, -1.0, 2.0);
  QorVector y;
  ProjectOntoHyperplane(x, d, 3, &y);
  // Here d.x = 0.5 - 2 - 2 = -3.5 and d.d = 0.25 + 1 + 4 = 5.25, which feed the t below.
  EXPECT_NEAR(Dot(d, y), 3, 1e-14);
  // y - x is along d: t = (3 - d.x) / d.d = (3 + 3.5) / 5.25.
  const double t = 6.5 / 5.25;
  for (int i = 1; i <= 3; i++) EXPECT_NEAR(y[i], x[i] + t * d[i], 1e-15);
  QorVector inPlace = x;
  ProjectOntoHyperplane(inPlace, d, 3, &inPlace);
  // The in-place projection must match the separate result exactly.
  EXPECT_EQ(inPlace, y);
  QorVector untouched(1, 9.0);
  // A zero normal and a normal of the wrong size both leave the result untouched, still size 1
  // holding 9.
  ProjectOntoHyperplane(x, QorVector(3), 3, &untouched);
  ProjectOntoHyperplane(x, QorVector(2, 1.0, 1.0), 3, &untouched);
  EXPECT_EQ(Values(untouched), (std::vector<double>{9}));
}

TEST_F(VectorNumericsTest, FractionsStep) {
  QorVector x(2, 0.0, 1.0), dx(2, -0.1, 0.1), z(2, 7.0, 7.0);
  // A step that keeps every component in [0, 1] returns 0 and leaves both dx and z unchanged.
  EXPECT_EQ(FractionsStep(x, &dx, &z, 0, 0), 0);
  EXPECT_EQ(Values(dx), (std::vector<double>{-0.1, 0.1}));
  EXPECT_EQ(Values(z), (std::vector<double>{7, 7}));
  QorVector half(2, 0.5, 0.5), step(2, -1.0, 1.0);
  // From 0.5, the step -1/+1 hits a bound after half its length, so 0.5 is returned, the step is
  // halved and z = (0, 1).
  EXPECT_EQ(FractionsStep(half, &step, &z, 0, 0), 0.5);
  EXPECT_EQ(Values(z), (std::vector<double>{0, 1}));
  EXPECT_EQ(Values(step), (std::vector<double>{-0.5, 0.5}));
  // Into x itself, with the same result.
  QorVector same(2, 0.5, 0.5), step2(2, -1.0, 1.0);
  EXPECT_EQ(FractionsStep(same, &step2, &same, 0, 0), 0.5);
  EXPECT_EQ(Values(same), (std::vector<double>{0, 1}));
  // Every component clamped to 0: nothing to rescale, and no NaN.
  QorVector down(2, -1.0, -1.0);
  // Both components reach 0 at half the step, so the sum is 0 and z is (0, 0).
  EXPECT_EQ(FractionsStep(half, &down, &z, 0, 0), 0.5);
  EXPECT_EQ(Values(z), (std::vector<double>{0, 0}));
  // A sum off 1 is rescaled.
  QorVector three(3, 0.2, 0.3, 0.5), up(3, 0.1, 0.1, 0.1);
  // The step sums to 0.3, so the plain sum of three and up would be 1.3, and z must come back to
  // sum 1.
  FractionsStep(three, &up, &z, 0, 0);
  EXPECT_NEAR(z.SumElements(), 1, 1e-15);
  EXPECT_EQ(Output(), "");
  // three has size 3 and dx has size 2.
  FractionsStep(three, &dx, &z, 0, 0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVector class\n\nDimension check failure\n\nFunction: FractionsStep"));
}

TEST_F(VectorNumericsTest, SumAsFractionsWithControl) {
  QorVector x0(2, 0.5, 0.5), delta(2, -1.0, 1.0), x;
  EXPECT_EQ(SumAsFractionsWithControl(&x0, &delta, &x), 0.5);
  EXPECT_EQ(Values(x), (std::vector<double>{0, 1}));
  QorVector zero(2);
  // A zero delta gives step length 1 and x equal to x0.
  EXPECT_EQ(SumAsFractionsWithControl(&x0, &zero, &x), 1);
  EXPECT_EQ(Values(x), (std::vector<double>{0.5, 0.5}));
  QorVector big(2, 2.0, 2.0), delta2(2, -1.0, 1.0);
  SumAsFractionsWithControl(&big, &delta2, &x);
  // x0 entries summing to 4 are themselves rewritten to (0.5, 0.5), so the x0 argument is
  // normalised in place.
  EXPECT_EQ(Values(big), (std::vector<double>{0.5, 0.5}));
  // x0 as the result: the step is still taken from the x0 given.
  QorVector same(2, 0.5, 0.5), delta3(2, -1.0, 1.0);
  EXPECT_EQ(SumAsFractionsWithControl(&same, &delta3, &same), 0.5);
  EXPECT_EQ(Values(same), (std::vector<double>{0, 1}));
  // A large delta is scaled into [-1, 1] and centred before the step.
  QorVector x3(3, 0.2, 0.3, 0.5), delta4(3, 4.0, -2.0, 0.0);
  const double t = SumAsFractionsWithControl(&x3, &delta4, &x);
  // delta / 4 = (1, -0.5, 0), centred by its sum 0.5 to (0.5, -1, -0.5); the second component
  // reaches 0 first, at t = 0.3.
  EXPECT_EQ(t, 0.3);
  // delta4 is overwritten with the step actually taken, 0.3 times the centred direction.
  EXPECT_EQ(Values(delta4), (std::vector<double>{0.3 * 0.5, 0.3 * -1, 0.3 * -0.5}));
  EXPECT_NEAR(x.SumElements(), 1, 1e-15);
  EXPECT_EQ(Output(), "");
  const std::string zeroText = FatalText("x0 = 0. in SumAsFractionsWithControl function");
  QorVector negative(2, -1.0, 0.0), empty, d2(2, 1.0, 0.0), d0;
  // A negative entry and an empty x0 both return 0 with the zero-x0 message.
  EXPECT_EQ(SumAsFractionsWithControl(&negative, &d2, &x), 0);
  EXPECT_EQ(TakeOutput(), zeroText);
  EXPECT_EQ(SumAsFractionsWithControl(&empty, &d0, &x), 0);
  EXPECT_EQ(TakeOutput(), zeroText);
  // x0 of size 2 against an empty delta fails the dimension check.
  EXPECT_EQ(SumAsFractionsWithControl(&x0, &d0, &x), 0);
  EXPECT_EQ(TakeOutput(), FatalText("QorVector class\n\nDimension check failure\n\nFunction: "
                                    "SumAsFractionsWithControl"));
}

// The mean and variance of the data without the listed positions, in long double.
void KeptMoments(const QorVector &x, const QorVectorInt &removed, double *mean, double *variance) {
  // Positions are 1-based like QorVector. The set gives fast membership tests and absorbs
  // duplicates.
  std::set<int> out(removed.Elements() + 1, removed.Elements() + 1 + removed.Size());
  long double sum = 0;
  int n = 0;
  for (int i = 1; i <= x.Size(); i++)
    if (!out.count(i)) sum += x[i], n++;
  // At least two kept values are needed, or the mean or the n - 1 variance divides by zero.
  const long double m = sum / n;
  long double squares = 0;
  for (int i = 1; i <= x.Size(); i++)
    if (!out.count(i)) squares += (x[i] - m) * (x[i] - m);
  *mean = static_cast<double>(m);
  *variance = static_cast<double>(squares / (n - 1));
}

// Uniform data in [46, 54]: bounded within 1.8 standard deviations of their mean, so that no
// value is an outlier by the 2.5 rule.
QorVector CleanData(int n, unsigned seed) {
  // A fixed seed keeps the data, and so the expected outlier positions, repeatable.
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(46, 54);
  QorVector x(n);
  for (int i = 1; i <= n; i++) x[i] = uniform(generator);
  return x;
}

TEST_F(VectorNumericsTest, PlantedOutliersAreFoundInEveryForm) {
  QorVector x = CleanData(400, 5);
  // The planted values lie outside the 46..54 band of the clean data, including 40, which is only
  // 6 below it.
  const std::set<int> planted = {17, 230, 231, 399};
  x[17] = 90;
  x[230] = -20;
  x[231] = 75;
  x[399] = 40;
  ScratchFile file("planted.txt");
  file.Write(VectorText(x));

  QorVector means, variances, values;
  QorVectorInt positions;
  MeanVarianceWithoutOutliers(x, &means, &variances, &positions, &values);
  // Only the set of positions is checked, not the order of removal.
  EXPECT_EQ(std::set<int>(positions.Elements() + 1, positions.Elements() + 1 + positions.Size()),
            planted);
  ASSERT_EQ(means.Size(), positions.Size());
  // After each removal, the moments of the data without everything removed so far.
  for (int r = 1; r <= positions.Size(); r++) {
    EXPECT_EQ(values[r], x[positions[r]]);
    double mean, variance;
    KeptMoments(x, QorVectorInt(r, 1, positions), &mean, &variance);
    EXPECT_NEAR(means[r], mean, 1e-12 * std::fabs(mean));
    EXPECT_NEAR(variances[r], variance, 1e-9 * variance);
  }
  QorVector fileMeans, fileVariances, fileValues;
  QorVectorInt filePositions;
  // The file form must give bit-identical moments and positions.
  MeanVarianceWithoutOutliers(file.Name(), &fileMeans, &fileVariances, &filePositions, &fileValues);
  EXPECT_EQ(fileMeans, means);
  EXPECT_EQ(fileVariances, variances);
  EXPECT_EQ(filePositions, positions);
  double mean = 0, variance = 0;
  // The scalar form returns only the final moments after all removals.
  MeanVarianceWithoutOutliers(file.Name(), &mean, &variance, &filePositions, &fileValues);
  EXPECT_EQ(filePositions, positions);
  double expectedMean, expectedVariance;
  KeptMoments(x, positions, &expectedMean, &expectedVariance);
  EXPECT_NEAR(mean, expectedMean, 1e-12 * expectedMean);
  EXPECT_NEAR(variance, expectedVariance, 1e-9 * expectedVariance);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorNumericsTest, CleanAndConstantDataGiveNoOutlier) {
  QorVector means, variances, values;
  QorVectorInt positions;
  MeanVarianceWithoutOutliers(CleanData(3000, 9), &means, &variances, &positions, &values);
  EXPECT_EQ(positions.Size(), 0);
  for (int n : {3, 7, 10, 100, 1000, 12345}) {
    QorVector constant(n);
    // Constant data has zero spread, and no value may be flagged at any of these sizes.
    constant = 0.1;
    MeanVarianceWithoutOutliers(constant, &means, &variances, &positions, &values);
    EXPECT_EQ(positions.Size(), 0) << n;
  }
  ScratchFile file("tenths.txt");
  QorVector ten(10);
  ten = 10;
  // With nine 10s and one 100, removing 100 leaves equal values, so the mean is 10 and the
  // variance exactly 0.
  ten[10] = 100;
  file.Write(VectorText(ten));
  double mean = -1, variance = -1;
  MeanVarianceWithoutOutliers(file.Name(), &mean, &variance, &positions, &values);
  EXPECT_EQ(Values(positions), (std::vector<int>{10}));
  EXPECT_EQ(mean, 10);
  EXPECT_EQ(variance, 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorNumericsTest, ShortSeriesAndUsedUpPasses) {
  QorVector means(1, 5.0), variances, values;
  QorVectorInt positions(1, 3);
  // Two values are too few to flag anything, and the stale contents of means and positions are
  // cleared to size 0.
  MeanVarianceWithoutOutliers(QorVector(2, 1.0, 100.0), &means, &variances, &positions, &values);
  EXPECT_EQ(positions.Size(), 0);
  EXPECT_EQ(means.Size(), 0);
  ScratchFile file("two.txt");
  // The file holds a count, then the values. The mean of 1 and 3 is 2, and the sample variance is
  // (1 + 1) / 1 = 2.
  file.Write("2\n1 3\n");
  double mean = 0, variance = 0;
  MeanVarianceWithoutOutliers(file.Name(), &mean, &variance, &positions, &values);
  EXPECT_EQ(mean, 2);
  EXPECT_EQ(variance, 2);
  EXPECT_EQ(Output(), "");
  // Ten ever larger values at the top: every pass uses up its tracked values.
  QorVector x = CleanData(30, 3);
  // Positions 21..30 get 100, 200, up to 51200.
  for (int i = 1; i <= 10; i++) x[20 + i] = 50 * std::pow(2.0, i);
  MeanVarianceWithoutOutliers(x, &means, &variances, &positions, &values);
  // The pass limit produces this fatal text, yet all ten positions are still reported.
  EXPECT_EQ(TakeOutput(), FatalText("TODO iter == maxIter"));
  EXPECT_EQ(positions.Size(), 10);
  file.Write(VectorText(x));
  MeanVarianceWithoutOutliers(file.Name(), &mean, &variance, &positions, &values);
  // After three used-up passes, the moments left by the last removal.
  double expectedMean, expectedVariance;
  KeptMoments(x, positions, &expectedMean, &expectedVariance);
  // The sums still held the removed values of up to 51200, whose squares cancel.
  EXPECT_NEAR(mean, expectedMean, 1e-12 * std::fabs(expectedMean));
  EXPECT_NEAR(variance, expectedVariance, 1e-6 * expectedVariance);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorNumericsTest, BadFilesAreReported) {
  double mean = 7, variance = 7;
  QorVectorInt positions;
  QorVector values;
  ScratchFile file("bad.txt");
  const std::string name = file.Name();
  // Before any Write, the file cannot be opened.
  MeanVarianceWithoutOutliers(file.Name(), &mean, &variance, &positions, &values);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVector class\n\nCan't open FILE\n" + name + "\nConstructor: FILE"));
  const std::string readFailure =
      FatalText("QorVector class\n\nCan't read FILE\n" + name + "\nConstructor: FILE");
  // Too few values, a non-number, a negative count, no count, and a count far above the values
  // given must each fail the read.
  for (const char *content : {"5\n1 2 3\n", "4\n1 2 x 4\n", "-3\n", "abc", "1000000 1 2\n"}) {
    file.Write(content);
    MeanVarianceWithoutOutliers(file.Name(), &mean, &variance, &positions, &values);
    EXPECT_EQ(TakeOutput(), readFailure) << content;
  }
  // A count of 0 reads, but then fails the dimension check.
  file.Write("0\n");
  MeanVarianceWithoutOutliers(file.Name(), &mean, &variance, &positions, &values);
  EXPECT_EQ(TakeOutput(), FatalText("QorVector class\n\nDimension check failure\n\nFunction: "
                                    "MeanVarianceWithoutOutliers"));
  // On failure the scalar outputs keep their earlier values.
  EXPECT_EQ(mean, 7);
  EXPECT_EQ(variance, 7);
}

}  // namespace
