#include "interpolation/finite_element_points.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "interpolation/abscissas.h"

namespace {

using LongMatrix = std::vector<std::vector<long double>>;

// Printing does not change an object, but the print interface is not const.
void PrintTitledVector(const QorVector &v, const char *title) {
  const_cast<QorVector &>(v).PrintTitled("%s", title);
}

bool OrderAccepted(int p) {
  if (p < 3) QorFatalError("polynomiumOrder < 3");
  if (p > 6) QorFatalError("polynomiumOrder > 6");
  return p >= 3 && p <= 6;
}

// At least one element and every position out of order reported (a NaN counts as out of order).
bool ExteriorPointsAccepted(const QorVector &x) {
  if (x.Size() < 2) {
    QorFatalError("%s", errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return false;
  }
  return AbscissasSorted(x, "");
}

// At least one element, and few enough that every point of every element can be counted.
bool NumElementsAccepted(int numElements) {
  if (numElements >= 1 && numElements <= (INT_MAX - 2) / 5) return true;
  QorFatalError("%s", errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
  return false;
}

// Widths h, 1/h and 1/h^2 of the elements.
void FillWidths(const QorVector &x, QorVector *delta, QorVector *uDelta, QorVector *uDelta2) {
  int m = x.Size() - 1;
  ChangeDimensions(m, delta, 1);
  ChangeDimensions(m, uDelta, 1);
  ChangeDimensions(m, uDelta2, 1);
  for (int i = 1; i <= m; i++) {
    double h = x[i + 1] - x[i];
    (*delta)[i] = h;
    (*uDelta)[i] = 1.0 / h;
    (*uDelta2)[i] = 1.0 / (h * h);
  }
}

// The m Gauss-Legendre points of [0, 1] in ascending order, m = 2 ... 5, from their closed
// forms.
void GaussLegendrePoints(int m, QorVector *lambda) {
  ChangeDimensions(m, lambda, 1);
  QorVector &l = *lambda;
  if (m == 2) {
    l[1] = 0.5 - 0.5 / std::sqrt(3.0);
    l[2] = 0.5 + 0.5 / std::sqrt(3.0);
  } else if (m == 3) {
    l[1] = 0.5 - 0.5 * std::sqrt(0.6);
    l[2] = 0.5;
    l[3] = 0.5 + 0.5 * std::sqrt(0.6);
  } else if (m == 4) {
    double outer = 0.5 * std::sqrt((3.0 + 2.0 * std::sqrt(1.2)) / 7.0);
    double inner = 0.5 * std::sqrt((3.0 - 2.0 * std::sqrt(1.2)) / 7.0);
    l[1] = 0.5 - outer;
    l[2] = 0.5 - inner;
    l[3] = 0.5 + inner;
    l[4] = 0.5 + outer;
  } else {
    double outer = std::sqrt(5.0 + 2.0 * std::sqrt(10.0 / 7.0)) / 6.0;
    double inner = std::sqrt(5.0 - 2.0 * std::sqrt(10.0 / 7.0)) / 6.0;
    l[1] = 0.5 - outer;
    l[2] = 0.5 - inner;
    l[3] = 0.5;
    l[4] = 0.5 + inner;
    l[5] = 0.5 + outer;
  }
}

// The points x[i] + lambda[j] h[i], element by element.
void ElementPoints(const QorVector &x, const QorVector &lambda, QorVector *points) {
  int m = lambda.Size();
  ChangeDimensions((x.Size() - 1) * m, points, 1);
  int k = 0;
  for (int i = 1; i < x.Size(); i++)
    for (int j = 1; j <= m; j++) (*points)[++k] = x[i] + lambda[j] * (x[i + 1] - x[i]);
}

// The zeros u of the Chebyshev polynomial of degree m mapped to [0, 1], ascending, and the same
// stretched to s[1] = 0 and s[m] = 1.
void ChebyshevPoints(int m, QorVector *u, QorVector *s) {
  ChangeDimensions(m, u, 1);
  ChangeDimensions(m, s, 1);
  if (u->Size() != m || s->Size() != m) return;
  for (int k = 1; k <= m; k++) (*u)[k] = (1.0 - std::cos((2 * k - 1) * M_PI / (2 * m))) / 2.0;
  for (int k = 1; k <= m; k++) (*s)[k] = ((*u)[k] - (*u)[1]) / ((*u)[m] - (*u)[1]);
}

// numElements + 1 points from xLeft to xRight at the stretched Chebyshev positions, so that the
// elements narrow toward the ends.
QorVector ChebyshevExteriorPoints(int numElements, double xLeft, double xRight) {
  int N = numElements + 1;
  QorVector u, s, x(N);
  ChebyshevPoints(N, &u, &s);
  if (x.Size() != N || s.Size() != N) return QorVector();
  x[1] = xLeft;
  for (int k = 2; k < N; k++) x[k] = xLeft + (xRight - xLeft) * s[k];
  x[N] = xRight;
  return x;
}

// xCoarse with numInserted[j] equally spaced points inserted into interval j; empty (reported)
// when a count is missing or negative.
QorVector RefinedPoints(const QorVector &xCoarse, const QorVectorInt &numInserted) {
  int n = xCoarse.Size();
  bool counted = n >= 1 && numInserted.Size() >= n - 1;
  long long total = n;
  for (int j = 1; counted && j < n; j++) {
    total += numInserted[j];
    counted = numInserted[j] >= 0 && total <= INT_MAX;
  }
  if (!counted) {
    QorFatalError("%s", errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return QorVector();
  }
  QorVector x(static_cast<int>(total));
  if (x.Size() != total) return QorVector();
  int k = 0;
  for (int j = 1; j < n; j++) {
    double step = (xCoarse[j + 1] - xCoarse[j]) / (numInserted[j] + 1);
    x[++k] = xCoarse[j];
    for (int i = 1; i <= numInserted[j]; i++) x[++k] = xCoarse[j] + i * step;
  }
  x[x.Size()] = xCoarse[n];
  QorPrintMessage("\nn + m %d", x.Size());
  x.PrintTitled("x");
  return x;
}

// The element conditions on the coefficients a0 ... ap of a polynomial of degree p on [0, 1]
// (row: datum, column m + 1: the power t^m): value and derivative at 0, the values at the
// interior nodes tau[2 ... p - 2], value and derivative at 1.
LongMatrix HermiteElementConditions(int p, const QorVector &tau) {
  LongMatrix C(p + 1, std::vector<long double>(p + 1, 0.0L));
  C[0][0] = 1.0L;
  C[1][1] = 1.0L;
  for (int j = 2; j <= p - 2; j++) {
    long double power = 1.0L;
    for (int m = 0; m <= p; m++, power *= tau[j]) C[j][m] = power;
  }
  for (int m = 0; m <= p; m++) {
    C[p - 1][m] = 1.0L;
    C[p][m] = m;
  }
  return C;
}

// The inverse by Gauss-Jordan elimination with partial pivoting.
LongMatrix Inverse(LongMatrix C) {
  size_t n = C.size();
  LongMatrix X(n, std::vector<long double>(n, 0.0L));
  for (size_t i = 0; i < n; i++) X[i][i] = 1.0L;
  for (size_t k = 0; k < n; k++) {
    size_t pivot = k;
    for (size_t i = k + 1; i < n; i++)
      if (std::fabs(C[i][k]) > std::fabs(C[pivot][k])) pivot = i;
    std::swap(C[k], C[pivot]);
    std::swap(X[k], X[pivot]);
    for (size_t i = 0; i < n; i++) {
      if (i == k) continue;
      long double f = C[i][k] / C[k][k];
      for (size_t j = 0; j < n; j++) {
        C[i][j] -= f * C[k][j];
        X[i][j] -= f * X[k][j];
      }
    }
  }
  for (size_t k = 0; k < n; k++)
    for (size_t j = 0; j < n; j++) X[k][j] /= C[k][k];
  return X;
}

// Entry (r, k): the derivative of order `order` at lambda[r] of the polynomial whose
// coefficients are column k of A.
void DualBasisAt(const LongMatrix &A, const QorVector &lambda, int order, QorMatrix *M) {
  int p = static_cast<int>(A.size()) - 1;
  ChangeDimensions(lambda.Size(), p + 1, M);
  for (int r = 1; r <= lambda.Size(); r++)
    for (int k = 1; k <= p + 1; k++) {
      long double sum = 0.0L;
      for (int m = p; m >= order; m--) {
        long double factor = 1.0L;
        for (int q = 0; q < order; q++) factor *= m - q;
        sum = sum * lambda[r] + factor * A[m][k - 1];
      }
      (*M)[r][k] = static_cast<double>(sum);
    }
}

}  // namespace

// QorFiniteElementPointsForHermitePolynomial

QorFiniteElementPointsForHermitePolynomial::QorFiniteElementPointsForHermitePolynomial() {
  std::fputs("\nson qui", stdout);
}

void QorFiniteElementPointsForHermitePolynomial::SetExteriorPoints(int p, const QorVector &x) {
  if (!OrderAccepted(p) || !ExteriorPointsAccepted(x)) return;
  int n = x.Size();
  polynomiumOrder = p;
  numExteriorPoints = n;
  numElements = n - 1;
  numInteriorPointsPerElement = p - 3;
  numInteriorPoints = (p - 3) * (n - 1);
  numSupportPointsForValues = n + (p - 3) * (n - 1);
  numSupportPointsForDerivatives = n;
  numLegendrePointsPerElement = p - 1;
  numLegendrePoints = (p - 1) * (n - 1);
  numInteriorKnots = n - 2;
  exteriorPoints = x;
  FillWidths(x, &deltaExteriorPoints, &uDelta, &uDelta2);
  SetNodesAndBasis(p);
  ChangeDimensions(numSupportPointsForValues, &supportPointsForValues, 1);
  int k = 0;
  for (int i = 1; i < n; i++) {
    supportPointsForValues[++k] = x[i];
    for (int j = 2; j <= p - 2; j++)
      supportPointsForValues[++k] = x[i] + tau[j] * deltaExteriorPoints[i];
  }
  supportPointsForValues[++k] = x[n];
  ElementPoints(x, lambda, &supportPointsLegendre);
}

// The interior nodes for p = 5 and 6 are fixed constants. The three matrices are the dual basis
// evaluated in long double, correct to the last digit of a double.
void QorFiniteElementPointsForHermitePolynomial::SetNodesAndBasis(int p) {
  static const double interior[][3] = {{0.0, 0.0, 0.0},
                                       {0.5, 0.0, 0.0},
                                       {0.337294329594239, 0.662705670405761, 0.0},
                                       {0.244959888836715, 0.5, 0.755040111163285}};
  ChangeDimensions(p - 1, &tau);
  for (int j = 2; j <= p - 2; j++) tau[j] = interior[p - 3][j - 2];
  tau[p - 1] = 1.0;
  GaussLegendrePoints(p - 1, &lambda);
  LongMatrix basis = Inverse(HermiteElementConditions(p, tau));
  DualBasisAt(basis, lambda, 0, &valueMatrix);
  DualBasisAt(basis, lambda, 1, &firstDerivativeMatrix);
  DualBasisAt(basis, lambda, 2, &secondDerivativeMatrix);
}

void QorFiniteElementPointsForHermitePolynomial::GetElementConditions(QorMatrix *C) const {
  LongMatrix conditions = HermiteElementConditions(polynomiumOrder, tau);
  int size = polynomiumOrder + 1;
  ChangeDimensions(size, size, C);
  for (int i = 1; i <= size; i++)
    for (int j = 1; j <= size; j++) (*C)[i][j] = static_cast<double>(conditions[i - 1][j - 1]);
}

void QorFiniteElementPointsForHermitePolynomial::SetRefinedPoints(int p, const QorVector &xCoarse,
                                                                  const QorVectorInt &numInserted) {
  QorVector x = RefinedPoints(xCoarse, numInserted);
  if (x.Size() > 0) SetExteriorPoints(p, x);
}

void QorFiniteElementPointsForHermitePolynomial::SetChebyshevPoints(int p, int elements,
                                                                    double xLeft, double xRight) {
  if (NumElementsAccepted(elements))
    SetExteriorPoints(p, ChebyshevExteriorPoints(elements, xLeft, xRight));
}

void QorFiniteElementPointsForHermitePolynomial::GetInteriorKnots(QorVector *v) const {
  int m = exteriorPoints.Size() - 2;
  ChangeDimensions(m > 0 ? m : 0, v, 1);
  for (int i = 1; i <= m; i++) (*v)[i] = exteriorPoints[i + 1];
}

// QorFiniteElementPoints

QorFiniteElementPoints::QorFiniteElementPoints() { std::fputs("\nson qui", stdout); }

void QorFiniteElementPoints::SetExteriorPoints(int p, const QorVector &x) {
  if (twoPointsMode == 1) {
    QorFatalError("TWO POINTS selected");
    return;
  }
  PrintTitledVector(x, "x");
  if (!OrderAccepted(p) || !ExteriorPointsAccepted(x)) return;
  int n = x.Size();
  polynomiumOrder = p;
  numExteriorPoints = n;
  numElements = n - 1;
  numInteriorPointsPerElement = p - 1;
  numNodesPerElement = p + 1;
  numSupportPointsForValues = n + (n - 1) * (p - 1);
  numSupportPoints = (n - 1) * (p - 1);
  numInteriorKnots = n - 2;
  exteriorPoints = x;
  FillWidths(x, &deltaExteriorPoints, &uDelta, &uDelta2);
  ChangeDimensions(n - 2, &interiorKnots, 1);
  for (int i = 1; i <= n - 2; i++) interiorKnots[i] = x[i + 1];
  deltaExteriorPoints.PrintTitled("deltaExteriorPoints");
  uDelta.PrintTitled("uDelta");
  uDelta2.PrintTitled("uDelta2");
  SetSupportPoints(p);
  GaussLegendrePoints(p - 1, &lambda);
  ElementPoints(x, lambda, &supportPointsLegendre);
  supportPointsLegendre.PrintTitled("supportPointsLegendre");
}

// The p - 1 interior nodes of each element at the stretched Chebyshev positions.
void QorFiniteElementPoints::SetSupportPoints(int p) {
  ChebyshevPoints(p + 1, &lambda, &tau);
  lambda.PrintTitled("lambda");
  tau.PrintTitled("tau");
  ChangeDimensions(numSupportPointsForValues, &supportPointsForValues, 1);
  ChangeDimensions(numSupportPoints, &supportPoints, 1);
  int k = 0, m = 0;
  for (int i = 1; i < numExteriorPoints; i++) {
    supportPointsForValues[++k] = exteriorPoints[i];
    for (int j = 2; j <= p; j++)
      supportPointsForValues[++k] = supportPoints[++m] =
          exteriorPoints[i] + tau[j] * deltaExteriorPoints[i];
  }
  supportPointsForValues[++k] = exteriorPoints[numExteriorPoints];
  supportPointsForValues.PrintTitled("supportPointsForValues");
  exteriorPoints.PrintTitled("exteriorPoints");
  supportPoints.PrintTitled("supportPoints");
}

void QorFiniteElementPoints::SetRefinedPoints(int p, const QorVector &xCoarse,
                                              const QorVectorInt &numInserted) {
  QorVector x = RefinedPoints(xCoarse, numInserted);
  if (x.Size() > 0) SetExteriorPoints(p, x);
}

void QorFiniteElementPoints::SetChebyshevPoints(int p, int elements, double xLeft, double xRight) {
  if (twoPointsMode != 0)
    SetTwoPoints(p, elements, xLeft, xRight);
  else if (NumElementsAccepted(elements))
    SetExteriorPoints(p, ChebyshevExteriorPoints(elements, xLeft, xRight));
}

// The two ends are the exterior points of this layout, so they are held to the same order.
void QorFiniteElementPoints::SetTwoPoints(int p, int elements, double xLeft, double xRight) {
  if (!OrderAccepted(p) || !NumElementsAccepted(elements)) return;
  if (!(xLeft < xRight)) {
    QorFatalError("Abscissas Data must be sorted %d", 2);
    return;
  }
  polynomiumOrder = p;
  numElements = elements;
  numInteriorPointsPerElement = p - 1;
  numNodesPerElement = p + 1;
  SetTwoPointNodes(p, elements, xLeft, xRight);
  SetLagrangeDerivatives(p);
}

// Elements of one width w, each starting at the second-last node of the one before, so that
// N w less the N - 1 overlaps of w tau[1] fill [xLeft, xRight].
void QorFiniteElementPoints::SetTwoPointNodes(int p, int N, double xLeft, double xRight) {
  QorVector s;
  ChebyshevPoints(p + 1, &lambda, &s);
  ChangeDimensions(p - 1, &tau, 1);
  for (int k = 1; k <= p - 1; k++)
    tau[k] = (lambda[k + 1] - lambda[1]) / (lambda[p + 1] - lambda[1]);
  double w = (xRight - xLeft) / (N - (N - 1) * tau[1]);
  tau *= w;
  numSupportPoints = N * (p - 1) + 2;
  ChangeDimensions(numSupportPoints, &supportPoints, 1);
  supportPoints[1] = xLeft;
  int k = 1;
  for (int e = 1; e <= N; e++) {
    double start = supportPoints[k];
    for (int j = 1; j <= p - 1; j++) supportPoints[++k] = start + tau[j];
  }
  supportPoints[numSupportPoints] = xRight;
}

// The Lagrange basis l[j] of the nodes P[1 ... p + 1] of the first element (every element has
// the same shape): l'[j] and l''[j] at the nodes P[1 ... p - 1], by the product formulas.
void QorFiniteElementPoints::SetLagrangeDerivatives(int p) {
  const QorVector &P = supportPoints;
  ChangeDimensions(p - 1, p + 1, &firstDerivativeMatrix);
  ChangeDimensions(p - 1, p + 1, &secondDerivativeMatrix);
  for (int i = 1; i <= p - 1; i++)
    for (int j = 1; j <= p + 1; j++) {
      double first = 0.0, second = 0.0;
      if (j == i) {
        for (int k = 1; k <= p + 1; k++)
          if (k != i) first += 1.0 / (P[i] - P[k]);
        for (int k = 1; k <= p + 1; k++)
          for (int l = k + 1; l <= p + 1; l++)
            if (k != i && l != i) second += 2.0 / ((P[i] - P[k]) * (P[i] - P[l]));
      } else {
        double product = 1.0, sum = 0.0;
        for (int k = 1; k <= p + 1; k++)
          if (k != i && k != j) {
            product *= (P[i] - P[k]) / (P[j] - P[k]);
            sum += 1.0 / (P[i] - P[k]);
          }
        first = product / (P[j] - P[i]);
        second = 2.0 * first * sum;
      }
      firstDerivativeMatrix[i][j] = first;
      secondDerivativeMatrix[i][j] = second;
    }
  firstDerivativeMatrix.PrintTitled("A");
  TransposeInPlace(&firstDerivativeMatrix);
  TransposeInPlace(&secondDerivativeMatrix);
  firstDerivativeMatrix.PrintTitled("AT");
}
