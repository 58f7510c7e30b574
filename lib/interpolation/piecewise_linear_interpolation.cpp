#include "interpolation/piecewise_linear_interpolation.h"

#include <algorithm>

#include "interpolation/abscissas.h"

namespace {

// Ordinates of the right number and abscissas strictly increasing; every position out of order
// is reported (a NaN counts as out of order). The interpolants take no fewer points than
// `fewest`.
bool AcceptablePoints(const QorVector &x, int numOrdinates, int fewest) {
  int n = x.Size();
  if (numOrdinates != n) {
    QorFatalError("No. Absissas != No. Ordinate");
    return false;
  }
  if (n < fewest) {
    QorFatalError("%s", errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return false;
  }
  return AbscissasSorted(x, "");
}

// The interval of t among the first n abscissas: the number of them strictly below t, so that
// a knot belongs to the interval on its left and x[1] to interval 1; 0 (reported) outside the
// range or for an empty table.
int LocateInterval(const QorVector &x, int n, double t) {
  if (n < 1 || !(t >= x[1] && t <= x[n])) {
    QorFatalError("xx out of range %e", t);
    return 0;
  }
  return std::max(1, SearchSorted(x, t));
}

}  // namespace

// QorPiecewiseLinearInterpolation

void QorPiecewiseLinearInterpolation::Clear() {
  numIntervals = numPoints = numInterpolators = 0;
  MakeEmpty(&x);
  MakeEmpty(&y);
  MakeEmpty(&slopes);
  MakeEmpty(&widths);
  MakeEmpty(&Y);
  MakeEmpty(&S);
}

void QorPiecewiseLinearInterpolation::SetData(const QorVector &xData, const QorVector &yData) {
  if (!AcceptablePoints(xData, yData.Size(), 2)) {
    Clear();
    return;
  }
  numInterpolators = 0;
  numPoints = xData.Size();
  numIntervals = numPoints - 1;
  y = yData;
  x = xData;
  ChangeDimensions(numIntervals, &slopes, 1);
  FillWidths();
  for (int i = 1; i <= numIntervals; i++) slopes[i] = (y[i + 1] - y[i]) / widths[i];
}

void QorPiecewiseLinearInterpolation::SetData(QorVector *xData, QorMatrix *YData) {
  if (!AcceptablePoints(*xData, YData->Columns(), 2)) {
    Clear();
    return;
  }
  numPoints = xData->Size();
  numIntervals = numPoints - 1;
  numInterpolators = YData->Rows();
  ExchangeStorage(&x, xData);
  ExchangeStorage(&Y, YData);
  ChangeDimensions(numInterpolators, numIntervals, &S, 1);
  FillWidths();
  for (int j = 1; j <= numInterpolators; j++)
    for (int i = 1; i <= numIntervals; i++) S[j][i] = (Y[j][i + 1] - Y[j][i]) / widths[i];
}

void QorPiecewiseLinearInterpolation::FillWidths() {
  ChangeDimensions(numIntervals, &widths, 1);
  for (int i = 1; i <= numIntervals; i++) widths[i] = x[i + 1] - x[i];
}

// An empty object has no range: every evaluation is out of it.
int QorPiecewiseLinearInterpolation::Interval(double t) const {
  return LocateInterval(x, numPoints >= 2 ? numPoints : 0, t);
}

bool QorPiecewiseLinearInterpolation::HoldsOne() const {
  if (numInterpolators == 0) return true;
  QorFatalError("numInterpolators != 0");
  return false;
}

bool QorPiecewiseLinearInterpolation::HoldsSeveral() const {
  if (numInterpolators != 0) return true;
  QorFatalError("numInterpolators == 0");
  return false;
}

double QorPiecewiseLinearInterpolation::operator()(double t, int ider) {
  if (!HoldsOne()) return 0.0;
  int i = Interval(t);
  if (i == 0) return 0.0;
  if (ider == 0) return y[i] + slopes[i] * (t - x[i]);
  if (ider == 1) return slopes[i];
  QorFatalError("only first derivative");
  return 0.0;
}

void QorPiecewiseLinearInterpolation::operator()(double t, double *value, double *derivative) {
  if (!HoldsOne()) return;
  int i = Interval(t);
  if (i == 0) return;
  *value = y[i] + slopes[i] * (t - x[i]);
  *derivative = slopes[i];
}

// The difference t - x[i] is rounded to double before it multiplies each slope.
void QorPiecewiseLinearInterpolation::operator()(double t, QorVector *values) {
  if (!HoldsSeveral()) return;
  int i = Interval(t);
  if (i == 0) return;
  ChangeDimensions(numInterpolators, values, 1);
  double dt = t - x[i];
  for (int j = 1; j <= numInterpolators; j++) (*values)[j] = dt * S[j][i] + Y[j][i];
}

void QorPiecewiseLinearInterpolation::GetDerivatives(double t, QorVector *derivatives) {
  if (!HoldsSeveral()) return;
  int i = Interval(t);
  if (i == 0) return;
  S.GetColumn(i, derivatives);
}

void QorPiecewiseLinearInterpolation::operator()(double t, QorVector *values,
                                                 QorVector *derivatives) {
  if (!HoldsSeveral()) return;
  if (Interval(t) == 0) return;
  (*this)(t, values);
  GetDerivatives(t, derivatives);
}

void QorPiecewiseLinearInterpolation::AccumulateMaximumSlopes() {
  if (numInterpolators == 0) return;
  S.PrintTitled("B");
  ChangeDimensions(numPoints, &y);
  ChangeDimensions(numIntervals, &slopes, 1);
  for (int i = 1; i <= numIntervals; i++) {
    double steepest = S[1][i];
    for (int j = 2; j <= numInterpolators; j++) steepest = std::max(steepest, S[j][i]);
    slopes[i] = steepest;
    y[i + 1] = y[i] + steepest * widths[i];
  }
  y.PrintTitled("y");
  slopes.PrintTitled("b");
}

// The abscissas are read off the inverse of the profile. The target level grows by one step
// at a time; it is held at the top of the profile, which rounding could otherwise overshoot.
void QorPiecewiseLinearInterpolation::GetEquidistributedPoints(int count, QorVector *xNew) {
  if (count < 2) {
    QorFatalError("%s", errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return;
  }
  AccumulateMaximumSlopes();
  QorPiecewiseLinearInterpolation inverse;
  inverse.SetData(y, x);
  if (inverse.numPoints == 0) return;
  inverse.PrintTitled("PPP");
  double top = y[numPoints];
  double step = top / (count - 1);
  ChangeDimensions(count, xNew, 1);
  (*xNew)[1] = x[1];
  double level = 0.0;
  for (int k = 2; k < count; k++) {
    level = std::min(level + step, top);
    (*xNew)[k] = inverse(level, 0);
  }
  (*xNew)[count] = x[numPoints];
}

void QorPiecewiseLinearInterpolation::QorPrint() {
  QorPrintMessage("\nQorPiecewiseLinearInterpolation\n");
  if (numInterpolators == 0) {
    for (int i = 1; i <= numPoints; i++) QorPrintMessage("\n%5d %22.14e %22.14e", i, x[i], y[i]);
    return;
  }
  if (numInterpolators <= 5) {
    for (int i = 1; i <= numPoints; i++) {
      QorPrintMessage("\n%5d %22.14e", i, x[i]);
      for (int j = 1; j <= numInterpolators; j++) QorPrintMessage(" %22.14e", Y[j][i]);
    }
    return;
  }
  QorPrintMessage("\nAbscissas");
  for (int i = 1; i <= numPoints; i++) QorPrintMessage("\n%5d %22.14e", i, x[i]);
  for (int j = 1; j <= numInterpolators; j++) {
    QorPrintMessage("\nInterpolator %d", j);
    for (int i = 1; i <= numPoints; i++) QorPrintMessage("\n%5d %22.14e", i, Y[j][i]);
  }
}

// QorPiecewiseConstantInterpolation

void QorPiecewiseConstantInterpolation::SetData(const QorVector &xData, const QorVector &yData) {
  if (!AcceptablePoints(xData, yData.Size(), 1)) {
    numPoints = numIntervals = 0;
    MakeEmpty(&x);
    MakeEmpty(&y);
    return;
  }
  numPoints = xData.Size();
  numIntervals = numPoints - 1;
  y = yData;
  x = xData;
}

double QorPiecewiseConstantInterpolation::operator()(double t) const {
  int i = LocateInterval(x, numPoints, t);
  return i == 0 ? 0.0 : y[i];
}
