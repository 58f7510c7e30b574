#include "matrix/experiment_design.h"

#include <cmath>

#include "factorization/factorized_svd.h"
#include "foundation/messages.h"
#include "foundation/statistics.h"
#include "matrix/matrix_int.h"
#include "matrix/row_table.h"

namespace {

const char *const classText = "QorMatrix class\n";
constexpr double farAway = 1e30;

void ReportDimensions(const char *operation) {
  QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
}

// The distance between row i of A and row k of B; `work` holds the difference, so that the
// loops over many pairs allocate nothing.
double Distance(const QorMatrix &A, int i, const QorMatrix &B, int k, QorVector *work) {
  double *d = work->Elements();
  for (int j = 1; j <= A.Columns(); ++j) d[j] = A[i][j] - B[k][j];
  return work->Norm2();
}

// The nearest row of X to row i of P, and its distance; `skip` is a row of X not counted.
double Nearest(const QorMatrix &P, int i, const QorMatrix &X, int skip, int *nearest,
               QorVector *work) {
  double smallest = farAway;
  *nearest = 1;
  for (int k = 1; k <= X.Rows(); ++k) {
    const double d = k == skip ? farAway : Distance(P, i, X, k, work);
    if (k == 1 || d < smallest) {
      smallest = d;
      *nearest = k;
    }
  }
  return smallest;
}

// The bounds of an experiment design: equal sizes, and n of them unless there are no
// experiments.
bool BoundsFit(const QorMatrix &X, const QorVector &xMin, const QorVector &xMax,
               const char *operation) {
  if (xMin.Size() == xMax.Size() && (X.Rows() == 0 || xMin.Size() == X.Columns())) return true;
  QorFatalError("%s%s%s", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE], operation);
  return false;
}

// xNew re-sized to the bounds; with no experiments it becomes their midpoint and true is
// returned.
bool Midpoint(const QorMatrix &X, const QorVector &xMin, const QorVector &xMax, QorVector *xNew) {
  ChangeDimensions(xMax.Size(), xNew);
  if (X.Rows() > 0 || xNew->Size() != xMax.Size()) return X.Rows() == 0;
  for (int k = 1; k <= xMax.Size(); ++k) (*xNew)[k] = (xMin[k] + xMax[k]) * 0.5;
  return true;
}

// The points ranked by the distance to their nearest other point, largest first, printed under
// the title: rank, point, its nearest point, distance.
void PrintRanking(const QorMatrix &P, const char *title) {
  const int m = P.Rows();
  QorVector e(m), work(P.Columns());
  QorVectorInt nearest(m), idx;
  for (int i = 1; i <= m; ++i) e[i] = Nearest(P, i, P, i, &nearest[i], &work);
  Sort(&e, &idx);
  Reverse(&e);
  Reverse(&idx);
  QorPrintMessage("%s", title);
  for (int r = 1; r <= m; ++r)
    QorPrintMessage("\n%4d %4d %4d   %e", r, idx[r], nearest[idx[r]], e[r]);
}

// The rows of X in the principal-component coordinates Z = X W^T, W(j, k) = V(k, j) / s_j;
// false when some component has no positive singular value or there is a single variable.
bool PrincipalComponents(const QorMatrix &X, QorMatrix *Z) {
  const int n = X.Columns();
  if (n == 1 || X.Rows() < n) return false;
  QorFactorizedSVD F(X);
  QorVector s;
  QorMatrix V, U;
  F.GetSortedSVD(&s, &V, &U);
  if (s.Size() < n || !(s[s.Size()] > 0.0)) return false;
  QorMatrix W(s.Size(), n);
  for (int j = 1; j <= s.Size(); ++j)
    for (int k = 1; k <= n; ++k) W[j][k] = V[k][j] / s[j];
  ProductT(X, W, Z);
  return true;
}

void PrintDeviates(const QorMatrix &X) {
  QorPrintMessage("\n\nX-Outliers\n");
  QorVector column, deviates;
  for (int k = 1; k <= X.Columns(); ++k) {
    X.GetColumn(k, &column);
    const double med = FastMedian(column);
    const double mad = Mad(column, med);
    if (mad != 0.0)
      deviates = RobustDeviate(column, med, mad);
    else if (k == 1)
      ChangeDimensions(column.Size(), &deviates);
    else
      deviates = RobustDeviate(column, med, 1.0);
    QorPrintMessage("\nColumns %3d", k);
    for (int i = 1; i <= deviates.Size(); ++i) {
      QorPrintMessage("\n%3d", i);
      QorPrintMessage(" %12.3e", deviates[i]);
      if (std::fabs(deviates[i]) > 2.5) QorPrintMessage(" ** WARNING **");
    }
  }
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
    level = 2 * level - 1;
    if (j < 5) continue;
    double power = 1.0;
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
      if (std::fabs(d[j]) < 1e-6) d[j] = farAway;
    }
    Sort(&d, &idx);
    idx.PrintTitled("iDistanceXfromX %d", i);
    d.PrintTitled("dx");
    order->SetColumn(i, idx);
    distances->SetColumn(i, d);
  }
}

void QorMatrix::AnalyzeOutliers() const {
  PrintRanking(*this, "\n\nMax Min Distance in x Space\n");
  QorMatrix Z;
  if (PrincipalComponents(*this, &Z))
    PrintRanking(Z, "\n\nMax Min Distance in Principal Component Space\n");
  PrintDeviates(*this);
}
