/*
 * Factorizations of symmetric matrices kept as packed lower triangles in row tables indexed from
 * 1. The base class holds the matrix and a separate factor, with a state of intact, changed or
 * destroyed. Cholesky objects choose between a square-root path and an outer-product L D L^T path.
 * Positive objects always take the outer-product path. Symmetric objects factor indefinite
 * matrices with 1 x 1 and 2 x 2 pivots and row interchanges. Free functions reach the storage
 * through one friend class. Forms taking a reference factor a copy and keep the matrix; forms
 * taking a pointer factor in the matrix's own storage and consume it.
 */
#include "factorization/factorized_symmetric.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "factorization/refinement.h"
#include "factorization/symmetric_factor_steps.h"
#include "foundation/array_kernels.h"
#include "foundation/messages.h"
#include "foundation/program_profile.h"
#include "foundation/threads.h"
#include "foundation/vector_storage.h"
#include "matrix/matrix_symmetric_band.h"
#include "matrix/row_table.h"

namespace {

using Base = QorFactorizedSymmetricBase;

// Every report of this file starts with the base class's text.
const char *const classText = Base::classText;
const char *const destroyedText = "QorMatrix Destroyed";
const char *const notPositive = "The matrix is not definite positive";
const char *const singularText = "The matrix is singular";
// A consumed matrix whose block factor could not follow a rank-one update.
const char *const staleText = "The factor does not follow the update";
// Pivots of smaller magnitude count as zero in the indefinite factorization.
constexpr double tiny = 1e-30;

void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(classText, message, kind, operation);
}

void ReportNumerical(const char *sentence) { QorFatalError("%s %s", classText, sentence); }

// Aliasing is judged by object number, so the two-argument solves can send b == x to the in-place
// form.
bool SameObject(const QorVector &a, const QorVector &b) {
  return a.GetObjectNumber() == b.GetObjectNumber();
}

bool SameObject(const QorMatrix &A, const QorMatrix &B) {
  return A.GetObjectNumber() == B.GetObjectNumber();
}

}  // namespace

// Storage

void QorFactorizedSymmetricBase::ReleaseStorage() {
  // Zero sizes after the free let every later check see an empty object.
  qor_row_table::Free(factor);
  qor_row_table::Free(matrix);
  factor = matrix = nullptr;
  rows = columns = size = 0;
}

// Every field is reset before anything can fail, so a refused shape or a failed allocation leaves
// a consistent empty object. size counts the doubles of the block, and width is the lower band
// that SetRows lays out.
void QorFactorizedSymmetricBase::InitializeLayout(int newRows, int newColumns, int width,
                                                  long long count, const char *operation) {
  // Cholesky constructors overwrite this default with 0.
  tolerance = 1e-10;
  norm = 0.0;
  definitenessFlag = 1;
  factored = 0;
  matrixState = intact;
  failure = nullptr;
  factor = matrix = nullptr;
  rows = columns = size = 0;
  // A zero or negative dimension gives an empty object without any report.
  if (newRows < 1 || newColumns < 1) return;
  if (newRows != newColumns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
    return;
  }
  matrix = qor_row_table::NewTable(newRows, count > 0 ? count : 0, classText, operation);
  if (matrix == nullptr) return;
  rows = columns = newRows;
  size = static_cast<int>(count);
  qor_lower_band::SetRows(matrix, rows, width);
}

// The packed triangle also for a class with a layout of its own: the constructors of the base
// run before the class exists.
void QorFactorizedSymmetricBase::Initialize(int newRows, int newColumns) {
  // fetch_add returns distinct values on any thread, so object numbers start at 1 and never
  // repeat.
  objectNumber = createdObjects.fetch_add(1, std::memory_order_relaxed) + 1;
  QorFactorizedSymmetricBase::ReLayout(newRows, newColumns);
}

// The factor is always dropped. The matrix storage and its values survive when the dimensions are
// unchanged, which ChangeDimensions with keep relies on.
void QorFactorizedSymmetricBase::ReInitialize(int newRows, int newColumns) {
  qor_row_table::Free(factor);
  factor = nullptr;
  norm = 0.0;
  factored = 0;
  matrixState = intact;
  failure = nullptr;
  if (newRows < 1 || newColumns < 1) newRows = newColumns = 0;
  if (newRows == rows && newColumns == columns && matrix != nullptr) return;
  ReleaseStorage();
  ReLayout(newRows, newColumns);
}

// A width of rows - 1 makes every row reach column 1, which is the full triangle.
void QorFactorizedSymmetricBase::ReLayout(int newRows, int newColumns) {
  InitializeLayout(newRows, newColumns, newRows - 1, qor_packed_triangle::BlockSize(newRows),
                   "Initialize");
}

bool QorFactorizedSymmetricBase::QorFactorizedInitialize() {
  // The factor is a second table of the same size, so factoring leaves the matrix intact for later
  // refactoring and residuals.
  factor = qor_row_table::NewTable(rows, size, classText, "QorFactorizedInitialize");
  if (factor == nullptr) return false;
  qor_lower_band::SetRows(factor, rows, LowerWidth());
  // Slot 0 of the block is copied as well, so the two tables match element for element.
  std::memcpy(factor[0], matrix[0], static_cast<size_t>(size) * sizeof(double));
  return true;
}

void QorFactorizedSymmetricBase::Zero() {
  if (matrix) std::memset(matrix[0], 0, static_cast<size_t>(size) * sizeof(double));
}

void QorFactorizedSymmetricBase::FillFromList(const double *values, int count,
                                              const char *constructor) {
  if (matrix == nullptr) return;
  // The list fills the block after its first slot and needs size - 1 values. A shorter list
  // empties the object and is reported; extra values are ignored.
  if (size - 1 > count) {
    ReInitialize(0, 0);
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, constructor);
    return;
  }
  std::memcpy(matrix[0] + 1, values, static_cast<size_t>(size - 1) * sizeof(double));
}

void QorFactorizedSymmetricBase::SetQorMatrixSymmetric(const QorMatrixSymmetric &A) {
  // Nothing changes when RefusesPacked says so.
  if (RefusesPacked("SetQorMatrixSymmetric")) return;
  ReInitialize(A.Rows(), A.Columns());
  // Values are copied only when the storage exists and A's rows match, which excludes an empty or
  // refused A.
  if (matrix && A.Rows() == rows)
    std::memcpy(matrix[0], A.Packed().Block(), static_cast<size_t>(size) * sizeof(double));
}

// Construction

QorFactorizedSymmetricBase::QorFactorizedSymmetricBase() { Initialize(0, 0); }

// Storage is allocated but not zeroed, unlike the constructor below.
QorFactorizedSymmetricBase::QorFactorizedSymmetricBase(char, int rows, int columns) {
  Initialize(rows, columns);
}

QorFactorizedSymmetricBase::QorFactorizedSymmetricBase(int rows, int columns) {
  Initialize(rows, columns);
  Zero();
}

QorFactorizedSymmetricBase::QorFactorizedSymmetricBase(int rows, int columns,
                                                       const double *values) {
  Initialize(rows, columns);
  // size - 1 values are taken from the block's second slot on, as in FillFromList.
  if (matrix) std::memcpy(matrix[0] + 1, values, static_cast<size_t>(size - 1) * sizeof(double));
}

QorFactorizedSymmetricBase::QorFactorizedSymmetricBase(const QorMatrixSymmetric &A) {
  Initialize(A.Rows(), A.Columns());
  if (matrix)
    std::memcpy(matrix[0], A.Packed().Block(), static_cast<size_t>(size) * sizeof(double));
}

// Copying is refused: the object is built empty and the fatal error names F's number.
QorFactorizedSymmetricBase::QorFactorizedSymmetricBase(const QorFactorizedSymmetricBase &F)
    : QorBaseClass() {
  Initialize(0, 0);
  QorFatalError("\n%sUses copy-initializer constructor%s\nQorFactorizedSymm N. %d", classText, "",
                F.objectNumber);
}

QorFactorizedSymmetricBase::~QorFactorizedSymmetricBase() { ReleaseStorage(); }

// Element access

bool QorFactorizedSymmetricBase::Present() const {
  // A matrix consumed by an in-place solve refuses element access.
  if (matrixState != destroyed) return true;
  QorFatalError("%s%s", classText, destroyedText);
  return false;
}

double &QorFactorizedSymmetricBase::operator()(int i, int j) {
  if (!Present()) return qor_vector_storage::Scratch<double>();
  // The returned reference can write, so a factored object is marked changed even for a read, and
  // the next keeping solve refactors.
  if (factored) matrixState = changed;
  if (i < 1 || i > rows || j < 1 || j > columns) {
    QorFatalError("%s", classText);
    return qor_vector_storage::Scratch<double>();
  }
  // Only the lower triangle is stored, so (2, 5) reads matrix[5][2].
  return i >= j ? matrix[i][j] : matrix[j][i];
}

// Factor preparation

// A failure is reported by every operation that needs the factor, until the matrix is factored
// again.
bool QorFactorizedSymmetricBase::Factor() {
  // A failure sentence stays in failure until the next factorization replaces it.
  failure = Factorization();
  return failure == nullptr;
}

void QorFactorizedSymmetricBase::MarkFactorStale(const char *sentence) {
  failure = sentence;
  // An intact matrix becomes changed, so a keeping solve refactors from it. A destroyed one stays
  // destroyed, and the failure stays reported.
  if (matrixState == intact) matrixState = changed;
}

// The first call builds the factor copy and factors it. After element changes the matrix is copied
// in again and refactored. Otherwise the existing factor is reused.
bool QorFactorizedSymmetricBase::PrepSolve() {
  if (!factored) {
    if (matrixState == destroyed) {
      QorFatalError("%s%s%sPrepSolve", classText, destroyedText, qorKindFunction);
      return false;
    }
    if (matrix == nullptr || !QorFactorizedInitialize()) return false;
    factored = 1;
    // factored is set before Factor, so a failed factorization is not retried until the matrix
    // changes, and each call reports it again.
    Factor();
  } else if (matrixState == changed) {
    // The factor table was overwritten by the last factorization, so it is refilled from the
    // matrix.
    std::memcpy(factor[0], matrix[0], static_cast<size_t>(size) * sizeof(double));
    matrixState = intact;
    Factor();
  }
  if (failure == nullptr) return true;
  ReportNumerical(failure);
  return false;
}

// The factor takes over the matrix's table without copying; the matrix is then unreachable.
void QorFactorizedSymmetricBase::FactorInMatrixStorage() {
  factor = matrix;
  matrix = nullptr;
  matrixState = destroyed;
}

// The in-place counterpart of PrepSolve: afterwards the matrix is destroyed, so element access,
// printing of values and refinement are refused.
bool QorFactorizedSymmetricBase::PrepOnlySolve() {
  if (!factored) {
    if (matrixState == destroyed) {
      QorFatalError("%s%s%sPrepOnlySolve", classText, destroyedText, qorKindFunction);
      return false;
    }
    if (matrix == nullptr) return false;
    // The norm must be taken before the factorization overwrites the matrix storage, because
    // ConditionNumber needs it later.
    ComputeNorm();
    FactorInMatrixStorage();
    factored = 1;
    Factor();
  } else if (matrixState == changed) {
    ComputeNorm();
    // The old factor is freed because the matrix table takes its place.
    qor_row_table::Free(factor);
    FactorInMatrixStorage();
    Factor();
  } else if (matrixState == intact) {
    qor_row_table::Free(matrix);
    matrix = nullptr;
    matrixState = destroyed;
  }
  if (failure == nullptr) return true;
  ReportNumerical(failure);
  return false;
}

// The row sums of the full symmetric matrix, each in increasing column: a row's stored elements
// (several rows side by side), its diagonal, then its column's elements below, which come from
// the later rows in turn.
void QorFactorizedSymmetricBase::ComputeNorm() {
  // The infinity norm of the full symmetric matrix: for [[1, -2], [-2, 3]] the row sums are 3 and
  // 5, so norm = 5.
  norm = 0.0;
  if (rows < 1) return;
  const int width = LowerWidth();
  QorVector sums(rows);
  // A failed allocation leaves norm at 0.
  if (sums.Size() != rows) return;
  double *__restrict s = sums.Elements();
  qor_symmetric_steps::RowSums(
      matrix, rows, width, [](const double *row, int k) { return std::fabs(row[k]); },
      [&](int i, double sum) {
        const double *__restrict row = matrix[i];
        s[i] = sum + std::fabs(row[i]);
        for (int j = qor_lower_band::FirstColumn(i, width); j < i; ++j) s[j] += std::fabs(row[j]);
      });
  // s + 1 because the sums are indexed from 1.
  norm = ArrayMaxAbs(rows, s + 1);
}

// Scalar results

double QorFactorizedSymmetricBase::Determinant() {
  // The product of the factor's diagonal; pivots 2 and 3 give 6. A factor that cannot be prepared
  // gives 0.
  if (!PrepSolve()) return 0.0;
  double product = 1.0;
  for (int i = 1; i <= rows; ++i) product *= factor[i][i];
  return product;
}

double QorFactorizedSymmetricBase::ConditionNumber() {
  if (!PrepSolve()) return 0.0;
  // With the matrix present the norm is taken now. A consumed matrix keeps the norm computed
  // before it was overwritten.
  if (matrixState == intact) ComputeNorm();
  return ConditionEstimate();
}

// Builds x with L D L^T x = e, each e_k = +1 or -1 chosen to make x large; the rows scored and
// updated at column k are those below the diagonal.
double QorFactorizedSymmetricBase::ConditionEstimate() const {
  // An estimate of ||A^-1|| from the x built below, multiplied by the stored norm.
  const int n = rows, width = LowerWidth();
  for (int i = 1; i <= n; ++i)
    if (factor[i][i] == 0.0) return DBL_MAX;
  QorVector work(n), p(n), x(n);
  if (x.Size() != n) return 0.0;
  double *w = work.Elements();
  // Later components are weighted by 1 / |pivot|, since dividing by that pivot scales them.
  for (int i = 1; i <= n; ++i) w[i] = 1.0 / std::fabs(factor[i][i]);
  for (int k = 1; k <= n; ++k) {
    const int last = k + width < n ? k + width : n;
    const double d = factor[k][k];
    // p[k] holds the contributions of the earlier x. With d = 2 and p[k] = 0.5, plus = 0.25 and
    // minus = -0.75, and the sign whose effect on the rows below scores larger wins.
    const double plus = (1.0 - p[k]) / d, minus = (-1.0 - p[k]) / d;
    double scorePlus = std::fabs(plus), scoreMinus = std::fabs(minus);
    for (int j = k + 1; j <= last; ++j) {
      scorePlus += std::fabs(plus * factor[j][k] + p[j]) * w[j];
      scoreMinus += std::fabs(minus * factor[j][k] + p[j]) * w[j];
    }
    x[k] = scoreMinus > scorePlus ? minus : plus;
    for (int j = k + 1; j <= last; ++j) p[j] += factor[j][k] * x[k];
  }
  // The largest |x| estimates ||A^-1|| in the infinity norm.
  return ArrayMaxAbs(n, x.FirstElementAddress()) * norm;
}

char QorFactorizedSymmetricBase::GetDefinitenessFlag() {
  // The factor is prepared first; the flag is returned whether or not that succeeded.
  PrepSolve();
  return definitenessFlag;
}

void QorFactorizedSymmetricBase::Inverse(QorMatrix *X) {
  if (!PrepSolve()) return;
  // The diagonal ones make the identity the right-hand side. The solve keeps the matrix, and X's
  // other elements are left as ChangeDimensions leaves them.
  ChangeDimensions(rows, rows, X);
  if (X->Rows() != rows) return;
  for (int i = 1; i <= rows; ++i) (*X)[i][i] = 1.0;
  Solve(*this, X);
}

QorMatrix QorFactorizedSymmetricBase::Inverse() {
  // X is marked temporary before it is returned by value.
  QorMatrix X('*', 0, 0);
  Inverse(&X);
  X.MarkTemporary();
  return X;
}

void QorFactorizedSymmetricBase::QorPrint() {
  // The older program profile prints the shorter class name.
  const bool older = qorProgramProfile.olderVersion;
  QorPrintMessage(older ? "\nQorFactorizedSymm No.%d" : "\nQorFactorizedSymmetric No.%d",
                  objectNumber);
  if (matrixState == destroyed) {
    QorPrintMessage(older ? "\nQorFactorizedSymm Destroyed" : "\nQorFactorizedSymmetric Destroyed");
    return;
  }
  QorPrintMessage("\nrows %d columns %d\n", rows, columns);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= rows; ++j)
      QorPrintMessage(" %22.14e", i >= j ? matrix[i][j] : matrix[j][i]);
    QorPrintMessage("\n");
  }
}

// The free functions reach the storage and the slots through this one friend.
class QorFactorizedSymmetricAccess {
 public:
  static void ReInitialize(Base *F, int rows, int columns) { F->ReInitialize(rows, columns); }
  static void Zero(Base *F) { F->Zero(); }
  static void TakeOver(QorMatrixSymmetric *A, Base *F);

  // The size check of the right-hand side, then the factor of the group.
  static bool Ready(Base *F, bool inPlace, int length) {
    // The size is checked first, so a wrong right-hand side never triggers a factorization.
    if (length != F->rows) {
      Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Solve");
      return false;
    }
    // inPlace chooses the consuming preparation.
    return inPlace ? F->PrepOnlySolve() : F->PrepSolve();
  }

  static void Solve(Base *F, bool inPlace, QorVector *bx) {
    if (Ready(F, inPlace, bx->Size())) F->Solution(bx->Elements());
  }
  static void Solve(Base *F, bool inPlace, const QorVector &b, QorVector *x) {
    // b and x are the same object, so the in-place form solves it directly.
    if (SameObject(b, *x)) {
      Solve(F, inPlace, x);
      return;
    }
    if (!Ready(F, inPlace, b.Size())) return;
    *x = b;
    if (x->Size() == F->rows) F->Solution(x->Elements());
  }
  static void Solve(Base *F, bool inPlace, QorMatrix *BX) {
    if (Ready(F, inPlace, BX->Rows())) SolveColumns(F, BX);
  }
  static void Solve(Base *F, bool inPlace, const QorMatrix &B, QorMatrix *X) {
    if (SameObject(B, *X)) {
      Solve(F, inPlace, X);
      return;
    }
    if (!Ready(F, inPlace, B.Rows())) return;
    *X = B;
    if (X->Rows() == F->rows) SolveColumns(F, X);
  }

  static void SolveWithRefinement(Base &F, const QorVector &b, QorVector *x);
  static void RankOneUpdate(Base *F, double alpha, const QorVector &v);

 private:
  // Each column of X taken out into a work vector, solved and put back.
  static void SolveColumns(Base *F, QorMatrix *X) {
    // Solution works on a vector indexed from 1, but the columns of X are not contiguous in its
    // row storage.
    const int n = F->rows;
    QorVector work(n);
    if (work.Size() != n) return;
    double *w = work.Elements();
    for (int j = 1; j <= X->Columns(); ++j) {
      for (int i = 1; i <= n; ++i) w[i] = (*X)[i][j];
      F->Solution(w);
      for (int i = 1; i <= n; ++i) (*X)[i][j] = w[i];
    }
  }
  static void Residual(const Base &F, const QorVector &b, const QorVector &x, QorVector *r);
};

void QorFactorizedSymmetricAccess::TakeOver(QorMatrixSymmetric *A, Base *F) {
  // F's old content is released before it takes A's block, and A is left without a block.
  if (F->RefusesPacked("ReplaceQorMatrixWithQorFactorized")) return;
  F->ReInitialize(0, 0);
  QorPackedTriangle<QorTriangle::lower> &packed = A->Packed();
  if (packed.Block() == nullptr) return;
  const int n = packed.Order();
  // The block moves; only a table of row pointers is new.
  auto **table =
      static_cast<double **>(std::malloc((static_cast<size_t>(n) + 1) * sizeof(double *)));
  if (table == nullptr) {
    Report(QOR_NO_ROOM_IN_HEAP, qorKindFunction, "ReplaceQorMatrixWithQorFactorized");
    return;
  }
  // Detach hands over the block, so no element is copied.
  table[0] = packed.Detach();
  qor_lower_band::SetRows(table, n, n - 1);
  F->matrix = table;
  F->rows = F->columns = n;
  F->size = static_cast<int>(qor_packed_triangle::BlockSize(n));
}

void ReplaceQorMatrixWithQorFactorized(QorMatrixSymmetric *A, QorFactorizedSymmetricBase *F) {
  QorFactorizedSymmetricAccess::TakeOver(A, F);
}

void ChangeDimensions(int rows, int columns, QorFactorizedSymmetricBase *F, char keep) {
  // With keep zero the values are cleared, including those kept by an unchanged size.
  QorFactorizedSymmetricAccess::ReInitialize(F, rows, columns);
  if (!keep) QorFactorizedSymmetricAccess::Zero(F);
}

void MakeEmpty(QorFactorizedSymmetricBase *F) {
  QorFactorizedSymmetricAccess::ReInitialize(F, 0, 0);
}

// Solves

void Solve(Base &F, QorVector *bx) { QorFactorizedSymmetricAccess::Solve(&F, false, bx); }
void Solve(Base &F, const QorVector &b, QorVector *x) {
  QorFactorizedSymmetricAccess::Solve(&F, false, b, x);
}
void Solve(Base &F, QorMatrix *BX) { QorFactorizedSymmetricAccess::Solve(&F, false, BX); }
void Solve(Base &F, const QorMatrix &B, QorMatrix *X) {
  QorFactorizedSymmetricAccess::Solve(&F, false, B, X);
}
void Solve(Base *F, QorVector *bx) { QorFactorizedSymmetricAccess::Solve(F, true, bx); }
void Solve(Base *F, const QorVector &b, QorVector *x) {
  QorFactorizedSymmetricAccess::Solve(F, true, b, x);
}
void Solve(Base *F, QorMatrix *BX) { QorFactorizedSymmetricAccess::Solve(F, true, BX); }
void Solve(Base *F, const QorMatrix &B, QorMatrix *X) {
  QorFactorizedSymmetricAccess::Solve(F, true, B, X);
}

// Iterative refinement

// r = b - A x, each (A x)_i summed over j in increasing order through the symmetric elements.
void QorFactorizedSymmetricAccess::Residual(const Base &F, const QorVector &b, const QorVector &x,
                                            QorVector *r) {
  // The lower part of row i is read along the row, and the part to the right of the diagonal down
  // column i of the later rows, both within the band.
  const int n = F.rows, width = F.LowerWidth();
  const double *in = x.Elements();
  for (int i = 1; i <= n; ++i) {
    const int first = qor_lower_band::FirstColumn(i, width);
    const int last = i + width < n ? i + width : n;
    // i - first + 1 elements cover columns first to i, the diagonal included.
    double sum = ArrayDot(i - first + 1, F.matrix[i] + first, in + first);
    for (int j = i + 1; j <= last; ++j) sum += F.matrix[j][i] * in[j];
    (*r)[i] = b[i] - sum;
  }
}

void QorFactorizedSymmetricAccess::SolveWithRefinement(Base &F, const QorVector &b, QorVector *x) {
  // Refinement overwrites x while it still reads b, so an aliased b is copied first.
  if (SameObject(b, *x)) {
    QorVector copy(b);
    SolveWithRefinement(F, copy, x);
    return;
  }
  // The residual needs the matrix, which an in-place solve has consumed.
  if (F.matrixState == Base::destroyed) {
    QorFatalError("%s%s%sSolveWithRefinement", classText, destroyedText, qorKindFunction);
    return;
  }
  // The keeping preparation is used because the residual needs the matrix after the solve.
  if (!Ready(&F, false, b.Size())) return;
  // Refine is given the factor solve and the residual against the untouched matrix.
  qor_refinement::Refine(
      b, x, [&](QorVector *v) { F.Solution(v->Elements()); },
      [&](const QorVector &xk, QorVector *r) { Residual(F, b, xk, r); });
}

void SolveWithRefinement(Base &F, const QorVector &b, QorVector *x) {
  QorFactorizedSymmetricAccess::SolveWithRefinement(F, b, x);
}

void SolveWithRefinement(Base &F, QorVector *bx) {
  // bx is both input and output, so b is copied from it.
  QorVector b(*bx);
  QorFactorizedSymmetricAccess::SolveWithRefinement(F, b, bx);
}

// Updates

void QorFactorizedSymmetricAccess::RankOneUpdate(Base *F, double alpha, const QorVector &v) {
  // A += alpha v v^T on the stored triangle. With alpha = 2 and v = (1, 3), the lower elements
  // gain 2, 6 and 18.
  const int n = F->rows;
  if (v.Size() != n) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "RankOneUpdate");
    return;
  }
  if (F->RefusesPacked("RankOneUpdate")) return;
  const double *e = v.Elements();
  // The matrix is updated only while it is still present; a consumed one keeps just its factor.
  if (F->matrixState != Base::destroyed) {
    for (int i = 1; i <= n; ++i) {
      double *row = F->matrix[i];
      const double ai = alpha * e[i];
      for (int j = 1; j <= i; ++j) row[j] += ai * e[j];
    }
  }
  // An unfactored or changed object refactors from the updated matrix at its next keeping solve,
  // and a failed factor stays failed. Otherwise the factor itself is updated.
  if (!F->factored || F->matrixState == Base::changed || F->failure) return;
  // The update works on a copy of v, so that the caller's vector stays as it was.
  QorVector work(v);
  if (work.Size() == n) F->ChangeFactorization(alpha, work.Elements());
}

void RankOneUpdate(Base *F, double alpha, const QorVector &v) {
  QorFactorizedSymmetricAccess::RankOneUpdate(F, alpha, v);
}

void RankOneUpdate(Base &F, double alpha, const QorVector &v) {
  QorFactorizedSymmetricAccess::RankOneUpdate(&F, alpha, v);
}

void RankTwoUpdate(Base *F, double alpha, const QorVector &u, double beta, const QorVector &v) {
  // The double epsilon: coefficients of this size or smaller add nothing and are skipped.
  constexpr double eps = 2.220446049250313e-16;
  // The larger coefficient first, so that a positive term is added before a negative one.
  const bool alphaFirst = alpha > beta;
  // With alpha = -1 and beta = 2, beta with v goes first. Equal coefficients also put beta first.
  const double first = alphaFirst ? alpha : beta, second = alphaFirst ? beta : alpha;
  const QorVector &firstVector = alphaFirst ? u : v, &secondVector = alphaFirst ? v : u;
  if (std::fabs(first) > eps) RankOneUpdate(F, first, firstVector);
  if (std::fabs(second) > eps) RankOneUpdate(F, second, secondVector);
}

void RankTwoUpdate(Base &F, double alpha, const QorVector &u, double beta, const QorVector &v) {
  RankTwoUpdate(&F, alpha, u, beta, v);
}

// QorFactorizedCholesky

QorFactorizedCholesky::QorFactorizedCholesky() { tolerance = 0.0; }

QorFactorizedCholesky::QorFactorizedCholesky(char marker, int rows, int columns)
    : QorFactorizedSymmetricBase(marker, rows, columns) {
  // Cholesky objects replace the base tolerance of 1e-10 with 0.
  tolerance = 0.0;
}

QorFactorizedCholesky::QorFactorizedCholesky(int rows, int columns)
    : QorFactorizedSymmetricBase(rows, columns) {
  tolerance = 0.0;
}

QorFactorizedCholesky::QorFactorizedCholesky(const QorMatrixSymmetric &A)
    : QorFactorizedSymmetricBase(A) {
  tolerance = 0.0;
}

QorFactorizedCholesky &QorFactorizedCholesky::operator=(const QorFactorizedCholesky &F) {
  // Assignment between factorizations is refused and the object stays as it was.
  QorFatalError("\n%sAn assignment is being used %s\n with QorFactorizedCholesky N. %d", classText,
                "", F.GetObjectNumber());
  return *this;
}

QorFactorizedCholesky &QorFactorizedCholesky::operator=(const QorMatrixSymmetric &A) {
  SetQorMatrixSymmetric(A);
  return *this;
}

// Matrices with many zeros in their first two columns take the outer-product form, which skips
// the zero multipliers.
const char *QorFactorizedCholesky::Factorization() {
  // The elements of columns 1 and 2 are counted, the diagonal included. For n = 4 there are 7
  // elements, and 4 or more zeros select the outer-product form.
  const int n = rows;
  int zeros = 0;
  for (int k = 1; k <= n; ++k) zeros += factor[k][1] == 0.0;
  for (int k = 2; k <= n; ++k) zeros += factor[k][2] == 0.0;
  return zeros < n ? InnerProductCholesky() : OuterProductFactorization();
}

// A NaN pivot fails the test as well as a non-positive one.
const char *QorFactorizedCholesky::InnerProductCholesky() {
  // The predicate accepts a pivot only when it is greater than 0.
  bool definite =
      qor_symmetric_steps::SquareRootFactor(factor, rows, [](int, double *c) { return *c > 0.0; });
  if (!definite) return notPositive;
  // The square-root factor is rewritten into the unit-lower form that Solution expects.
  qor_symmetric_steps::ToUnitLower(factor, rows);
  return nullptr;
}

// L D L^T by outer products within the stored band; a zero pivot, the last one included, is
// refused (no sign is tested).
const char *QorFactorizedCholesky::OuterProductFactorization() {
  const int n = rows, width = LowerWidth();
  QorVector work(n);
  if (n > 0 && work.Size() != n) return nullptr;
  double *w = work.Elements();
  for (int k = 1; k < n; ++k) {
    // d is the pivot; columns k + 1 to last are eliminated with it.
    const double d = factor[k][k];
    if (d == 0.0) return singularText;
    const double r = 1.0 / d;
    // Rows beyond the band hold no element of column k.
    const int last = k + width < n ? k + width : n;
    for (int m = k + 1; m <= last; ++m) {
      double *__restrict row = factor[m];
      const double e = row[k];
      // The unscaled element is kept in w, so later rows subtract l * e_i, the Schur complement
      // term e_m e_i / d.
      w[m] = e;
      // A zero element needs no elimination; this is where sparse leading columns save work.
      if (e == 0.0) continue;
      const double l = e * r;
      row[k] = l;
      // i stops at m because only the lower triangle of row m is stored.
      for (int i = k + 1; i <= m; ++i) row[i] -= l * w[i];
    }
  }
  // The loop ends at n - 1, so the last pivot is checked here.
  if (n > 0 && factor[n][n] == 0.0) return singularText;
  return nullptr;
}

void QorFactorizedCholesky::Solution(double *x) {
  // The band width limits the unit-lower solve to the stored elements.
  qor_symmetric_steps::UnitLowerSolve(factor, rows, LowerWidth(), x);
}

// A pivot that is not positive ends the update: the factor no longer serves.
void QorFactorizedCholesky::ChangeFactorization(double alpha, double *v) {
  // Every updated pivot must stay positive.
  bool definite = qor_symmetric_steps::RankOneFactorUpdate(factor, rows, alpha, v,
                                                           [](int, double *d) { return *d > 0.0; });
  if (definite) return;
  ReportNumerical(notPositive);
  // The failure is kept, so every later solve reports it until the matrix is factored again.
  MarkFactorStale(notPositive);
}

void QorFactorizedCholesky::GetFactors(QorVector *d, QorMatrixLeft *L) {
  // The factors come from the in-place preparation, so the matrix is consumed.
  if (!PrepOnlySolve()) return;
  const int n = rows;
  ChangeDimensions(n, d);
  ChangeDimensions(n, n, L);
  if (d->Size() != n || L->Rows() != n) return;
  for (int i = 1; i <= n; ++i) {
    (*d)[i] = factor[i][i];
    double *row = (*L)[i];
    // The strict lower part of the factor, with a unit diagonal added.
    for (int j = 1; j < i; ++j) row[j] = factor[i][j];
    row[i] = 1.0;
  }
}

// QorFactorizedSymmetricPositive

QorFactorizedSymmetricPositive::QorFactorizedSymmetricPositive() = default;

QorFactorizedSymmetricPositive &QorFactorizedSymmetricPositive::operator=(
    const QorFactorizedSymmetricPositive &F) {
  QorFatalError("\n%sAn assignment is being used %s\n with QorFactorizedSymmetricPositive N. %d",
                classText, "", F.GetObjectNumber());
  return *this;
}

QorFactorizedSymmetricPositive &QorFactorizedSymmetricPositive::operator=(
    const QorMatrixSymmetric &A) {
  SetQorMatrixSymmetric(A);
  return *this;
}

// The zero count is skipped, and indefinite matrices with nonzero pivots pass.
const char *QorFactorizedSymmetricPositive::Factorization() { return OuterProductFactorization(); }

// QorFactorizedSymmetric

QorFactorizedSymmetric::QorFactorizedSymmetric() = default;

QorFactorizedSymmetric::QorFactorizedSymmetric(const QorMatrixSymmetric &A)
    : QorFactorizedCholesky(A) {}

QorFactorizedSymmetric &QorFactorizedSymmetric::operator=(const QorFactorizedSymmetric &F) {
  QorFatalError("\n%sAn assignment is being used %s\n with QorFactorizedSymmetric N. %d", classText,
                "", F.GetObjectNumber());
  return *this;
}

QorFactorizedSymmetric &QorFactorizedSymmetric::operator=(const QorMatrixSymmetric &A) {
  SetQorMatrixSymmetric(A);
  return *this;
}

double QorFactorizedSymmetric::ConditionNumber() {
  // Not available for the indefinite factor; 1.0 is returned after the report.
  QorFatalError("ConditionNumber%s", errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
  return 1.0;
}

double QorFactorizedSymmetric::Determinant() {
  QorFatalError("Determinant%s", errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
  return 1.0;
}

// The matrix has been updated; its factor is made again by the next keeping solve.
void QorFactorizedSymmetric::ChangeFactorization(double, double *) {
  QorFatalError("ChangeFactorization%s", errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
  MarkFactorStale(staleText);
}

void QorFactorizedSymmetric::Interchange(int k, int r) {
  // Rows and columns k + 1 and r of the symmetric matrix; (r, k + 1) stays where it is.
  const int s = k + 1;
  for (int i = 1; i <= rows; ++i)
    if (i != s && i != r) ExchangeValues(&Factor(s, i), &Factor(r, i));
  ExchangeValues(&factor[s][s], &factor[r][r]);
}

// A 1 x 1 pivot at k: the rows below lose their multiple of row k.
void QorFactorizedSymmetric::SinglePivot(int k, double *w1) {
  // The same elimination as the outer product, but over all rows below k, without a band.
  const double r = 1.0 / factor[k][k];
  for (int m = k + 1; m <= rows; ++m) {
    double *__restrict row = factor[m];
    const double e = row[k];
    w1[m] = e;
    if (e == 0.0) continue;
    const double l = e * r;
    row[k] = l;
    for (int i = k + 1; i <= m; ++i) row[i] -= l * w1[i];
  }
}

// A 2 x 2 pivot on k, k + 1, after the interchange that brings the row r with the smallest
// |F(r, r)| / |F(r, k)| next to k. The block [a b; b c] is written as [q 1; 1 0] [b c; 0 d2].
void QorFactorizedSymmetric::BlockPivot(int k, double *w1, double *w2) {
  const int n = rows;
  const double a = factor[k][k];
  // The first of equal ratios wins; a column whose ratios all overflow keeps row k + 1.
  int r = 0;
  double best = DBL_MAX;
  for (int m = k + 1; m <= n; ++m) {
    const double e = factor[m][k];
    if (e == 0.0) continue;
    // A small diagonal against a large coupling gives a stable block: F(m, m) = 4 with e = 2 gives
    // 2, and F(m, m) = 1 with e = 4 gives 0.25, which is preferred.
    const double ratio = std::fabs(factor[m][m]) / std::fabs(e);
    if (ratio < best) {
      best = ratio;
      r = m;
    }
  }
  // No nonzero coupling exists, so the block is singular.
  if (r == 0) {
    zeroPivot = 1;
    r = k + 1;
  }
  if (r != k + 1) {
    // The partner row is recorded at k + 1, where Solution applies the swap.
    interchange[k + 1] = r;
    Interchange(k, r);
  }
  const double b = factor[k + 1][k], c = factor[k + 1][k + 1];
  double q = 0.0, g = 0.0;
  if (std::fabs(b) >= tiny) {
    // factor[k][k] now holds b. Q is kept separately, so DivideByPivots can undo the [q 1; 1 0]
    // part.
    q = a / b;
    factor[k][k] = b;
    g = 1.0 / b;
  } else {
    zeroPivot = 1;
    factor[k][k] = 0.0;
  }
  double &d2 = factor[k + 1][k + 1];
  // With a = 1, b = 2 and c = 3: q = 0.5 and d2 = 2 - 1.5 = 0.5.
  d2 = b - q * c;
  // The coupling now lives in the block tables, so its slot is cleared and the forward solve does
  // not use it.
  factor[k + 1][k] = 0.0;
  ++blocks;
  // Blocks are recorded in increasing k, which the in-order scan of DivideByPivots relies on.
  blockStart[blocks] = k;
  blockRatio[blocks] = q;
  blockCorner[blocks] = c;
  double h = 0.0;
  // A negligible d2 is set to 0 with h = 0, which makes l2 = 0.
  if (std::fabs(d2) < tiny) {
    d2 = 0.0;
    zeroPivot = 1;
  } else {
    h = 1.0 / d2;
  }
  for (int m = k + 2; m <= n; ++m) {
    double *__restrict row = factor[m];
    const double u = row[k], v = row[k + 1];
    w1[m] = u;
    w2[m] = v;
    // l1 and l2 solve (u, v) = (l1, l2) [a b; b c]. The rows below then lose l1 times column k and
    // l2 times column k + 1, using the original elements kept in w1 and w2.
    const double l2 = (u - v * q) * h;
    row[k + 1] = l2;
    const double l1 = (v - c * l2) * g;
    row[k] = l1;
    if (l1 != 0.0)
      for (int i = k + 2; i <= m; ++i) row[i] -= w1[i] * l1;
    if (l2 != 0.0)
      for (int i = k + 2; i <= m; ++i) row[i] -= w2[i] * l2;
  }
}

// A column with nothing below its diagonal takes a 1 x 1 pivot, so that no usable pivot is
// lost to a 2 x 2 block (which would need a nonzero coupling).
const char *QorFactorizedSymmetric::Factorization() {
  const int n = rows;
  zeroPivot = 0;
  blocks = 0;
  // The interchange and block tables are resized to their largest needs, n and n / 2 + 1.
  ChangeDimensions(n, &interchange, 1);
  ChangeDimensions(n / 2 + 1, &blockStart, 1);
  ChangeDimensions(n / 2 + 1, &blockRatio, 1);
  ChangeDimensions(n / 2 + 1, &blockCorner, 1);
  QorVector work1(n), work2(n);
  if (interchange.Size() != n || blockCorner.Size() != n / 2 + 1 || work2.Size() != n)
    return nullptr;
  for (int i = 1; i <= n; ++i) interchange[i] = i;
  double *w1 = work1.Elements(), *w2 = work2.Elements();
  int k = 1;
  while (k < n) {
    const double a = factor[k][k], b = factor[k + 1][k], c = factor[k + 1][k + 1];
    // Both diagonals dominate the coupling, so a 1 x 1 pivot is stable: a = 4, b = 1 and c = 3
    // pivot singly, while a = 1, b = 2 takes a block.
    if (std::fabs(a) > std::fabs(b) && std::fabs(c) > std::fabs(b)) {
      SinglePivot(k, w1);
      ++k;
    } else if (ColumnBelowIsZero(k)) {
      if (std::fabs(a) < tiny) {
        factor[k][k] = 0.0;
        zeroPivot = 1;
      }
      ++k;
    } else {
      BlockPivot(k, w1, w2);
      k += 2;
    }
  }
  // The last pivot is untouched by a loop that stopped at n, and is checked again after a block
  // ending at n.
  if (n > 0 && std::fabs(factor[n][n]) < tiny) {
    factor[n][n] = 0.0;
    zeroPivot = 1;
  }
  // Zero pivots are not failures here: they are recorded in zeroPivot, and the solve gives 0 for
  // their components.
  return nullptr;
}

bool QorFactorizedSymmetric::ColumnBelowIsZero(int k) const {
  for (int m = k + 1; m <= rows; ++m)
    if (factor[m][k] != 0.0) return false;
  return true;
}

// x / pivot, or 0 for a pivot that the factorization found zero.
void QorFactorizedSymmetric::DivideByPivots(double *x) const {
  // The tiny test is made only when the factorization found a zero pivot.
  auto divide = [this](double value, double pivot) {
    return zeroPivot && std::fabs(pivot) < tiny ? 0.0 : value / pivot;
  };
  int block = 1;
  for (int d = 1; d <= rows;) {
    if (block <= blocks && blockStart[block] == d) {
      const double q = blockRatio[block], c = blockCorner[block];
      // Block d solves [q 1; 1 0] z = x by a swap and z2 = x1 - q x2, then [b c; 0 d2] y = z from
      // the bottom up.
      ExchangeValues(&x[d], &x[d + 1]);
      x[d + 1] = divide(x[d + 1] - q * x[d], factor[d + 1][d + 1]);
      x[d] = divide(x[d] - c * x[d + 1], factor[d][d]);
      ++block;
      d += 2;
    } else {
      x[d] = divide(x[d], factor[d][d]);
      ++d;
    }
  }
}

void QorFactorizedSymmetric::Solution(double *x) {
  const int n = rows;
  // Each interchange is applied in the order it was recorded, then the unit-lower row is
  // eliminated.
  for (int i = 1; i <= n; ++i) {
    ExchangeValues(&x[i], &x[interchange[i]]);
    x[i] -= ArrayDot(i - 1, factor[i] + 1, x + 1);
  }
  DivideByPivots(x);
  // The L^T solve reads the factor down column i.
  for (int i = n - 1; i >= 1; --i) {
    double sum = 0.0;
    for (int j = i + 1; j <= n; ++j) sum += factor[j][i] * x[j];
    x[i] -= sum;
  }
  // The interchanges are undone in reverse order, putting x back in the original numbering.
  for (int i = n; i >= 1; --i) ExchangeValues(&x[i], &x[interchange[i]]);
}
