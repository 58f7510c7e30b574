// The outlier analysis of an experiment design: its points ranked by the distance to their
// nearest neighbour, in x space and in the principal-component space the SVD gives, then the
// robust deviates of every variable. The member is declared with QorMatrix.
#include <cmath>

#include "factorization/factorized_svd.h"
#include "foundation/messages.h"
#include "foundation/statistics.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"
#include "matrix/row_distances.h"

using qor_row_distances::Nearest;

namespace {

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

void QorMatrix::AnalyzeOutliers() const {
  PrintRanking(*this, "\n\nMax Min Distance in x Space\n");
  QorMatrix Z;
  if (PrincipalComponents(*this, &Z))
    PrintRanking(Z, "\n\nMax Min Distance in Principal Component Space\n");
  PrintDeviates(*this);
}
