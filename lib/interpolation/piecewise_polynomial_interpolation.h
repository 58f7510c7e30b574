// Piecewise polynomial interpolation on the finite-element layouts: Hermite elements with a
// continuous first derivative, evaluated anywhere, at the knots and at the Gauss-Legendre
// points; and Lagrange elements of the two-point layout, differentiated at their nodes. The
// layout is passed to every call and must be the one the data were set for.
#ifndef ORVANUM_INTERPOLATION_PIECEWISE_POLYNOMIAL_INTERPOLATION_H
#define ORVANUM_INTERPOLATION_PIECEWISE_POLYNOMIAL_INTERPOLATION_H

#include "factorization/factorized_gauss.h"
#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "interpolation/finite_element_points.h"
#include "matrix/matrix.h"

class QorPiecewiseHermitePolynomialInterpolation : public QorBaseClass {
 public:
  using Points = QorFiniteElementPointsForHermitePolynomial;

  QorPiecewiseHermitePolynomialInterpolation() = default;
  ~QorPiecewiseHermitePolynomialInterpolation() = default;

  // Values at the support points for values and derivatives at the exterior points. With
  // computeCoefficients 0 only the copies are kept: the knot values and derivatives and the
  // Gauss-Legendre points can be read, nothing that needs the element polynomials.
  void SetData(const Points &points, const QorVector &values, const QorVector &derivatives,
               int computeCoefficients);

  // At x in [x1, xn]; a knot belongs to the element on its left.
  void operator()(const Points &points, double x, double *value, double *derivative);
  void operator()(const Points &points, double x, double *value, double *derivative,
                  double *secondDerivative);
  // The value (i 0), first (1) or second derivative (2).
  double operator()(const Points &points, double x, int i);

  void GetSecondDerivativeAtFirstPoint(const Points &points, double *v);
  void GetSecondDerivativeAtLastPoint(const Points &points, double *v);
  void GetValuesAtInteriorKnots(const Points &points, QorVector *v);
  void GetDerivativesAtInteriorKnots(const Points &points, QorVector *v);
  // From the element on the right of each knot.
  void GetSecondDerivativesAtInteriorKnots(const Points &points, QorVector *v);
  void GetValuesAtLegendrePoints(const Points &points, QorVector *v);
  void GetFirstDerivativesAtLegendrePoints(const Points &points, QorVector *v);
  void GetSecondDerivativesAtLegendrePoints(const Points &points, QorVector *v);

  void QorPrint() override {}

 private:
  bool DataFit(const Points &points) const;
  bool CoefficientsFit(const Points &points) const;
  // d = (yL, h y'L, the interior values, yR, h y'R) of element e.
  void GetElementData(const Points &points, int e, QorVector *d) const;
  void ComputeCoefficients(const Points &points);
  // Value and derivatives of element e at t in [0, 1], with respect to x.
  void Evaluate(const Points &points, int e, double t, double *value, double *derivative,
                double *secondDerivative) const;
  // Every derivative order at x; false (reported) outside the range or without coefficients.
  bool EvaluateAt(const Points &points, double x, double *value, double *derivative,
                  double *secondDerivative) const;
  void GetAtLegendrePoints(const Points &points, const QorMatrix &M, const QorVector &scale,
                           QorVector *v);

  // A layout of its own that the operations do not use; its constructor writes "\nson qui".
  Points ownPoints;
  QorVector values;
  QorVector derivatives;
  QorVector elementData;
  QorVector elementResult;
  // Row e: the coefficients a0 ... ap of the polynomial in t = (x - x[e]) / h[e] on element e,
  // then k a_k (k = 1 ... p) and k (k - 1) a_k (k = 2 ... p).
  QorMatrix coefficients;
  QorMatrix firstDerivativeCoefficients;
  QorMatrix secondDerivativeCoefficients;
  QorVector rightHandSide;
  QorMatrix elementSystem;
  QorFactorizedGauss factorization;
};

class QorPiecewisePolynomialInterpolation : public QorBaseClass {
 public:
  QorPiecewisePolynomialInterpolation() = default;
  ~QorPiecewisePolynomialInterpolation() = default;

  // The values at the nodes of a two-point layout; the set-up writes them to the output file.
  void SetValues(const QorFiniteElementPoints &points, const QorVector &y);
  // The derivatives at the first p - 1 nodes of every element: every node but the last two.
  void GetFirstDerivatives(const QorFiniteElementPoints &points, QorVector *v);
  void GetSecondDerivatives(const QorFiniteElementPoints &points, QorVector *v);

  void QorPrint() override {}

 private:
  void GetDerivatives(const QorFiniteElementPoints &points, const QorMatrix &derivativeMatrix,
                      QorMatrix *D, QorVector *v);

  QorMatrix Y;
  QorMatrix D1;
  QorMatrix D2;
};

#endif
