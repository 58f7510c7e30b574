#include "factorization/factorized.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/array_kernels.h"
#include "foundation/messages.h"

namespace {

const char *const classText = "QorFactorized class\n";
const char *const destroyedText = "QorMatrix Destroyed";

void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(classText, message, kind, operation);
}

void ReportDestroyed() { QorFatalError("%s%s", classText, destroyedText); }

// The block size rows x columns + 1 is an int.
constexpr long long maxElements = INT_MAX - 1;

// The storage layout of QorMatrix, so that storage moves between the two without copying: a
// table of rows + 1 pointers, entry 0 at the block and entry i so that entry i [j] is element
// (i, j), and one block of rows x columns + 1 doubles. Null after a report.
double **NewStorage(int rows, int columns, const char *operation) {
  long long count = static_cast<long long>(rows) * columns;
  double **table = nullptr;
  double *block = nullptr;
  if (count <= maxElements) {
    table = static_cast<double **>(std::malloc((static_cast<size_t>(rows) + 1) * sizeof(double *)));
    block = static_cast<double *>(std::malloc((static_cast<size_t>(count) + 1) * sizeof(double)));
  }
  if (table == nullptr || block == nullptr) {
    std::free(table);
    std::free(block);
    Report(QOR_NO_ROOM_IN_HEAP, qorKindFunction, operation);
    return nullptr;
  }
  block[0] = 0.0;
  table[0] = block;
  return table;
}

void FreeStorage(double **table) {
  if (table == nullptr) return;
  std::free(table[0]);
  std::free(table);
}

// Row pointers in natural order; a factorization may have permuted them.
void NaturalRowOrder(double **table, int rows, int columns) {
  for (int i = 1; i <= rows; ++i) table[i] = table[0] + static_cast<size_t>(i - 1) * columns;
}

void CopyBlock(double **target, double *const *source, int size) {
  std::memcpy(target[0], source[0], static_cast<size_t>(size) * sizeof(double));
}

double &Scratch() {
  thread_local double scratch;
  scratch = 0.0;
  return scratch;
}

bool SameObject(const QorVector &a, const QorVector &b) {
  return a.GetObjectNumber() == b.GetObjectNumber();
}

bool SameObject(const QorMatrix &A, const QorMatrix &B) {
  return A.GetObjectNumber() == B.GetObjectNumber();
}

// True when elements first..first+n-1 exist among `count` (n >= 1).
bool BlockFits(int n, int first, int count) {
  return n >= 1 && first >= 1 && n <= count - first + 1;
}

QorVector TemporaryVector(int n) {
  QorVector v('*', n);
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
  NaturalRowOrder(matrix, newRows, newColumns);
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
  FreeStorage(factor);
  factor = nullptr;
  norm = 0.0;
  singular = 0;
  factored = 0;
  matrixState = intact;
  if (newRows < 1 || newColumns < 1) newRows = newColumns = 0;
  if (newRows == rows && newColumns == columns && matrix != nullptr) return;
  FreeStorage(matrix);
  InitializeStorage(newRows, newColumns);
}

bool QorFactorized::QorFactorizedInizialize() {
  factor = NewStorage(rows, columns, "QorFactorizedInizialize");
  if (factor == nullptr) return false;
  NaturalRowOrder(factor, rows, columns);
  CopyBlock(factor, matrix, size);
  return true;
}

void QorFactorized::Zero() {
  if (matrix) std::memset(matrix[0], 0, static_cast<size_t>(size) * sizeof(double));
}

// The elements in row order from `first`; nothing for an empty object.
void QorFactorized::CopyIn(const double *first) {
  if (matrix) std::memcpy(matrix[0] + 1, first, static_cast<size_t>(size - 1) * sizeof(double));
}

void QorFactorized::SetQorMatrix(const QorMatrix &A) {
  Reinitialize(A.Rows(), A.Columns());
  if (rows == A.Rows() && columns == A.Columns()) CopyIn(A.FirstElementAddress());
}

void QorFactorized::ClearMatrix() {
  norm = 0.0;
  singular = 0;
  if (matrixState == destroyed) {
    // The rows of the former factor are permuted; a refill must find them in order.
    matrix = factor;
    factor = nullptr;
    NaturalRowOrder(matrix, rows, columns);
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
  if (!BlockFits(rows, 1, A.Rows()) || !BlockFits(columns, 1, A.Columns())) {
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
  if (!BlockFits(rows, i0, A.Rows()) || !BlockFits(columns, j0, A.Columns())) {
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

// The derived class has freed its own storage already.
QorFactorized::~QorFactorized() {
  FreeStorage(factor);
  FreeStorage(matrix);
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
  if (!Present()) return Scratch();
  if (!Fits(i, j)) {
    QorFatalError("%s%s", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return Scratch();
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
  if (!Present()) return TemporaryVector(0);
  if (!BlockFits(1, i, rows)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "GetRow");
    return TemporaryVector(0);
  }
  QorVector v = TemporaryVector(columns);
  if (v.Size() == columns) v.SetFromArray(columns, matrix[i] + 1);
  return v;
}

QorVector QorFactorized::GetColumn(int j) const {
  if (!Present()) return TemporaryVector(0);
  if (!BlockFits(1, j, columns)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "GetColumn");
    return TemporaryVector(0);
  }
  QorVector v = TemporaryVector(rows);
  if (v.Size() == rows)
    for (int i = 1; i <= rows; ++i) v[i] = matrix[i][j];
  return v;
}

bool QorFactorized::DiagonalFits(int k, const char *operation) const {
  if (rows != columns) {
    QorFatalError("%sNo Square QorMatrix in %s", classText, operation);
    return false;
  }
  if (k < 1 - rows || k > columns - 1) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, operation);
    return false;
  }
  return true;
}

QorVector QorFactorized::GetDiagonal(int k) const {
  if (!Present() || !DiagonalFits(k, "GetDiagonal")) return TemporaryVector(0);
  int n = rows - std::abs(k);
  QorVector v = TemporaryVector(n);
  if (v.Size() == n)
    for (int i = 1; i <= n; ++i) v[i] = k >= 0 ? matrix[i][i + k] : matrix[i - k][i];
  return v;
}

void QorFactorized::SetRow(int i, const double &value) {
  if (!Present()) return;
  if (!BlockFits(1, i, rows)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SetRow");
    return;
  }
  std::fill(matrix[i] + 1, matrix[i] + columns + 1, value);
  MarkWritten();
}

void QorFactorized::SetRow(int i, const QorVector &v) {
  if (!Present()) return;
  if (!BlockFits(1, i, rows) || v.Size() != columns) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SetRow");
    return;
  }
  std::memcpy(matrix[i] + 1, v.FirstElementAddress(), static_cast<size_t>(columns) * sizeof(double));
  MarkWritten();
}

void QorFactorized::SetColumn(int j, const double &value) {
  if (!Present()) return;
  if (!BlockFits(1, j, columns)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SetColumn");
    return;
  }
  for (int i = 1; i <= rows; ++i) matrix[i][j] = value;
  MarkWritten();
}

void QorFactorized::SetColumn(int j, const QorVector &v) {
  if (!Present()) return;
  if (!BlockFits(1, j, columns) || v.Size() != rows) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SetColumn");
    return;
  }
  for (int i = 1; i <= rows; ++i) matrix[i][j] = v[i];
  MarkWritten();
}

void QorFactorized::SetDiagonal(int k, const double &value) {
  if (!Present() || !DiagonalFits(k, "SetDiagonal")) return;
  int n = rows - std::abs(k);
  for (int i = 1; i <= n; ++i) (k >= 0 ? matrix[i][i + k] : matrix[i - k][i]) = value;
  MarkWritten();
}

void QorFactorized::SetDiagonal(int k, const QorVector &v) {
  if (!Present() || !DiagonalFits(k, "SetDiagonal")) return;
  int n = rows - std::abs(k);
  if (v.Size() != n) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SetDiagonal");
    return;
  }
  for (int i = 1; i <= n; ++i) (k >= 0 ? matrix[i][i + k] : matrix[i - k][i]) = v[i];
  MarkWritten();
}

// Factor preparation

void QorFactorized::ComputeNorm() {
  norm = 0.0;
  for (int i = 1; i <= rows; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= columns; ++j) sum += std::fabs(matrix[i][j]);
    if (sum > norm) norm = sum;
  }
}

void QorFactorized::Refactor() {
  NaturalRowOrder(factor, rows, columns);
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
      FreeStorage(factor);
      FactorInMatrixStorage();
      Factorization();
    } else {
      FreeStorage(matrix);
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
  static double **PresentMatrix(QorFactorized *F) {
    return F->Present() ? F->matrix : nullptr;
  }
  static void MarkWritten(QorFactorized *F) { F->MarkWritten(); }

  // The size check of the right-hand side, then the factor of the group.
  static bool Ready(QorFactorized *F, bool inPlace, bool transposed, int size) {
    if (size != (transposed ? F->columns : F->rows)) {
      Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, transposed ? "TransposeSolve" : "Solve");
      return false;
    }
    return inPlace ? F->PrepOnlySolve() : F->PrepSolve();
  }

  static void Solve(QorFactorized *F, bool inPlace, bool transposed, QorVector *bx) {
    if (!Ready(F, inPlace, transposed, bx->Size())) return;
    if (transposed)
      F->TransposeSolution(bx);
    else
      F->Solution(bx);
  }

  static void Solve(QorFactorized *F, bool inPlace, bool transposed, const QorVector &b,
                    QorVector *x) {
    if (SameObject(b, *x)) {
      Solve(F, inPlace, transposed, x);
      return;
    }
    if (!Ready(F, inPlace, transposed, b.Size())) return;
    if (transposed)
      F->TransposeSolution(b, x);
    else
      F->Solution(b, x);
  }

  static void Solve(QorFactorized *F, bool inPlace, bool transposed, QorMatrix *BX) {
    if (!Ready(F, inPlace, transposed, BX->Rows())) return;
    if (transposed)
      F->TransposeSolution(BX);
    else
      F->Solution(BX);
  }

  static void Solve(QorFactorized *F, bool inPlace, bool transposed, const QorMatrix &B,
                    QorMatrix *X) {
    if (SameObject(B, *X)) {
      Solve(F, inPlace, transposed, X);
      return;
    }
    if (!Ready(F, inPlace, transposed, B.Rows())) return;
    if (transposed)
      F->TransposeSolution(B, X);
    else
      F->Solution(B, X);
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
void QorFactorizedAccess::Residual(const QorFactorized &F, const QorVector &b,
                                   const QorVector &x, QorVector *r) {
  for (int i = 1; i <= F.rows; ++i)
    (*r)[i] = b[i] - ArrayDot(F.columns, F.matrix[i] + 1, x.FirstElementAddress());
}

void QorFactorizedAccess::SolveWithRefinement(QorFactorized &F, const QorVector &b,
                                              QorVector *x) {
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
  if (!Ready(&F, false, false, b.Size())) return;
  *x = b;
  if (x->Size() != F.rows) return;
  F.Solution(x);
  const int n = F.rows;
  constexpr double eps = 2.220446049250313e-16;
  QorVector xPrev(*x), r(n);
  if (xPrev.Size() != n || r.Size() != n || F.columns != n) return;
  double dnPrev = 0.0;
  for (int k = 1; k <= 10; ++k) {
    Residual(F, b, xPrev, &r);
    *x = r;
    F.Solution(x);
    double dn = ArrayMaxAbs(n, x->FirstElementAddress());
    double xn = ArrayMaxAbs(n, xPrev.FirstElementAddress());
    // A correction that does not shrink means the refinement diverges: keep what we had.
    bool diverges = k == 1 ? !(dn <= 0.5 * xn) : dn >= dnPrev;
    if (diverges) {
      *x = xPrev;
      return;
    }
    dnPrev = dn;
    ArraySum(n, xPrev.FirstElementAddress(), x->FirstElementAddress());
    *x = xPrev;
    if (dn < 10.0 * eps * xn) return;
  }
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
  QorFactorizedAccess::MarkWritten(A);
}
