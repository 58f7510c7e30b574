/*
 * Cubic interpolants on strictly increasing abscissas, with one cubic per interval, all sharing x,
 * y, numPoints and the 1-based coefficient vectors b, c and d. SetPoints checks and copies the
 * data first; on any refusal, Clear empties the points and coefficients. Each derived set-up then
 * fills b (one slope per point), sizes c and d to one entry per interval, and derives them with
 * HermiteCoefficients. Evaluation first needs HasCoefficients, then finds the interval with
 * IntervalOf and evaluates the cubic at the offset from its left knot.
 */
#include "interpolation/cubic.h"

#include <algorithm>

#include "interpolation/abscissas.h"

// QorCubic

void QorCubic::ReportDimension() {
  QorFatalError("%s%s", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
}

QorCubic::QorCubic(const QorVector &x, const QorVector &y) { SetPoints(x, y); }

void QorCubic::Clear() {
  numPoints = 0;
  MakeEmpty(&x);
  MakeEmpty(&y);
  MakeEmpty(&d);
  MakeEmpty(&c);
  MakeEmpty(&b);
}

// Every position out of order is reported before the data are refused. A NaN abscissa counts
// as out of order.
bool QorCubic::SetPoints(const QorVector &xData, const QorVector &yData) {
  // The data are copied before the size check, so a mismatch must Clear them again.
  numPoints = xData.Size();
  x = xData;
  y = yData;
  if (xData.Size() != yData.Size()) {
    ReportDimension();
    Clear();
    return false;
  }
  bool sorted = AbscissasSorted(x, classText);
  if (!sorted) Clear();
  return sorted;
}

bool QorCubic::HasCoefficients() const {
  int n = numPoints;
  // A point-only object has empty b, c and d, so it fails here and every evaluation refuses it.
  return n >= 2 && b.Size() >= n - 1 && c.Size() >= n - 1 && d.Size() >= n - 1;
}

// A bisection finds the same interval as a scan from the left, so a knot belongs to the
// interval on its left.
int QorCubic::IntervalOf(double t) const {
  const double *knots = x.Elements();
  // The search runs over x[2..n], and one is subtracted from the index found. For x = {0, 1, 2}: t
  // = 0 or t = 1 finds k = 2, giving interval 1, and t = 1.5 finds k = 3, giving interval 2.
  return static_cast<int>(std::lower_bound(knots + 2, knots + numPoints + 1, t) - knots) - 1;
}

// An object without coefficients has no range to evaluate in.
double QorCubic::operator()(double t) {
  // Written as a negated conjunction, so that a NaN t fails both comparisons and is rejected.
  if (!HasCoefficients() || !(t >= x[1] && t <= x[numPoints])) {
    QorFatalError("%s x %25.14e out %soperator ()", classText, t, qorKindFunction);
    return 0.0;
  }
  int i = IntervalOf(t);
  return Value(i, t - x[i]);
}

double QorCubic::operator()(double t, signed char ider) {
  if (numPoints < 4) {
    QorFatalError("%s wrong number of points in %s operator ()", classText, qorKindFunction);
    return 0.0;
  }
  if (!HasCoefficients() || !(t >= x[1] && t <= x[numPoints])) {
    QorFatalError("%s x out %soperator ()", classText, qorKindFunction);
    return 0.0;
  }
  if (ider < 0 || ider > 2) {
    QorFatalError("%s ider < 0 or ider > 2 %soperator ()", classText, qorKindFunction);
    return 0.0;
  }
  int i = IntervalOf(t);
  double s = t - x[i];
  if (ider == 0) return Value(i, s);
  // This is the derivative of b s + c s^2 + d s^3.
  if (ider == 1) return b[i] + s * (3.0 * d[i] * s + 2.0 * c[i]);
  return 6.0 * d[i] * s + 2.0 * c[i];
}

double QorCubic::Integral() {
  if (!HasCoefficients()) return 0.0;
  double sum = 0.0;
  for (int i = 1; i < numPoints; i++) {
    double h = Width(i);
    // This is the exact integral of the interval cubic over [0, h], y h + b h^2/2 + c h^3/3 + d
    // h^4/4, in Horner form.
    sum += h * (y[i] + h * (b[i] / 2.0 + h * (c[i] / 3.0 + h * d[i] / 4.0)));
  }
  return sum;
}

void QorCubic::GetSecondDerivatives(QorVector *v) {
  int n = numPoints;
  ChangeDimensions(n, v);
  if (!HasCoefficients()) return;
  for (int i = 1; i < n; i++) (*v)[i] = 2.0 * c[i];
  (*v)[n] = 6.0 * Width(n - 1) * d[n - 1] + 2.0 * c[n - 1];
}

void QorCubic::EstimateSlopes() {
  int n = numPoints;
  ChangeDimensions(n, &b, 1);
  b[1] = Secant(1);
  for (int i = 2; i <= n - 1; i++)
    b[i] = (Width(i) * Secant(i - 1) + Width(i - 1) * Secant(i)) / (Width(i - 1) + Width(i));
  b[n] = Secant(n - 1);
}

void QorCubic::HermiteCoefficients(int i) {
  double h = Width(i);
  double delta = Secant(i);
  double ci = (delta - b[i]) / h;
  // This reads b[i+1] as well as b[i], so b needs all n slopes. Combined, c[i] = (3 delta - 2 b[i]
  // - b[i+1]) / h.
  double di = (b[i] + b[i + 1] - 2.0 * delta) / (h * h);
  c[i] = ci - h * di;
  d[i] = di;
}

// QorCubicHermite

QorCubicHermite::QorCubicHermite(const QorVector &x, const QorVector &y, const QorVector &dy) {
  SetData(x, y, dy);
}

QorCubicHermite::QorCubicHermite(const QorVector &x, const QorVector &y) { SetData(x, y); }

void QorCubicHermite::SetData(const QorVector &xData, const QorVector &yData, const QorVector &dy) {
  // On refusal, SetPointsAndMidpoints has already emptied the object.
  if (!SetPointsAndMidpoints(xData, yData)) return;
  if (dy.Size() != numPoints) {
    QorFatalError("%sFirst derivative number %d != numPoints %d", classText, dy.Size(), numPoints);
    Clear();
    MakeEmpty(&midpoints);
    MakeEmpty(&halfWidths);
    return;
  }
  // The given slopes replace b whole, with one slope per point.
  b = dy;
  ComputeCoefficients();
}

void QorCubicHermite::SetData(const QorVector &xData, const QorVector &yData) {
  if (!SetPointsAndMidpoints(xData, yData)) return;
  EstimateSlopes();
  ComputeCoefficients();
}

// One interval needs two points; fewer leave nothing to lay out or to evaluate.
bool QorCubicHermite::SetPointsAndMidpoints(const QorVector &xData, const QorVector &yData) {
  // The midpoints are emptied first, so that every refused set-up leaves none behind.
  MakeEmpty(&midpoints);
  MakeEmpty(&halfWidths);
  if (!SetPoints(xData, yData)) return false;
  if (numPoints < 2) {
    ReportDimension();
    Clear();
    return false;
  }
  int m = numPoints - 1;
  ChangeDimensions(m, &midpoints, 1);
  ChangeDimensions(m, &halfWidths, 1);
  for (int i = 1; i <= m; i++) {
    midpoints[i] = (x[i] + x[i + 1]) / 2.0;
    // The half-width is the offset s of the midpoint within its interval, the argument that Value
    // and the derivative formulas take.
    halfWidths[i] = midpoints[i] - x[i];
  }
  return true;
}

void QorCubicHermite::ComputeCoefficients() {
  ChangeDimensions(numPoints - 1, &d, 1);
  ChangeDimensions(numPoints - 1, &c, 1);
  for (int i = 1; i < numPoints; i++) {
    HermiteCoefficients(i);
    // Each interval's d, c and b are printed as they are computed.
    QorPrintMessage("\n%e %e % e", d[i], c[i], b[i]);
  }
}

int QorCubicHermite::NumMidpoints() const {
  return HasCoefficients() ? std::min(midpoints.Size(), numPoints - 1) : 0;
}

void QorCubicHermite::GetValuesAtMidpoints(QorVector *v) const {
  int m = NumMidpoints();
  ChangeDimensions(m, v, 1);
  for (int i = 1; i <= m; i++) (*v)[i] = Value(i, halfWidths[i]);
}

void QorCubicHermite::GetFirstDerivativesAtMidpoints(QorVector *v) const {
  int m = NumMidpoints();
  ChangeDimensions(m, v, 1);
  for (int i = 1; i <= m; i++) {
    double w = halfWidths[i];
    (*v)[i] = w * (3.0 * w * d[i] + 2.0 * c[i]) + b[i];
  }
}

void QorCubicHermite::GetSecondDerivativesAtMidpoints(QorVector *v) const {
  int m = NumMidpoints();
  ChangeDimensions(m, v, 1);
  for (int i = 1; i <= m; i++) {
    double w = halfWidths[i];
    (*v)[i] = 6.0 * w * d[i] + 2.0 * c[i];
  }
}

// QorCubicLocal

QorCubicLocal::QorCubicLocal(const QorVector &x, const QorVector &y) { SetData(x, y); }

QorCubicLocal::QorCubicLocal(const QorVector &x, const QorVector &y, double blendFactor) {
  SetData(x, y, blendFactor);
}

void QorCubicLocal::SetData(const QorVector &xData, const QorVector &yData) {
  SetData(xData, yData, 0.5);
}

// Two points are the fewest that make an interval. With exactly two, every factor gives the
// line through them, so the parabolic ends (which need a third point) are not used.
void QorCubicLocal::SetData(const QorVector &xData, const QorVector &yData, double factor) {
  // A NaN factor fails both comparisons and is also taken as 1.
  blendFactor = factor >= 0.0 && factor <= 1.0 ? factor : 1.0;
  if (!SetPoints(xData, yData)) return;
  if (numPoints < 2) {
    ReportDimension();
    Clear();
    return;
  }
  EstimateSlopes();
  ChangeDimensions(numPoints - 1, &d, 1);
  ChangeDimensions(numPoints - 1, &c, 1);
  // With only two points there is no third point for a parabola, so the blend runs even at factor
  // 1.
  if (blendFactor < 1.0 || numPoints < 3)
    BlendedCoefficients();
  else
    ParabolicEndCoefficients();
}

// In ascending order, so that interval i sees the slope b[i + 1] before it is blended.
void QorCubicLocal::BlendedCoefficients() {
  double f = blendFactor;
  for (int i = 1; i < numPoints; i++) {
    HermiteCoefficients(i);
    d[i] = f * d[i];
    c[i] = f * c[i];
    b[i] = (1.0 - f) * Secant(i) + f * b[i];
  }
}

// The interior intervals first: they read the estimated slopes that the end parabolas replace.
void QorCubicLocal::ParabolicEndCoefficients() {
  int n = numPoints;
  for (int i = 2; i <= n - 2; i++) HermiteCoefficients(i);
  double h = Width(1);
  // This is the second divided difference of points 1, 2 and 3, with d = 0, giving the parabola
  // through them. For x = 0, 1, 3 and y = 0, 1, 5: c = (1 - 5/3)/(1 - 3) = 1/3, and b[1] = 1 - 1/3
  // = 2/3.
  c[1] = ((y[2] - y[1]) - h * (y[3] - y[1]) / (x[3] - x[1])) / (h * (x[1] + h - x[3]));
  d[1] = 0.0;
  b[1] = Secant(1) - h * c[1];
  int m = n - 1;
  h = Width(m);
  // The same parabola is built through points n-2, n-1 and n, expanded about x[m]. With three
  // points, both ends use the same three.
  c[m] = ((y[n] - y[m]) - h * (y[n - 2] - y[m]) / (x[n - 2] - x[m])) / (h * (x[m] + h - x[n - 2]));
  d[m] = 0.0;
  b[m] = Secant(m) - h * c[m];
}
