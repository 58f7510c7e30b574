/*
 * Computes location, dispersion and deviate statistics of a QorVector or of a vector text file,
 * and prints a summary of them. Vector versions work on sorted copies or direct scans. File
 * versions stream values through ReadFileValues, so the whole file is never held; file medians are
 * block medians combined by FastMedian. Empty input is reported as a dimension failure and yields
 * 0. CleverMean and CleverVariance go through MeanVarianceWithoutOutliers, which peels outliers
 * and falls back to the median and robust variance when data are few or peeling is exhausted.
 */
#include "foundation/statistics.h"

#include <algorithm>
#include <cmath>

#include "foundation/array_kernels.h"
#include "foundation/file_input.h"
#include "foundation/messages.h"
#include "foundation/outlier_peeling.h"
#include "foundation/distributions.h"
#include "foundation/vector_numerics.h"

namespace {

const char *const vectorClassText = "QorVector class\n";
// The well-known factor that makes the median absolute deviation estimate the standard deviation
// of normally distributed data.
constexpr double madScale = 1.4826;
// A robust deviate whose absolute value exceeds this counts as an outlier in RobustFallback.
constexpr double outlierThreshold = 2.5;
// Up to this many values, FastMedian sorts exactly; above it, FastMedian reduces the vector by
// medians of triples.
constexpr int exactMedianLimit = 30000;
// File medians are taken exactly over blocks of this many values.
constexpr int fileBlock = 10000;
constexpr int outlierPasses = 5;
// Vectors with fewer values than this skip peeling and go straight to RobustFallback.
constexpr int fewestForPeeling = 6;

void ReportNoData(const char *operation) {
  QorReportError(vectorClassText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
}

// Statistics need at least one value; none is reported.
bool HasData(const QorVector &x, const char *operation) {
  if (x.Size() > 0) return true;
  ReportNoData(operation);
  return false;
}

// c4(n), the bias factor of the standard deviation; the special functions give 1 / c4(n).
double C4(int n) { return 1 / QorUnbiasingFactor(n); }

// A sorted copy; the values alone matter, so the library's heap sort serves.
QorVector SortedCopy(const QorVector &x) {
  // Sorting a copy leaves the caller's vector in its order.
  QorVector s(x);
  ArraySort(s.Size(), s.FirstElementAddress());
  return s;
}

double MiddleOfSorted(const QorVector &s) {
  const int n = s.Size();
  // Indices are 1-based: n = 5 gives s[3]; n = 4 gives (s[2] + s[3]) / 2.
  return n % 2 == 1 ? s[n / 2 + 1] : (s[n / 2] + s[n / 2 + 1]) / 2;
}

QorVector Absolute(const QorVector &x) {
  QorVector a('*', x.Size());
  for (int i = 1; i <= x.Size(); i++) a[i] = std::fabs(x[i]);
  return a;
}

QorVector AbsoluteDeviations(const QorVector &x, double center) {
  QorVector a('*', x.Size());
  for (int i = 1; i <= x.Size(); i++) a[i] = std::fabs(x[i] - center);
  return a;
}

double MedianOfTriple(double a, double b, double c) {
  // Trace: a = 1, b = 3, c = 2 takes the b > a branch; c is neither <= a nor > b, so 2 is
  // returned.
  if (b > a) return c <= a ? a : (c > b ? b : c);
  return c <= b ? b : (c <= a ? c : a);
}

// Sum over the n - 1 of the sample, 0 for a single value.
double OverDegreesOfFreedom(double sum, int n) { return n > 1 ? sum / (n - 1) : 0; }

double SumOfSquaredDeviations(const QorVector &x, double center) {
  double sum = 0;
  for (int i = 1; i <= x.Size(); i++) {
    const double d = x[i] - center;
    sum += d * d;
  }
  return sum;
}

// Every value of a vector text file, in order, to visit; false (reported) when the file cannot
// be read or holds no value.
template <class Visit>
bool ReadFileValues(const char *fileName, const char *operation, Visit visit) {
  QorValueFileReader reader(fileName, vectorClassText, qorKindConstructor, "FILE");
  if (!reader.IsGood()) return false;
  if (reader.Count() == 0) {
    ReportNoData(operation);
    return false;
  }
  for (int i = 1; i <= reader.Count(); i++) {
    double value;
    // A value that fails to read stops the visit; the values before it have already been visited.
    if (!reader.Next(&value)) return false;
    visit(value);
  }
  return true;
}

// The count at the head of a file; 0 when it cannot be read (reported).
int FileCount(const char *fileName) {
  QorValueFileReader reader(fileName, vectorClassText, qorKindConstructor, "FILE");
  return reader.Count();
}

// FastMedian of the exact medians of blocks of 10000 transformed values; false (reported) when
// the file gives no values.
template <class Transform>
bool BlockMedian(const char *fileName, const char *operation, Transform transform, double *median) {
  // block holds at most fileBlock values, and medians gains one entry per closed block.
  QorVector block(fileBlock), medians;
  int filled = 0;
  auto closeBlock = [&] {
    QorVector values(filled, block);
    medians.Append(MiddleOfSorted(SortedCopy(values)));
    filled = 0;
  };
  const bool read = ReadFileValues(fileName, operation, [&](double v) {
    block[++filled] = transform(v);
    if (filled == fileBlock) closeBlock();
  });
  if (!read) return false;
  // A last partial block still gives its own median. For example, 25000 values give blocks of
  // 10000, 10000 and 5000, and FastMedian then sorts those three medians. The result is a median
  // of block medians, not the exact file median.
  if (filled > 0) closeBlock();
  *median = FastMedian(medians);
  return true;
}

double Identity(double v) { return v; }

bool FileMean(const char *fileName, const char *operation, double *mean) {
  double sum = 0;
  int n = 0;
  // ReadFileValues returns true only after visiting at least one value, so the division below is
  // by n >= 1.
  if (!ReadFileValues(fileName, operation, [&](double v) { sum += v, n++; })) return false;
  *mean = sum / n;
  return true;
}

// The median absolute deviation of a file about center, or about its block median.
bool FileMad(const char *fileName, const double *center, double *mad) {
  double c;
  // Without a given center, the file is read twice: once for its block median and once for the
  // deviations about it.
  if (center)
    c = *center;
  else if (!BlockMedian(fileName, "Mad", Identity, &c))
    return false;
  double median;
  if (!BlockMedian(
          fileName, "Mad", [c](double v) { return std::fabs(v - c); }, &median))
    return false;
  *mad = madScale * median;
  return true;
}

double FileRobustVariance(const char *fileName, const double *center) {
  // The count is read through a separate reader, because C4 needs n; a count of 0 gives 0.
  const int n = FileCount(fileName);
  double mad;
  if (n == 0 || !FileMad(fileName, center, &mad)) return 0;
  const double r = mad * C4(n);
  return r * r;
}

// The mean and variance left by MeanVarianceWithoutOutliers of a vector or a file (0 after a
// report).
struct Moments {
  double mean = 0, variance = 0;
};

template <class Data>
Moments OutlierFreeMoments(const Data &data) {
  Moments moments;
  QorVectorInt positions;
  QorVector values;
  // Only the moments are kept; the outlier positions and values are discarded.
  MeanVarianceWithoutOutliers(data, &moments.mean, &moments.variance, &positions, &values);
  return moments;
}

QorVector Deviates(const QorVector &x, double center, double scale) {
  QorVector d('*', x.Size());
  // A zero scale gives all-zero deviates instead of a division.
  if (scale == 0) {
    d = 0;
  } else {
    const double reciprocal = 1 / scale;
    for (int i = 1; i <= x.Size(); i++) d[i] = (x[i] - center) * reciprocal;
  }
  d.MarkTemporary();
  return d;
}

// The outliers by their robust deviates, about the median.
void RobustFallback(const QorVector &x, double *mean, double *variance, QorVectorInt *positions,
                    QorVector *values) {
  *mean = Median(x);
  *variance = RobustVariance(x);
  ChangeDimensions(0, positions);
  ChangeDimensions(0, values);
  // For fewer than 6 values, FastMedian equals the median, so the deviates use the same center.
  // Example: {1,2,3,4,100} has median 3 and absolute deviations {2,1,0,1,97}, so Mad is 1.4826.
  // The value 100 has deviate about 65.4 and is listed; the value 1 has deviate about -1.35 and is
  // kept. values receives the deviates, not the data.
  const QorVector d = RobustDeviate(x, *mean, Mad(x));
  for (int i = 1; i <= d.Size(); i++) {
    if (std::fabs(d[i]) <= outlierThreshold) continue;
    positions->Append(i);
    values->Append(d[i]);
  }
}

}  // namespace

// Location

double Mean(const QorVector &x) {
  if (!HasData(x, "Mean")) return 0;
  // The plain arithmetic mean of the elements.
  return x.SumElements() / x.Size();
}

double Mean(const char *fileName) {
  double mean = 0;
  FileMean(fileName, "Mean", &mean);
  return mean;
}

double Median(const QorVector &x) {
  if (!HasData(x, "Median")) return 0;
  return MiddleOfSorted(SortedCopy(x));
}

double MedianAbs(const QorVector &x) {
  if (!HasData(x, "MedianAbs")) return 0;
  return MiddleOfSorted(SortedCopy(Absolute(x)));
}

double FastMedian(const QorVector &x) {
  const int n = x.Size();
  if (!HasData(x, "FastMedian")) return 0;
  if (n <= exactMedianLimit) return MiddleOfSorted(SortedCopy(x));
  // Example: n = 30001 gives m = 10000 and r = 1, so w has 10001 values and is sorted exactly on
  // the next call. Each pass shrinks the data to about a third, and the result approximates the
  // median.
  const int m = n / 3, r = n % 3;
  QorVector w('*', m + r);
  for (int k = 1; k <= m; k++) w[k] = MedianOfTriple(x[3 * k - 2], x[3 * k - 1], x[3 * k]);
  for (int j = 1; j <= r; j++) w[m + j] = x[3 * m + j];
  return FastMedian(w);
}

double FastMedian(const char *fileName) {
  double median = 0;
  BlockMedian(fileName, "FastMedian", Identity, &median);
  return median;
}

double TrimmedMean(double fraction, const QorVector &x) {
  const int n = x.Size();
  if (!HasData(x, "TrimmedMean")) return 0;
  // A fraction outside [0, 1] is treated as 1, which gives FastMedian.
  if (fraction < 0 || fraction > 1) fraction = 1;
  if (fraction == 0) return Mean(x);
  if (fraction == 1 || n <= 4) return FastMedian(x);
  const QorVector s = SortedCopy(x);
  const int h = n / 2;
  // c - 1 values are dropped at each end, with c clamped to [2, h]. With n = 10 and fraction 0.2:
  // h = 5, c = 2, s[2..9] is summed and divided by 8. Fraction 0.8 gives c = 5 and averages s[5]
  // and s[6].
  int c = static_cast<int>(h * fraction) + 1;
  if (c <= 1) c = 2;
  if (c >= h + 1) c = h;
  double sum = 0;
  for (int i = c; i <= n - c + 1; i++) sum += s[i];
  return sum / (n - 2 * c + 2);
}

double ShortestHalfMidpoint(const QorVector &x) {
  const int n = x.Size();
  // Unlike the other statistics, no values gives 0 without a report.
  if (n <= 0) return 0;
  if (n == 1) return x[1];
  if (n == 2) return (x[1] + x[2]) / 2;
  const QorVector s = SortedCopy(x);
  // The midpoint of the h+1 consecutive sorted values with the least spread. Example
  // {1,2,3,10,11}: h = 2, widths 2, 8, 8, so the result is (1 + 3) / 2 = 2. Ties keep the first
  // window.
  const int h = n / 2;
  // The first window stands when no width is below 1e30 (or the widths are not numbers).
  int best = 1;
  double bestWidth = 1e30;
  for (int i = 1; i <= n - h; i++) {
    const double width = s[i + h] - s[i];
    if (width < bestWidth) {
      bestWidth = width;
      best = i;
    }
  }
  return (s[best] + s[best + h]) / 2;
}

double CleverMean(const QorVector &x) { return OutlierFreeMoments(x).mean; }

double CleverMean(const char *fileName) { return OutlierFreeMoments(fileName).mean; }

// Dispersion

double Variance(const QorVector &x) {
  if (!HasData(x, "Variance")) return 0;
  return Variance(x, Mean(x));
}

double Variance(const QorVector &x, double center) {
  if (!HasData(x, "Variance")) return 0;
  return OverDegreesOfFreedom(SumOfSquaredDeviations(x, center), x.Size());
}

double Variance(const char *fileName) {
  double mean;
  // Two passes over the file: one for the mean, one for the squared deviations.
  if (!FileMean(fileName, "Variance", &mean)) return 0;
  return Variance(fileName, mean);
}

double Variance(const char *fileName, double center) {
  double sum = 0;
  int n = 0;
  const bool read = ReadFileValues(fileName, "Variance", [&](double v) {
    const double d = v - center;
    sum += d * d;
    n++;
  });
  // A single value gives 0 through OverDegreesOfFreedom.
  return read ? OverDegreesOfFreedom(sum, n) : 0;
}

double MeanAbsoluteDeviation(const QorVector &x) {
  if (!HasData(x, "MeanAbsoluteDeviation")) return 0;
  const double mean = Mean(x);
  double sum = 0;
  for (int i = 1; i <= x.Size(); i++) sum += std::fabs(x[i] - mean);
  return sum / x.Size();
}

double StandardDeviation(const QorVector &x, double center) {
  const int n = x.Size();
  if (!HasData(x, "StandardDeviation")) return 0;
  // A single value has no degree of freedom, so 0 is returned before dividing by sqrt(n - 1).
  if (n == 1) return 0;
  QorVector shifted('*', n);
  for (int i = 1; i <= n; i++) shifted[i] = x[i] - center;
  return SqrtSumSqr(n, shifted.FirstElementAddress()) / std::sqrt(n - 1.0);
}

double StandardDeviation(const QorVector &x) {
  if (!HasData(x, "StandardDeviation")) return 0;
  return StandardDeviation(x, Mean(x));
}

double UnbiasedStandardDeviation(const QorVector &x, double center) {
  return StandardDeviation(x, center) / C4(x.Size());
}

double UnbiasedStandardDeviation(const QorVector &x) { return StandardDeviation(x) / C4(x.Size()); }

double TrimmedStandardDeviation(const QorVector &x, int k, double center) {
  const int n = x.Size();
  if (!HasData(x, "TrimmedStandardDeviation")) return 0;
  // k is capped at n so the stopping rule can be met.
  k = std::min(k, n);
  QorVector w('*', n);
  for (int i = 1; i <= n; i++) w[i] = (x[i] - center) * (x[i] - center);
  ArraySort(n, w.FirstElementAddress());
  double sum = 0;
  int i = 1;
  for (; i <= n; i++) {
    sum += w[i];
    // Squared deviations are summed in ascending order until at least k are taken and the latest
    // is nonzero. Example: w = {0,0,1,4} with k = 1 stops at i = 3 with sum 1.
    if (i >= k && w[i] > 0) break;
  }
  // The factor 6 - 5p is 1 when all n values are used and grows toward 6 as fewer are used,
  // inflating a spread taken from the smallest deviations.
  const double p = static_cast<double>(i) / n;
  // Stopping at the first value leaves no degree of freedom: it counts as one.
  return std::sqrt(sum / std::max(i - 1, 1)) * (6 - 5 * p);
}

double TrimmedStandardDeviation(const QorVector &x, int k) {
  if (!HasData(x, "TrimmedStandardDeviation")) return 0;
  return TrimmedStandardDeviation(x, k, FastMedian(x));
}

double Mad(const QorVector &x, double center) {
  if (!HasData(x, "Mad")) return 0;
  // 1.4826 times the median of |x - center|.
  return madScale * FastMedian(AbsoluteDeviations(x, center));
}

double Mad(const QorVector &x) {
  if (!HasData(x, "Mad")) return 0;
  return Mad(x, FastMedian(x));
}

double Mad(const char *fileName, double center) {
  double mad = 0;
  FileMad(fileName, &center, &mad);
  return mad;
}

double Mad(const char *fileName) {
  double mad = 0;
  FileMad(fileName, nullptr, &mad);
  return mad;
}

double RobustVariance(const QorVector &x, double center) {
  // The robust scale is Mad times C4(n), squared into a variance.
  const double r = Mad(x, center) * C4(x.Size());
  return r * r;
}

double RobustVariance(const QorVector &x) {
  const double r = Mad(x) * C4(x.Size());
  return r * r;
}

double RobustVariance(const char *fileName, double center) {
  return FileRobustVariance(fileName, &center);
}

double RobustVariance(const char *fileName) { return FileRobustVariance(fileName, nullptr); }

double CleverVariance(const QorVector &x) { return OutlierFreeMoments(x).variance; }

double CleverVariance(const char *fileName) { return OutlierFreeMoments(fileName).variance; }

// Deviates

QorVector NormalDeviate(const QorVector &x, double center, double scale) {
  return Deviates(x, center, scale);
}

QorVector RobustDeviate(const QorVector &x, double center, double scale) {
  return Deviates(x, center, scale);
}

QorVector NormalDeviate(const QorVector &x) {
  const double mean = Mean(x);
  return Deviates(x, mean, StandardDeviation(x, mean));
}

QorVector UnbiasedNormalDeviate(const QorVector &x) {
  const double mean = Mean(x);
  return Deviates(x, mean, UnbiasedStandardDeviation(x, mean));
}

QorVector RobustDeviate(const QorVector &x) {
  const double m = FastMedian(x);
  return Deviates(x, m, Mad(x, m));
}

double LinearRegressionCoefficient(const QorVector &x, const QorVector &y) {
  // Both vectors must have the same size, or 0 is returned after a report.
  if (x.Size() != y.Size()) {
    QorReportError(vectorClassText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction,
                   "LinearRegressionCoefficient");
    return 0;
  }
  if (!HasData(x, "LinearRegressionCoefficient")) return 0;
  // The centered copies give dot(xc, yc) divided by the product of their norms.
  QorVector xc(x), yc(y);
  SubtractMean(&xc);
  SubtractMean(&yc);
  const double xNorm = xc.Norm2(), yNorm = yc.Norm2();
  // A constant vector has zero norm after centering, so it draws a warning and 0.
  if (xNorm == 0 || yNorm == 0) {
    QorShowWarning("norm = 0");
    return 0;
  }
  return Dot(xc, yc) / (xNorm * yNorm);
}

void MeanVarianceWithoutOutliers(const QorVector &x, double *mean, double *variance,
                                 QorVectorInt *positions, QorVector *values) {
  if (!HasData(x, "MeanVarianceWithoutOutliers")) return;
  if (x.Size() < fewestForPeeling) {
    RobustFallback(x, mean, variance, positions, values);
    return;
  }
  QorVectorData data(x);
  QorOutlierPeeling peeling(positions, values, nullptr, nullptr);
  // When peeling is exhausted, the median and robust variance stand in for its moments.
  if (peeling.Run(data, outlierPasses) == QorOutlierPeeling::Outcome::exhausted) {
    RobustFallback(x, mean, variance, positions, values);
    return;
  }
  *mean = peeling.Mean();
  *variance = peeling.Variance();
}

// Members of QorVector that are statistics

void QorVector::DeleteMinAndMax() {
  int iMin, iMax;
  double min, max;
  MinMax(&iMin, &min, &iMax, &max);
  // The positions of the least and greatest element are deleted together in one call.
  DeleteElements(QorVectorInt(2, iMin, iMax));
}

namespace {

void PrintDeviates(const char *title, const QorVector &d) {
  QorPrintMessage("%s", title);
  for (int i = 1; i <= d.Size(); i++) QorPrintMessage("\n%4d %12.4e", i, d[i]);
  QorWaitKey();
}

}  // namespace

void QorVector::PrintStatistics(const char *title) const {
  if (!HasData(*this, "PrintStatistics")) return;
  const QorVector &x = *this;
  // C4 is computed once; the unbiased standard deviation below is sd / c4, as in
  // UnbiasedStandardDeviation.
  const double c4 = C4(dimensions);
  QorPrintMessage("\n\n");
  // The title is text, not a format: a '%' in it prints as itself.
  QorPrintMessage("%s", title);
  QorPrintMessage("\n\nMeasures of Central Tendency\n");
  QorPrintMessage("============================");
  const double mean = Mean(x), median = Median(x);
  QorPrintMessage("\nMean = %e", mean);
  QorPrintMessage("\nMedian = %e", median);
  QorPrintMessage("\nMedianAbs = %e", MedianAbs(x));
  QorPrintMessage("\nTrimmedMean(.2) = %e", TrimmedMean(0.2, x));
  QorPrintMessage("\nTrimmedMean(.5) = %e", TrimmedMean(0.5, x));
  QorPrintMessage("\nTrimmedMean(.8) = %e", TrimmedMean(0.8, x));
  QorPrintMessage("\nCleverMean = %e", CleverMean(x));
  QorPrintMessage("\n\nMeasures of Dispersion\n");
  QorPrintMessage("======================");
  // Mad here is about the exact median; Mad(x) uses FastMedian, which gives the same center up to
  // 30000 values.
  const double sd = StandardDeviation(x), mad = Mad(x, median);
  QorPrintMessage("\nVariance = %e", Variance(x, mean));
  QorPrintMessage("\nStandard Deviation = %e", sd);
  QorPrintMessage("\nUnbiased Standard Deviation = %e", sd / c4);
  QorPrintMessage("\nMad = %e", mad);
  QorPrintMessage("\nMean Absolute Deviation = %e", MeanAbsoluteDeviation(x));
  QorPrintMessage("\nRange = %e", Range(x));
  // Output pauses for a key after the summary; each PrintDeviates pauses again.
  QorWaitKey();
  QorPrintMessage("\n\nResiduals Analysis\n");
  QorPrintMessage("==================");
  // Normal deviates use the mean with the plain and the unbiased deviation; robust deviates use
  // the median and Mad.
  PrintDeviates("\n\nResiduals Normal Deviate", NormalDeviate(x, mean, sd));
  PrintDeviates("\n\nResiduals Unbiased Normal Deviate", NormalDeviate(x, mean, sd / c4));
  PrintDeviates("\n\nResiduals Robust Deviate", RobustDeviate(x, median, mad));
}
