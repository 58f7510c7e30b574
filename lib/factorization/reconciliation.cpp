#include "factorization/reconciliation.h"

#include <cmath>
#include <cstring>

#include "foundation/messages.h"
#include "foundation/vector_results.h"
#include "matrix/row_table.h"

namespace {

const char *const classText = "QorFactorized class\n";

void Report(QorMessage message, const char *operation) {
  QorReportError(classText, message, qorKindFunction, operation);
}

}  // namespace

// QorMatrixSparseLockedByRows

QorMatrixSparseLockedByRows::QorMatrixSparseLockedByRows(int rows, int columns,
                                                         const QorVectorInt &rowCounts,
                                                         const QorVectorInt &columnIndices,
                                                         const QorVector &values) {
  bool fits = rows > 0 && columns > 0 && rowCounts.Size() == rows &&
              columnIndices.Size() == values.Size() && rowCounts.Min() >= 0 &&
              rowCounts.SumOfElements() == values.Size();
  for (int p = 1; fits && p <= columnIndices.Size(); ++p)
    fits = columnIndices[p] >= 1 && columnIndices[p] <= columns;
  if (!fits) {
    QorReportError("QorMatrixSparseLockedByRows class\n", QOR_DIMENSION_CHECK_FAILURE,
                   qorKindConstructor, "QorMatrixSparseLockedByRows");
    return;
  }
  rows_ = rows;
  columns_ = columns;
  rowCounts_ = rowCounts;
  columnIndices_ = columnIndices;
  values_ = values;
  rowStarts_ = QorVectorInt(rows);
  int start = 1;
  for (int i = 1; i <= rows; ++i) {
    rowStarts_[i] = start;
    start += rowCounts[i];
  }
}

// The updated system

bool QorFactorizedLQ::SystemStarted(const char *operation) const {
  if (systemStarted) return true;
  QorFatalError("%s%s%s: You must use StartingSystem", classText, qorKindFunction, operation);
  return false;
}

// Room for `variables` equations of `variables` values, zeroed; the first `equations` are the
// system. The factor has no matrix: it is factored and the matrix destroyed.
bool QorFactorizedLQ::StartStorage(int equations, int variables) {
  if (equations < 1 || equations > variables) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "StartingSystem");
    return false;
  }
  MakeEmpty(this);
  double **table = qor_row_table::New(variables, variables, classText, "StartingSystem");
  if (table == nullptr) return false;
  std::memset(table[0], 0, (static_cast<size_t>(variables) * variables + 1) * sizeof(double));
  factor = table;
  rows = columns = variables;
  size = rows * columns + 1;
  factored = 1;
  matrixState = destroyed;
  ChangeDimensions(equations, &rowNorms);
  if (!SpecificInitialize() || rowNorms.Size() != equations) {
    MakeEmpty(this);
    return false;
  }
  norm = 1.0;
  systemStarted = 1;
  startRows = rows = equations;
  size = rows * columns + 1;
  return true;
}

void QorFactorizedLQ::StartingSystem(const QorMatrix &M) {
  if (!StartStorage(M.Rows(), M.Columns())) return;
  std::memcpy(factor[1] + 1, M.FirstElementAddress(),
              static_cast<size_t>(rows) * columns * sizeof(double));
  singular =
      LQFactorization(rows, columns, factor, diagonal.Elements(), precision, rowNorms.Elements());
}

void QorFactorizedLQ::StartingSystem(const QorMatrixSparseLockedByRows &M) {
  if (!StartStorage(M.Rows(), M.Columns())) return;
  for (int i = 1; i <= rows; ++i)
    for (int p = M.RowStart(i); p < M.RowStart(i) + M.RowCount(i); ++p)
      factor[i][M.Column(p)] = M.Value(p);
  singular =
      LQFactorization(rows, columns, factor, diagonal.Elements(), precision, rowNorms.Elements());
}

char QorFactorizedLQ::SolveSystem(QorVector *bx) {
  if (!SystemStarted("SolveSystem")) return 0;
  if (bx->Size() != rows) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "SolveSystem");
    return 0;
  }
  rightHandSide = *bx;
  QorVector x(columns);
  if (x.Size() != columns || rightHandSide.Size() != rows) return 0;
  LQSolution(rows, columns, factor, diagonal.Elements(), rightHandSide.Elements(), x.Elements());
  ExchangeStorage(bx, &x);
  return singular;
}

// The row meets the reflections of the independent equations at their pivot positions, so that
// a system started with dependent equations grows as the factorization would have grown it.
char QorFactorizedLQ::AddRow(QorVector *row, QorVector *bx) {
  if (!SystemStarted("AddRow")) return 1;
  const int rank = Rank();
  if (row->Size() != columns || rows == columns || rank == columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "AddRow");
    return 1;
  }
  double *v = row->Elements();
  ReflectForward(v);
  double d = 0.0;
  Householder(rank + 1, columns, v, &d);
  if (std::fabs(d) < precision) return 1;
  ++rows;
  size = rows * columns + 1;
  std::memcpy(factor[rows] + 1, v + 1, static_cast<size_t>(columns) * sizeof(double));
  diagonal[rows] = d;
  SolveSystem(bx);
  return 0;
}

void QorFactorizedLQ::DeleteLastRow() {
  if (!SystemStarted("DeleteLastRow")) return;
  if (rows > startRows) --rows;
  size = rows * columns + 1;
}

void QorFactorizedLQ::ResetSystem() {
  if (!SystemStarted("ResetSystem")) return;
  rows = startRows;
  size = rows * columns + 1;
}

// Reconciliation

namespace {

// The size test of the reconciliation functions, reported with the text they have always used,
// then the checks of the inputs against the matrix.
bool ReconciliationRefused(const QorMatrix &A, const QorVector &b, const QorVectorInt &J,
                           const QorVector &xm, const char *function) {
  const int m = A.Rows(), n = A.Columns(), k = J.Size();
  if (n < m || n < k || k < n - m) {
    QorFatalError("%s%s%s", errorMessages[QOR_NO_ROOM_IN_HEAP], qorKindFunction, function);
    return true;
  }
  bool fits = m > 0 && b.Size() == m && xm.Size() == k;
  for (int i = 1; fits && i <= k; ++i) fits = J[i] >= 1 && J[i] <= n;
  if (fits) return false;
  QorFatalError("%s%s%s", errorMessages[QOR_DIMENSION_CHECK_FAILURE], qorKindFunction, function);
  return true;
}

// The value of x as a returned temporary; x is left empty.
QorVector Temporary(QorVector *x) {
  return qor_vector_results::Temporary([&](QorVector *r) { ExchangeStorage(r, x); });
}

// t = x0 + N z with z the least-squares solution of B z = v, where row i of B is row J_i of N
// and v_i = xm_i - x0_(J_i), both times weights_i when there are weights; z is left in v.
QorVector NearestInNullSpace(const QorMatrix &N, const QorVector &x0, const QorVectorInt &J,
                             const QorVector *weights, QorVector *v) {
  QorVector t(x0);
  const int k = J.Size();
  if (N.Columns() == 0) return t;
  QorMatrix B(k, N.Columns());
  for (int i = 1; i <= k; ++i) {
    const double w = weights ? (*weights)[i] : 1.0;
    for (int j = 1; j <= N.Columns(); ++j) B[i][j] = weights ? w * N[J[i]][j] : N[J[i]][j];
    (*v)[i] = weights ? ((*v)[i] - x0[J[i]]) * w : (*v)[i] - x0[J[i]];
  }
  QorFactorizedQR F;
  ReplaceQorMatrixWithQorFactorized(&B, &F);
  Solve(&F, v);
  if (v->Size() != N.Columns()) return t;
  QorVector step;
  Product(N, *v, &step);
  t += step;
  return t;
}

// The active-set search of the bounded reconciliation: bound equations x_i = xMin_i or
// -x_i = -xMax_i are put before the m0 equations of A x = b while the nearest point breaks a
// bound, and taken out again when their multiplier says the bound pushes the wrong way.
class BoundedReconciliation {
 public:
  BoundedReconciliation(QorMatrix *A, QorVector *b, const QorVectorInt &J, const QorVector &xm,
                        const QorVector *weights, QorVector *xMin, QorVector *xMax)
      : J_(J), xm_(xm), weights_(weights), n_(A->Columns()), m0_(A->Rows()) {
    ExchangeStorage(&E_, A);
    ExchangeStorage(&l_, b);
    ExchangeStorage(&xMin_, xMin);
    ExchangeStorage(&xMax_, xMax);
  }

  QorVector Run(const char *function) {
    bool removed = false;
    for (int pass = 1; pass <= 10 * (n_ + 1); ++pass) {
      QorFactorizedLQ F(E_);
      QorVector t = Nearest(&F);
      const int w = E_.Rows();
      // With as many equations as variables t is fixed; it is the answer only within the bounds.
      if (w > m0_) {
        removed = Release(&F, t);
        if (removed) continue;
        if (w == n_ && WithinBounds(t)) return Temporary(&t);
      } else if (w == n_ && !removed && WithinBounds(t)) {
        return Temporary(&t);
      }
      removed = false;
      if (!EnterViolatedBound(t)) return Temporary(&t);
      // More bound equations than variables: no point within the bounds satisfies A x = b.
      if (E_.Rows() > n_) break;
    }
    QorShowWarning("%s: no solution within the bounds", function);
    QorVector none('*', 0);
    none.MarkTemporary();
    return none;
  }

 private:
  // Step 3 and 4: the nearest point t of the present equations, and its distance printed.
  QorVector Nearest(QorFactorizedLQ *F) {
    QorVector x0(l_), v(xm_);
    Solve(F, &x0);
    QorMatrix N;
    F->GetQorMatrixN(&N);
    if (weights_) QorPrintMessage("\nNRows %d N.Columns %d", N.Rows(), N.Columns());
    QorVector t = E_.Rows() < n_ ? NearestInNullSpace(N, x0, J_, weights_, &v) : x0;
    if (weights_) t.PrintTitled("11x");
    double distance = 0.0;
    for (int i = 1; i <= J_.Size(); ++i) {
      const double d = Weight(i) * (xm_[i] - t[J_[i]]);
      distance += d * d;
    }
    QorPrintMessage("\nF = %e", distance);
    return t;
  }

  // The weight of measurement i; the objective is the sum of (weight (t - xm))^2.
  double Weight(int i) const { return weights_ ? (*weights_)[i] : 1.0; }

  // Step 5: the multipliers of the bound equations from E^T lambda = g, g the gradient of the
  // objective; the bounds with a negative one leave. True when any left.
  bool Release(QorFactorizedLQ *F, const QorVector &t) {
    QorVector g(n_);
    for (int i = 1; i <= J_.Size(); ++i) {
      const double w = Weight(i);
      g[J_[i]] = weights_ ? (t[J_[i]] - xm_[i]) * w * w : t[J_[i]] - xm_[i];
    }
    TransposeSolve(F, &g);
    bool removed = false;
    for (int j = E_.Rows() - m0_; j >= 1; --j) {
      if (!(g[j] < -1e-8)) continue;
      QorPrintMessage("\nEsce riga %d", j);
      E_.RemoveRow(j);
      l_.DeleteElement(j);
      removed = true;
    }
    return removed;
  }

  // Step 7: the first variable below its lower bound, else the first above its upper one, gets
  // its bound equation first in E; false when none breaks its bound (step 8 then snaps the
  // variables within the tolerance onto their bounds).
  bool EnterViolatedBound(QorVector &t) {
    for (int i = 1; i <= n_; ++i)
      if (xMin_[i] - Tolerance(xMin_[i]) > t[i]) {
        QorPrintMessage("\nEntra xMin %d", i);
        InsertBound(i, 1.0, xMin_[i]);
        return true;
      }
    for (int i = 1; i <= n_; ++i)
      if (xMax_[i] + Tolerance(xMax_[i]) < t[i]) {
        QorPrintMessage("\nEntra xMax %d", i);
        InsertBound(i, -1.0, -xMax_[i]);
        return true;
      }
    for (int i = 1; i <= n_; ++i) {
      if (t[i] >= xMin_[i] - Tolerance(xMin_[i]) && t[i] < xMin_[i]) t[i] = xMin_[i];
      if (t[i] > xMax_[i] && t[i] <= xMax_[i] + Tolerance(xMax_[i])) t[i] = xMax_[i];
    }
    return false;
  }

  static double Tolerance(double bound) { return 1e-8 + 1e-7 * std::fabs(bound); }

  bool WithinBounds(const QorVector &t) const {
    for (int i = 1; i <= n_; ++i)
      if (xMin_[i] - Tolerance(xMin_[i]) > t[i] || xMax_[i] + Tolerance(xMax_[i]) < t[i])
        return false;
    return true;
  }

  void InsertBound(int i, double sign, double value) {
    QorVector row(n_);
    row[i] = sign;
    E_.InsertRow(1, row);
    l_.InsertElement(1, value);
  }

  const QorVectorInt &J_;
  const QorVector &xm_;
  const QorVector *weights_;
  int n_, m0_;
  QorMatrix E_;
  QorVector l_, xMin_, xMax_;
};

QorVector ReconcileWithBounds(QorMatrix *A, QorVector *b, const QorVectorInt &J,
                              const QorVector &xm, const QorVector *weights, QorVector *xMin,
                              QorVector *xMax) {
  const char *function = "QorLinearReconciliationWithConstraints";
  const int n = A->Columns();
  if (ReconciliationRefused(*A, *b, J, xm, function)) return QorVector();
  if (xMin->Size() != n || xMax->Size() != n || (weights && weights->Size() != J.Size())) {
    QorFatalError("%s%s%s", errorMessages[QOR_DIMENSION_CHECK_FAILURE], qorKindFunction, function);
    return QorVector();
  }
  BoundedReconciliation search(A, b, J, xm, weights, xMin, xMax);
  return search.Run(function);
}

}  // namespace

QorVector QorLinearReconciliation(QorMatrix *A, QorVector *b, const QorVectorInt &J,
                                  QorVector *xm) {
  if (ReconciliationRefused(*A, *b, J, *xm, "QorLinearReconciliation")) return QorVector();
  QorFactorizedLQ F;
  ReplaceQorMatrixWithQorFactorized(A, &F);
  Solve(&F, b);
  QorMatrix N;
  F.GetQorMatrixN(&N);
  QorVector x = NearestInNullSpace(N, *b, J, nullptr, xm);
  return Temporary(&x);
}

QorVector QorLinearReconciliationWithConstraints(QorMatrix *A, QorVector *b, const QorVectorInt &J,
                                                 const QorVector &xm, QorVector *xMin,
                                                 QorVector *xMax) {
  return ReconcileWithBounds(A, b, J, xm, nullptr, xMin, xMax);
}

QorVector QorLinearReconciliationWithConstraints(QorMatrix *A, QorVector *b, const QorVectorInt &J,
                                                 const QorVector &xm, const QorVector &weights,
                                                 QorVector *xMin, QorVector *xMax) {
  return ReconcileWithBounds(A, b, J, xm, &weights, xMin, xMax);
}

// Determined variables

namespace {

// A direction u (n values, from 1) is fixed by the m independent equations of F when it lies in
// their span: after F's reflections nothing of it is left beyond position m. With m = n every
// direction is.
bool Fixed(int m, int n, double precision, QorVector *u) {
  if (m >= n) return true;
  double d = 0.0;
  Householder(m + 1, n, u->Elements(), &d);
  return std::fabs(d) < precision;
}

}  // namespace

// The variable test takes the inequality test's tolerance, so that a solution one rounding away
// from a bound counts as on it.
char CheckDeterminedVariables(QorFactorizedLQ &F, QorVector *bx, const QorMatrix &G,
                              const QorVector &h, const QorVector &xMin, const QorVector &xMax,
                              QorVectorInt *dependent, QorVectorInt *variableStatus,
                              QorVectorInt *inequalityStatus) {
  const int n = F.Columns();
  if (G.Columns() != n || h.Size() != G.Rows() || xMin.Size() != n || xMax.Size() != n) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "CheckDeterminedVariables");
    return 0;
  }
  Solve(&F, bx);
  if (!F.GetFactoredFlag() || bx->Size() != n) return 0;
  F.GetLinearlyDependentEquations(dependent);
  if (dependent->Size() > 0) return 1;
  const QorVector &x = *bx;
  bx->PrintTitled("e");
  const int m = F.Rows();
  QorVector u(n);
  ChangeDimensions(n, variableStatus);
  for (int i = 1; i <= n; ++i) {
    u = 0.0;
    u[i] = 1.0;
    F.ReflectForward(u.Elements());
    if (!Fixed(m, n, F.precision, &u)) continue;
    if (std::fabs(x[i] - xMin[i]) < 1e-5 || std::fabs(x[i] - xMax[i]) < 1e-5)
      (*variableStatus)[i] = 2;
    else if (x[i] < xMin[i] || x[i] > xMax[i])
      (*variableStatus)[i] = -1;
    else
      (*variableStatus)[i] = 1;
  }
  ChangeDimensions(G.Rows(), inequalityStatus);
  for (int l = 1; l <= G.Rows(); ++l) {
    G.GetRow(l, &u);
    F.ReflectForward(u.Elements());
    if (!Fixed(m, n, F.precision, &u)) continue;
    const double e = h[l] - ArrayDot(n, G.RowAddress(l), x.FirstElementAddress());
    (*inequalityStatus)[l] = std::fabs(e) < 1e-5 ? 2 : e < 0.0 ? 1 : -1;
  }
  return 0;
}
