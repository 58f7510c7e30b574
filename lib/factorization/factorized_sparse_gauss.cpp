#include "factorization/factorized_sparse_gauss.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "foundation/array_kernels.h"
#include "foundation/vector_storage.h"
#include "matrix/sparse_rows.h"

namespace {

const char *const classText = "QorFactorizedSparseGauss class\n";
const char *const destroyedText = "QorMatrix Destroyed";

// A row takes the pivot from the current one only when its measure is better by more than a
// factor 1/0.9. The one-shot solve uses the same rule: keeping the current row until its
// measure is negligible lets the elements grow by the inverse of that measure, which ruins the
// solution of well-conditioned systems. The kernel drops an updated element that fell below 10
// float epsilons of its old value, the one-shot solve below 10 double epsilons.
constexpr double pivotFactor = 0.9;
constexpr double kernelDrop = 1.1920928955078125e-6;
constexpr double oneShotDrop = 2.220446049250313e-15;
constexpr double epsilon = 2.220446049250313e-16;

void ReportDimension(const char *kind, const char *operation) {
  QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, kind, operation);
}

// |first value| over the sum of the row's |values|; 0 for a zero row.
double Measure(const QorSparseElement *row) {
  double sum = 0.0;
  for (const QorSparseElement *e = row; e; e = e->next) sum += std::fabs(e->value);
  return sum == 0.0 ? 0.0 : std::fabs(row->value) / sum;
}

// An element for the fill-in: one dropped earlier when there is one.
QorSparseElement *Take(QorSparseElement **spare, int column, double value, QorSparseElement *next) {
  if (*spare == nullptr)
    return qor_sparse_rows::NewElement(column, value, next, classText, "InsertElement");
  QorSparseElement *e = *spare;
  *spare = e->next;
  *e = QorSparseElement{column, value, next};
  return e;
}

// row += m times the pivot row's elements after its first, in one walk of both rows: an updated
// element stays when |new| > |old| drop, a missing one is created. False after a report.
bool UpdateRow(QorSparseElement **row, const QorSparseElement *pivotRow, double m, double drop,
               QorSparseElement **spare) {
  QorSparseElement **link = row;
  for (const QorSparseElement *a = pivotRow->next; a; a = a->next) {
    link = qor_sparse_rows::LinkOf(link, a->column);
    QorSparseElement *t = *link;
    if (t && t->column == a->column) {
      double v = t->value + m * a->value;
      if (std::fabs(v) > std::fabs(t->value) * drop) {
        t->value = v;
        link = &t->next;
      } else {
        *link = t->next;
        qor_sparse_rows::Recycle(t, spare);
      }
    } else {
      QorSparseElement *e = Take(spare, a->column, m * a->value, t);
      if (e == nullptr) return false;
      *link = e;
      link = &e->next;
    }
  }
  return true;
}

QorSparseElement **TailOf(QorSparseElement **head) {
  while (*head) head = &(*head)->next;
  return head;
}

std::vector<int> Positions(const QorVectorInt &v) {
  std::vector<int> positions(static_cast<size_t>(v.Size()) + 1);
  for (int i = 1; i <= v.Size(); ++i) positions[i] = v[i];
  return positions;
}

void ToVectorInt(const std::vector<int> &positions, QorVectorInt *v) {
  int n = static_cast<int>(positions.size()) - 1;
  ChangeDimensions(n, v, 1);
  for (int i = 1; i <= v->Size(); ++i) (*v)[i] = positions[i];
}

}  // namespace

// Life cycle

void QorFactorizedSparseGauss::Initialize(int rows, int columns) {
  objectNumber = createdObjects.fetch_add(1, std::memory_order_relaxed) + 1;
  if (rows != columns) ReportDimension(qorKindFunction, "Initialize");
  if (rows <= 0 || columns <= 0)
    MakeEmpty(&matrix);
  else
    ChangeDimensions(rows, columns, &matrix);
}

QorFactorizedSparseGauss::QorFactorizedSparseGauss() { Initialize(0, 0); }

QorFactorizedSparseGauss::QorFactorizedSparseGauss(int rows, int columns) {
  Initialize(rows, columns);
}

QorFactorizedSparseGauss::QorFactorizedSparseGauss(const QorMatrixSparse &A) {
  Initialize(0, 0);
  *this = A;
}

QorFactorizedSparseGauss::QorFactorizedSparseGauss(const char *fileName) {
  Initialize(0, 0);
  matrix.ReadFile(fileName, false, true, classText);
  if (matrix.Rows() != matrix.Columns()) ReportDimension(qorKindFunction, "Initialize");
}

QorFactorizedSparseGauss::QorFactorizedSparseGauss(const QorFactorizedSparseGauss &F)
    : QorBaseClass() {
  Initialize(0, 0);
  QorFatalError("\n%sUses copy-initializer constructor%s\n QorFactorizedSparseGauss N. %d",
                classText, "", F.objectNumber);
}

QorFactorizedSparseGauss::~QorFactorizedSparseGauss() { delete[] pivot; }

void QorFactorizedSparseGauss::ReleaseFactorization() {
  ChangeDimensions(0, 0, &L);
  delete[] pivot;
  pivot = nullptr;
  factored = matrixDestroyed = 0;
}

QorFactorizedSparseGauss &QorFactorizedSparseGauss::operator=(const QorMatrixSparse &A) {
  ReleaseFactorization();
  matrix = A;
  if (A.Rows() != A.Columns()) ReportDimension(qorKindFunction, "Initialize");
  orderingState = orderNext;
  inOrder = false;
  accuracyComputed = 0;
  return *this;
}

void ChangeDimensions(int rows, int columns, QorFactorizedSparseGauss *F) {
  if (rows != columns) {
    ReportDimension(qorKindFunction, "ChangeDimensions");
    return;
  }
  F->ReleaseFactorization();
  if (rows <= 0)
    MakeEmpty(&F->matrix);
  else
    ChangeDimensions(rows, columns, &F->matrix);
  if (F->rowPositions.Size() != F->matrix.Rows()) {
    ChangeDimensions(0, &F->rowPositions);
    ChangeDimensions(0, &F->columnPositions);
  }
  F->orderingState = QorFactorizedSparseGauss::orderNext;
  F->inOrder = false;
  F->accuracyComputed = 0;
}

void ReplaceQorMatrixWithQorFactorized(QorMatrixSparse *A, QorFactorizedSparseGauss *F) {
  if (A->Rows() != A->Columns()) {
    ReportDimension(qorKindFunction, "ReplaceQorMatrixWithQorFactorized");
    return;
  }
  F->ReleaseFactorization();
  F->matrix.TakeListsOf(A);
  F->orderingState = QorFactorizedSparseGauss::orderNext;
  F->inOrder = false;
}

// Access before factoring

bool QorFactorizedSparseGauss::Accessible() const {
  if (!factored && !matrixDestroyed) return true;
  QorFatalError("%s%s", classText, destroyedText);
  return false;
}

bool QorFactorizedSparseGauss::Square(const char *operation) const {
  if (matrix.Rows() == matrix.Columns()) return true;
  ReportDimension(qorKindFunction, operation);
  return false;
}

double &QorFactorizedSparseGauss::operator()(int i, int j) {
  if (!Accessible()) return qor_vector_storage::Scratch<double>();
  return matrix.Reference(i, j, classText);
}

void QorFactorizedSparseGauss::RemoveElement(int i, int j) {
  if (Accessible()) matrix.RemoveElement(i, j);
}

void QorFactorizedSparseGauss::ClearRow(int i) {
  if (Accessible()) matrix.ClearRow(i);
}

void QorFactorizedSparseGauss::RemoveSmallElements(double tol) {
  if (Accessible()) matrix.RemoveSmallElements(tol);
}

void QorFactorizedSparseGauss::InsertStoredElement(int i, int j, double v,
                                                   QorSparseElement **list) {
  if (!Accessible()) return;
  if (!matrix.IndexFits(i, j)) {
    ReportDimension(qorKindOperator, "()");
    return;
  }
  double *value =
      qor_sparse_rows::FindOrInsert(&matrix.rowHeads[i], j, list, classText, "InsertStoredElement");
  if (value) *value = v;
}

void QorFactorizedSparseGauss::MoveElementsToFreeList(QorSparseElement **list) {
  matrix.MoveElementsToFreeList(list);
  L.MoveElementsToFreeList(list);
  ReleaseFactorization();
  orderingState = orderNext;
  inOrder = false;
}

int QorFactorizedSparseGauss::CountStoredElements() const {
  return matrix.CountStoredElements() + (factored ? L.CountStoredElements() : 0);
}

void Product(const QorFactorizedSparseGauss &F, const QorVector &x, QorVector *y) {
  if (!F.Accessible()) return;
  if (x.Size() != F.Columns()) {
    ReportDimension(qorKindOperator, "Product");
    return;
  }
  Product(F.matrix, x, y);
}

QorVector operator*(const QorFactorizedSparseGauss &F, const QorVector &x) {
  QorVector y('*', 0);
  Product(F, x, &y);
  y.MarkTemporary();
  return y;
}

// Ordering

void QorFactorizedSparseGauss::NonOrdering() {
  if (orderingState == ordered) {
    QorFatalError("%sMatrix already ordered%sNonOrdering", classText, qorKindFunction);
    return;
  }
  orderingState = neverOrder;
}

// Without orders made for this size there is nothing to keep.
void QorFactorizedSparseGauss::NonReordering() {
  if (orderingState == neverOrder || rowPositions.Size() != matrix.Rows()) {
    QorFatalError("%sMatrix not ordered%sNonReordering", classText, qorKindFunction);
    return;
  }
  orderingState = ordered;
}

// A matrix entered after the order was made (refilled, or taken over) is not in that order:
// its elements are moved to the kept positions, as the first ordering moved those of the
// matrix it was made for.
bool QorFactorizedSparseGauss::Order() {
  if (orderingState == ordered && rowPositions.Size() != matrix.Rows()) orderingState = orderNext;
  if (orderingState == neverOrder || (orderingState == ordered && inOrder)) return true;
  std::vector<int> rowPos, colPos;
  if (orderingState == orderNext) {
    if (!matrix.OrderGauss(&rowPos, &colPos)) return false;
    ToVectorInt(rowPos, &rowPositions);
    ToVectorInt(colPos, &columnPositions);
  } else {
    rowPos = Positions(rowPositions);
    colPos = Positions(columnPositions);
  }
  matrix.BuildReordered(rowPos, colPos, &matrix);
  orderingState = ordered;
  inOrder = true;
  return true;
}

void QorFactorizedSparseGauss::ToOrderedRows(const QorVector &b, QorVector *y) const {
  if (orderingState == neverOrder) {
    *y = b;
    return;
  }
  ChangeDimensions(b.Size(), y, 1);
  for (int i = 1; i <= b.Size(); ++i) (*y)[rowPositions[i]] = b[i];
}

void QorFactorizedSparseGauss::FromOrderedColumns(QorVector *y) const {
  if (orderingState == neverOrder) return;
  QorVector x('*', y->Size());
  for (int i = 1; i <= y->Size(); ++i) x[i] = (*y)[columnPositions[i]];
  ExchangeStorage(y, &x);
}

// Elimination

bool QorFactorizedSparseGauss::Eliminate(QorVector *y) {
  const int n = matrix.Rows();
  QorSparseElement **U = matrix.rowHeads;
  const bool keepL = y == nullptr;
  const double drop = keepL ? kernelDrop : oneShotDrop;
  delete[] pivot;
  pivot = new (std::nothrow) int[static_cast<size_t>(n) + 1];
  if (pivot == nullptr) {
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, "Initialize");
    return false;
  }
  ChangeDimensions(n, n, &L);
  std::vector<QorSparseElement **> tail(static_cast<size_t>(n) + 1);
  for (int r = 1; r <= n && keepL; ++r) tail[r] = &L.rowHeads[r];

  // The rows by the column of their first element, so that each step finds its candidates
  // without a scan of all rows; entries that moved on are skipped when read.
  std::vector<std::vector<int>> byHead(static_cast<size_t>(n) + 1);
  std::set<int> emptyRows;
  auto file = [&](int r) {
    if (U[r])
      byHead[U[r]->column].push_back(r);
    else
      emptyRows.insert(r);
  };
  for (int r = 1; r <= n; ++r) file(r);
  QorSparseElement *spare = nullptr;
  bool made = true;

  std::vector<int> candidates;
  for (int i = 1; i < n && made; ++i) {
    candidates.clear();
    for (int j : byHead[i])
      if (j > i && U[j] && U[j]->column == i) candidates.push_back(j);
    std::vector<int>().swap(byHead[i]);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    int best = i;
    double e = U[i] && U[i]->column <= i ? Measure(U[i]) : 0.0;
    for (int j : candidates) {
      double h = Measure(U[j]);
      if (pivotFactor * h > e) {
        best = j;
        e = h;
      }
    }
    pivot[i] = best;
    if (best != i) {
      std::swap(U[i], U[best]);
      if (keepL) {
        std::swap(L.rowHeads[i], L.rowHeads[best]);
        tail[i] = TailOf(&L.rowHeads[i]);
        tail[best] = TailOf(&L.rowHeads[best]);
      } else {
        ExchangeValues(&(*y)[i], &(*y)[best]);
      }
      // The former row i now stands at `best`: a candidate still when it starts in column i.
      if (emptyRows.erase(i)) emptyRows.insert(best);
      if (!(U[best] && U[best]->column == i))
        candidates.erase(std::find(candidates.begin(), candidates.end(), best));
      if (U[best] && U[best]->column > i) byHead[U[best]->column].push_back(best);
    }
    if (U[i] == nullptr || U[i]->value == 0.0 || emptyRows.upper_bound(i) != emptyRows.end()) {
      QorFatalError("Singular matrix");
      made = false;
      break;
    }
    const QorSparseElement *pivotRow = U[i];
    const double f = pivotRow->value;
    for (int j : candidates) {
      QorSparseElement *first = U[j];
      U[j] = first->next;
      const double g = first->value;
      const double m = -(g / f);
      bool update = g != 0.0;
      if (keepL) {
        const double l = g / f;
        update = l != 0.0;
        *first = QorSparseElement{i, ClampToFloat(l), nullptr};
        *tail[j] = first;
        tail[j] = &first->next;
      } else {
        qor_sparse_rows::Recycle(first, &spare);
        if (update) (*y)[j] += m * (*y)[i];
      }
      if (update && !UpdateRow(&U[j], pivotRow, m, drop, &spare)) {
        made = false;
        break;
      }
      file(j);
    }
  }
  DeleteFreeList(&spare);
  if (n >= 1) pivot[n] = n;
  return made;
}

bool QorFactorizedSparseGauss::PrepOnlySolve() {
  if (factored) return true;
  if (matrixDestroyed) {
    QorFatalError("%s%s%sPrepOnlySolve", classText, destroyedText, qorKindFunction);
    return false;
  }
  if (!Square("PrepOnlySolve")) return false;
  matrix.GetRowsSum(&rowSums);
  if (!Order()) return false;
  bool made = Eliminate(nullptr);
  // A failed elimination has consumed the rows as far as it went.
  factored = made ? 1 : 0;
  matrixDestroyed = 1;
  return made;
}

// Solves

void Solve(QorFactorizedSparseGauss &F, QorVector *bx) {
  if (bx->Size() != F.Rows()) {
    ReportDimension(qorKindFunction, "Solve");
    return;
  }
  if (!F.PrepOnlySolve()) return;
  QorVector y;
  F.ToOrderedRows(*bx, &y);
  for (int i = 1; i <= y.Size(); ++i) ExchangeValues(&y[i], &y[F.pivot[i]]);
  F.L.SolveUnitLeft(&y, 0);
  F.SolveRight(&y);
  F.FromOrderedColumns(&y);
  ExchangeStorage(bx, &y);
}

void TransposeSolve(QorFactorizedSparseGauss &F, QorVector *bx) {
  if (bx->Size() != F.Columns()) {
    ReportDimension(qorKindFunction, "Solve");
    return;
  }
  if (!F.PrepOnlySolve()) return;
  const int n = bx->Size();
  QorVector y;
  if (F.orderingState == QorFactorizedSparseGauss::neverOrder) {
    y = *bx;
  } else {
    ChangeDimensions(n, &y, 1);
    for (int i = 1; i <= n; ++i) y[F.columnPositions[i]] = (*bx)[i];
  }
  F.TransposeSolveRight(&y);
  F.L.TransposeSolveUnitLeft(&y, 0);
  for (int i = n; i >= 1; --i)
    if (F.pivot[i] != i) ExchangeValues(&y[i], &y[F.pivot[i]]);
  if (F.orderingState != QorFactorizedSparseGauss::neverOrder) {
    for (int i = 1; i <= n; ++i) (*bx)[i] = y[F.rowPositions[i]];
    return;
  }
  ExchangeStorage(bx, &y);
}

namespace {

void SolveColumns(QorFactorizedSparseGauss &F, QorMatrix *BX,
                  void (*solve)(QorFactorizedSparseGauss &, QorVector *)) {
  if (BX->Rows() != F.Rows()) {
    ReportDimension(qorKindFunction, "Solve");
    return;
  }
  QorVector column;
  for (int j = 1; j <= BX->Columns(); ++j) {
    BX->GetColumn(j, &column);
    solve(F, &column);
    BX->SetColumn(j, column);
  }
}

}  // namespace

void Solve(QorFactorizedSparseGauss &F, QorMatrix *BX) { SolveColumns(F, BX, Solve); }

void TransposeSolve(QorFactorizedSparseGauss &F, QorMatrix *BX) {
  SolveColumns(F, BX, TransposeSolve);
}

// Whatever happens, the object ends empty: its matrix has been consumed.
void SolveAndDestroy(QorFactorizedSparseGauss &F, QorVector *bx) {
  if (F.factored || F.matrixDestroyed) {
    QorFatalError("%s%s%sSolveAndDestroy", classText, destroyedText, qorKindFunction);
    return;
  }
  if (!F.Square("SolveAndDestroy")) return;
  if (bx->Size() != F.Rows()) {
    ReportDimension(qorKindFunction, "SolveAndDestroy");
    return;
  }
  if (F.Order()) {
    QorVector y;
    F.ToOrderedRows(*bx, &y);
    if (F.Eliminate(&y)) {
      F.SolveRight(&y);
      F.FromOrderedColumns(&y);
      ExchangeStorage(bx, &y);
    }
  }
  F.ReleaseFactorization();
  ChangeDimensions(0, 0, &F.matrix);
  F.orderingState = QorFactorizedSparseGauss::orderNext;
  F.inOrder = false;
}

// Accuracy check

double QorFactorizedSparseGauss::CheckAccuracy(int *worstIndexOut, double *worstValueOut) {
  if (!accuracyComputed) {
    if (!PrepOnlySolve()) return 0.0;
    accuracyComputed = 1;
    QorVector x(rowSums);
    Solve(*this, &x);
    worstIndex = x.Size() > 0 ? 1 : 0;
    largestDeviation = 0.0;
    for (int i = 1; i <= x.Size(); ++i) {
      double d = std::fabs(x[i] - 1.0);
      if (d > largestDeviation || i == 1) {
        largestDeviation = d;
        worstIndex = i;
      }
    }
    worstValue = worstIndex > 0 ? x[worstIndex] : 0.0;
    deviationInEpsilons = largestDeviation / epsilon;
    // An exact solution has all the digits a double holds.
    if (largestDeviation == 0.0)
      correctDigits = 16;
    else if (!std::isfinite(largestDeviation))
      correctDigits = 0;
    else
      correctDigits = static_cast<int>(-std::log10(deviationInEpsilons) - std::log10(epsilon));
  }
  if (worstIndexOut && worstValueOut) {
    *worstIndexOut = worstIndex;
    *worstValueOut = worstValue;
  }
  return deviationInEpsilons;
}

int QorFactorizedSparseGauss::GetCorrectDigits() {
  if (!accuracyComputed) CheckAccuracy(nullptr, nullptr);
  return correctDigits;
}

double QorFactorizedSparseGauss::GetMaxDeviation() {
  if (!accuracyComputed) CheckAccuracy(nullptr, nullptr);
  return largestDeviation;
}

// Triangular solves on the rows: their reports carry this class's text, and SolveLeft reads
// only the elements up to the diagonal.

QorMatrixSparse::SolveReports QorFactorizedSparseGauss::RowReports(const char *operation) {
  return {classText, "%sSingular QorMatrix", "%sSingular QorMatrix", operation, true};
}

void QorFactorizedSparseGauss::SolveRight(QorVector *bx) {
  matrix.SolveRight(bx, RowReports("SolveRight"));
}

void QorFactorizedSparseGauss::SolveLeft(QorVector *bx) {
  matrix.SolveLeft(bx, RowReports("SolveLeft"));
}

void QorFactorizedSparseGauss::TransposeSolveRight(QorVector *bx) {
  matrix.TransposeSolveRight(bx, RowReports("SolveRight"));
}

void QorFactorizedSparseGauss::TransposeSolveLeft(QorVector *bx) {
  matrix.TransposeSolveLeft(bx, RowReports("SolveLeft"));
}

// Print-outs

void QorFactorizedSparseGauss::QorPrint() {
  QorPrintMessage("\nQorFactorizedSparseGauss No.%d", objectNumber);
  QorPrintMessage("\nrows %d columns %d\n", matrix.Rows(), matrix.Columns());
  for (int i = 1; i <= matrix.Rows(); ++i) {
    const QorSparseElement *e = matrix.rowHeads[i];
    for (int j = 1; j <= matrix.Columns(); ++j) {
      if (e && e->column == j) {
        QorPrintMessage(" %22.14e", e->value);
        e = e->next;
      } else {
        QorPrintMessage("\t\t *\t\t");
      }
    }
    QorPrintMessage("\n");
  }
}

void QorFactorizedSparseGauss::PrintStructure() const {
  QorPrintMessage("\nQorFactorizedSparseGauss No.%d", objectNumber);
  qor_sparse_rows::PrintStructure(matrix.rowHeads, matrix.Rows(), matrix.Columns());
}

void QorFactorizedSparseGauss::PrintElementPositions() const {
  matrix.PrintElementPositions();
  if (!factored) return;
  QorPrintMessage("\n\n*** Left Matrix ***");
  L.PrintElementPositions();
}
