#include "factorization/factorized.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "factorization/refinement.h"
#include "foundation/array_kernels.h"
#include "foundation/messages.h"
#include "foundation/threads.h"
#include "foundation/vector_storage.h"
#include "matrix/row_table.h"

using qor_vector_storage::StretchFits;

namespace {

const char *const classText = "QorFactorized class\n";
const char *const destroyedText = "QorMatrix Destroyed";

void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(classText, message, kind, operation);
}

void ReportDestroyed() { QorFatalError("%s%s", classText, destroyedText); }

// The matrix and the factor are row tables, the storage of QorMatrix, so that storage moves
// between the two classes without copying. Null after a report.
double **NewStorage(int rows, int columns, const char *operation) {
  return qor_row_table::New(rows, columns, classText, operation);
}

// A large block is copied by the threads: one core's bandwidth, and its first touch of the
// fresh pages of a new factor, would hold the copy back.
void CopyElements(double *to, const double *from, long long count) {
  QorParallelStretches(count, [=](long long begin, long long end) {
    std::memcpy(to + begin, from + begin, static_cast<size_t>(end - begin) * sizeof(double));
  });
}

void CopyBlock(double **target, double *const *source, int size) {
  CopyElements(target[0], source[0], size);
}

qor_row_table::Access Table(double **matrix, int rows, int columns) {
  return {matrix, rows, columns, classText};
}

bool SameObject(const QorVector &a, const QorVector &b) {
  return a.GetObjectNumber() == b.GetObjectNumber();
}

bool SameObject(const QorMatrix &A, const QorMatrix &B) {
  return A.GetObjectNumber() == B.GetObjectNumber();
}

// The number of elements, or of rows, that a right-hand side offers a solve.
int Length(const QorVector &b) { return b.Size(); }

int Length(const QorMatrix &B) { return B.Rows(); }

// What a getter returns when the matrix is destroyed.
QorVector EmptyTemporary() {
  QorVector v('*', 0);
  v.MarkTemporary();
  return v;
}

}  // namespace

// Storage

void QorFactorized::InitializeStorage(int newRows, int newColumns) {
  rows = columns = size = 0;
  matrix = nullptr;
  if (newRows < 1 || newColumns < 1) return;
  matrix = NewStorage(newRows, newColumns, "Initialize");
  if (matrix == nullptr) return;
  rows = newRows;
  columns = newColumns;
  size = rows * columns + 1;
}

void QorFactorized::Initialize(int newRows, int newColumns) {
  objectNumber = createdObjects.fetch_add(1, std::memory_order_relaxed) + 1;
  norm = 0.0;
  singular = 0;
  factored = 0;
  matrixState = intact;
  factor = nullptr;
  InitializeStorage(newRows, newColumns);
}

// Keeps the number and the matrix storage when the dimensions stay.
void QorFactorized::Reinitialize(int newRows, int newColumns) {
  SpecificDeinitialize();
  // A factor of the shape that stays serves again: as the matrix storage where the factor took
  // it over, else for the next factorization. Its pages are the process's already, where a new
  // block would have the system clear each page again.
  qor_row_table::Free(spareFactor);
  spareFactor = nullptr;
  if (factor && newRows == rows && newColumns == columns) {
    qor_row_table::NaturalOrder(factor, rows, columns);
    if (matrix == nullptr) {
      matrix = factor;
    } else {
      spareFactor = factor;
      spareRows = rows;
      spareColumns = columns;
    }
  } else {
    qor_row_table::Free(factor);
  }
  factor = nullptr;
  norm = 0.0;
  singular = 0;
  factored = 0;
  matrixState = intact;
  // The balancing factors belong to the matrix that goes.
  balancingMode = 0;
  if (newRows < 1 || newColumns < 1) newRows = newColumns = 0;
  if (newRows == rows && newColumns == columns && matrix != nullptr) return;
  qor_row_table::Free(matrix);
  InitializeStorage(newRows, newColumns);
}

bool QorFactorized::QorFactorizedInizialize() {
  if (spareFactor && spareRows == rows && spareColumns == columns) {
    factor = spareFactor;
  } else {
    qor_row_table::Free(spareFactor);
    factor = NewStorage(rows, columns, "QorFactorizedInizialize");
  }
  spareFactor = nullptr;
  if (factor == nullptr) return false;
  CopyBlock(factor, matrix, size);
  return true;
}

void QorFactorized::Zero() {
  if (matrix) QorParallelClear(matrix[0], size);
}

// The elements in row order from `first`; nothing for an empty object.
void QorFactorized::CopyIn(const double *first) {
  if (matrix) CopyElements(matrix[0] + 1, first, static_cast<long long>(size) - 1);
}

void QorFactorized::SetQorMatrix(const QorMatrix &A) {
  Reinitialize(A.Rows(), A.Columns());
  if (rows == A.Rows() && columns == A.Columns()) CopyIn(A.FirstElementAddress());
}

void QorFactorized::ClearMatrix() {
  norm = 0.0;
  singular = 0;
  balancingMode = 0;
  if (matrixState == destroyed) {
    // The rows of the former factor are permuted; a refill must find them in order.
    matrix = factor;
    factor = nullptr;
    qor_row_table::NaturalOrder(matrix, rows, columns);
    matrixState = reused;
    factored = 0;
  } else if (factored) {
    matrixState = changed;
  }
  Zero();
}

// Construction

QorFactorized::QorFactorized() { Initialize(0, 0); }

QorFactorized::QorFactorized(char, int rows, int columns) { Initialize(rows, columns); }

QorFactorized::QorFactorized(int rows, int columns) {
  Initialize(rows, columns);
  Zero();
}

QorFactorized::QorFactorized(int rows, int columns, const double *values) {
  Initialize(rows, columns);
  CopyIn(values);
}

QorFactorized::QorFactorized(const QorMatrix &A) {
  Initialize(A.Rows(), A.Columns());
  CopyIn(A.FirstElementAddress());
}

QorFactorized::QorFactorized(int rows, int columns, const QorMatrix &A) {
  if (!StretchFits(rows, 1, A.Rows()) || !StretchFits(columns, 1, A.Columns())) {
    Initialize(0, 0);
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, "SubQorFactorized");
    return;
  }
  Initialize(rows, columns);
  if (matrix == nullptr) return;
  for (int i = 1; i <= rows; ++i)
    std::memcpy(matrix[i] + 1, A[i] + 1, static_cast<size_t>(columns) * sizeof(double));
}

QorFactorized::QorFactorized(int rows, int columns, int i0, int j0, const QorMatrix &A) {
  if (!StretchFits(rows, i0, A.Rows()) || !StretchFits(columns, j0, A.Columns())) {
    Initialize(0, 0);
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindConstructor, "SubQorFactorized");
    return;
  }
  Initialize(rows, columns);
  if (matrix == nullptr) return;
  for (int i = 1; i <= rows; ++i)
    std::memcpy(matrix[i] + 1, A[i0 + i - 1] + j0, static_cast<size_t>(columns) * sizeof(double));
}

QorFactorized::QorFactorized(const QorFactorized &F) : QorBaseClass() {
  Initialize(0, 0);
  QorFatalError("\n%sUses copy-initializer constructor%s\n QorFactorized N. %d", classText, "",
                F.objectNumber);
}

void QorFactorized::FillFromList(const double *values, int count, const char *constructor) {
  if (matrix && size - 1 > count) {
    Reinitialize(0, 0);
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, constructor);
    return;
  }
  CopyIn(values);
}

void QorFactorized::RefuseAssignment(const QorFactorized &F) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", F.objectNumber);
  QorFatalError("\n%sAn assignment is being used %s\n with QorFactorized N. %s", classText, "",
                number);
}

// The derived class has freed its own storage already.
QorFactorized::~QorFactorized() {
  qor_row_table::Free(spareFactor);
  qor_row_table::Free(factor);
  qor_row_table::Free(matrix);
}

// Element access

bool QorFactorized::Present() const {
  if (matrixState != destroyed) return true;
  ReportDestroyed();
  return false;
}

void QorFactorized::MarkWritten() {
  if (factored) matrixState = changed;
}

double &QorFactorized::operator()(int i, int j) {
  if (!Present()) return qor_vector_storage::Scratch<double>();
  if (!Fits(i, j)) {
    QorFatalError("%s%s", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return qor_vector_storage::Scratch<double>();
  }
  MarkWritten();
  return matrix[i][j];
}

void QorFactorized::SetValue(int i, int j, double x) {
  double &element = (*this)(i, j);
  element = x;
}

double QorFactorized::GetValue(int i, int j) const {
  if (!Present()) return 0.0;
  if (!Fits(i, j)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "GetValue");
    return 0.0;
  }
  return matrix[i][j];
}

QorVector QorFactorized::GetRow(int i) const {
  return Present() ? Table(matrix, rows, columns).Row(i) : EmptyTemporary();
}

QorVector QorFactorized::GetColumn(int j) const {
  return Present() ? Table(matrix, rows, columns).Column(j) : EmptyTemporary();
}

QorVector QorFactorized::GetDiagonal(int k) const {
  return Present() ? Table(matrix, rows, columns).Diagonal(k) : EmptyTemporary();
}

void QorFactorized::SetRow(int i, const double &value) {
  if (Present() && Table(matrix, rows, columns).SetRow(i, value)) MarkWritten();
}

void QorFactorized::SetRow(int i, const QorVector &v) {
  if (Present() && Table(matrix, rows, columns).SetRow(i, v)) MarkWritten();
}

void QorFactorized::SetColumn(int j, const double &value) {
  if (Present() && Table(matrix, rows, columns).SetColumn(j, value)) MarkWritten();
}

void QorFactorized::SetColumn(int j, const QorVector &v) {
  if (Present() && Table(matrix, rows, columns).SetColumn(j, v)) MarkWritten();
}

void QorFactorized::SetDiagonal(int k, const double &value) {
  qor_row_table::Access table = Table(matrix, rows, columns);
  if (!Present() || !table.DiagonalFits(k, "SetDiagonal")) return;
  int n = rows - std::abs(k);
  for (int i = 1; i <= n; ++i) table.DiagonalElement(k, i) = value;
  MarkWritten();
}

void QorFactorized::SetDiagonal(int k, const QorVector &v) {
  if (Present() && Table(matrix, rows, columns).SetDiagonal(k, v)) MarkWritten();
}

// Factor preparation

// The largest row sum of |a_ij|, each row summed in order; a NaN sum never wins. The rows of a
// large matrix are shared among the threads, each keeping its own largest.
void QorFactorized::ComputeNorm() {
  const int n = rows, m = columns;
  double *const *a = matrix;
  auto largestSum = [=](int first, int last) {
    double largest = 0.0;
    for (int i = first; i <= last; ++i) {
      double sum = 0.0;
      for (int j = 1; j <= m; ++j) sum += std::fabs(a[i][j]);
      if (sum > largest) largest = sum;
    }
    return largest;
  };
  // Each thread keeps the largest of its rows; they are compared after the team in thread
  // order, the first of equal sums winning as in one pass.
  const int threads = QorTeamThreads(static_cast<long long>(n) * m);
  std::vector<double> largest(threads, 0.0);
  QorRunTeam(threads, [&](int thread, int team) {
    const QorChunk chunk = QorSplit(n, thread, team);
    if (chunk.first <= chunk.last) largest[thread] = largestSum(chunk.first, chunk.last);
  });
  norm = 0.0;
  for (double sum : largest)
    if (sum > norm) norm = sum;
}

void QorFactorized::Refactor() {
  qor_row_table::NaturalOrder(factor, rows, columns);
  CopyBlock(factor, matrix, size);
  Factorization();
  matrixState = intact;
}

bool QorFactorized::PrepSolve() {
  if (factored) {
    if (matrixState == changed) Refactor();
    return true;
  }
  if (matrixState != intact) {
    QorFatalError("%s%s%sPrepSolve", classText, destroyedText, qorKindFunction);
    return false;
  }
  // The class storage first: a refused shape then leaves the object as it was.
  if (matrix == nullptr || !SpecificInitialize() || !QorFactorizedInizialize()) return false;
  Factorization();
  factored = 1;
  return true;
}

void QorFactorized::FactorInMatrixStorage() {
  factor = matrix;
  matrix = nullptr;
  matrixState = destroyed;
}

bool QorFactorized::PrepOnlySolve() {
  if (factored) {
    if (matrixState == destroyed) return true;
    // The norm is taken while the matrix still exists, for a later ConditionNumber.
    ComputeNorm();
    if (matrixState == changed) {
      qor_row_table::Free(factor);
      FactorInMatrixStorage();
      Factorization();
    } else {
      qor_row_table::Free(matrix);
      matrix = nullptr;
      matrixState = destroyed;
    }
    return true;
  }
  if (matrixState == destroyed) {
    QorFatalError("%s%s%sPrepOnlySolve", classText, destroyedText, qorKindFunction);
    return false;
  }
  // A reused object still holds its class storage.
  if (matrix == nullptr || (matrixState == intact && !SpecificInitialize())) return false;
  ComputeNorm();
  FactorInMatrixStorage();
  factored = 1;
  Factorization();
  return true;
}

// Scalar results

double QorFactorized::Determinant() {
  if (rows != columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Determinant");
    return 0.0;
  }
  return PrepSolve() ? FactorDeterminant() : 0.0;
}

double QorFactorized::ConditionNumber() {
  if (!PrepSolve()) return 0.0;
  if (matrixState == intact) ComputeNorm();
  return FactorConditionNumber();
}

char QorFactorized::IsSingular() {
  PrepSolve();
  return singular;
}

double ConditionNumber(QorFactorized &F) { return F.ConditionNumber(); }

char IsSingular(QorFactorized &F) { return F.IsSingular(); }

void QorFactorized::Inverse(QorMatrix *X) {
  if (rows != columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Inverse");
    return;
  }
  if (!PrepSolve()) return;
  ChangeDimensions(rows, rows, X);
  if (X->Rows() != rows) return;
  X->SetDiagonal(0, 1.0);
  Solution(X);
}

QorMatrix QorFactorized::Inverse() {
  QorMatrix X('*', 0, 0);
  Inverse(&X);
  X.MarkTemporary();
  return X;
}

void QorFactorized::QorPrint() {
  QorPrintMessage("\nQorFactorized No.%d", objectNumber);
  if (matrixState == destroyed) {
    QorPrintMessage("\nQorMatrix Destroyed");
    return;
  }
  QorPrintMessage("\nrows %d columns %d\n", rows, columns);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= columns; ++j) QorPrintMessage(" %22.14e", matrix[i][j]);
    QorPrintMessage("\n");
  }
}

// The free functions reach the storage and the slots through this one friend.
class QorFactorizedAccess {
 public:
  static void Reinitialize(QorFactorized *F, int rows, int columns) {
    F->Reinitialize(rows, columns);
  }
  static void Zero(QorFactorized *F) { F->Zero(); }

  static void TakeOver(QorMatrix *A, QorFactorized *F);

  // The matrix itself, for the operations that change it in place; null after a report.
  static double **PresentMatrix(QorFactorized *F) { return F->Present() ? F->matrix : nullptr; }
  static void MarkWritten(QorFactorized *F) { F->MarkWritten(); }

  // The size check of the right-hand side, then the factor of the group.
  static bool Ready(QorFactorized *F, bool inPlace, bool transposed, int size) {
    if (size != (transposed ? F->columns : F->rows)) {
      Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, transposed ? "TransposeSolve" : "Solve");
      return false;
    }
    return inPlace ? F->PrepOnlySolve() : F->PrepSolve();
  }

  // The right-hand side is a QorVector or a QorMatrix.
  template <class Side>
  static void Solve(QorFactorized *F, bool inPlace, bool transposed, Side *bx) {
    if (!Ready(F, inPlace, transposed, Length(*bx))) return;
    if (transposed)
      F->TransposeSolution(bx);
    else
      F->Solution(bx);
  }

  template <class Side>
  static void Solve(QorFactorized *F, bool inPlace, bool transposed, const Side &b, Side *x) {
    if (SameObject(b, *x)) {
      Solve(F, inPlace, transposed, x);
      return;
    }
    if (!Ready(F, inPlace, transposed, Length(b))) return;
    if (transposed)
      F->TransposeSolution(b, x);
    else
      F->Solution(b, x);
  }

  static void SolveWithRefinement(QorFactorized &F, const QorVector &b, QorVector *x);

 private:
  static void Residual(const QorFactorized &F, const QorVector &b, const QorVector &x,
                       QorVector *r);
};

void QorFactorizedAccess::TakeOver(QorMatrix *A, QorFactorized *F) {
  F->Reinitialize(0, 0);
  if (A->rowTable == nullptr) return;
  F->matrix = A->rowTable;
  F->rows = A->rows;
  F->columns = A->columns;
  F->size = A->size;
  A->rowTable = nullptr;
  A->rows = A->columns = A->size = 0;
}

void ReplaceQorMatrixWithQorFactorized(QorMatrix *A, QorFactorized *F) {
  QorFactorizedAccess::TakeOver(A, F);
}

void ChangeDimensions(int rows, int columns, QorFactorized *F, char keep) {
  QorFactorizedAccess::Reinitialize(F, rows, columns);
  if (!keep) QorFactorizedAccess::Zero(F);
}

void MakeEmpty(QorFactorized *F) { QorFactorizedAccess::Reinitialize(F, 0, 0); }

// Solves

void Solve(QorFactorized &F, QorVector *bx) { QorFactorizedAccess::Solve(&F, false, false, bx); }
void Solve(QorFactorized &F, const QorVector &b, QorVector *x) {
  QorFactorizedAccess::Solve(&F, false, false, b, x);
}
void Solve(QorFactorized &F, QorMatrix *BX) { QorFactorizedAccess::Solve(&F, false, false, BX); }
void Solve(QorFactorized &F, const QorMatrix &B, QorMatrix *X) {
  QorFactorizedAccess::Solve(&F, false, false, B, X);
}
void TransposeSolve(QorFactorized &F, QorVector *bx) {
  QorFactorizedAccess::Solve(&F, false, true, bx);
}
void TransposeSolve(QorFactorized &F, const QorVector &b, QorVector *x) {
  QorFactorizedAccess::Solve(&F, false, true, b, x);
}
void TransposeSolve(QorFactorized &F, QorMatrix *BX) {
  QorFactorizedAccess::Solve(&F, false, true, BX);
}
void TransposeSolve(QorFactorized &F, const QorMatrix &B, QorMatrix *X) {
  QorFactorizedAccess::Solve(&F, false, true, B, X);
}
void Solve(QorFactorized *F, QorVector *bx) { QorFactorizedAccess::Solve(F, true, false, bx); }
void Solve(QorFactorized *F, const QorVector &b, QorVector *x) {
  QorFactorizedAccess::Solve(F, true, false, b, x);
}
void Solve(QorFactorized *F, QorMatrix *BX) { QorFactorizedAccess::Solve(F, true, false, BX); }
void Solve(QorFactorized *F, const QorMatrix &B, QorMatrix *X) {
  QorFactorizedAccess::Solve(F, true, false, B, X);
}
void TransposeSolve(QorFactorized *F, QorVector *bx) {
  QorFactorizedAccess::Solve(F, true, true, bx);
}
void TransposeSolve(QorFactorized *F, const QorVector &b, QorVector *x) {
  QorFactorizedAccess::Solve(F, true, true, b, x);
}
void TransposeSolve(QorFactorized *F, QorMatrix *BX) {
  QorFactorizedAccess::Solve(F, true, true, BX);
}
void TransposeSolve(QorFactorized *F, const QorMatrix &B, QorMatrix *X) {
  QorFactorizedAccess::Solve(F, true, true, B, X);
}

// Iterative refinement

// r = b - A x, each A x element an ArrayDot in row order as in the matrix-vector product.
void QorFactorizedAccess::Residual(const QorFactorized &F, const QorVector &b, const QorVector &x,
                                   QorVector *r) {
  for (int i = 1; i <= F.rows; ++i)
    (*r)[i] = b[i] - ArrayDot(F.columns, F.matrix[i] + 1, x.FirstElementAddress());
}

void QorFactorizedAccess::SolveWithRefinement(QorFactorized &F, const QorVector &b, QorVector *x) {
  if (SameObject(b, *x)) {
    QorVector copy(b);
    SolveWithRefinement(F, copy, x);
    return;
  }
  // The residual needs the matrix, which an in-place solve has consumed.
  if (F.matrixState == QorFactorized::destroyed) {
    QorFatalError("%s%s%sSolveWithRefinement", classText, destroyedText, qorKindFunction);
    return;
  }
  if (!Ready(&F, false, false, b.Size()) || F.columns != F.rows) return;
  qor_refinement::Refine(
      b, x, [&](QorVector *v) { F.Solution(v); },
      [&](const QorVector &xk, QorVector *r) { Residual(F, b, xk, r); });
}

void SolveWithRefinement(QorFactorized &F, const QorVector &b, QorVector *x) {
  QorFactorizedAccess::SolveWithRefinement(F, b, x);
}

void SolveWithRefinement(QorFactorized &F, QorVector *bx) {
  QorVector b(*bx);
  QorFactorizedAccess::SolveWithRefinement(F, b, bx);
}

// In-place changes of the matrix

void ScaleAndAddIdentity(double c, QorFactorized *A) {
  double **a = QorFactorizedAccess::PresentMatrix(A);
  if (a == nullptr) return;
  const int rows = A->Rows(), columns = A->Columns();
  ArrayProduct(rows * columns, c, a[0] + 1);
  // A non-square matrix has min(rows, columns) diagonal elements.
  for (int i = 1; i <= std::min(rows, columns); ++i) a[i][i] += 1.0;
  // A factor of the old matrix must not serve the changed one: the next solve refactors.
  QorFactorizedAccess::MarkWritten(A);
}

void ScaleRowsAndAddIdentity(double c1, double c2, const QorVectorInt &kind, QorFactorized *A) {
  double **a = QorFactorizedAccess::PresentMatrix(A);
  if (a == nullptr) return;
  const int rows = A->Rows(), columns = A->Columns();
  if (kind.Size() != rows) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "ScaleRowsAndAddIdentity");
    return;
  }
  for (int i = 1; i <= rows; ++i) {
    bool identityRow = kind[i] == 1;
    ArrayProduct(columns, identityRow ? c1 : c2, a[i] + 1);
    if (identityRow && i <= columns) a[i][i] += 1.0;
  }
  // As above: the next solve refactors.
  QorFactorizedAccess::MarkWritten(A);
}

// Balanced solves

bool QorFactorized::BalancedSideFits(const QorVector &bx, int n) {
  if (bx.Size() == n) return true;
  Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "SolveWithBalancing");
  return false;
}

void QorFactorized::ScaledSolve(QorVector *bx) {
  if (rows <= columns) ElementByElementProduct(rowFactors, *bx, bx);
  Solve(this, bx);
  // A refused solve leaves bx with its rows elements.
  if (rows >= columns && bx->Size() == columns) ElementByElementProduct(columnFactors, *bx, bx);
}

void QorFactorized::BalancedSolve(QorMatrix *A, QorVector *bx, int mode) {
  A->BalanceRowsAndColumns(*bx, &rowFactors, &columnFactors);
  ReplaceQorMatrixWithQorFactorized(A, this);
  balancingMode = mode;
  ScaledSolve(bx);
}

void QorFactorized::SolveWithBalancing(QorMatrix *A, QorVector *bx) {
  if (BalancedSideFits(*bx, A->Rows())) BalancedSolve(A, bx, 1);
}

void QorFactorized::SolveWithBalancing(const QorMatrix &A, QorVector *bx) {
  if (!BalancedSideFits(*bx, A.Rows())) return;
  savedMatrix = A;
  QorMatrix balanced(A);
  BalancedSolve(&balanced, bx, 2);
}

void QorFactorized::SolveWithBalancing(QorVector *bx) {
  if (balancingMode == 0) {
    QorFatalError("%s", "SolveWithBalancing non initialized");
    return;
  }
  if (!BalancedSideFits(*bx, rows)) return;
  if (balancingMode == 2 && rows <= columns) {
    // An element that is large and beyond what its row factor was chosen for: balance again.
    for (int i = 1; i <= rows; ++i) {
      double b = std::fabs((*bx)[i]);
      if (b > 100000 && b > 1 / std::fabs(rowFactors[i])) {
        QorMatrix balanced(savedMatrix);
        BalancedSolve(&balanced, bx, 2);
        return;
      }
    }
  }
  ScaledSolve(bx);
}
