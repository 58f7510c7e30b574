// Piecewise linear interpolation of one or several tabulated functions on the same strictly
// increasing abscissas, with a mesh redistribution that splits the range into steps of equal
// growth of the steepest slope; and piecewise constant interpolation. A knot belongs to the
// interval on its left.
#ifndef ORVANUM_INTERPOLATION_PIECEWISE_LINEAR_INTERPOLATION_H
#define ORVANUM_INTERPOLATION_PIECEWISE_LINEAR_INTERPOLATION_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "matrix/matrix.h"

class QorPiecewiseLinearInterpolation : public QorBaseClass {
 public:
  QorPiecewiseLinearInterpolation() = default;
  ~QorPiecewiseLinearInterpolation() = default;

  // One interpolator through (x[i], y[i]); at least two points. A refused set-up leaves the
  // object empty.
  void SetData(const QorVector &x, const QorVector &y);
  // Several interpolators, one per row of Y, taken over with x by exchanging storage: the
  // caller's objects come back holding what this object held. A refused set-up takes nothing.
  void SetData(QorVector *x, QorMatrix *Y);

  // One interpolator: the value (ider 0) or the first derivative (ider 1) at t.
  double operator()(double t, int ider);
  void operator()(double t, double *value, double *derivative);
  // Several interpolators: their values and slopes at t.
  void operator()(double t, QorVector *values);
  void GetDerivatives(double t, QorVector *derivatives);
  void operator()(double t, QorVector *values, QorVector *derivatives);

  // The profile y of the largest slope of every interval over the interpolators (y[1] = 0);
  // nothing for a single interpolator.
  void AccumulateMaximumSlopes();
  // count >= 2 abscissas from x[1] to x[n] over which the profile grows in equal steps.
  void GetEquidistributedPoints(int count, QorVector *xNew);

  void QorPrint() override;

 private:
  void Clear();
  // The interval of t, 1 to n - 1, after the range check; 0 after a report.
  int Interval(double t) const;
  bool HoldsOne() const;
  bool HoldsSeveral() const;
  void FillWidths();

  int numIntervals = 0;
  int numPoints = 0;
  int numInterpolators = 0;
  QorVector x;
  QorVector y;
  QorVector slopes;
  QorVector widths;
  QorMatrix Y;
  QorMatrix S;
};

class QorPiecewiseConstantInterpolation {
 public:
  // At least one point; a refused set-up leaves the object empty.
  void SetData(const QorVector &x, const QorVector &y);
  // y[1] at x[1], y[i] on (x[i], x[i+1]].
  double operator()(double t) const;

 private:
  int numIntervals = 0;
  int numPoints = 0;
  QorVector x;
  QorVector y;
};

#endif
