#include "factorization/factorized_band_gauss.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "factorization/factorized_gauss.h"
#include "foundation/array_kernels.h"
#include "foundation/file_input.h"
#include "foundation/machine.h"
#include "foundation/messages.h"

namespace {

const char *const classText = "QorFactorizedBandGauss class\n";

void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(classText, message, kind, operation);
}

// What a zero diagonal element writes and gives: the "Singular matrix" line (when reported),
// followed, when the reduced right-hand side is nonzero, by the incompatibility.
enum class ZeroPivot { silent, singular, incompatible };

double Divided(double numerator, double diagonal, ZeroPivot report) {
  if (diagonal != 0.0) return numerator / diagonal;
  if (report != ZeroPivot::silent) QorPrintIfEnabled("\nSingular matrix");
  if (report == ZeroPivot::incompatible && numerator != 0.0)
    QorPrintIfEnabled(" and incompatible system");
  return 0.0;
}

// The widths of an element list: the largest distances below and above the diagonal.
struct ElementList {
  int rows = 0;
  int lower = 0;
  int upper = 0;
};

enum class ListStatus { ok, noDimensions, notSquare, unreadable, outOfRange };

bool ReadTriple(FILE *file, int *i, int *j, double *value) {
  return QorReadTextInt(file, i) && QorReadTextInt(file, j) && QorReadTextDouble(file, value);
}

// First pass: the dimensions and the widths, every triple checked.
ListStatus ScanElementList(FILE *file, ElementList *list) {
  int rows, columns;
  if (!QorReadTextInt(file, &rows) || !QorReadTextInt(file, &columns))
    return ListStatus::noDimensions;
  if (rows != columns) return ListStatus::notSquare;
  list->rows = rows;
  while (!QorAtEndOfText(file)) {
    int i, j;
    double value;
    if (!ReadTriple(file, &i, &j, &value)) return ListStatus::unreadable;
    if (i < 1 || i > rows || j < 1 || j > rows) return ListStatus::outOfRange;
    if (i > j)
      list->lower = std::max(list->lower, i - j);
    else
      list->upper = std::max(list->upper, j - i);
  }
  return ListStatus::ok;
}

void ReportList(ListStatus status, const char *fileName) {
  switch (status) {
    case ListStatus::noDimensions:
      QorFatalError("%s EOF", classText);
      break;
    case ListStatus::notSquare:
      QorFatalError("%s%s", errorMessages[QOR_DIMENSION_CHECK_FAILURE], classText);
      break;
    case ListStatus::unreadable:
      QorReportFileError(classText, QOR_CANT_READ_FILE, fileName, qorKindConstructor, "FILE");
      break;
    case ListStatus::outOfRange:
      QorReportFileError(classText, QOR_INDEX_OUT_OF_RANGE, fileName, qorKindConstructor, "FILE");
      break;
    case ListStatus::ok:
      break;
  }
}

}  // namespace

// Construction

QorFactorizedBandGauss::QorFactorizedBandGauss()
    : objectNumber(createdObjects.fetch_add(1, std::memory_order_relaxed) + 1) {}

QorFactorizedBandGauss::QorFactorizedBandGauss(int rows, int columns, int lower, int upper)
    : QorFactorizedBandGauss() {
  Shape(rows, columns, lower, upper, "Initialize");
}

QorFactorizedBandGauss::QorFactorizedBandGauss(const QorFactorizedBandGauss &F)
    : QorFactorizedBandGauss() {
  if (F.factored) {
    QorFatalError("\n%sCopy-Initilaizer constructor can not be used \nwith factorized matrix",
                  classText);
    return;
  }
  *this = F;
}

QorFactorizedBandGauss::QorFactorizedBandGauss(const QorMatrixBand &A) : QorFactorizedBandGauss() {
  *this = A;
}

QorFactorizedBandGauss::QorFactorizedBandGauss(const QorMatrixSparse &S)
    : QorFactorizedBandGauss() {
  *this = S;
}

QorFactorizedBandGauss::QorFactorizedBandGauss(const char *fileName) : QorFactorizedBandGauss() {
  ReadElementList(fileName);
}

// Rows < 1 or columns < 1 give the empty object; unequal ones are refused. When both widths are
// positive and more lie below than above, the transpose is stored.
bool QorFactorizedBandGauss::Shape(int rows, int columns, int lower, int upperWidth,
                                   const char *operation) {
  if (rows >= 1 && columns >= 1 && rows != columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
    return false;
  }
  factored = 0;
  MakeEmpty(&pivot);
  if (rows < 1 || columns < 1) {
    MakeEmpty(this);
    return true;
  }
  lower = std::clamp(lower, 0, rows - 1);
  upperWidth = std::clamp(upperWidth, 0, rows - 1);
  transposed = lower > 0 && upperWidth > 0 && lower > upperWidth;
  if (transposed) std::swap(lower, upperWidth);
  // Both widths may be near the largest int: their sum is taken in 64 bits.
  const long long fill = static_cast<long long>(lower) + upperWidth;
  const int upperFactor = upperWidth == 0 ? 0 : static_cast<int>(std::min(fill, rows - 1LL));
  upper = upperWidth;
  if (rows == band.rows && lower == band.lower && upperFactor == band.upper) {
    band.SetZero();
    return true;
  }
  if (band.Allocate(rows, lower, upperFactor, classText, operation)) return true;
  MakeEmpty(this);
  return false;
}

void QorFactorizedBandGauss::ReInitialize(int rows, int columns, int lower, int upperWidth) {
  Shape(rows, columns, lower, upperWidth, "ReInitialize");
}

void MakeEmpty(QorFactorizedBandGauss *F) {
  F->band.Release();
  MakeEmpty(&F->pivot);
  F->factored = F->transposed = F->upper = 0;
}

void QorFactorizedBandGauss::ClearMatrix() {
  factored = 0;
  band.SetZero();
}

QorFactorizedBandGauss &QorFactorizedBandGauss::operator=(const QorFactorizedBandGauss &F) {
  if (&F == this) return *this;
  if (F.factored) {
    QorFatalError("\n%sAssignment can not be used \nwith factorized matrix", classText);
    return *this;
  }
  const int lower = F.transposed ? F.upper : F.band.lower;
  const int upperWidth = F.transposed ? F.band.lower : F.upper;
  if (Shape(F.band.rows, F.band.columns, lower, upperWidth, "ReInitialize") && band.size > 0)
    std::memcpy(band.Block(), F.band.Block(), static_cast<size_t>(band.size) * sizeof(double));
  return *this;
}

QorFactorizedBandGauss &QorFactorizedBandGauss::operator=(const QorMatrixBand &A) {
  if (Shape(A.Rows(), A.Columns(), A.Lower(), A.Upper(), "ReInitialize")) CopyFrom(A);
  return *this;
}

// Every stored element through the element access, which places it in the stored transpose
// when needed.
QorFactorizedBandGauss &QorFactorizedBandGauss::operator=(const QorMatrixSparse &S) {
  int lower, upperWidth;
  StoredBandWidths(S, &lower, &upperWidth);
  if (Shape(S.Rows(), S.Columns(), lower, upperWidth, "ReInitialize") && band.rows == S.Rows())
    ForEachStoredElement(S, [&](int i, int j, double value) { (*this)(i, j) = value; });
  return *this;
}

// Row by row into the first slots of each row, or element by element into the transposed
// positions.
void QorFactorizedBandGauss::CopyFrom(const QorMatrixBand &A) {
  for (int i = 1; i <= A.Rows(); ++i) {
    const int first = A.FirstColumn(i), last = A.LastColumn(i);
    if (!transposed) {
      std::memcpy(band.rowPointer[i] + first, A[i] + first,
                  static_cast<size_t>(last - first + 1) * sizeof(double));
      continue;
    }
    for (int j = first; j <= last; ++j) band.rowPointer[j][i] = A[i][j];
  }
}

void ReplaceQorMatrixWithQorFactorized(QorMatrixBand *A, QorFactorizedBandGauss *F) {
  *F = *A;
  MakeEmpty(A);
}

void ReplaceQorMatrixWithQorFactorized(QorMatrixSparse *S, QorFactorizedBandGauss *F) {
  *F = *S;
  MakeEmpty(S);
}

// Two passes: the widths from every triple, then the values stored through the element access.
// A malformed or out-of-range triple stops the reading before anything is stored.
void QorFactorizedBandGauss::ReadElementList(const char *fileName) {
  FILE *file = std::fopen(fileName, "r");
  if (file == nullptr) {
    QorReportFileError(classText, QOR_CANT_OPEN_FILE, fileName, qorKindConstructor, "FILE");
    return;
  }
  ElementList list;
  ListStatus status = ScanElementList(file, &list);
  ReportList(status, fileName);
  if (status == ListStatus::ok && Shape(list.rows, list.rows, list.lower, list.upper, "FILE") &&
      list.rows >= 1) {
    std::rewind(file);
    int i, j;
    double value;
    QorReadTextInt(file, &i);
    QorReadTextInt(file, &j);
    while (!QorAtEndOfText(file) && ReadTriple(file, &i, &j, &value)) (*this)(i, j) = value;
  }
  std::fclose(file);
}

// Access

bool QorFactorizedBandGauss::Destroyed() const {
  if (factored) QorFatalError("%s%s", classText, "QorMatrix Destroyed");
  return factored;
}

double &QorFactorizedBandGauss::operator()(int i, int j) {
  if (transposed) std::swap(i, j);
  if (!Destroyed() && i >= 1 && i <= band.rows && j >= FirstColumn(i) && j <= LastColumn(i))
    return band.rowPointer[i][j];
  if (!factored) Report(QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "()");
  thread_local double scratch;
  scratch = 0.0;
  return scratch;
}

// The user's diagonal k is the stored diagonal -k of a transposed object.
void QorFactorizedBandGauss::SetDiagonal(int k, double value) {
  if (Destroyed()) return;
  const int stored = transposed ? -k : k;
  if (Refused(stored < -band.lower || stored > upper, "SetDiagonal")) return;
  for (int i = std::max(1, 1 - stored); i <= std::min(band.rows, band.rows - stored); ++i)
    band.rowPointer[i][i + stored] = value;
}

void QorFactorizedBandGauss::SetDiagonal(int k, const QorVector &v) {
  if (Destroyed()) return;
  const int stored = transposed ? -k : k;
  if (Refused(stored < -band.lower || stored > upper || v.Size() != band.rows - std::abs(k),
              "SetDiagonal"))
    return;
  const int first = std::max(1, 1 - stored);
  for (int m = 1; m <= v.Size(); ++m) band.rowPointer[first + m - 1][first + m - 1 + stored] = v[m];
}

bool QorFactorizedBandGauss::Refused(bool differ, const char *operation) const {
  if (differ) Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
  return differ;
}

// Elimination

// Nothing to eliminate in a diagonal or triangular band. Row exchanges move the slots from
// column c on; the multipliers left of column c stay where they are, which the solves follow.
void QorFactorizedBandGauss::Factorize() {
  if (factored) return;
  factored = 1;
  const int n = band.rows, lower = band.lower, upperFactor = band.upper;
  if (n < 1 || lower == 0 || upperFactor == 0) return;
  ChangeDimensions(n, &pivot);
  QorVector scale('*', n);
  // Storage refused (reported): without pivots the solves do nothing.
  if (pivot.Size() != n || scale.Size() != n) {
    MakeEmpty(&pivot);
    return;
  }
  double *const *a = band.rowPointer;
  double *s = scale.Elements();
  for (int i = 1; i <= n; ++i) {
    const double largest = QorMaxAbs(LastColumn(i) - FirstColumn(i) + 1, a[i] + FirstColumn(i));
    s[i] = 1.0 / (largest == 0.0 ? QOR_BIG : largest);
  }
  for (int c = 1; c < n; ++c) {
    double e;
    const int best = GaussBestCandidate(LastRow(c), c, a, s, &e);
    pivot[c] = c;
    if (e == 0.0) continue;
    // A candidate must beat the current row by more than 1 / 0.9 to be exchanged.
    if (!(0.9 * e <= s[c] * std::fabs(a[c][c]))) {
      std::swap_ranges(a[c] + c, a[c] + c + upperFactor + 1, a[best] + c);
      std::swap(s[c], s[best]);
      pivot[c] = best;
    }
    int f, l;
    GaussNonzeroSpan(LastColumnFactor(c), c, a[c], &f, &l);
    GaussEliminateBelow(LastRow(c), c, a, f, l);
  }
  pivot[n] = n;
}

// Solutions

namespace {

int RowsOf(const QorVector &v) { return v.Size(); }
int RowsOf(const QorMatrix &A) { return A.Rows(); }

}  // namespace

template <class RightHandSide>
void QorFactorizedBandGauss::SolveInPlace(RightHandSide *bx, bool transposedSystem,
                                          const char *operation) {
  if (Refused(RowsOf(*bx) != band.rows, operation)) return;
  Factorize();
  SolveColumns(bx, transposedSystem);
}

// The right-hand side is checked before the result changes.
template <class RightHandSide>
void QorFactorizedBandGauss::SolveCopy(const RightHandSide &b, RightHandSide *x,
                                       bool transposedSystem, const char *operation) {
  if (Refused(RowsOf(b) != band.rows, operation)) return;
  if (b.GetObjectNumber() != x->GetObjectNumber()) *x = b;
  SolveInPlace(x, transposedSystem, operation);
}

void Solve(QorFactorizedBandGauss *F, QorVector *bx) { F->SolveInPlace(bx, false, "Solve"); }

void Solve(QorFactorizedBandGauss *F, const QorVector &b, QorVector *x) {
  F->SolveCopy(b, x, false, "Solve");
}

void Solve(QorFactorizedBandGauss *F, QorMatrix *BX) { F->SolveInPlace(BX, false, "Solve"); }

void Solve(QorFactorizedBandGauss *F, const QorMatrix &B, QorMatrix *X) {
  F->SolveCopy(B, X, false, "Solve");
}

void TransposeSolve(QorFactorizedBandGauss *F, QorVector *bx) {
  F->SolveInPlace(bx, true, "TransposeSolve");
}

void TransposeSolve(QorFactorizedBandGauss *F, const QorVector &b, QorVector *x) {
  F->SolveCopy(b, x, true, "TransposeSolve");
}

void TransposeSolve(QorFactorizedBandGauss *F, QorMatrix *BX) {
  F->SolveInPlace(BX, true, "TransposeSolve");
}

void TransposeSolve(QorFactorizedBandGauss *F, const QorMatrix &B, QorMatrix *X) {
  F->SolveCopy(B, X, true, "TransposeSolve");
}

void QorFactorizedBandGauss::SolveColumns(QorVector *bx, bool transposedSystem) {
  Solution(bx->Elements(), transposedSystem);
}

// Each column through a work vector.
void QorFactorizedBandGauss::SolveColumns(QorMatrix *BX, bool transposedSystem) {
  const int n = band.rows;
  QorVector w('*', n);
  if (w.Size() != n) return;
  double *x = w.Elements();
  for (int j = 1; j <= BX->Columns(); ++j) {
    for (int i = 1; i <= n; ++i) x[i] = (*BX)[i][j];
    Solution(x, transposedSystem);
    for (int i = 1; i <= n; ++i) (*BX)[i][j] = x[i];
  }
}

// The stored matrix is solved directly for Solve, transposed for TransposeSolve; a stored
// transpose swaps the two.
void QorFactorizedBandGauss::Solution(double *x, bool transposedSystem) {
  const bool direct = transposedSystem == static_cast<bool>(transposed);
  const int lower = band.lower, upperFactor = band.upper;
  if (lower == 0 && upperFactor == 0) {
    ForwardByRows(x);
  } else if (upperFactor == 0) {
    if (direct)
      ForwardByRows(x);
    else
      BackwardByColumns(x);
  } else if (lower == 0) {
    if (direct)
      BackwardByRows(x, true);
    else
      ForwardByColumns(x, true);
  } else if (pivot.Size() != band.rows) {
    return;
  } else if (direct) {
    EliminateWithExchanges(x);
    BackwardByRows(x, false);
  } else {
    ForwardByColumns(x, false);
    TransposedEliminateWithExchanges(x);
  }
}

// x_i = (x_i - sum over j < i of a_ij x_j) / a_ii.
void QorFactorizedBandGauss::ForwardByRows(double *x) const {
  for (int i = 1; i <= band.rows; ++i) {
    const int first = FirstColumn(i);
    const double sum = ArrayDot(i - first, band.rowPointer[i] + first, x + first);
    x[i] = Divided(x[i] - sum, band.rowPointer[i][i], ZeroPivot::incompatible);
  }
}

// x_i = (x_i - sum over j > i of a_ij x_j) / a_ii, for i = n down to 1.
void QorFactorizedBandGauss::BackwardByRows(double *x, bool reportSingular) const {
  for (int i = band.rows; i >= 1; --i) {
    const double sum = ArrayDot(LastColumnFactor(i) - i, band.rowPointer[i] + i + 1, x + i + 1);
    x[i] = Divided(x[i] - sum, band.rowPointer[i][i],
                   reportSingular ? ZeroPivot::singular : ZeroPivot::silent);
  }
}

// x_j = (x_j - sum over i < j of a_ij x_i) / a_jj: the transpose of the upper part.
void QorFactorizedBandGauss::ForwardByColumns(double *x, bool reportIncompatible) const {
  double *const *a = band.rowPointer;
  for (int j = 1; j <= band.rows; ++j) {
    double sum = 0.0;
    for (int i = FirstRowFactor(j); i < j; ++i) sum += a[i][j] * x[i];
    x[j] = Divided(x[j] - sum, a[j][j],
                   reportIncompatible ? ZeroPivot::incompatible : ZeroPivot::singular);
  }
}

// x_i = (x_i - sum over k > i of a_ki x_k) / a_ii, for i = n down to 1: the transpose of the
// lower part.
void QorFactorizedBandGauss::BackwardByColumns(double *x) const {
  double *const *a = band.rowPointer;
  for (int i = band.rows; i >= 1; --i) {
    double sum = 0.0;
    for (int k = i + 1; k <= LastRow(i); ++k) sum += a[k][i] * x[k];
    x[i] = Divided(x[i] - sum, a[i][i], ZeroPivot::singular);
  }
}

// The exchanges and multipliers in the order of the elimination; a zero pivot gives 0.
void QorFactorizedBandGauss::EliminateWithExchanges(double *x) const {
  double *const *a = band.rowPointer;
  for (int c = 1; c <= band.rows; ++c) {
    std::swap(x[c], x[pivot[c]]);
    if (a[c][c] == 0.0) {
      x[c] = Divided(x[c], 0.0, ZeroPivot::incompatible);
      continue;
    }
    for (int k = c + 1; k <= LastRow(c); ++k) x[k] -= a[k][c] * x[c];
  }
}

// The transposed multipliers from the last column back, each step followed by its exchange.
void QorFactorizedBandGauss::TransposedEliminateWithExchanges(double *x) const {
  double *const *a = band.rowPointer;
  for (int c = band.rows - 1; c >= 1; --c) {
    double sum = 0.0;
    for (int k = c + 1; k <= LastRow(c); ++k) sum += a[k][c] * x[k];
    x[c] = x[c] - sum;
    std::swap(x[c], x[pivot[c]]);
  }
}

// Print-out

void QorFactorizedBandGauss::QorPrint() {
  QorPrintMessage("\nQorFactorizedBand No.%d", objectNumber);
  QorPrintMessage("\nrows %d columns %d", band.rows, band.columns);
  if (transposed) QorPrintMessage("\nThe Matrix has been transposed!");
  QorPrintMessage("\nlowerBand %d upperBand %d\n", band.lower, upper);
  if (factored) QorPrintMessage("\nThe matrix is factorized\n");
  for (int i = 1; i <= band.rows; ++i) {
    const int last = factored ? LastColumnFactor(i) : LastColumn(i);
    for (int j = 1; j <= band.columns; ++j) {
      if (j >= FirstColumn(i) && j <= last)
        QorPrintMessage(" %12.4e", band.rowPointer[i][j]);
      else
        QorPrintMessage("      .      ");
    }
    QorPrintMessage("\n");
  }
}
