#include "nonlinear/interpolation_point.h"

#include <cmath>
#include <utility>

QorInterpolation::QorInterpolation(const QorVector &x, const QorVector &y) {
  if (x.Size() != y.Size()) {
    QorFatalError("\nInterpolation%s", errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return;
  }
  numSupportPoints = x.Size();
  degree = numSupportPoints - 1;
  supportX = sortedX = x;
  supportY = sortedY = y;
}

// An exchange sort by |t - x|: position i takes the nearest of the points from i on.
void QorInterpolation::SortSupportPoints(double t) {
  int n = numSupportPoints;
  QorVector distance('*', n);
  for (int i = 1; i <= n; ++i) distance[i] = std::fabs(t - sortedX[i]);
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      if (distance[j] < distance[i]) {
        std::swap(distance[i], distance[j]);
        std::swap(sortedX[i], sortedX[j]);
        std::swap(sortedY[i], sortedY[j]);
      }
    }
  }
}

// After stage i, P_k holds the polynomial through points k-i..k of the sorted order, so P_k
// ends as the one through the k nearest points.
QorVector QorInterpolation::NevillePrevisions(double t) {
  int n = numSupportPoints;
  SortSupportPoints(t);
  QorVector P('*', n);
  if (P.Size() == n) {
    const double *xs = sortedX.Elements();
    for (int k = 1; k <= n; ++k) P[k] = sortedY[k];
    for (int i = 1; i < n; ++i) {
      for (int k = n; k > i; --k) {
        double D = xs[k] - xs[k - i];
        if (D == 0) QorFatalError("\nSupport abscissa must be differnet");
        P[k] = P[k] + (t - xs[k]) * (P[k] - P[k - 1]) / D;
      }
    }
  }
  P.MarkTemporary();
  return P;
}

// The rational recurrence over the m + 1 nearest points, C holding the previous stage; a
// vanishing denominator drops the farthest point and the pass is done again with fewer.
QorVector QorInterpolation::BulirschStoerPrevisions(double t) {
  int n = numSupportPoints;
  SortSupportPoints(t);
  QorVector P('*', n);
  QorVector C('*', n + 1);
  if (P.Size() != n || C.Size() != n + 1) {
    P.MarkTemporary();
    return P;
  }
  const double *xs = sortedX.Elements();
  const double *ys = sortedY.Elements();
  int m = n - 1;
  // On a support point every prevision is its y, exactly.
  bool onNode = n > 0 && t == xs[1];
  double nodeValue = n > 0 ? ys[1] : 0;
  for (bool again = !onNode; again;) {
    again = false;
    for (int k = 1; k <= m + 1; ++k) P[k] = ys[k];
    C = 0.0;
    for (int i = 1; i <= m && !onNode; ++i) {
      for (int j = m + 1; j > i; --j) {
        double h = t - xs[j];
        if (h == 0) {
          onNode = true;
          nodeValue = ys[j];
          break;
        }
        double den = P[j] - C[j - 1];
        double w = P[j] - P[j - 1];
        double r = den != 0 ? (1 - w / den) * (t - xs[j - i]) / h - 1 : 0;
        if (r != 0) {
          C[j] = P[j];
          P[j] = P[j] + w / r;
        } else {
          m--;
          again = true;
        }
      }
    }
    again = again && !onNode;
  }
  if (onNode)
    P = nodeValue;
  else
    for (int k = m + 2; k <= n; ++k) P[k] = P[m + 1];
  P.MarkTemporary();
  return P;
}

void QorInterpolation::QorPrint() {
  QorPrintMessage("\nQorInterpolation");
  QorPrintMessage("\nSupport Points Number %d\n", numSupportPoints);
  for (int i = 1; i <= numSupportPoints; ++i)
    QorPrintMessage("\n %d %22.14le %22.14le", i, supportX[i], supportY[i]);
}
