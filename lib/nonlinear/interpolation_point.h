// QorInterpolation: n support points (x_i, y_i) and, at any abscissa t, the whole sequence of
// previsions of y(t) of increasing order built on the points nearest to t, by polynomial
// interpolation (Neville's scheme) or by diagonal rational interpolation (the Bulirsch-Stoer
// recurrence). Element k of a sequence uses the k nearest points, so the caller can judge
// how the sequence converges.
#ifndef ORVANUM_NONLINEAR_INTERPOLATION_POINT_H
#define ORVANUM_NONLINEAR_INTERPOLATION_POINT_H

#include "foundation/base_class.h"
#include "foundation/vector.h"

class QorInterpolation : public QorBaseClass {
 public:
  // Copies the points; sizes that differ are reported and leave no points.
  QorInterpolation(const QorVector &x, const QorVector &y);

  // The n previsions at t, as a temporary. Equal abscissas are reported by the Neville form;
  // the rational form never fails: vanishing denominators shorten the sequence (its last
  // value repeats) and t on a support point gives that point's y everywhere.
  QorVector NevillePrevisions(double t);
  QorVector BulirschStoerPrevisions(double t);

  // The points in the order given.
  void QorPrint() override;

 private:
  void SortSupportPoints(double t);

  int degree = -1;
  int numSupportPoints = 0;
  QorVector supportX, supportY;
  // Working copies, ordered by distance from the last t asked for.
  QorVector sortedX, sortedY;
};

#endif
