/*
 * Piecewise polynomial interpolation over the point layouts comes in two kinds. The Hermite kind
 * turns values at support points and derivatives at exterior points into monomial coefficients per
 * element. The Lagrange kind gathers node values per element and multiplies them by the layout's
 * derivative matrices. For the Hermite kind, SetData copies the data and, when asked,
 * ComputeCoefficients fills the coefficient matrices; pointwise evaluation needs those
 * coefficients and checks their shape against the layout, while the knot and Legendre-point
 * queries use only the data. Each element works in a local variable t on [0, 1], and derivatives
 * in t become derivatives in x through the layout's uDelta and uDelta2.
 */
#include "interpolation/piecewise_polynomial_interpolation.h"

#include "foundation/array_kernels.h"

namespace {

void ReportMismatch() { QorFatalError("%s", errorMessages[QOR_DIMENSION_CHECK_FAILURE]); }

// Printing does not change an object, but the print interface is not const.
void PrintTitledVector(const QorVector &v, const char *title) {
  const_cast<QorVector &>(v).PrintTitled("%s", title);
}

}  // namespace

// QorPiecewiseHermitePolynomialInterpolation

void QorPiecewiseHermitePolynomialInterpolation::SetData(const Points &points,
                                                         const QorVector &valuesData,
                                                         const QorVector &derivativesData,
                                                         int computeCoefficients) {
  // Both counts are checked before anything is stored, so a refused call returns with the earlier
  // data and coefficients intact.
  if (valuesData.Size() != points.numSupportPointsForValues ||
      points.supportPointsForValues.Size() != points.numSupportPointsForValues) {
    QorFatalError("Wrong number of supportPointsForValues");
    return;
  }
  if (derivativesData.Size() != points.numSupportPointsForDerivatives ||
      points.exteriorPoints.Size() != points.numSupportPointsForDerivatives) {
    QorFatalError("Wrong number of supportPointsForDerivatives");
    return;
  }
  values = valuesData;
  derivatives = derivativesData;
  // Old coefficients are dropped even when computeCoefficients is zero, so later evaluations fail
  // the shape check instead of using coefficients of earlier data.
  MakeEmpty(&coefficients);
  MakeEmpty(&firstDerivativeCoefficients);
  MakeEmpty(&secondDerivativeCoefficients);
  if (computeCoefficients != 0) ComputeCoefficients(points);
}

// A layout of the shape the data were set for.
bool QorPiecewiseHermitePolynomialInterpolation::DataFit(const Points &points) const {
  int p = points.polynomiumOrder, n = points.numExteriorPoints;
  // Every element after the first adds p - 2 values, sharing its left knot value with the element
  // before: for p = 5 and n = 4 that is 4 + 2 * 3 = 10 values. The value matrix has a row per
  // Legendre point and a column per datum of an element.
  bool fit = p >= 3 && p <= 6 && n >= 2 && points.exteriorPoints.Size() == n &&
             points.uDelta.Size() == n - 1 && values.Size() == points.numSupportPointsForValues &&
             values.Size() == n + (p - 3) * (n - 1) && derivatives.Size() == n &&
             points.valueMatrix.Rows() == p - 1 && points.valueMatrix.Columns() == p + 1;
  if (!fit) ReportMismatch();
  return fit;
}

bool QorPiecewiseHermitePolynomialInterpolation::CoefficientsFit(const Points &points) const {
  if (!DataFit(points)) return false;
  bool fit = coefficients.Rows() == points.numElements &&
             coefficients.Columns() == points.polynomiumOrder + 1;
  if (!fit) ReportMismatch();
  return fit;
}

// The derivatives are scaled by the width because the element variable is t = (x - x[e]) / h.
void QorPiecewiseHermitePolynomialInterpolation::GetElementData(const Points &points, int e,
                                                                QorVector *d) const {
  int p = points.polynomiumOrder;
  double h = points.deltaExteriorPoints[e];
  // Element e starts at value (e - 1)(p - 2) + 1 and ends p - 2 further on, at its right knot:
  // with p = 5 element 3 reads values 7 to 10, and value 7 is also the last of element 2. The data
  // come out as value and scaled derivative at 0, interior values, value and scaled derivative at
  // 1.
  int first = (e - 1) * (p - 2) + 1;
  ChangeDimensions(p + 1, d, 1);
  (*d)[1] = values[first];
  (*d)[2] = h * derivatives[e];
  for (int j = 1; j <= p - 3; j++) (*d)[2 + j] = values[first + j];
  (*d)[p] = values[first + p - 2];
  (*d)[p + 1] = h * derivatives[e + 1];
}

// Degree 3 by the closed form of its 2 x 2 system; higher degrees by one factorization of the
// element system, solved for every element.
void QorPiecewiseHermitePolynomialInterpolation::ComputeCoefficients(const Points &points) {
  int p = points.polynomiumOrder, N = points.numElements;
  ChangeDimensions(N, p + 1, &coefficients, 1);
  ChangeDimensions(N, p, &firstDerivativeCoefficients, 1);
  ChangeDimensions(N, p - 1, &secondDerivativeCoefficients, 1);
  // The conditions on [0, 1] are the same for every element, so for p above 3 the system is
  // factorized once and only the right-hand side changes per element.
  if (p > 3) {
    points.GetElementConditions(&elementSystem);
    ReplaceQorMatrixWithQorFactorized(&elementSystem, &factorization);
  }
  for (int e = 1; e <= N; e++) {
    GetElementData(points, e, &rightHandSide);
    QorVector &d = rightHandSide;
    // With d = (y0, h y0', y1, h y1'), a0 and a1 are already d[1] and d[2]; a2 + a3 = r1 and 2 a2
    // + 3 a3 = r2 give a3 = r2 - 2 r1 and a2 = r1 - a3. For y0 = 0, y1 = 1 and zero slopes this
    // yields a2 = 3, a3 = -2, the polynomial 3t^2 - 2t^3.
    if (p == 3) {
      double r1 = d[3] - d[1] - d[2];
      double r2 = points.deltaExteriorPoints[e] * (derivatives[e + 1] - derivatives[e]);
      double a3 = r2 - 2.0 * r1;
      d[4] = a3;
      d[3] = r1 - a3;
    } else {
      // Solve overwrites the element data in place with a0 ... ap, which the copy below reads
      // through d.
      Solve(factorization, &rightHandSide);
    }
    double *a = coefficients[e];
    for (int k = 0; k <= p; k++) a[k + 1] = d[k + 1];
    // Column k of the derivative rows holds the coefficient of t^(k-1), column k - 1 of the
    // second-derivative rows that of t^(k-2), so Horner's scheme can start from the last column of
    // each.
    for (int k = 1; k <= p; k++) firstDerivativeCoefficients[e][k] = k * a[k + 1];
    for (int k = 2; k <= p; k++) secondDerivativeCoefficients[e][k - 1] = k * (k - 1) * a[k + 1];
  }
}

void QorPiecewiseHermitePolynomialInterpolation::Evaluate(const Points &points, int e, double t,
                                                          double *value, double *derivative,
                                                          double *secondDerivative) const {
  int p = points.polynomiumOrder;
  const double *a = coefficients[e];
  const double *a1 = firstDerivativeCoefficients[e];
  const double *a2 = secondDerivativeCoefficients[e];
  // Horner's scheme in t, highest power first; the derivatives in t become derivatives in x
  // through the element's factors.
  double v = a[p + 1], v1 = a1[p], v2 = a2[p - 1];
  for (int k = p; k >= 1; k--) v = v * t + a[k];
  for (int k = p - 1; k >= 1; k--) v1 = v1 * t + a1[k];
  for (int k = p - 2; k >= 1; k--) v2 = v2 * t + a2[k];
  *value = v;
  *derivative = v1 * points.uDelta[e];
  *secondDerivative = v2 * points.uDelta2[e];
}

bool QorPiecewiseHermitePolynomialInterpolation::EvaluateAt(const Points &points, double x,
                                                            double *value, double *derivative,
                                                            double *secondDerivative) const {
  if (!CoefficientsFit(points)) return false;
  const QorVector &knots = points.exteriorPoints;
  // Written as a negation so that a NaN x also fails the range check.
  if (!(x >= knots[1] && x <= knots[knots.Size()])) {
    QorFatalError("xx out of range %e", x);
    return false;
  }
  // The element search counts knots strictly below x, which is none at the first knot, so that
  // point is answered from the data and from the start of element 1; any other knot falls in the
  // element on its left, at its right end.
  if (x == knots[1]) {
    *value = values[1];
    *derivative = derivatives[1];
    *secondDerivative = secondDerivativeCoefficients[1][1] * points.uDelta2[1];
    return true;
  }
  int e = SearchSorted(knots, x);
  Evaluate(points, e, (x - knots[e]) * points.uDelta[e], value, derivative, secondDerivative);
  return true;
}

void QorPiecewiseHermitePolynomialInterpolation::operator()(const Points &points, double x,
                                                            double *value, double *derivative) {
  double second = 0.0;
  EvaluateAt(points, x, value, derivative, &second);
}

void QorPiecewiseHermitePolynomialInterpolation::operator()(const Points &points, double x,
                                                            double *value, double *derivative,
                                                            double *secondDerivative) {
  // The results go through a local array, so on failure the caller's three outputs keep their
  // values.
  double results[3];
  if (EvaluateAt(points, x, &results[0], &results[1], &results[2])) {
    *value = results[0];
    *derivative = results[1];
    *secondDerivative = results[2];
  }
}

double QorPiecewiseHermitePolynomialInterpolation::operator()(const Points &points, double x,
                                                              int i) {
  double results[3];
  if (!EvaluateAt(points, x, &results[0], &results[1], &results[2])) return 0.0;
  // i selects the value (0), the first derivative (1) or the second derivative (2).
  if (i >= 0 && i <= 2) return results[i];
  QorFatalError("i must be 0 or 1 or 2");
  return 0.0;
}

void QorPiecewiseHermitePolynomialInterpolation::GetSecondDerivativeAtFirstPoint(
    const Points &points, double *v) {
  if (CoefficientsFit(points)) *v = secondDerivativeCoefficients[1][1] * points.uDelta2[1];
}

void QorPiecewiseHermitePolynomialInterpolation::GetSecondDerivativeAtLastPoint(
    const Points &points, double *v) {
  if (!CoefficientsFit(points)) return;
  int n = points.numExteriorPoints;
  // The last element's width times its factor, the local t of the last knot.
  double t = (points.exteriorPoints[n] - points.exteriorPoints[n - 1]) * points.uDelta[n - 1];
  double value, derivative;
  Evaluate(points, n - 1, t, &value, &derivative, v);
}

// The knot x[i + 1] is every (p - 2)-th support point for values, from the (p - 1)-th.
void QorPiecewiseHermitePolynomialInterpolation::GetValuesAtInteriorKnots(const Points &points,
                                                                          QorVector *v) {
  if (!DataFit(points)) return;
  int m = points.numExteriorPoints - 2, p = points.polynomiumOrder;
  ChangeDimensions(m, v, 1);
  // With p = 5 the first interior knot is value 4, the right end of element 1, and the next is
  // value 7.
  for (int i = 1; i <= m; i++) (*v)[i] = values[i * (p - 2) + 1];
}

void QorPiecewiseHermitePolynomialInterpolation::GetDerivativesAtInteriorKnots(const Points &points,
                                                                               QorVector *v) {
  if (!DataFit(points)) return;
  int m = points.numExteriorPoints - 2;
  ChangeDimensions(m, v, 1);
  for (int i = 1; i <= m; i++) (*v)[i] = derivatives[i + 1];
}

void QorPiecewiseHermitePolynomialInterpolation::GetSecondDerivativesAtInteriorKnots(
    const Points &points, QorVector *v) {
  if (!CoefficientsFit(points)) return;
  int m = points.numExteriorPoints - 2;
  ChangeDimensions(m, v, 1);
  // The second derivative at knot i + 1 is read from the start of the element on its right, where
  // only 2 a2 remains of the polynomial.
  for (int i = 1; i <= m; i++)
    (*v)[i] = secondDerivativeCoefficients[i + 1][1] * points.uDelta2[i + 1];
}

// Each element's block: the matrix applied to its data, scaled by the element's factor. The
// rows are the dot products of the matrix-vector product, taken in turn: a product this small
// is not worth a parallel region per element.
void QorPiecewiseHermitePolynomialInterpolation::GetAtLegendrePoints(const Points &points,
                                                                     const QorMatrix &M,
                                                                     const QorVector &scale,
                                                                     QorVector *v) {
  if (!DataFit(points)) return;
  int m = points.polynomiumOrder - 1, N = points.numElements;
  ChangeDimensions(m * N, v, 1);
  ChangeDimensions(m, &elementResult, 1);
  for (int e = 1; e <= N; e++) {
    GetElementData(points, e, &elementData);
    for (int r = 1; r <= m; r++)
      elementResult[r] = ArrayDot(m + 2, M.RowAddress(r), elementData.FirstElementAddress());
    // An empty scale leaves the values unscaled; the derivative matrices give derivatives in t,
    // which the element's factor turns into derivatives in x.
    double factor = scale.Size() == 0 ? 1.0 : scale[e];
    // Results are laid out element by element, p - 1 per element: with p = 4 the first point of
    // element 2 is entry 4.
    for (int r = 1; r <= m; r++) (*v)[(e - 1) * m + r] = elementResult[r] * factor;
  }
}

void QorPiecewiseHermitePolynomialInterpolation::GetValuesAtLegendrePoints(const Points &points,
                                                                           QorVector *v) {
  GetAtLegendrePoints(points, points.valueMatrix, QorVector(), v);
}

void QorPiecewiseHermitePolynomialInterpolation::GetFirstDerivativesAtLegendrePoints(
    const Points &points, QorVector *v) {
  GetAtLegendrePoints(points, points.firstDerivativeMatrix, points.uDelta, v);
}

void QorPiecewiseHermitePolynomialInterpolation::GetSecondDerivativesAtLegendrePoints(
    const Points &points, QorVector *v) {
  GetAtLegendrePoints(points, points.secondDerivativeMatrix, points.uDelta2, v);
}

// QorPiecewisePolynomialInterpolation

// Element e holds the nodes (e - 1)(p - 1) + 1 ... (e - 1)(p - 1) + p + 1, overlapping the next
// by two; so a two-point layout has N (p - 1) + 2 nodes.
void QorPiecewisePolynomialInterpolation::SetValues(const QorFiniteElementPoints &points,
                                                    const QorVector &y) {
  int p = points.polynomiumOrder, N = points.numElements;
  // The node count must match the overlapping layout; for p = 4 and N = 3 that is 3 * 3 + 2 = 11.
  if (y.Size() != points.numSupportPoints || p < 3 || p > 6 || N < 1 ||
      points.numSupportPoints != N * (p - 1) + 2) {
    QorFatalError("Wrong number of supportPoints");
    return;
  }
  ChangeDimensions(N, p + 1, &Y);
  Y.PrintTitled("Y %d", (p + 1) * (N + 2));
  for (int e = 1; e <= N; e++)
    for (int j = 1; j <= p + 1; j++) Y[e][j] = y[(e - 1) * (p - 1) + j];
  PrintTitledVector(y, "yy");
  Y.PrintTitled("Y %d", (p + 1) * (N + 2));
}

void QorPiecewisePolynomialInterpolation::GetFirstDerivatives(const QorFiniteElementPoints &points,
                                                              QorVector *v) {
  GetDerivatives(points, points.firstDerivativeMatrix, &D1, v);
}

void QorPiecewisePolynomialInterpolation::GetSecondDerivatives(const QorFiniteElementPoints &points,
                                                               QorVector *v) {
  GetDerivatives(points, points.secondDerivativeMatrix, &D2, v);
}

void QorPiecewisePolynomialInterpolation::GetDerivatives(const QorFiniteElementPoints &points,
                                                         const QorMatrix &derivativeMatrix,
                                                         QorMatrix *D, QorVector *v) {
  int p = points.polynomiumOrder;
  // The product needs a row of node values per element and a matrix with a row per basis
  // polynomial and p - 1 node columns.
  if (Y.Rows() != points.numElements || Y.Columns() != p + 1 || derivativeMatrix.Rows() != p + 1 ||
      derivativeMatrix.Columns() != p - 1) {
    ReportMismatch();
    return;
  }
  // Entry (e, i) of the product is the sum over j of Y[e][j] times the derivative of basis
  // polynomial j at node i, that is the derivative of element e's polynomial at that node; v is
  // then assigned from D.
  Product(Y, derivativeMatrix, D);
  *v = *D;
}
