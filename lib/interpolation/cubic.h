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
  // The points only: no coefficients, so nothing to evaluate yet.
  QorCubic(const QorVector &x, const QorVector &y);
  ~QorCubic() = default;

  // Copies the points; refuses abscissas and ordinates of different dimensions and abscissas
  // that are not strictly increasing, leaving the object empty. False when refused.
  bool SetPoints(const QorVector &x, const QorVector &y);

  // The value at t, which must lie in [x[1], x[n]]; outside (or NaN) it is reported and 0.
  double operator()(double t);
  // The value (ider 0), the first (1) or the second derivative (2) at t; needs four points.
  double operator()(double t, signed char ider);
  // The integral from x[1] to x[n]; 0 without coefficients.
  double Integral();
  // v gets the second derivative at every support point (n zeros without coefficients).
  void GetSecondDerivatives(QorVector *v);

 protected:
  static constexpr const char *classText = "QorCubic class\n";
  static void ReportDimension();

  // The object holds no points and no coefficients.
  void Clear();
  bool HasCoefficients() const;
  // The interval of t in [x[1], x[n]]: the first k >= 2 with t <= x[k], less one.
  int IntervalOf(double t) const;
  // The cubic of interval i at s = t - x[i], in Horner form.
  double Value(int i, double s) const { return y[i] + s * (b[i] + s * (c[i] + s * d[i])); }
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

// The cubic spline, twice continuously differentiable, with one of five end conditions
// (M[i] is the second derivative at x[i]):
//   0 natural (kept as type 1 with M[1] = M[n] = 0); 1 given M[1], M[n];
//   2 M[1] = r1 M[2], M[n] = rn M[n-1]; 3 given first derivatives at x[1] and x[n];
//   4 periodic, y[n] = y[1].
// Types 0 to 2 solve for M[2..n-1] and need five points; types 3 and 4 need four.
class QorCubicSpline : public QorCubic {
 public:
  // Types 1, 2 and 3 with their two end values.
  QorCubicSpline(const QorVector &x, const QorVector &y, int splineType, double value1,
                 double valueN);
  // Types 0, 2 (ratios 1 and 1) and 4.
  QorCubicSpline(const QorVector &x, const QorVector &y, int splineType);

  // A refused set-up leaves an empty interpolant.
  void SetData(const QorVector &x, const QorVector &y, int splineType, double value1,
               double valueN);
  void SetData(const QorVector &x, const QorVector &y, int splineType);

 private:
  // Stores the two values of end condition 1, 2 or 3; false for any other type.
  bool SetEndValues(int type, double value1, double valueN);
  // Reports an end condition the set-up does not accept, else computes the coefficients.
  void UseEndCondition(bool accepted, int type);
  void ComputeCoefficients();
  bool SolveInnerSystem(QorVector *M);
  bool SolveClampedSystem(QorVector *M);
  bool SolvePeriodicSystem(QorVector *M);
  void CoefficientsFromSecondDerivatives(const QorVector &M);

  int splineType = 1;
  double firstDerivative1 = 0.0, firstDerivativeN = 0.0;
  double secondDerivative1 = 0.0, secondDerivativeN = 0.0;
  double ratio1 = 1.0, ratioN = 1.0;
};

// The piecewise cubic Hermite interpolant on slopes given at the support points or estimated
// from the data; b[i] is the slope at x[i] (n of them). It also evaluates at the midpoints of
// the intervals. Every set-up writes each interval's d, c and b to the output file.
class QorCubicHermite : public QorCubic {
 public:
  QorCubicHermite(const QorVector &x, const QorVector &y, const QorVector &dy);
  QorCubicHermite(const QorVector &x, const QorVector &y);

  void SetData(const QorVector &x, const QorVector &y, const QorVector &dy);
  void SetData(const QorVector &x, const QorVector &y);

  void GetMidpoints(QorVector *v) const { *v = midpoints; }
  void GetValuesAtMidpoints(QorVector *v) const;
  void GetFirstDerivativesAtMidpoints(QorVector *v) const;
  void GetSecondDerivativesAtMidpoints(QorVector *v) const;

 private:
  // Checks the points (at least two), lays out the midpoints and sizes the slopes.
  bool SetPointsAndMidpoints(const QorVector &x, const QorVector &y);
  void ComputeCoefficients();
  // Midpoints on which the coefficients can be evaluated; 0 for an empty object.
  int NumMidpoints() const;

  QorVector midpoints;
  QorVector halfWidths;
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
