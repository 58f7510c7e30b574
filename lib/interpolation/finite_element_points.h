// Layouts of the points of piecewise polynomial elements of degree p (3 to 6) over a range:
// exterior points x[1] < ... < x[n] that bound the elements, the support points inside each
// element, and the p - 1 Gauss-Legendre points of every element. The interpolations read a
// layout's members directly, so they are public; each set-up rewrites them together.
#ifndef ORVANUM_INTERPOLATION_FINITE_ELEMENT_POINTS_H
#define ORVANUM_INTERPOLATION_FINITE_ELEMENT_POINTS_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"

// Elements of the Hermite kind: on each element the polynomial is fixed by its values and
// first derivatives at both ends and its values at p - 3 interior support points. The
// constructor writes "\nson qui" to the standard output.
class QorFiniteElementPointsForHermitePolynomial : public QorBaseClass {
 public:
  QorFiniteElementPointsForHermitePolynomial();
  ~QorFiniteElementPointsForHermitePolynomial() = default;

  // The layout on the given exterior points (at least two, strictly increasing). A refused
  // set-up leaves the layout as it was.
  void SetExteriorPoints(int polynomiumOrder, const QorVector &x);
  void operator()(int polynomiumOrder, const QorVector &x) {
    SetExteriorPoints(polynomiumOrder, x);
  }
  // numInserted[j] equally spaced points inserted into interval j of xCoarse.
  void SetRefinedPoints(int polynomiumOrder, const QorVector &xCoarse,
                        const QorVectorInt &numInserted);
  // numElements + 1 exterior points at the Chebyshev positions of [xLeft, xRight].
  void SetChebyshevPoints(int polynomiumOrder, int numElements, double xLeft, double xRight);
  void GetInteriorKnots(QorVector *v) const;
  // The (p + 1) x (p + 1) conditions of the element data on the coefficients a0 ... ap of a
  // polynomial in t on [0, 1]: row by datum, column m + 1 for the power t^m.
  void GetElementConditions(QorMatrix *C) const;

  void QorPrint() override {}

  int polynomiumOrder = 10;
  int numExteriorPoints = 10;
  int numElements = 10;
  int numInteriorPointsPerElement = 10;
  int numInteriorPoints = 10;
  int numSupportPointsForValues = 10;
  int numSupportPointsForDerivatives = 10;
  int numLegendrePointsPerElement = 10;
  int numLegendrePoints = 10;
  int numInteriorKnots = 10;
  QorVector supportPointsForValues;
  QorVector exteriorPoints;
  QorVector supportPointsLegendre;
  QorVector deltaExteriorPoints;
  QorVector uDelta;
  QorVector uDelta2;
  // The Gauss-Legendre points of [0, 1] and the element nodes of [0, 1]: 0, the interior
  // support points, 1.
  QorVector lambda;
  QorVector tau;
  // Row r: the value, first and second derivative at lambda[r] (on [0, 1]) of each polynomial
  // of the basis dual to the element data (value and derivative at 0, interior values, value
  // and derivative at 1).
  QorMatrix valueMatrix;
  QorMatrix firstDerivativeMatrix;
  QorMatrix secondDerivativeMatrix;

 private:
  void SetNodesAndBasis(int p);
};

// Elements of the Lagrange kind: p + 1 nodes per element at Chebyshev positions. In the
// two-point layout (twoPointsMode non-zero) elements of equal width overlap, each sharing its
// last two nodes with the next, and the layout holds the derivatives of the Lagrange basis at
// the nodes. The constructor writes "\nson qui" to the standard output; every set-up writes
// its vectors to the output file.
class QorFiniteElementPoints : public QorBaseClass {
 public:
  QorFiniteElementPoints();
  ~QorFiniteElementPoints() = default;

  void SetExteriorPoints(int polynomiumOrder, const QorVector &x);
  void operator()(int polynomiumOrder, const QorVector &x) {
    SetExteriorPoints(polynomiumOrder, x);
  }
  void SetRefinedPoints(int polynomiumOrder, const QorVector &xCoarse,
                        const QorVectorInt &numInserted);
  // The two-point layout when twoPointsMode is non-zero, else Chebyshev exterior points.
  void SetChebyshevPoints(int polynomiumOrder, int numElements, double xLeft, double xRight);
  void SetTwoPoints(int polynomiumOrder, int numElements, double xLeft, double xRight);

  void QorPrint() override {}

  int polynomiumOrder = 10;
  int numExteriorPoints = 10;
  int numElements = 10;
  int numInteriorPointsPerElement = 10;
  int numNodesPerElement = 10;
  int numSupportPointsForValues = 10;
  int numSupportPoints = 10;
  int numInteriorKnots = 10;
  int twoPointsMode = 0;
  QorVector supportPointsForValues;
  QorVector exteriorPoints;
  // The interior points of all elements; in the two-point layout every node.
  QorVector supportPoints;
  QorVector supportPointsLegendre;
  QorVector interiorKnots;
  QorVector deltaExteriorPoints;
  QorVector uDelta;
  QorVector uDelta2;
  QorVector lambda;
  QorVector tau;
  // Two-point layout: entry (j, i) is the first (second) derivative of the j-th Lagrange basis
  // polynomial of an element at its i-th node, i = 1 ... p - 1.
  QorMatrix firstDerivativeMatrix;
  QorMatrix secondDerivativeMatrix;

 private:
  void SetSupportPoints(int p);
  void SetTwoPointNodes(int p, int numElements, double xLeft, double xRight);
  void SetLagrangeDerivatives(int p);
};

#endif
