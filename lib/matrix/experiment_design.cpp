/*
 * Builds point sets as matrix rows and picks new experiments from them, with distances taken from
 * qor_row_distances. GetPointsInMultiGrid decodes each row index as a mixed-radix number over the
 * axes. GetGoodExperiment maps the existing experiments onto [-1, 1] and lays a grid over that
 * cube. It ranks the grid points by their distance to the nearest experiment and keeps the
 * farthest, breaking ties by distance from the centroid.
 * GetExperimentWithDifferentIndependentVariables instead takes the middle of the widest gap on
 * each axis. With no experiments, both members return the midpoint of the bounds.
 */
#include "matrix/experiment_design.h"

#include <cmath>

#include "foundation/messages.h"
#include "matrix/matrix_int.h"
#include "matrix/row_distances.h"
#include "matrix/row_table.h"

using qor_row_distances::Distance;
using qor_row_distances::farAway;
using qor_row_distances::Nearest;

namespace {

const char *const classText = "QorMatrix class\n";

void ReportDimensions(const char *operation) {
  QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
}

// The bounds of an experiment design: equal sizes, and n of them unless there are no
// experiments.
bool BoundsFit(const QorMatrix &X, const QorVector &xMin, const QorVector &xMax,
               const char *operation) {
  // With no experiments, the bounds only need equal sizes.
  if (xMin.Size() == xMax.Size() && (X.Rows() == 0 || xMin.Size() == X.Columns())) return true;
  QorFatalError("%s%s%s", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE], operation);
  return false;
}

// xNew re-sized to the bounds; with no experiments it becomes their midpoint and true is
// returned.
bool Midpoint(const QorMatrix &X, const QorVector &xMin, const QorVector &xMax, QorVector *xNew) {
  ChangeDimensions(xMax.Size(), xNew);
  // With experiments this is false and the caller goes on; without them, even a failed re-size
  // ends the call. Example: bounds (0, 2) to (4, 6) give (2, 4).
  if (X.Rows() > 0 || xNew->Size() != xMax.Size()) return X.Rows() == 0;
  for (int k = 1; k <= xMax.Size(); ++k) (*xNew)[k] = (xMin[k] + xMax[k]) * 0.5;
  return true;
}

}  // namespace

void GetPointsInMultiGrid(const QorVectorInt &numPoints, const QorVector &xMin,
                          const QorVector &xMax, QorMatrix *X) {
  if (numPoints.Size() > 0 && numPoints.Min() < 2) {
    QorFatalError("The number of points for each axis must be greater than 1");
    return;
  }
  const int n = xMin.Size();
  if (xMax.Size() != n || numPoints.Size() != n) {
    ReportDimensions("GetPointsInMultiGrid");
    return;
  }
  long long count = 1;
  // The product stops growing once count * n passes the limit, so it cannot overflow before the
  // check below.
  for (int k = 1; k <= n && count * n <= qor_row_table::maxElements; ++k) count *= numPoints[k];
  if (count * n > qor_row_table::maxElements) {
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, "GetPointsInMultiGrid");
    return;
  }
  const int rows = static_cast<int>(count);
  ChangeDimensions(rows, n, X);
  if (X->Rows() != rows) return;
  QorVector h(n);
  for (int k = 1; k <= n; ++k) h[k] = (xMax[k] - xMin[k]) / (numPoints[k] - 1);
  for (int j = 1; j <= rows; ++j) {
    // m = j - 1 is read digit by digit, the first axis fastest. With numPoints (3, 2), row 4 has m
    // = 3: digit 0 on axis 1, then m = 1 gives digit 1 on axis 2, so the point is (xMin[1],
    // xMax[2]).
    int m = j - 1;
    for (int k = 1; k <= n; ++k) {
      (*X)[j][k] = xMin[k] + (m % numPoints[k]) * h[k];
      m /= numPoints[k];
    }
  }
}

void GetNewPointMinimumDistanceFromExistingPoints(const QorVector &x, const QorMatrix &X,
                                                  double *minDistance, int *nearest) {
  if (x.Size() != X.Columns() || X.Rows() < 1) {
    ReportDimensions("GetNewPointMinimumDistanceFromExistingPoints");
    return;
  }
  QorMatrix point(x);
  // The single column becomes one row, so Nearest can compare it as row 1.
  TransposeInPlace(&point);
  QorVector work(x.Size());
  *minDistance = Nearest(point, 1, X, 0, nearest, &work);
}

void GetNewPointsMinimumDistanceFromExistingPoints(const QorMatrix &Xnew, const QorMatrix &X,
                                                   QorVector *minDistance, QorVectorInt *order,
                                                   QorVectorInt *nearest) {
  const int m = Xnew.Rows();
  if (m == 0) return;
  if (X.Columns() != Xnew.Columns() || X.Rows() < 1) {
    ReportDimensions("GetNewPointsMinimumDistanceFromExistingPoints");
    return;
  }
  ChangeDimensions(m, minDistance);
  ChangeDimensions(m, order);
  ChangeDimensions(m, nearest);
  if (minDistance->Size() != m || order->Size() != m || nearest->Size() != m) return;
  QorVector work(X.Columns());
  for (int j = 1; j <= m; ++j) (*minDistance)[j] = Nearest(Xnew, j, X, 0, &(*nearest)[j], &work);
  // A copy is sorted so that minDistance keeps the order of Xnew's rows; nearest is then permuted
  // by the same order.
  QorVector sorted(*minDistance);
  Sort(&sorted, order);
  Reorder(nearest, *order);
}

double MaxDistanceBetweenRows(const QorMatrix &X, int *i, int *k) {
  *i = *k = 1;
  double largest = 0.0;
  QorVector work(X.Columns());
  for (int a = 1; a <= X.Rows(); ++a)
    for (int b = a + 1; b <= X.Rows(); ++b) {
      const double d = Distance(X, a, X, b, &work);
      // The first pair is always taken, so largest starts from a real distance; the strict > keeps
      // the earlier pair on ties.
      if ((a == 1 && b == 2) || d > largest) {
        largest = d;
        *i = a;
        *k = b;
      }
    }
  return largest;
}

void QorMatrix::GetExperimentWithDifferentIndependentVariables(const QorVector &xMin,
                                                               const QorVector &xMax,
                                                               QorVector *xNew) const {
  if (!BoundsFit(*this, xMin, xMax, "GetExperimentWithDifferentIndependentVariables") ||
      Midpoint(*this, xMin, xMax, xNew))
    return;
  QorVector v;
  for (int i = 1; i <= columns; ++i) {
    GetColumn(i, &v);
    for (int r = 1; r <= rows; ++r)
      if (v[r] < xMin[i] || v[r] > xMax[i])
        QorShowWarning("\n Experiment out of range for variable %d", i);
    // The bounds join the column so that the gaps to them count: column (1, 3) with bounds 0 and
    // 10 sorts to 0, 1, 3, 10, and the widest gap, 3..10, gives 6.5.
    v.Append(xMin[i]);
    v.Append(xMax[i]);
    Sort(&v);
    int widest = 1;
    for (int k = 2; k < v.Size(); ++k)
      if (v[k + 1] - v[k] > v[widest + 1] - v[widest]) widest = k;
    (*xNew)[i] = (v[widest + 1] + v[widest]) * 0.5;
  }
}

namespace {

// The grid levels 2, 3, 5, 9, 17, ...: the first from the fifth on whose n-th power exceeds m,
// else the thirtieth.
int GridLevels(int m, int n) {
  int level = 2;
  for (int j = 2; j <= 30; ++j) {
    // 3, 5 and 9 are passed over, so the first level tried is 17 at j = 5; each later level is
    // twice the last minus one.
    level = 2 * level - 1;
    if (j < 5) continue;
    double power = 1.0;
    // The product stops once it passes m: with m = 20 and n = 2, 17 * 17 = 289 > 20, so 17 is
    // returned.
    for (int k = 1; k <= n && power <= m; ++k) power *= level;
    if (power > m) return level;
  }
  return level;
}

}  // namespace

void QorMatrix::GetGoodExperiment(const QorVector &xMin, const QorVector &xMax,
                                  QorVector *xNew) const {
  if (!BoundsFit(*this, xMin, xMax, "GetGoodExperiment") || Midpoint(*this, xMin, xMax, xNew))
    return;
  const int n = columns;
  QorVector range;
  Difference(xMax, xMin, &range);
  QorMatrix S(*this);
  QorVector c(n);
  for (int i = 1; i <= rows; ++i)
    for (int k = 1; k <= n; ++k) {
      // xMin[k] maps to -1 and xMax[k] to 1; c sums the scaled points and becomes their centroid.
      S[i][k] = (2.0 * S[i][k] - xMax[k] - xMin[k]) / range[k];
      c[k] += S[i][k];
    }
  for (int k = 1; k <= n; ++k) c[k] /= rows;
  QorVectorInt levels(n);
  levels = GridLevels(rows, n);
  QorVector lower(n), upper(n);
  lower = -1.0;
  upper = 1.0;
  QorMatrix G;
  GetPointsInMultiGrid(levels, lower, upper, &G);
  if (G.Rows() == 0) return;
  QorVector d;
  QorVectorInt order, nearest;
  GetNewPointsMinimumDistanceFromExistingPoints(G, S, &d, &order, &nearest);
  QorMatrix centroid(c);
  TransposeInPlace(&centroid);
  QorVector work(n);
  const int N = G.Rows();
  // order ranks by increasing distance, so order[N] is the grid point farthest from every
  // experiment; the loop walks down only through points that tie with it.
  int p = order[N];
  const double D = d[p];
  double fromCentroid = Distance(G, p, centroid, 1, &work);
  for (int r = N - 1; r >= 1 && d[order[r]] >= D; --r) {
    const int q = order[r];
    const double e = Distance(G, q, centroid, 1, &work);
    if (e > fromCentroid) {
      p = q;
      fromCentroid = e;
    }
  }
  // This maps back from the cube: -1 gives xMin[k] and 1 gives xMax[k].
  for (int k = 1; k <= n; ++k) (*xNew)[k] = xMin[k] + range[k] * 0.5 * (G[p][k] + 1.0);
}

void QorMatrix::GetNearestPointsTable(QorMatrixInt *order, QorMatrix *distances) const {
  ChangeDimensions(rows, rows, order);
  ChangeDimensions(rows, rows, distances);
  if (order->Rows() != rows || distances->Rows() != rows) return;
  QorVector d(rows), work(columns);
  QorVectorInt idx;
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= rows; ++j) {
      d[j] = j == i ? farAway : Distance(*this, i, *this, j, &work);
      // A row's own entry and any row closer than 1e-6 get farAway, so they sort to the end.
      // Column i of order lists the other rows by increasing distance from row i.
      if (std::fabs(d[j]) < 1e-6) d[j] = farAway;
    }
    Sort(&d, &idx);
    idx.PrintTitled("iDistanceXfromX %d", i);
    d.PrintTitled("dx");
    order->SetColumn(i, idx);
    distances->SetColumn(i, d);
  }
}
