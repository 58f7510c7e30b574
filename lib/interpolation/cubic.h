// Cubic interpolants of a function known at strictly increasing abscissas: one cubic per
// interval, s(t) = y[i] + b[i] (t - x[i]) + c[i] (t - x[i])^2 + d[i] (t - x[i])^3 on
// interval i (from x[i] to x[i+1]). The base class holds the data and evaluates; each derived
// class chooses the coefficients.
#ifndef ORVANUM_INTERPOLATION_CUBIC_H
#define ORVANUM_INTERPOLATION_CUBIC_H

#include "foundation/vector.h"

class QorCubic {
 public:
  QorCubic() = default;
  QorCubic(const QorVector &x, const QorVector &y);
  ~QorCubic() = default;

  // Copies the points; refuses abscissas and ordinates of different dimensions and abscissas
  // that are not strictly increasing, leaving the object empty. False when refused.
  bool SetPoints(const QorVector &x, const QorVector &y);

  // The value at t, which must lie in [x[1], x[n]]; outside (or NaN) it is reported and 0.
  double operator()(double t);

 protected:
  // The object holds no points and no coefficients.
  void Clear();
  // b[i] = the slope at x[i] of the parabola through the three points around it; the first
  // and the last secant at the ends. Needs at least two points.
  void EstimateSlopes();
  // c[i] and d[i] of the cubic on interval i with the end slopes b[i] and b[i+1].
  void HermiteCoefficients(int i);
  double Width(int i) const { return x[i + 1] - x[i]; }
  double Secant(int i) const { return (y[i + 1] - y[i]) / Width(i); }

  int numPoints = 0;
  QorVector x;
  QorVector y;
  QorVector d;
  QorVector c;
  QorVector b;
};

// The Hermite cubic on estimated slopes blended toward the piecewise linear interpolant:
// factor 0 gives the linear interpolant, factor 1 the Hermite cubic with parabolas through the
// three nearest points on the first and the last interval.
class QorCubicLocal : public QorCubic {
 public:
  QorCubicLocal(const QorVector &x, const QorVector &y);
  // A factor outside [0, 1] is taken as 1.
  QorCubicLocal(const QorVector &x, const QorVector &y, double blendFactor);

  void SetData(const QorVector &x, const QorVector &y);
  void SetData(const QorVector &x, const QorVector &y, double blendFactor);

 private:
  void BlendedCoefficients();
  void ParabolicEndCoefficients();

  double blendFactor = 0.5;
};

#endif
