/*
 * Tests the point layouts for finite elements: the Hermite layout, built from exterior points,
 * Chebyshev spacing or refinement, and the Lagrange layout, built from exterior points or by the
 * two-point entry. Each test sets up a layout and checks its counts, its point vectors, its
 * Gauss-Legendre points and the basis matrices that turn element data into values and derivatives
 * at those points. Diagnostics go to output that the QorTest fixture captures. Refused inputs are
 * checked by their exact fatal text and by the layout keeping its earlier state. Vectors and
 * matrices are indexed from 1.
 */
#include <cmath>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

class FiniteElementPointsTest : public QorTest {};

// Passes the length as an int, with a pointer to the doubles, so literal point lists can be handed
// to the layouts.
QorVector MakeReal(const std::vector<double> &values) {
  return QorVector(static_cast<int>(values.size()), values.data());
}

// The Legendre polynomial of degree m at s in [-1, 1], by its three-term recurrence.
double Legendre(int m, double s) {
  // p0 holds P(k-2) and p1 holds P(k-1), starting from P0 = 1 and P1 = s. For m = 2 and s = 0.5
  // one step gives (3*0.5*0.5 - 1)/2 = -0.125.
  double p0 = 1.0, p1 = s;
  for (int k = 2; k <= m; ++k) {
    double p2 = ((2 * k - 1) * s * p1 - (k - 1) * p0) / k;
    p0 = p1;
    p1 = p2;
  }
  return p1;
}

// Each of the three default constructors prints one message, so the captured stdout must hold the
// three in construction order.
TEST_F(FiniteElementPointsTest, ConstructorsWriteToTheConsole) {
  testing::internal::CaptureStdout();
  { QorFiniteElementPointsForHermitePolynomial hermite; }
  { QorFiniteElementPoints lagrange; }
  { QorPiecewiseHermitePolynomialInterpolation interpolation; }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nson qui\nson qui\nson qui");
  // Stdout is captured apart from the fixture's output, so the constructor text does not reach
  // Output().
  EXPECT_EQ(Output(), "");
}

// Counts and points of a Hermite layout of degree 5 on three exterior points.
TEST_F(FiniteElementPointsTest, HermiteLayoutOfDegreeFive) {
  QorFiniteElementPointsForHermitePolynomial points;
  points.SetExteriorPoints(5, MakeReal({1.0, 2.0, 4.0}));
  // Three exterior points make two elements. Degree 5 gives p - 3 = 2 interior points per element,
  // 4 in all, so there are 3 + 4 = 7 value points, one derivative point per exterior point, p - 1
  // = 4 Legendre points per element and one interior knot.
  EXPECT_EQ(points.numElements, 2);
  EXPECT_EQ(points.numInteriorPointsPerElement, 2);
  EXPECT_EQ(points.numInteriorPoints, 4);
  EXPECT_EQ(points.numSupportPointsForValues, 7);
  EXPECT_EQ(points.numSupportPointsForDerivatives, 3);
  EXPECT_EQ(points.numLegendrePointsPerElement, 4);
  EXPECT_EQ(points.numLegendrePoints, 8);
  EXPECT_EQ(points.numInteriorKnots, 1);
  // t1 and t2 are the interior entries of tau, the reference points on [0, 1]. An element maps
  // them to left + t * width, so the second element, of width 2, gets 2 + 2 * t1.
  const double t1 = 0.337294329594239, t2 = 0.662705670405761;
  EXPECT_EQ(
      Values(points.supportPointsForValues),
      std::vector<double>({1.0, 1.0 + t1, 1.0 + t2, 2.0, 2.0 + t1 * 2.0, 2.0 + t2 * 2.0, 4.0}));
  EXPECT_EQ(Values(points.tau), std::vector<double>({0.0, t1, t2, 1.0}));
  // deltaExteriorPoints holds the element widths, uDelta their reciprocals and uDelta2 their
  // reciprocal squares. Widths 1 and 2 give 1, 0.5 and 1, 0.25.
  EXPECT_EQ(Values(points.deltaExteriorPoints), std::vector<double>({1.0, 2.0}));
  EXPECT_EQ(Values(points.uDelta), std::vector<double>({1.0, 0.5}));
  EXPECT_EQ(Values(points.uDelta2), std::vector<double>({1.0, 0.25}));
  // The Legendre points are laid out element by element as left + lambda * width: entries 1 to 4
  // belong to [1, 2] and entries 5 to 8 to [2, 4].
  ASSERT_EQ(points.supportPointsLegendre.Size(), 8);
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(points.supportPointsLegendre[j], 1.0 + points.lambda[j]);
    EXPECT_EQ(points.supportPointsLegendre[4 + j], 2.0 + points.lambda[j] * 2.0);
  }
  QorVector knots;
  // The knots are written into the caller's vector. The only exterior point between the ends is 2,
  // so it is the only knot.
  points.GetInteriorKnots(&knots);
  EXPECT_EQ(Values(knots), std::vector<double>({2.0}));
  EXPECT_EQ(Output(), "");
}

// Ascending roots of the Legendre polynomial of each degree, symmetric about 1/2.
TEST_F(FiniteElementPointsTest, GaussLegendrePoints) {
  // On the unit element lambda must hold the m = p - 1 Gauss-Legendre points on [0, 1]. Mapped by
  // s = 2 * lambda - 1 onto [-1, 1], each must be a root of the Legendre polynomial of degree m.
  // For m = 2 they are 1/2 - 1/(2 sqrt 3) and 1/2 + 1/(2 sqrt 3).
  for (int p = 3; p <= 6; ++p) {
    QorFiniteElementPointsForHermitePolynomial points;
    points.SetExteriorPoints(p, MakeReal({0.0, 1.0}));
    int m = p - 1;
    ASSERT_EQ(points.lambda.Size(), m);
    for (int j = 1; j <= m; ++j) {
      EXPECT_NEAR(Legendre(m, 2.0 * points.lambda[j] - 1.0), 0.0, 1e-14) << p << " " << j;
      // The points mirror each other: the j-th and the (m + 1 - j)-th sum to 1.
      EXPECT_NEAR(points.lambda[j] + points.lambda[m + 1 - j], 1.0, 1e-15);
      if (j > 1) {
        EXPECT_LT(points.lambda[j - 1], points.lambda[j]);
      }
    }
  }
}

// The dual basis of the cubic Hermite element at the first Gauss-Legendre point.
TEST_F(FiniteElementPointsTest, BasisMatricesOfDegreeThree) {
  // Degree 3 has no interior tau points, so the four columns are the value and slope at 0, then
  // the value and slope at 1, the same order as the data in the next test. Row 1 is the first
  // Gauss-Legendre point.
  QorFiniteElementPointsForHermitePolynomial points;
  points.SetExteriorPoints(3, MakeReal({0.0, 1.0}));
  // These are reference entries for the value and first-derivative rows, checked to 1e-15.
  const double value[] = {0.884900179459751, 0.131445855765802, 0.115099820540249,
                          -0.0352208109008645};
  const double first[] = {-1, 0.288675134594813, 1, -0.288675134594813};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_NEAR(points.valueMatrix[1][k], value[k - 1], 1e-15) << k;
    EXPECT_NEAR(points.firstDerivativeMatrix[1][k], first[k - 1], 1e-15) << k;
  }
  // The second derivatives of the cubic Hermite basis at t: 12t - 6, 6t - 4, 6 - 12t, 6t - 2.
  double t = points.lambda[1];
  const double second[] = {12 * t - 6, 6 * t - 4, 6 - 12 * t, 6 * t - 2};
  for (int k = 1; k <= 4; ++k)
    EXPECT_NEAR(points.secondDerivativeMatrix[1][k], second[k - 1], 1e-14);
}

// Each matrix applied to the element data of a polynomial of the element's degree gives its
// value and derivatives at the Gauss-Legendre points; the value columns of a constant sum to 1.
TEST_F(FiniteElementPointsTest, BasisMatricesReproduceTheirDegree) {
  // Runs degrees 3 to 6 on the single element [0, 1], so each matrix row is compared against a
  // polynomial that the basis must reproduce exactly.
  for (int p = 3; p <= 6; ++p) {
    SCOPED_TRACE("p = " + std::to_string(p));
    QorFiniteElementPointsForHermitePolynomial points;
    points.SetExteriorPoints(p, MakeReal({0.0, 1.0}));
    // f(t, order) is the order-th derivative of the sum of (-0.7)^k t^k / (k + 1), which has
    // degree p. factor is k(k-1)...(k-order+1): for order 2 and k = 3 it is 6, and the term is 6
    // (-0.7)^3 t / 4.
    auto f = [p](double t, int order) {
      double sum = 0.0;
      for (int k = order; k <= p; ++k) {
        double factor = 1.0;
        for (int q = 0; q < order; ++q) factor *= k - q;
        sum += factor * std::pow(-0.7, k) * std::pow(t, k - order) / (k + 1);
      }
      return sum;
    };
    // The element data go in column order: the value and slope at 0, the values at interior tau
    // points 2 to p - 2, then the value and slope at 1. That makes p + 1 entries.
    std::vector<double> d = {f(0, 0), f(0, 1)};
    for (int j = 2; j <= p - 2; ++j) d.push_back(f(points.tau[j], 0));
    d.push_back(f(1, 0));
    d.push_back(f(1, 1));
    const QorMatrix *M[] = {&points.valueMatrix, &points.firstDerivativeMatrix,
                            &points.secondDerivativeMatrix};
    // Row r of each matrix times d gives that derivative at lambda[r].
    for (int order = 0; order <= 2; ++order)
      for (int r = 1; r <= p - 1; ++r) {
        double sum = 0.0, ones = 0.0;
        for (int k = 1; k <= p + 1; ++k) {
          sum += (*M[order])[r][k] * d[k - 1];
          // Columns 2 and p + 1 are the slope columns. The rest are value columns, which for a
          // constant must sum to 1 in the value matrix and to 0 in the derivative matrices.
          if (k != 2 && k != p + 1) ones += (*M[order])[r][k];
        }
        EXPECT_NEAR(sum, f(points.lambda[r], order), 1e-13) << order << " " << r;
        EXPECT_NEAR(ones, order == 0 ? 1.0 : 0.0, 1e-12);
      }
  }
}

TEST_F(FiniteElementPointsTest, ChebyshevExteriorPointsNarrowTowardTheEnds) {
  QorFiniteElementPointsForHermitePolynomial points;
  // The arguments are the degree, then the element count: degree 4 and four elements on [0, 1]
  // give five exterior points.
  points.SetChebyshevPoints(4, 4, 0.0, 1.0);
  const QorVector &x = points.exteriorPoints;
  ASSERT_EQ(x.Size(), 5);
  EXPECT_EQ(x[1], 0.0);
  EXPECT_EQ(x[5], 1.0);
  // The ends are fixed, the middle point is 0.5 and the points mirror about it. Spacing shrinks
  // toward the ends: about 0.191 next to each end against about 0.309 next to the middle.
  EXPECT_NEAR(x[3], 0.5, 1e-15);
  EXPECT_NEAR(x[2], 0.19098300562505, 1e-13);
  EXPECT_NEAR(x[2] + x[4], 1.0, 1e-15);
  EXPECT_EQ(Output(), "");
  QorFiniteElementPoints lagrange;
  // Here the Lagrange layout, at degree 3 with the same element count, yields the same exterior
  // points as the Hermite one at degree 4.
  lagrange.SetChebyshevPoints(3, 4, 0.0, 1.0);
  EXPECT_EQ(Values(lagrange.exteriorPoints), Values(x));
}

TEST_F(FiniteElementPointsTest, RefinedPointsInsertEqualSteps) {
  QorFiniteElementPointsForHermitePolynomial points;
  points.SetRefinedPoints(3, MakeReal({0.0, 1.0, 3.0}), QorVectorInt(2, 1, 3));
  // The result inserts one point into [0, 1] and three into [1, 3], each in equal steps, for seven
  // points.
  EXPECT_EQ(Values(points.exteriorPoints),
            std::vector<double>({0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0}));
  std::string text = TakeOutput();
  // The output begins with the new point count, 7.
  EXPECT_EQ(text.substr(0, 10), "\nn + m 7\nx");
  QorVector before = points.exteriorPoints;
  // Both later calls are refused with the dimension message, and exteriorPoints keeps the refined
  // layout.
  points.SetRefinedPoints(3, MakeReal({0.0, 1.0, 3.0}), QorVectorInt(1, 1));
  EXPECT_EQ(TakeOutput(), FatalText("\nDimension check failure\n"));
  points.SetRefinedPoints(3, MakeReal({0.0, 1.0, 3.0}), QorVectorInt(2, 1, -1));
  EXPECT_EQ(TakeOutput(), FatalText("\nDimension check failure\n"));
  EXPECT_EQ(Values(points.exteriorPoints), Values(before));
}

TEST_F(FiniteElementPointsTest, RefusedLayoutsAreLeftAsTheyWere) {
  QorFiniteElementPointsForHermitePolynomial points;
  // The degree-3 layout on three points is the state that every refused call below must leave in
  // place.
  points.SetExteriorPoints(3, MakeReal({0.0, 1.0, 2.0}));
  struct Case {
    int p;
    std::vector<double> x;
    std::string text;
  } cases[] = {
      {2, {0, 1}, FatalText("polynomiumOrder < 3")},
      {7, {0, 1}, FatalText("polynomiumOrder > 6")},
      {4,
       {0, 2, 1, 1},
       FatalText("Abscissas Data must be sorted 3") + FatalText("Abscissas Data must be sorted 4")},
      {4, {0}, FatalText("\nDimension check failure\n")},
  };
  for (const Case &c : cases) {
    points.SetExteriorPoints(c.p, MakeReal(c.x));
    EXPECT_EQ(TakeOutput(), c.text) << c.p;
    EXPECT_EQ(points.polynomiumOrder, 3);
    EXPECT_EQ(points.numExteriorPoints, 3);
  }
  // Zero elements are refused in the Chebyshev entry too.
  points.SetChebyshevPoints(3, 0, 0.0, 1.0);
  EXPECT_EQ(TakeOutput(), FatalText("\nDimension check failure\n"));
  QorFiniteElementPointsForHermitePolynomial fresh;
  // A default-constructed layout reports 10 elements and 10 Legendre points before any set-up
  // call.
  EXPECT_EQ(fresh.numElements, 10);
  EXPECT_EQ(fresh.numLegendrePoints, 10);
}

// Degree 4 on (0, 1, 2): five Chebyshev nodes per element stretched to the element, and the
// vectors written to the output file under their names.
TEST_F(FiniteElementPointsTest, LagrangeLayoutOnExteriorPoints) {
  QorFiniteElementPoints points;
  points.SetExteriorPoints(4, MakeReal({0.0, 1.0, 2.0}));
  // The degree-4 nodes 0, 0.191, 0.5, 0.809, 1 on [0, 1] repeat shifted by 1 on [1, 2]. The shared
  // end gives 2 * 4 + 1 = 9 value points.
  const double expected[] = {0, 0.191, 0.5, 0.809, 1, 1.191, 1.5, 1.809, 2};
  ASSERT_EQ(points.supportPointsForValues.Size(), 9);
  for (int i = 1; i <= 9; ++i) EXPECT_NEAR(points.supportPointsForValues[i], expected[i - 1], 5e-4);
  // supportPoints keeps the three interior nodes of each element and drops the exterior points:
  // N(p - 1) = 6. So entry 1 is value point 2 and entry 4 is value point 6.
  EXPECT_EQ(points.supportPoints.Size(), 6);
  EXPECT_EQ(points.supportPoints[1], points.supportPointsForValues[2]);
  EXPECT_EQ(points.supportPoints[4], points.supportPointsForValues[6]);
  EXPECT_EQ(Values(points.interiorKnots), std::vector<double>({1.0}));
  EXPECT_EQ(points.supportPointsLegendre.Size(), 6);
  EXPECT_EQ(points.numSupportPointsForValues, 9);
  EXPECT_EQ(points.numSupportPoints, 6);
  EXPECT_EQ(points.numNodesPerElement, 5);
  std::string text = TakeOutput();
  size_t at = 0;
  // Each title must appear in this order, because every search starts just after the previous
  // match.
  for (const char *title :
       {"\nx\n", "\ndeltaExteriorPoints\n", "\nuDelta\n", "\nuDelta2\n", "\nlambda\n", "\ntau\n",
        "\nsupportPointsForValues\n", "\nexteriorPoints\n", "\nsupportPoints\n",
        "\nsupportPointsLegendre\n"}) {
    size_t found = text.find(title, at);
    ASSERT_NE(found, std::string::npos) << title;
    at = found + 1;
  }
  // In two-point mode the exterior-point entry is refused with its own message.
  points.twoPointsMode = 1;
  points.SetExteriorPoints(4, MakeReal({0.0, 1.0}));
  EXPECT_EQ(TakeOutput(), FatalText("TWO POINTS selected"));
}

// Degree 3 in two elements on [0, 1]: six nodes, the second element starting at node 3, both
// of one width.
TEST_F(FiniteElementPointsTest, TwoPointLayout) {
  QorFiniteElementPoints points;
  points.SetTwoPoints(3, 2, 0.0, 1.0);
  const QorVector &P = points.supportPoints;
  ASSERT_EQ(P.Size(), 6);
  EXPECT_EQ(points.numSupportPoints, 6);
  EXPECT_EQ(P[1], 0.0);
  EXPECT_EQ(P[6], 1.0);
  // Element 1 spans nodes 1 to 4 and element 2 spans nodes 3 to 6, sharing two nodes. Equal widths
  // therefore mean P[4] - P[1] = P[6] - P[3].
  EXPECT_NEAR(P[4] - P[1], P[6] - P[3], 1e-15);
  for (int i = 2; i <= 6; ++i) EXPECT_LT(P[i - 1], P[i]);
  // The element's nodes are the stretched Chebyshev points of degree 3.
  double s2 = (std::cos(M_PI / 8) - std::cos(3 * M_PI / 8)) / (2 * std::cos(M_PI / 8));
  // The second node's offset over the element width must equal the Chebyshev node gap cos(pi/8) -
  // cos(3pi/8), scaled so that the outer nodes land on the element ends.
  EXPECT_NEAR((P[2] - P[1]) / (P[4] - P[1]), s2, 1e-15);
  // The matrix has p + 1 node rows and p - 1 columns, the same shape that the derivative test
  // below walks.
  EXPECT_EQ(points.firstDerivativeMatrix.Rows(), 4);
  EXPECT_EQ(points.firstDerivativeMatrix.Columns(), 2);
  std::string text = TakeOutput();
  EXPECT_NE(text.find("\nA\n"), std::string::npos);
  EXPECT_NE(text.find("\nAT\n"), std::string::npos);
  // The same through the Chebyshev entry in two-point mode.
  QorFiniteElementPoints viaChebyshev;
  viaChebyshev.twoPointsMode = 1;
  // Setting twoPointsMode sends the Chebyshev entry to the two-point layout, which must produce
  // identical nodes.
  viaChebyshev.SetChebyshevPoints(3, 2, 0.0, 1.0);
  EXPECT_EQ(Values(viaChebyshev.supportPoints), Values(P));
  TakeOutput();
  struct Case {
    int p, N;
    double left, right;
    std::string text;
  } refused[] = {
      {3, 0, 0.0, 1.0, FatalText("\nDimension check failure\n")},
      {2, 2, 0.0, 1.0, FatalText("polynomiumOrder < 3")},
      {3, 2, 1.0, 1.0, FatalText("Abscissas Data must be sorted 2")},
      {3, 2, std::nan(""), 1.0, FatalText("Abscissas Data must be sorted 2")},
  };
  for (const Case &c : refused) {
    viaChebyshev.SetTwoPoints(c.p, c.N, c.left, c.right);
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(Values(viaChebyshev.supportPoints), Values(P));
  }
}

// The derivatives of the Lagrange basis at the nodes: each node's column sums to 0, and a
// polynomial of the element's degree is differentiated exactly.
TEST_F(FiniteElementPointsTest, LagrangeDerivativesAreExactForTheirDegree) {
  for (int p = 3; p <= 6; ++p) {
    SCOPED_TRACE("p = " + std::to_string(p));
    QorFiniteElementPoints points;
    // Three elements on [-1, 2]. Rows j are the p + 1 nodes of element 1, and columns i are the
    // nodes where the derivatives are taken.
    points.SetTwoPoints(p, 3, -1.0, 2.0);
    const QorVector &P = points.supportPoints;
    for (int i = 1; i <= p - 1; ++i) {
      double s1 = 0, s2 = 0, d1 = 0, d2 = 0;
      for (int j = 1; j <= p + 1; ++j) {
        double v = std::pow(P[j] - 0.3, p);
        s1 += points.firstDerivativeMatrix[j][i];
        s2 += points.secondDerivativeMatrix[j][i];
        d1 += points.firstDerivativeMatrix[j][i] * v;
        d2 += points.secondDerivativeMatrix[j][i] * v;
      }
      // A constant has zero derivative, so each column sums to 0. (x - 0.3)^p tests exactness at
      // degree p: for p = 3 the first derivative must be 3(P[i] - 0.3)^2. Tolerances widen for
      // second derivatives.
      EXPECT_NEAR(s1, 0.0, 1e-11);
      EXPECT_NEAR(s2, 0.0, 1e-9);
      EXPECT_NEAR(d1, p * std::pow(P[i] - 0.3, p - 1), 1e-10);
      EXPECT_NEAR(d2, p * (p - 1) * std::pow(P[i] - 0.3, p - 2), 1e-8);
    }
  }
  TakeOutput();
}

}  // namespace
