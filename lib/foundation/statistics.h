// Statistics of the elements of a data vector (for example the residuals of a fit), several
// also read value by value from a vector text file: location, dispersion, standardized
// deviates and the correlation of two vectors. No function changes its data.
//
// Data without values give a report ("Dimension check failure") and 0 (an empty vector for the
// deviates); a single value has no spread, and the forms that divide by n - 1 give 0 for it.
// A file that cannot be opened or read is reported as a file error and gives 0.
#ifndef ORVANUM_FOUNDATION_STATISTICS_H
#define ORVANUM_FOUNDATION_STATISTICS_H

#include "foundation/vector.h"
#include "foundation/vector_int.h"

// Location.

// The sum of the elements in index order over n.
double Mean(const QorVector &x);
double Mean(const char *fileName);
// The middle element of a sorted copy, or the mean of the two middle ones for even n.
double Median(const QorVector &x);
double MedianAbs(const QorVector &x);
// Exact up to 30000 elements; beyond, the median of the medians of consecutive triples (with
// the one or two elements left over), repeated while more than 30000 remain.
double FastMedian(const QorVector &x);
// The median of the exact medians of blocks of 10000 values.
double FastMedian(const char *fileName);
// The mean of a sorted copy without at least one element at each end, about fraction of each
// half dropped; fraction 0 gives the mean, 1 (and anything outside [0, 1]) or n <= 4 the
// median.
double TrimmedMean(double fraction, const QorVector &x);
// The midpoint of the shortest window of n/2 + 1 consecutive sorted values, the first on ties.
double ShortestHalfMidpoint(const QorVector &x);
// The mean left by MeanVarianceWithoutOutliers.
double CleverMean(const QorVector &x);
double CleverMean(const char *fileName);

// Dispersion.

// The sum of squared deviations from the mean (or from center) over n - 1.
double Variance(const QorVector &x);
double Variance(const QorVector &x, double center);
// The file is read twice, for the mean and for the deviations.
double Variance(const char *fileName);
double Variance(const char *fileName, double center);
double MeanAbsoluteDeviation(const QorVector &x);
// The Euclidean norm of the deviations from center (scaled against overflow) over sqrt(n - 1).
double StandardDeviation(const QorVector &x, double center);
double StandardDeviation(const QorVector &x);
// The standard deviation over c4(n), the bias factor of the standard deviation of normal data.
double UnbiasedStandardDeviation(const QorVector &x, double center);
double UnbiasedStandardDeviation(const QorVector &x);
// From the squared deviations in ascending order, summed up to the first positive one at or
// beyond the k-th (index i): sqrt(S / (i - 1)) (6 - 5 i / n); about FastMedian without center.
double TrimmedStandardDeviation(const QorVector &x, int k, double center);
double TrimmedStandardDeviation(const QorVector &x, int k);
// 1.4826 times the median absolute deviation from center (from FastMedian without it).
double Mad(const QorVector &x, double center);
double Mad(const QorVector &x);
// The same with the block medians of a file.
double Mad(const char *fileName, double center);
double Mad(const char *fileName);
// (Mad c4(n))^2.
double RobustVariance(const QorVector &x, double center);
double RobustVariance(const QorVector &x);
double RobustVariance(const char *fileName, double center);
double RobustVariance(const char *fileName);
// The variance left by MeanVarianceWithoutOutliers.
double CleverVariance(const QorVector &x);
double CleverVariance(const char *fileName);

// Deviates: (x[i] - center) times 1 / scale; a zero scale gives zeros.
QorVector NormalDeviate(const QorVector &x, double center, double scale);
QorVector RobustDeviate(const QorVector &x, double center, double scale);
// About the mean in standard deviations, plain or unbiased.
QorVector NormalDeviate(const QorVector &x);
QorVector UnbiasedNormalDeviate(const QorVector &x);
// About FastMedian in Mad.
QorVector RobustDeviate(const QorVector &x);

// The correlation coefficient of x and y; 0 with the warning "norm = 0" when either is
// constant.
double LinearRegressionCoefficient(const QorVector &x, const QorVector &y);

// The mean and variance of what remains after the outliers are peeled off from either end (see
// the vector numerics), in at most five passes. Fewer than 6 values, or five passes that use up
// their tracked values, fall back on the median and the robust variance, with every value
// whose robust deviate exceeds 2.5 listed (values then holds those deviates).
void MeanVarianceWithoutOutliers(const QorVector &x, double *mean, double *variance,
                                 QorVectorInt *positions, QorVector *values);

#endif
