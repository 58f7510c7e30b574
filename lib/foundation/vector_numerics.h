// Numerical routines on vectors: Aitken acceleration of iterates, a mixed absolute and relative
// error measure, the projection onto a hyperplane, bounded steps of vectors of fractions, and
// the mean and variance of a data series with its outliers peeled off one at a time.
#ifndef ORVANUM_FOUNDATION_VECTOR_NUMERICS_H
#define ORVANUM_FOUNDATION_VECTOR_NUMERICS_H

#include "foundation/vector.h"
#include "foundation/vector_int.h"

// Per component, x2 - d^2 / (d - (x1 - x0)) with d = x2 - x1; x2 itself where the change is
// below 1e-13 of it or the denominator vanishes (a warning). xa may be one of the iterates.
void AitkenAccelerator(const QorVector &x0, const QorVector &x1, const QorVector &x2,
                       QorVector *xa);
// Aitken on consecutive triples, then on those results, down to one vector; k is not used.
void AitkenAccelerator(int k, const QorVector &x0, const QorVector &x1, const QorVector &x2,
                       const QorVector &x3, const QorVector &x4, QorVector *xa);
void AitkenAccelerator(int k, const QorVector &x0, const QorVector &x1, const QorVector &x2,
                       const QorVector &x3, const QorVector &x4, const QorVector &x5,
                       const QorVector &x6, QorVector *xa);

// e[i] = |x[i] - y[i]| / (max(absTol, 1e-20) + relTol |x[i]|) (no division for relTol 0);
// returns the mean of the e[i]. An empty x gives 0.
double MixedErrorEstimation(const QorVector &x, const QorVector &y, QorVector *e, double absTol,
                            double relTol);

// y = the point of the hyperplane d.y = c reached from x along d; nothing happens when x is
// empty, the dimensions differ or d is zero.
void ProjectOntoHyperplane(const QorVector &x, const QorVector &d, double c, QorVector *y);

// The largest fraction t <= 1 of the step dx from x that keeps the components of x that move
// by more than dxTolerance inside [0, 1] (those within epsilon / n of a bound set no limit);
// dx becomes t dx and z = x + dx, clamped to [0, 1] and rescaled to sum 1. Returns t, or 0 at
// once (dx and z untouched) when a component at exactly 0 would decrease.
double FractionsStep(const QorVector &x, QorVector *dx, QorVector *z, double dxTolerance,
                     double epsilon);
// Brings x0 back onto fractions summing to 1 and delta into a bounded direction whose
// components sum to 0 for a uniform step, then takes FractionsStep from x0 along delta into x.
// Returns the step fraction, or 1 when delta is zero (x = x0).
double SumAsFractionsWithControl(QorVector *x0, QorVector *delta, QorVector *x);

// Mean and variance of a series without its outliers, peeled one at a time from either end
// while the candidate lies more than 2.5 standard deviations of the others from their mean.
// The file holds a count and then the values (the text form of a vector).
// The mean and variance of what remains; after three passes that ran out of tracked values,
// those left by the last removal.
void MeanVarianceWithoutOutliers(const char *fileName, double *mean, double *variance,
                                 QorVectorInt *outlierPositions, QorVector *outlierValues);
// For each removed value, the mean and variance of the data left without it.
void MeanVarianceWithoutOutliers(const QorVector &data, QorVector *means, QorVector *variances,
                                 QorVectorInt *outlierPositions, QorVector *outlierValues);
void MeanVarianceWithoutOutliers(const char *fileName, QorVector *means, QorVector *variances,
                                 QorVectorInt *outlierPositions, QorVector *outlierValues);

#endif
