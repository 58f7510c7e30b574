// Substitutions, inversion and the condition number estimate of the triangular matrices. Where
// the upper triangle's operation is the lower one's run in the opposite direction it is written
// once over the stored triangle. Every sum starts at 0 and adds its terms in increasing index
// order; the sum is subtracted from b_i and the difference divided by the diagonal.
#include "matrix/triangular_solve.h"

#include <algorithm>
#include <cmath>

#include "foundation/array_kernels.h"
#include "foundation/machine.h"
#include "foundation/vector_int.h"
#include "foundation/vector_storage.h"

namespace {

template <class T>
void SingularStep(double *x) {
  QorPrintIfEnabled("%sSingular QorMatrix", T::classText);
  *x = 0.0;
}

// x_i = (b_i - sum) / T(i, i), or the singular step.
template <class T>
void Substitute(double diagonal, double sum, double *x) {
  if (diagonal != 0.0)
    *x = (*x - sum) / diagonal;
  else
    SingularStep<T>(x);
}

// T x = b in place by rows: upward from the last nonzero b_k for an upper triangle, downward
// from the first for a lower one, where row i meets only components already solved. Row i of a
// lower triangle takes reach(i) elements left of its diagonal.
template <class T, class Reach>
void SubstituteRows(const T &A, double *x, Reach reach) {
  const auto &triangle = A.Packed();
  const int n = triangle.Order();
  const int step = triangle.upper ? -1 : 1;
  int k = triangle.upper ? n : 1;
  while (k >= 1 && k <= n && x[k] == 0.0) k += step;
  for (int i = k; i >= 1 && i <= n; i += step) {
    const double *row = triangle.Row(i);
    int first = triangle.upper ? i + 1 : i - reach(i);
    int last = triangle.upper ? n : i - 1;
    Substitute<T>(row[i], ArrayDot(last - first + 1, row + first, x + first), &x[i]);
  }
}

// L^T x = b in place: component i takes column i of L below the diagonal, so the components
// run upward. No component is skipped.
void SubstituteColumns(const QorMatrixLeft &L, double *x) {
  const auto &triangle = L.Packed();
  const int n = triangle.Order();
  for (int i = n; i >= 1; --i) {
    double sum = 0.0;
    for (int j = i + 1; j <= n; ++j) sum += triangle.Row(j)[i] * x[j];
    Substitute<QorMatrixLeft>(triangle.Row(i)[i], sum, &x[i]);
  }
}

// R^T x = b in place, the components downward, none skipped. Component i needs the sum over
// j < i of R(j, i) x_j; R is read by rows instead of by columns: once x_j is known, its terms go
// into the sums of the components still to come. Each sum still starts at 0 and receives its
// terms in increasing j, so the results are those of the column-wise sums.
void SubstituteColumns(const QorMatrixRight &R, double *x) {
  const auto &triangle = R.Packed();
  const int n = triangle.Order();
  qor_vector_storage::QorBlock<double> sums;
  if (!sums.AllocateZeroed(n, QorMatrixRight::classText, "TransposeSolve")) return;
  double *pending = sums.From(0);
  for (int j = 1; j <= n; ++j) {
    const double *row = triangle.Row(j);
    Substitute<QorMatrixRight>(row[j], pending[j], &x[j]);
    const double xj = x[j];
    for (int i = j + 1; i <= n; ++i) pending[i] += row[i] * xj;
  }
}

int FullReach(int i) { return i - 1; }

}  // namespace

void Solve(const QorMatrixRight &R, QorVector *bx) {
  if (!qor_triangular::OrderDiffers(R, bx->Size(), "Solve"))
    SubstituteRows(R, bx->Elements(), FullReach);
}

void Solve(const QorMatrixLeft &L, QorVector *bx) {
  if (!qor_triangular::OrderDiffers(L, bx->Size(), "Solve"))
    SubstituteRows(L, bx->Elements(), FullReach);
}

void TransposeSolve(const QorMatrixRight &R, QorVector *bx) {
  if (!qor_triangular::OrderDiffers(R, bx->Size(), "TransposeSolve"))
    SubstituteColumns(R, bx->Elements());
}

void TransposeSolve(const QorMatrixLeft &L, QorVector *bx) {
  if (!qor_triangular::OrderDiffers(L, bx->Size(), "TransposeSolve"))
    SubstituteColumns(L, bx->Elements());
}

void Solve(const QorVectorInt &reach, const QorMatrixLeft &L, QorVector *bx) {
  if (qor_triangular::OrderDiffers(L, bx->Size() == reach.Size() ? bx->Size() : -1, "Solve"))
    return;
  SubstituteRows(L, bx->Elements(), [&](int i) { return std::clamp(reach[i], 0, i - 1); });
}

void Solve(const QorVectorInt &reach, const QorMatrixLeft &L, const QorVector &b, QorVector *x) {
  qor_triangular::SolveCopy(L, b, x, "Solve", [&](QorVector *y) { Solve(reach, L, y); });
}

// Inversion in place

namespace {

// Every nonzero diagonal element becomes its reciprocal; a zero one makes its row that of the
// identity and is printed.
template <class T>
char InvertDiagonal(T *A, const char *message) {
  auto &triangle = A->Packed();
  char result = 1;
  for (int i = 1; i <= triangle.Order(); ++i) {
    double *row = triangle.Row(i);
    if (row[i] != 0.0) {
      row[i] = 1.0 / row[i];
      continue;
    }
    QorPrintIfEnabled("%s", message);
    std::fill(row + triangle.FirstColumn(i), row + triangle.LastColumn(i) + 1, 0.0);
    row[i] = 1.0;
    result = 0;
  }
  return result;
}

}  // namespace

// Rows from the top, each from left to right: X(i, j) = -(sum over l = i .. j-1 of X(i, l)
// R(l, j)) X(j, j), where row i already holds the inverse left of column j and the rows below
// are still R's.
char Inverse(QorMatrixRight *R) {
  char result = InvertDiagonal(R, "\nSingular matrix in QorMatrixRight::Inverse\n");
  const auto &triangle = R->Packed();
  const int n = triangle.Order();
  for (int i = 1; i < n; ++i) {
    double *row = triangle.Row(i);
    for (int j = i + 1; j <= n; ++j) {
      double sum = 0.0;
      for (int l = i; l < j; ++l) sum += row[l] * triangle.Row(l)[j];
      row[j] = -sum * triangle.Row(j)[j];
    }
  }
  return result;
}

// Rows from the top, each from left to right: X(i, j) = -(sum over k = j .. i-1 of L(i, k)
// X(k, j)) X(i, i), where the rows above already hold the inverse and row i right of column j
// is still L's.
char Inverse(QorMatrixLeft *L) {
  char result = InvertDiagonal(L, "\nSingular matrix in QorMatrixLeft::Inverse\n");
  const auto &triangle = L->Packed();
  const int n = triangle.Order();
  for (int i = 2; i <= n; ++i) {
    double *row = triangle.Row(i);
    for (int j = 1; j < i; ++j) {
      double sum = 0.0;
      for (int k = j; k < i; ++k) sum += row[k] * triangle.Row(k)[j];
      row[j] = -sum * row[i];
    }
  }
  return result;
}

// Condition number estimate

namespace {

// x solves T x = b for a right-hand side of +1 and -1 chosen greedily, component by component
// in the order of the substitution, to make x large: each choice weighs the partial sums p of
// the components still to come by the reciprocal absolute diagonal, and a tie takes +1. The
// estimate is NormInfinity times the largest |x_k|.
template <class T>
double ConditionEstimate(const T &A) {
  const auto &triangle = A.Packed();
  const int n = triangle.Order();
  QorVector w(n), p(n), x(n);
  for (int i = 1; i <= n; ++i) {
    double diagonal = triangle.Row(i)[i];
    if (diagonal == 0.0) return QOR_BIG;
    w[i] = 1.0 / std::fabs(diagonal);
  }
  // Column k's other stored elements lie in the rows still to come.
  const int step = triangle.upper ? -1 : 1;
  for (int k = triangle.upper ? n : 1; k >= 1 && k <= n; k += step) {
    int first = triangle.upper ? 1 : k + 1;
    int last = triangle.upper ? k - 1 : n;
    double d = 1.0 / triangle.Row(k)[k];
    double xp = (1.0 - p[k]) * d;
    double xm = (-1.0 - p[k]) * d;
    double sp = std::fabs(xp), sm = std::fabs(xm);
    for (int i = first; i <= last; ++i) {
      double element = triangle.Row(i)[k];
      sp += w[i] * std::fabs(p[i] + element * xp);
      sm += w[i] * std::fabs(p[i] + element * xm);
    }
    x[k] = sm > sp ? xm : xp;
    for (int i = first; i <= last; ++i) p[i] += triangle.Row(i)[k] * x[k];
  }
  return A.NormInfinity() * x.MaxAbs();
}

}  // namespace

double QorMatrixRight::ConditionNumber() const { return ConditionEstimate(*this); }

double QorMatrixLeft::ConditionNumber() const { return ConditionEstimate(*this); }
