/*
 * Holds a symmetric matrix as a dense diagonal and three parallel lists (entryRows, entryColumns,
 * values) of strictly lower entries, checked once in operator() and taken over by exchange.
 * Product, the difference estimates, the band and envelope queries, the orderings, Reorder and the
 * solvers all index through these lists without further checks. CentralGradientAndHessian
 * overwrites diagonal and values in place, so the matrix becomes the Hessian estimate on its fixed
 * pattern. The two solvers share PrepareSolve, SolveApart and Residual; the preconditioned one
 * builds a band matrix from GetDiagonal and solves with it at every step.
 */
#include "sparse/matrix_sparse_symmetric_locked.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "factorization/factorized_symmetric_band.h"
#include "foundation/array_kernels.h"
#include "foundation/vector_array.h"
#include "foundation/vector_results.h"

using namespace qor_vector_results;

namespace {

const char *const classText = "class QorMatrixSparseSymmetricLocked\n";

void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(classText, message, kind, operation);
}

// The step of variable i is a |x_i| + 1e-4, a depending on the estimate.
constexpr double forwardStep = 1e-7;
constexpr double centralStep = 6.82849938146951e-6;

// With a = 1e-7 and x = 2 the step is 2e-7 + 1e-4 = 1.002e-4; the 1e-4 keeps the step nonzero at x
// = 0.
double Step(double a, double x) { return a * std::fabs(x) + 1e-4; }

}  // namespace

QorMatrixSparseSymmetricLocked::QorMatrixSparseSymmetricLocked()
    : objectNumber(NewObjectNumber()) {}

QorMatrixSparseSymmetricLocked::QorMatrixSparseSymmetricLocked(QorVector *diagonal,
                                                               QorVectorInt *rows,
                                                               QorVectorInt *columns,
                                                               QorVector *values)
    : QorMatrixSparseSymmetricLocked() {
  (*this)(diagonal, rows, columns, values);
}

QorMatrixSparseSymmetricLocked::~QorMatrixSparseSymmetricLocked() { CountDestroyedObject(); }

void QorMatrixSparseSymmetricLocked::operator()(QorVector *diagonal, QorVectorInt *rows,
                                                QorVectorInt *columns, QorVector *values) {
  // The order comes from the diagonal's size.
  const int n = diagonal->Size(), m = rows->Size();
  if (columns->Size() != m || values->Size() != m) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "operator()");
    return;
  }
  // The operations index by the entries without checks: they are checked once here.
  for (int k = 1; k <= m; ++k) {
    const int r = (*rows)[k], c = (*columns)[k];
    // c >= r refuses diagonal positions too, since the diagonal is kept apart; so every entry has
    // r >= 2.
    if (c < 1 || c >= r || r > n) {
      Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "operator()");
      return;
    }
  }
  // The caller's vectors receive the storage the matrix held before.
  ExchangeStorage(diagonal, &this->diagonal);
  ExchangeStorage(rows, &entryRows);
  ExchangeStorage(columns, &entryColumns);
  ExchangeStorage(values, &this->values);
  this->rows = this->columns = n;
  entries = m;
}

// The difference work vectors, the gradient and the object numbers stay with each object.
void ExchangeStorage(QorMatrixSparseSymmetricLocked *A, QorMatrixSparseSymmetricLocked *B) {
  ExchangeStorage(&A->diagonal, &B->diagonal);
  ExchangeStorage(&A->values, &B->values);
  ExchangeStorage(&A->entryRows, &B->entryRows);
  ExchangeStorage(&A->entryColumns, &B->entryColumns);
  std::swap(A->rows, B->rows);
  std::swap(A->columns, B->columns);
  std::swap(A->entries, B->entries);
  std::swap(A->maxIterations, B->maxIterations);
  std::swap(A->tolerance, B->tolerance);
}

bool QorMatrixSparseSymmetricLocked::Fits(const QorVector &x, const char *kind,
                                          const char *operation) const {
  if (x.Size() == columns) return true;
  Report(QOR_DIMENSION_CHECK_FAILURE, kind, operation);
  return false;
}

void Product(const QorMatrixSparseSymmetricLocked &A, const QorVector &x, QorVector *y) {
  if (!A.Fits(x, qorKindOperator, "Product")) return;
  IntoResult(SameObject(x, *y), y, [&](QorVector *result) {
    if (!ResizedTo(A.rows, result, 0)) return;
    const double *xs = x.Elements(), *d = A.diagonal.Elements(), *v = A.values.Elements();
    const int *r = A.entryRows.Elements(), *c = A.entryColumns.Elements();
    double *ys = result->Elements();
    // Every y element is set here, then each entry (r, c) of value v adds v x[c] to y[r] and v
    // x[r] to y[c].
    for (int i = 1; i <= A.rows; ++i) ys[i] = d[i] * xs[i];
    for (int k = 1; k <= A.entries; ++k) {
      ys[r[k]] += v[k] * xs[c[k]];
      ys[c[k]] += v[k] * xs[r[k]];
    }
  });
}

QorVector operator*(const QorMatrixSparseSymmetricLocked &A, const QorVector &x) {
  return Temporary([&](QorVector *y) { Product(A, x, y); });
}

void QorMatrixSparseSymmetricLocked::ForwardGradient(const QorVector &x, double fx, Function f) {
  if (!Fits(x, qorKindFunction, "ForwardGradient")) return;
  forwardValue = fx;
  forwardFunction = f;
  // movingPoint differs from x in one coordinate at a time and is restored after each evaluation,
  // so n evaluations of f give the gradient.
  movingPoint = x;
  if (!ResizedTo(rows, &gradient)) return;
  for (int i = 1; i <= rows; ++i) {
    const double h = Step(forwardStep, x[i]);
    movingPoint[i] = x[i] + h;
    gradient[i] = (f(movingPoint) - fx) / h;
    movingPoint[i] = x[i];
  }
}

void QorMatrixSparseSymmetricLocked::CentralGradientAndHessian(const QorVector &x, double fx,
                                                               Function f) {
  if (!Fits(x, qorKindFunction, "CentralGradientAndHessian")) return;
  const int n = rows;
  if (!ResizedTo(n, &steps) || !ResizedTo(n, &plusValues) || !ResizedTo(n, &minusValues) ||
      !ResizedTo(n, &gradient) || !ResizedTo(entries, &pairValues))
    return;
  point = x;
  movingPoint = x;
  for (int i = 1; i <= n; ++i) {
    const double h = steps[i] = Step(centralStep, point[i]);
    movingPoint[i] = point[i] + h;
    // Kept for the mixed differences of the second loop.
    const double fPlus = plusValues[i] = f(movingPoint);
    movingPoint[i] = point[i] - h;
    const double fMinus = minusValues[i] = f(movingPoint);
    movingPoint[i] = point[i];
    gradient[i] = (fPlus - fMinus) / (2 * h);
    // Second central difference: (f(x + h) + f(x - h) - 2 f(x)) / h^2.
    diagonal[i] = (fPlus + fMinus - 2 * fx) / (h * h);
  }
  for (int k = 1; k <= entries; ++k) {
    const int r = entryRows[k], c = entryColumns[k];
    movingPoint[r] = point[r] + steps[r];
    movingPoint[c] = point[c] + steps[c];
    const double fBoth = pairValues[k] = f(movingPoint);
    movingPoint[r] = point[r];
    movingPoint[c] = point[c];
    // Mixed difference (f(x + hr er + hc ec) - f(x + hr er) - f(x + hc ec) + f(x)) / (hr hc),
    // reusing plusValues so each entry costs one evaluation.
    values[k] = (fBoth + fx - plusValues[r] - plusValues[c]) / (steps[c] * steps[r]);
  }
}

void QorMatrixSparseSymmetricLocked::GetGradient(QorVector *g) const { *g = gradient; }

void QorMatrixSparseSymmetricLocked::GetDiagonal(int k, QorVector *v) const {
  k = std::abs(k);
  // A diagonal |k| >= n would have no elements.
  if (k >= rows) {
    QorFatalError("%s%sGetDiagonal", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return;
  }
  if (k == 0) {
    *v = diagonal;
    return;
  }
  // v starts as n - k zeros; order 4 with k = 1 gives 3 elements, and an entry (3, 2) lands in
  // v[2].
  if (!ResizedTo(rows - k, v, 0)) return;
  for (int e = 1; e <= entries; ++e)
    if (entryRows[e] == entryColumns[e] + k) (*v)[entryColumns[e]] = values[e];
}

int QorMatrixSparseSymmetricLocked::CountInsideBand(int k) const {
  int count = 0;
  for (int e = 1; e <= entries; ++e)
    if (entryColumns[e] >= entryRows[e] - k) ++count;
  return count;
}

void QorMatrixSparseSymmetricLocked::LowerEnvelope(QorVectorInt *env) const {
  const int n = rows;
  if (!ResizedTo(n, env)) return;
  *env = n;
  for (int e = 1; e <= entries; ++e) {
    int &smallest = (*env)[entryRows[e]];
    smallest = std::min(smallest, entryColumns[e]);
  }
  // Row 1 can hold no entry.
  if (n >= 1) (*env)[1] = 0;
  // Row 5 with columns 2 and 4 gives 5 - 2 = 3; a row still at the sentinel gives 0.
  for (int i = 2; i <= n; ++i) (*env)[i] = (*env)[i] == n ? 0 : i - (*env)[i];
}

namespace {

// The rows of the pattern's graph: the node itself and one element for each entry naming it.
QorVectorInt RowSizes(int n, const QorVectorInt &entryRows, const QorVectorInt &entryColumns) {
  QorVectorInt sizes(n);
  // Each node counts itself, so a size is its degree plus 1.
  sizes = 1;
  for (int k = 1; k <= entryRows.Size(); ++k) {
    ++sizes[entryRows[k]];
    ++sizes[entryColumns[k]];
  }
  return sizes;
}

// The unnumbered node with the fewest row elements, the lowest index on ties.
int LeastDegreeUnnumbered(const QorVectorInt &sizes, const std::vector<char> &numbered) {
  // Returns 0 when every node is numbered; the caller asks only while some remain.
  int best = 0;
  for (int i = 1; i <= sizes.Size(); ++i)
    if (!numbered[i] && (best == 0 || sizes[i] < sizes[best])) best = i;
  return best;
}

}  // namespace

// Numbering a node is marked in an array rather than kept in a sorted list: the order is the
// same, and the cost stays linear in the entries.
void QorMatrixSparseSymmetricLocked::CuthillMcKeeOrdering(QorVectorInt *order) const {
  const int n = rows;
  const QorVectorInt sizes = RowSizes(n, entryRows, entryColumns);
  // Row i: i itself, then its neighbours in the order the entries name them.
  QorVectorIntArray graph(n, sizes);
  // Slot 1 of each row already holds the node itself.
  std::vector<int> filled(static_cast<size_t>(n) + 1, 1);
  for (int i = 1; i <= n; ++i) graph[i][1] = i;
  for (int k = 1; k <= entries; ++k) {
    const int r = entryRows[k], c = entryColumns[k];
    graph[r][++filled[r]] = c;
    graph[c][++filled[c]] = r;
  }
  if (!ResizedTo(n, order, 0)) return;
  std::vector<char> numbered(static_cast<size_t>(n) + 1, 0);
  int count = 0;
  // Each pass numbers one connected part from its least-degree node, so a disconnected pattern is
  // still fully numbered.
  while (count < n) {
    const int start = LeastDegreeUnnumbered(sizes, numbered);
    (*order)[++count] = start;
    numbered[start] = 1;
    // Breadth-first by levels: [levelBegin, levelEnd] is the current level in order, nodes found
    // are appended, and the loop ends when a level adds none.
    for (int levelBegin = count, levelEnd = count; levelBegin <= levelEnd;) {
      for (int at = levelBegin; at <= levelEnd; ++at) {
        const QorVectorInt &row = graph[(*order)[at]];
        for (int j = 1; j <= row.Size(); ++j)
          if (!numbered[row[j]]) {
            numbered[row[j]] = 1;
            (*order)[++count] = row[j];
          }
      }
      levelBegin = levelEnd + 1;
      levelEnd = count;
    }
  }
}

void QorMatrixSparseSymmetricLocked::ReverseCuthillMcKeeOrdering(QorVectorInt *order) const {
  CuthillMcKeeOrdering(order);
  Reverse(order);
}

void QorMatrixSparseSymmetricLocked::Reorder(const QorVectorInt &order) {
  const int n = rows;
  if (order.Size() != n) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Reorder");
    return;
  }
  // The duplicate test relies on inverse starting at 0; nothing changes until every entry of order
  // has passed.
  QorVectorInt inverse(n);
  for (int i = 1; i <= n; ++i) {
    const int node = order[i];
    if (node < 1 || node > n || inverse[node] != 0) {
      Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "Reorder");
      return;
    }
    inverse[node] = i;
  }
  ::Reorder(&diagonal, order);
  for (int k = 1; k <= entries; ++k) {
    const int r = inverse[entryRows[k]], c = inverse[entryColumns[k]];
    // Renumbering can swap which index is larger, so max and min put the entry back in the lower
    // triangle: order (3, 1, 2) maps old entry (3, 1) to new (2, 1).
    entryRows[k] = std::max(r, c);
    entryColumns[k] = std::min(r, c);
  }
}

namespace {

// What both solvers share: the iteration limit and tolerance the matrix sets (or their
// defaults), x of the order, the history cleared to the limit.
struct SolveSettings {
  int limit;
  double tolerance;
};

bool PrepareSolve(const QorMatrixSparseSymmetricLocked &A, const QorVector &b, QorVector *x,
                  QorVector *history, const char *operation, SolveSettings *settings) {
  const int n = A.Rows();
  if (b.Size() != n) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
    return false;
  }
  settings->limit = A.MaxIterations() > 0 ? A.MaxIterations() : n;
  settings->tolerance = A.Tolerance() > 0 ? A.Tolerance() : 1e-15;
  if (x->Size() != n && !ResizedTo(n, x, 0)) return false;
  // history is resized to the limit and zero-filled, so its unwritten tail stays 0.
  return history == nullptr || ResizedTo(settings->limit, history, 0);
}

// solve(b, x), with x a copy of b apart when both are one object, exchanged into x afterwards.
template <class Solve>
int SolveApart(const QorVector &b, QorVector *x, Solve solve) {
  if (!SameObject(b, *x)) return solve(b, x);
  // solution starts as a copy of x, which is also b, while b itself stays intact during the solve.
  QorVector solution(*x);
  const int status = solve(b, &solution);
  ExchangeStorage(&solution, x);
  return status;
}

// r = b - A x.
void Residual(const QorMatrixSparseSymmetricLocked &A, const QorVector &b, const QorVector &x,
              QorVector *r) {
  Product(A, x, r);
  ArrayDifferenceInSecond(A.Rows(), b.FirstElementAddress(), r->FirstElementAddress());
}

bool PositiveCurvature(double pq) {
  if (pq > 0) return true;  // also false on NaN
  QorShowWarning("Non positive definite matrix");
  return false;
}

}  // namespace

int ConjugateGradient(const QorMatrixSparseSymmetricLocked &A, const QorVector &b, QorVector *x,
                      QorVector *history) {
  return SolveApart(b, x, [&](const QorVector &rhs, QorVector *x) {
    SolveSettings settings;
    if (!PrepareSolve(A, rhs, x, history, "ConjugateGradient", &settings)) return -1;
    const int n = A.Rows();
    QorVector r(n), q(n);
    Residual(A, rhs, *x, &r);
    QorVector p(r);
    double *rs = r.FirstElementAddress(), *ps = p.FirstElementAddress();
    double *qs = q.FirstElementAddress(), *xs = x->FirstElementAddress();
    double rr = ArrayDot(n, rs, rs);
    for (int i = 1; i <= settings.limit; ++i) {
      // r.r is recorded before the test, so an x that already solves the system returns 1.
      if (history != nullptr) (*history)[i] = rr;
      // The tolerance bounds r.r itself, an absolute squared norm.
      if (std::fabs(rr) < settings.tolerance) return i;
      Product(A, p, &q);
      const double pq = ArrayDot(n, ps, qs);
      if (!PositiveCurvature(pq)) return -1;
      const double alpha = rr / pq;
      ArrayAddScaled(n, xs, alpha, ps, xs);
      // r + (-alpha) q rounds exactly as r - alpha q.
      ArrayAddScaled(n, rs, -alpha, qs, rs);
      const double rrNext = ArrayDot(n, rs, rs);
      // p = r + (rNext.rNext / r.r) p for the next iteration.
      ArrayAddScaled(n, rs, rrNext / rr, ps, ps);
      rr = rrNext;
    }
    // 0 tells that the limit came first.
    return 0;
  });
}

int PreconditionedConjugateGradient(const QorMatrixSparseSymmetricLocked &A, int m,
                                    const QorVector &b, QorVector *x, QorVector *history) {
  const int n = A.Rows();
  // Checked before SolveApart because the band is built from A before any iteration.
  if (m < 0 || m >= n) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction,
                   "PreconditionedConjugateGradient");
    return -1;
  }
  return SolveApart(b, x, [&](const QorVector &rhs, QorVector *x) {
    SolveSettings settings;
    if (!PrepareSolve(A, rhs, x, history, "PreconditionedConjugateGradient", &settings)) return -1;
    // Square band of half-width m, filled with diagonals 0 through m of A.
    QorFactorizedSymmetricBand M(n, n, m);
    QorVector band;
    for (int k = 0; k <= m; ++k) {
      A.GetDiagonal(k, &band);
      M.SetDiagonal(k, band);
    }
    QorVector r(n), z(n), q(n);
    Residual(A, rhs, *x, &r);
    Solve(&M, r, &z);  // factors M in place
    QorVector p(z);
    double *rs = r.FirstElementAddress(), *ps = p.FirstElementAddress();
    double *qs = q.FirstElementAddress(), *xs = x->FirstElementAddress();
    for (int i = 1; i <= settings.limit; ++i) {
      const double *zs = z.FirstElementAddress();
      // r.r serves only the stop test and history; rho = r.z drives the steps.
      const double rr = ArrayDot(n, rs, rs);
      if (history != nullptr) (*history)[i] = rr;
      if (std::fabs(rr) < settings.tolerance) return i;
      Product(A, p, &q);
      const double pq = ArrayDot(n, ps, qs);
      if (!PositiveCurvature(pq)) return -1;
      const double rho = ArrayDot(n, rs, zs);
      if (std::fabs(rho) < settings.tolerance) return i;
      const double alpha = rho / pq;
      ArrayAddScaled(n, xs, alpha, ps, xs);
      ArrayAddScaled(n, rs, -alpha, qs, rs);
      Solve(&M, r, &z);
      zs = z.FirstElementAddress();
      // p = z + (rNew.zNew / rho) p, with z = M^-1 r just solved.
      ArrayAddScaled(n, zs, ArrayDot(n, rs, zs) / rho, ps, ps);
    }
    return 0;
  });
}

// Prints the diagonal as (i, i) lines, then the entries in list order.
void QorMatrixSparseSymmetricLocked::QorPrint() {
  QorPrintMessage("\nQorMatrixSparseSymmetricLocked No.%d", objectNumber);
  QorPrintMessage("\nrows %d columns %d\n", rows, columns);
  for (int i = 1; i <= rows; ++i) QorPrintMessage("\n%5d %5d    %22.14e", i, i, diagonal[i]);
  for (int k = 1; k <= entries; ++k)
    QorPrintMessage("\n%5d %5d    %22.14e", entryRows[k], entryColumns[k], values[k]);
}
