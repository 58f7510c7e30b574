#include "factorization/factorized_gauss.h"

#include <cmath>
#include <new>
#include <utility>

#include "foundation/array_kernels.h"
#include "foundation/machine.h"
#include "foundation/messages.h"
#include "foundation/program_profile.h"
#include "matrix/matrix_sparse.h"

namespace {

const char *const classText = "QorFactorized class\n";

// Below this many element updates (some tens of microseconds) a parallel region costs about
// as much as it saves; the split never changes results, so the cut-off only moves time.
constexpr long long parallelStepWork = 100000;

// y[j] -= m x[j], element after element. There is no reduction, so vector lanes perform exactly
// the scalar operations.
inline void SubtractMultiple(int count, double m, const double *__restrict x,
                             double *__restrict y) {
#pragma omp simd
  for (int j = 0; j < count; ++j) y[j] -= m * x[j];
}

// s_i = 1 / largest |a_ij| of the original row i; a zero row gets 1 / QOR_BIG.
void RowScaleFactors(int n, double *const *a, double *s) {
  for (int i = 1; i <= n; ++i) {
    double largest = QorMaxAbs(n, a[i] + 1);
    s[i] = 1.0 / (largest == 0.0 ? QOR_BIG : largest);
  }
}

// x_i -= sum over j > i of l_ji x_j, for i = n down to 1.
void TransposeLowerBackward(int n, double *const *a, double *x) {
  for (int i = n; i >= 1; --i) {
    double sum = 0.0;
    for (int j = i + 1; j <= n; ++j) sum += a[j][i] * x[j];
    x[i] = x[i] - sum;
  }
}

void UndoExchanges(int n, double *x, const int *pivot) {
  for (int k = n; k >= 1; --k)
    if (pivot[k] != k) std::swap(x[k], x[pivot[k]]);
}

double SumAbs(int n, const double *x) {
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) sum += std::fabs(x[i]);
  return sum;
}

// Crout step 2.1: a_di -= sum over j < i of a_dj u_ji for d = i..n. Column i of U is gathered
// first, so that every sum is an ArrayDot over contiguous memory in the same order.
void CroutColumn(int n, int i, double *const *a, double *u) {
  for (int j = 1; j < i; ++j) u[j] = a[j][i];
  for (int d = i; d <= n; ++d) a[d][i] = a[d][i] - ArrayDot(i - 1, a[d] + 1, u + 1);
}

// The row among i..n with the largest |a_di| / s_d; a later row must be strictly larger.
int CroutPivotRow(int n, int i, double *const *a, const double *s) {
  int h = i;
  double largest = std::fabs(a[i][i]) / s[i];
  for (int d = i + 1; d <= n; ++d) {
    double value = std::fabs(a[d][i]) / s[d];
    if (value > largest) {
      largest = value;
      h = d;
    }
  }
  return h;
}

// Crout step 2.3: a_ij = (a_ij - sum over k < i of a_ik a_kj) / a_ii for j > i. The sums run
// row by row, one accumulator per j in increasing k, as a dot product per j would.
void CroutRow(int n, int i, double *const *a, double *sums) {
  for (int j = i + 1; j <= n; ++j) sums[j] = 0.0;
  for (int k = 1; k < i; ++k) {
    const double m = a[i][k];
    const double *row = a[k];
    for (int j = i + 1; j <= n; ++j) sums[j] += m * row[j];
  }
  for (int j = i + 1; j <= n; ++j) a[i][j] = (a[i][j] - sums[j]) / a[i][i];
}

// From Crout's unit upper factor to the common form with a unit lower one.
void CroutToCommonForm(int n, double *const *a) {
  for (int i = 1; i < n; ++i) {
    if (a[i][i] == 0.0) continue;
    for (int j = i + 1; j <= n; ++j) {
      a[i][j] = a[i][j] * a[i][i];
      a[j][i] = a[j][i] / a[i][i];
    }
  }
}

// Step 2 of the estimate: U^T z = e with each e_k = +1 or -1 chosen for the larger growth.
void GrowingTransposeUpper(int n, double *const *a, double *z, double *p) {
  z[1] = 1.0 / a[1][1];
  for (int j = 2; j <= n; ++j) p[j] = a[1][j] * z[1];
  for (int k = 2; k <= n; ++k) {
    const double *row = a[k];
    const double wPlus = (1.0 - p[k]) / row[k];
    const double wMinus = (-1.0 - p[k]) / row[k];
    double sPlus = std::fabs(wPlus), sMinus = std::fabs(wMinus);
    for (int j = k + 1; j <= n; ++j) {
      sPlus += std::fabs((p[j] + wPlus * row[j]) / a[j][j]);
      sMinus += std::fabs((p[j] + wMinus * row[j]) / a[j][j]);
    }
    const double w = sMinus <= sPlus ? wPlus : wMinus;
    z[k] = w;
    for (int j = k + 1; j <= n; ++j) p[j] += w * row[j];
  }
}

}  // namespace

// Kernels

int GaussBestCandidate(int n, int k, double *const *a, const double *s, double *e) {
  int best = k + 1;
  *e = std::fabs(a[best][k]) * s[best];
  for (int i = k + 2; i <= n; ++i) {
    double value = std::fabs(a[i][k]) * s[i];
    if (value > *e) {
      *e = value;
      best = i;
    }
  }
  return best;
}

void GaussNonzeroSpan(int n, int k, const double *pivotRow, int *f, int *l) {
  *f = n;
  for (int j = k + 1; j <= n; ++j)
    if (pivotRow[j] != 0.0) {
      *f = j;
      break;
    }
  *l = k;
  for (int j = n; j > k; --j)
    if (pivotRow[j] != 0.0) {
      *l = j;
      break;
    }
}

// Each row belongs to one thread, which reads only the pivot row besides it.
void GaussEliminateBelow(int n, int k, double *const *a, int f, int l) {
  const double r = 1.0 / a[k][k];
  const double *pivotRow = a[k];
  auto update = [=](int first, int last) {
    for (int i = first; i <= last; ++i) {
      double *row = a[i];
      if (row[k] == 0.0) continue;
      const double m = row[k] * r;
      row[k] = m;
      SubtractMultiple(l - f + 1, m, pivotRow + f, row + f);
    }
  };
  if (static_cast<long long>(n - k) * (l - f + 2) < parallelStepWork)
    update(k + 1, n);
  else
    QorParallelRows(k + 1, n, update);
}

double QorMaxAbs(int n, const double *v) { return ArrayMaxAbs(n, v); }

char GaussFactorization(int n, double **a, int *pivot, int *sign, QorVectorInt *permutation) {
  ChangeDimensions(n, permutation);
  permutation->FillWithIndices();
  *sign = 1;
  if (n < 1) return 0;
  QorVector scale('*', n);
  // Storage refused (reported): the factor is not valid, which singular at least tells.
  if (scale.Size() != n || permutation->Size() != n) return 1;
  double *s = scale.Elements();
  RowScaleFactors(n, a, s);
  char singular = 0;
  for (int k = 1; k < n; ++k) {
    double e;
    const int best = GaussBestCandidate(n, k, a, s, &e);
    pivot[k] = k;
    if (e == 0.0) {
      // Nothing to eliminate; a zero diagonal element is still a zero pivot.
      if (a[k][k] == 0.0) singular = 1;
      continue;
    }
    // A candidate must beat the current row by more than 1 / 0.9 to be exchanged.
    if (!(0.9 * e <= std::fabs(a[k][k]) * s[k])) {
      std::swap(a[k], a[best]);
      std::swap(s[k], s[best]);
      std::swap((*permutation)[k], (*permutation)[best]);
      *sign = -*sign;
      pivot[k] = best;
    }
    if (a[k][k] == 0.0) {
      singular = 1;
      QorPrintIfEnabled("\nSingular: row = %d", k);
      continue;
    }
    int f, l;
    GaussNonzeroSpan(n, k, a[k], &f, &l);
    GaussEliminateBelow(n, k, a, f, l);
  }
  pivot[n] = n;
  if (a[n][n] == 0.0) singular = 1;
  return singular;
}

char CroutFactorization(int n, double **a, int *pivot, int *sign) {
  *sign = 1;
  if (n < 1) return 0;
  QorVector scale('*', n), column('*', n), sums('*', n);
  if (scale.Size() != n || column.Size() != n || sums.Size() != n) return 1;
  double *s = scale.Elements();
  for (int i = 1; i <= n; ++i) {
    double largest = QorMaxAbs(n, a[i] + 1);
    s[i] = largest == 0.0 ? QOR_BIG : largest;
  }
  char singular = 0;
  for (int i = 1; i <= n; ++i) {
    CroutColumn(n, i, a, column.Elements());
    const int h = CroutPivotRow(n, i, a, s);
    pivot[i] = h;
    if (h != i) {
      std::swap(a[i], a[h]);
      std::swap(s[i], s[h]);
      *sign = -*sign;
    }
    if (a[i][i] == 0.0) {
      singular = 1;
      continue;
    }
    CroutRow(n, i, a, sums.Elements());
  }
  CroutToCommonForm(n, a);
  return singular;
}

void LUSolve(int n, double *const *a, double *x, const int *pivot) {
  for (int i = 1; i <= n; ++i) {
    const int p = pivot[i];
    const double t = x[p];
    x[p] = x[i];
    if (a[i][i] == 0.0) {
      // x[i] still holds the value it had before the exchange.
      QorPrintIfEnabled("\nSingular matrix row %d", i);
      if (x[i] != 0.0) QorPrintIfEnabled(" and incompatible system");
      x[i] = 0.0;
    } else {
      x[i] = t - ArrayDot(i - 1, a[i] + 1, x + 1);
    }
  }
  for (int i = n; i >= 1; --i)
    x[i] = a[i][i] == 0.0 ? 0.0 : (x[i] - ArrayDot(n - i, a[i] + i + 1, x + i + 1)) / a[i][i];
}

void LUTransposeSolve(int n, double *const *a, double *x, const int *pivot) {
  for (int i = 1; i <= n; ++i) {
    if (a[i][i] == 0.0) {
      QorPrintIfEnabled("\nSingular matrix row %d", i);
      x[i] = 0.0;
      continue;
    }
    double sum = 0.0;
    for (int j = 1; j < i; ++j) sum += a[j][i] * x[j];
    x[i] = (x[i] - sum) / a[i][i];
  }
  TransposeLowerBackward(n, a, x);
  UndoExchanges(n, x, pivot);
}

double ConditionEstimate(int n, double *const *a, const int *pivot) {
  for (int i = 1; i <= n; ++i)
    if (a[i][i] == 0.0) return QOR_BIG;
  if (n < 1) return QOR_BIG;
  QorVector y('*', n), p(n);
  if (y.Size() != n || p.Size() != n) return QOR_BIG;
  double *x = y.Elements();
  GrowingTransposeUpper(n, a, x, p.Elements());
  TransposeLowerBackward(n, a, x);
  UndoExchanges(n, x, pivot);
  const double s = SumAbs(n, x);
  if (s == 0.0) return QOR_BIG;
  LUSolve(n, a, x, pivot);
  return SumAbs(n, x) / s;
}

// QorFactorizedPLR

QorFactorizedPLR::~QorFactorizedPLR() { delete[] pivot; }

bool QorFactorizedPLR::SpecificInitialize() {
  if (rows != columns) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "SpecificInitialize");
    return false;
  }
  // A previous attempt whose factor could not be made may have left one.
  delete[] pivot;
  pivot = new (std::nothrow) int[static_cast<size_t>(rows) + 1];
  if (pivot == nullptr) {
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, "SpecificInitialize");
    return false;
  }
  pivot[0] = 0;
  return true;
}

void QorFactorizedPLR::SpecificDeinitialize() {
  delete[] pivot;
  pivot = nullptr;
  permutationSign = 0;
}

void QorFactorizedPLR::SolveColumns(QorMatrix *BX, bool transposed) {
  QorVector w('*', rows);
  if (w.Size() != rows) return;
  double *x = w.Elements();
  for (int j = 1; j <= BX->Columns(); ++j) {
    for (int i = 1; i <= rows; ++i) x[i] = (*BX)[i][j];
    if (transposed)
      LUTransposeSolve(rows, factor, x, pivot);
    else
      LUSolve(rows, factor, x, pivot);
    for (int i = 1; i <= rows; ++i) (*BX)[i][j] = x[i];
  }
}

void QorFactorizedPLR::Solution(QorMatrix *BX) { SolveColumns(BX, false); }

void QorFactorizedPLR::Solution(const QorMatrix &B, QorMatrix *X) {
  *X = B;
  if (X->Rows() == rows) SolveColumns(X, false);
}

void QorFactorizedPLR::Solution(QorVector *bx) { LUSolve(rows, factor, bx->Elements(), pivot); }

void QorFactorizedPLR::Solution(const QorVector &b, QorVector *x) {
  *x = b;
  if (x->Size() == rows) LUSolve(rows, factor, x->Elements(), pivot);
}

void QorFactorizedPLR::TransposeSolution(QorMatrix *BX) { SolveColumns(BX, true); }

void QorFactorizedPLR::TransposeSolution(const QorMatrix &B, QorMatrix *X) {
  *X = B;
  if (X->Rows() == rows) SolveColumns(X, true);
}

void QorFactorizedPLR::TransposeSolution(QorVector *bx) {
  LUTransposeSolve(rows, factor, bx->Elements(), pivot);
}

void QorFactorizedPLR::TransposeSolution(const QorVector &b, QorVector *x) {
  *x = b;
  if (x->Size() == rows) LUTransposeSolve(rows, factor, x->Elements(), pivot);
}

double QorFactorizedPLR::FactorConditionNumber() {
  if (norm == 0.0 || singular) return QOR_BIG;
  const double c = ConditionEstimate(rows, factor, pivot);
  return c == QOR_BIG ? QOR_BIG : c * norm;
}

double QorFactorizedPLR::FactorDeterminant() {
  double product = 1.0;
  for (int i = 1; i <= rows; ++i) product *= factor[i][i];
  return permutationSign * product;
}

void QorFactorizedPLR::GetLinearlyDependentRows(QorVectorInt *rowList) {
  if (!factored) return;
  QorVectorInt w('*', rows);
  if (w.Size() != rows) return;
  w.FillWithIndices();
  *rowList = w;
  for (int k = 1; k <= rows; ++k) {
    std::swap(w[pivot[k]], w[k]);
    if (factor[k][k] == 0.0) w[k] = 0;
  }
  for (int k = 1; k <= rows; ++k) rowList->DeleteValueInSorted(w[k]);
}

// QorFactorizedGauss and QorFactorizedCrout

void QorFactorizedGauss::Factorization() {
  singular = GaussFactorization(rows, factor, pivot, &permutationSign, &permutation);
}

// Sparse ordering for large systems

void QorFactorizedGauss::PlaceInSparseOrder() {
  denseOrdering = 1;
  if (matrix == nullptr) return;
  long long count = 0;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) count += matrix[i][j] != 0.0;
  // Counted before the copy: a dense matrix is solved as it is without building one.
  if (count > 0.1 * rows * columns) return;
  QorMatrixSparse S(rows, columns);
  // Each row filled from its last column, so that every element goes in at the head.
  for (int i = 1; i <= rows; ++i)
    for (int j = columns; j >= 1; --j)
      if (matrix[i][j] != 0.0) S(i, j) = matrix[i][j];
  QorMatrix ordered;
  S.GetOrderedQorMatrix(&ordered, &rowOrder, &columnOrder);
  if (ordered.Rows() != rows) return;
  InvertPermutation(&columnOrder);
  ReplaceQorMatrixWithQorFactorized(&ordered, this);
  denseOrdering = 0;
}

void QorFactorizedGauss::SolveWithSparseOrdering(QorVector *bx) {
  if (bx->Size() != rows) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction,
                   "SolveWithSparseOrdering");
    return;
  }
  if (rows < 100) {
    Solve(this, bx);
    return;
  }
  if (!factored) PlaceInSparseOrder();
  if (denseOrdering || rowOrder.Size() != rows) {
    Solve(this, bx);
    return;
  }
  Reorder(bx, rowOrder);
  Solve(this, bx);
  Reorder(bx, columnOrder);
}

QorFactorizedGauss &QorFactorizedGauss::operator=(const QorMatrix &A) {
  SetQorMatrix(A);
  return *this;
}

QorFactorizedGauss &QorFactorizedGauss::operator=(const QorFactorized &F) {
  QorFatalError("\n%sAn assignment is being used %s\n with QorFactorized N. %d", classText, "",
                F.GetObjectNumber());
  return *this;
}

QorFactorizedGauss &QorFactorizedGauss::operator=(const QorFactorizedGauss &F) {
  return *this = static_cast<const QorFactorized &>(F);
}

void QorFactorizedCrout::Factorization() {
  singular = CroutFactorization(rows, factor, pivot, &permutationSign);
}

QorFactorizedCrout &QorFactorizedCrout::operator=(const QorMatrix &A) {
  SetQorMatrix(A);
  return *this;
}

QorFactorizedCrout &QorFactorizedCrout::operator=(const QorFactorized &F) {
  QorFatalError("\n%sAn assignment is used %s\n con QorFactorized N. %d", classText, "",
                F.GetObjectNumber());
  return *this;
}

QorFactorizedCrout &QorFactorizedCrout::operator=(const QorFactorizedCrout &F) {
  return *this = static_cast<const QorFactorized &>(F);
}
