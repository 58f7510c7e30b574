#include "factorization/factorized_gauss.h"
#include "factorization/factorized_tridiagonal.h"
#include "interpolation/cubic.h"

namespace {

// bx becomes the solution; false when the factorization refused its diagonals or found the
// matrix singular (both reported, bx left alone).
bool SolveTridiagonal(QorFactorizedTridiagonalBase &T, QorVector *bx) {
  if (T.Rows() == 0 || !T.PrepSolve()) return false;
  Solve(T, bx);
  return true;
}

}  // namespace

QorCubicSpline::QorCubicSpline(const QorVector &x, const QorVector &y, int type, double value1,
                               double valueN) {
  SetData(x, y, type, value1, valueN);
}

QorCubicSpline::QorCubicSpline(const QorVector &x, const QorVector &y, int type) {
  SetData(x, y, type);
}

void QorCubicSpline::SetData(const QorVector &xData, const QorVector &yData, int type,
                             double value1, double valueN) {
  if (!SetPoints(xData, yData)) return;
  UseEndCondition(SetEndValues(type, value1, valueN), type);
}

void QorCubicSpline::SetData(const QorVector &xData, const QorVector &yData, int type) {
  if (!SetPoints(xData, yData)) return;
  if (type == 4 && numPoints >= 1 && y[numPoints] != y[1]) {
    QorFatalError("%sy[1] != y[n]", classText);
    Clear();
    return;
  }
  if (type == 0)
    UseEndCondition(SetEndValues(1, 0.0, 0.0), 1);
  else if (type == 2)
    UseEndCondition(SetEndValues(2, 1.0, 1.0), 2);
  else
    UseEndCondition(type == 4, type);
}

bool QorCubicSpline::SetEndValues(int type, double value1, double valueN) {
  if (type == 1) {
    secondDerivative1 = value1;
    secondDerivativeN = valueN;
  } else if (type == 2) {
    ratio1 = value1;
    ratioN = valueN;
  } else if (type == 3) {
    firstDerivative1 = value1;
    firstDerivativeN = valueN;
  }
  return type >= 1 && type <= 3;
}

void QorCubicSpline::UseEndCondition(bool accepted, int type) {
  if (!accepted) {
    QorFatalError("%ssplineType", classText);
    Clear();
    return;
  }
  splineType = type;
  ComputeCoefficients();
}

void QorCubicSpline::ComputeCoefficients() {
  if (numPoints < 4) {
    QorFatalError("%snumPoints < 4", classText);
    Clear();
    return;
  }
  QorVector M(numPoints);
  bool solved = splineType == 3   ? SolveClampedSystem(&M)
                : splineType == 4 ? SolvePeriodicSystem(&M)
                                  : SolveInnerSystem(&M);
  if (solved)
    CoefficientsFromSecondDerivatives(M);
  else
    Clear();
}

// Types 1 and 2: the interior continuity equations for M[2..n-1], row k for M[k+1], with the
// end values moved to the right-hand side (type 1) or folded into the end diagonals (type 2).
bool QorCubicSpline::SolveInnerSystem(QorVector *M) {
  int n = numPoints, m = n - 2;
  QorVector lower(m - 1), diagonal(m), upper(m - 1), rhs(m);
  for (int k = 1; k <= m; k++) {
    diagonal[k] = 2.0 * (Width(k) + Width(k + 1));
    rhs[k] = 6.0 * (Secant(k + 1) - Secant(k));
  }
  for (int k = 1; k < m; k++) lower[k] = upper[k] = Width(k + 1);
  if (splineType == 1) {
    rhs[1] = rhs[1] - Width(1) * secondDerivative1;
    rhs[m] = rhs[m] - Width(n - 1) * secondDerivativeN;
  } else {
    diagonal[1] = diagonal[1] + Width(1) * ratio1;
    diagonal[m] = diagonal[m] + Width(n - 1) * ratioN;
  }
  QorFactorizedTridiagonalWithoutPivoting T(&lower, &diagonal, &upper);
  if (!SolveTridiagonal(T, &rhs)) return false;
  for (int k = 1; k <= m; k++) (*M)[k + 1] = rhs[k];
  if (splineType == 1) {
    (*M)[1] = secondDerivative1;
    (*M)[n] = secondDerivativeN;
  } else {
    (*M)[1] = ratio1 * (*M)[2];
    (*M)[n] = ratioN * (*M)[n - 1];
  }
  return true;
}

// Type 3: all of M[1..n], the end rows from the given first derivatives.
bool QorCubicSpline::SolveClampedSystem(QorVector *M) {
  int n = numPoints;
  QorVector lower(n - 1), diagonal(n), upper(n - 1);
  QorVector &rhs = *M;
  diagonal[1] = 2.0 * Width(1);
  upper[1] = Width(1);
  rhs[1] = 6.0 * (Secant(1) - firstDerivative1);
  for (int i = 2; i < n; i++) {
    lower[i - 1] = Width(i - 1);
    diagonal[i] = 2.0 * (Width(i - 1) + Width(i));
    upper[i] = Width(i);
    rhs[i] = 6.0 * (Secant(i) - Secant(i - 1));
  }
  lower[n - 1] = Width(n - 1);
  diagonal[n] = 2.0 * Width(n - 1);
  rhs[n] = 6.0 * (firstDerivativeN - Secant(n - 1));
  QorFactorizedTridiagonalWithoutPivoting T(&lower, &diagonal, &upper);
  return SolveTridiagonal(T, M);
}

// Type 4: M[1..n-1] on the cyclic matrix A = T + U V^T, whose corners (1, n-1) and (n-1, 1)
// hold h[n-1]; U has h[n-1] at (n-1, 1) and (1, 2), V^T picks rows 1 and n-1. By the
// Sherman-Morrison-Woodbury formula M = z - Z w with z = T^-1 r, Z = T^-1 U and
// w = (I + V^T Z)^-1 V^T z, found as W^-1 (0 - V^T z) with W = -I - V^T Z.
bool QorCubicSpline::SolvePeriodicSystem(QorVector *M) {
  int n = numPoints, m = n - 1;
  double hCorner = Width(m);
  QorVector lower(m - 1), diagonal(m), upper(m - 1), z(m), u1(m), u2(m);
  diagonal[1] = 2.0 * (Width(1) + hCorner);
  z[1] = 6.0 * (Secant(1) - Secant(m));
  for (int i = 2; i <= m; i++) {
    diagonal[i] = 2.0 * (Width(i - 1) + Width(i));
    z[i] = 6.0 * (Secant(i) - Secant(i - 1));
  }
  for (int i = 1; i < m; i++) lower[i] = upper[i] = Width(i);
  u1[m] = hCorner;
  u2[1] = hCorner;
  QorFactorizedTridiagonalWithoutPivoting T(&lower, &diagonal, &upper);
  if (!SolveTridiagonal(T, &z)) return false;
  Solve(T, &u1);
  Solve(T, &u2);

  QorFactorizedGauss W(2, 2, -1.0 - u1[1], 0.0 - u2[1], 0.0 - u1[m], -1.0 - u2[m]);
  QorVector vz(2, 0.0 - z[1], 0.0 - z[m]), w(2);
  Solve(&W, vz, &w);
  for (int i = 1; i <= m; i++) (*M)[i] = z[i] - (u1[i] * w[1] + u2[i] * w[2]);
  (*M)[n] = (*M)[1];
  return true;
}

void QorCubicSpline::CoefficientsFromSecondDerivatives(const QorVector &M) {
  int m = numPoints - 1;
  ChangeDimensions(m, &d, 1);
  ChangeDimensions(m, &c, 1);
  ChangeDimensions(m, &b, 1);
  for (int i = 1; i <= m; i++) {
    double h = Width(i);
    d[i] = (M[i + 1] - M[i]) / (6.0 * h);
    c[i] = M[i] / 2.0;
    b[i] = Secant(i) - h * (2.0 * M[i] + M[i + 1]) / 6.0;
  }
}
