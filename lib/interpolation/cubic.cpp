#include "interpolation/cubic.h"

#include <algorithm>

namespace {

const char *const classText = "QorCubic class\n";

void ReportDimension() {
  QorFatalError("%s%s", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
}

}  // namespace

// QorCubic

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
  numPoints = xData.Size();
  x = xData;
  y = yData;
  if (xData.Size() != yData.Size()) {
    ReportDimension();
    Clear();
    return false;
  }
  bool sorted = true;
  for (int i = 2; i <= numPoints; i++) {
    if (x[i - 1] < x[i]) continue;
    QorFatalError("%sAbscissas Data must be sorted %d", classText, i);
    sorted = false;
  }
  if (!sorted) Clear();
  return sorted;
}

// The interval is the first k >= 2 with t <= x[k], so a knot belongs to the interval on its
// left; a bisection finds the same k as a scan from the left. An object without coefficients
// has no range to evaluate in.
double QorCubic::operator()(double t) {
  int n = numPoints;
  bool hasCoefficients = n >= 2 && b.Size() >= n - 1 && c.Size() >= n - 1 && d.Size() >= n - 1;
  if (!hasCoefficients || !(t >= x[1] && t <= x[n])) {
    QorFatalError("%s x %25.14e out %soperator ()", classText, t, qorKindFunction);
    return 0.0;
  }
  const double *knots = x.Elements();
  int i = static_cast<int>(std::lower_bound(knots + 2, knots + n + 1, t) - knots) - 1;
  double s = t - x[i];
  return y[i] + s * (b[i] + s * (c[i] + s * d[i]));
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
  double di = (b[i] + b[i + 1] - 2.0 * delta) / (h * h);
  c[i] = ci - h * di;
  d[i] = di;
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
  c[1] = ((y[2] - y[1]) - h * (y[3] - y[1]) / (x[3] - x[1])) / (h * (x[1] + h - x[3]));
  d[1] = 0.0;
  b[1] = Secant(1) - h * c[1];
  int m = n - 1;
  h = Width(m);
  c[m] = ((y[n] - y[m]) - h * (y[n - 2] - y[m]) / (x[n - 2] - x[m])) / (h * (x[m] + h - x[n - 2]));
  d[m] = 0.0;
  b[m] = Secant(m) - h * c[m];
}
