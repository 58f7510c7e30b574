/*
 * Factors dense matrices by Householder reflections: QR for rows >= columns and LQ for rows <=
 * columns, on 1-based row tables, with their solves and a triangular condition estimate;
 * QorFactorizedQR and QorFactorizedLQ hold them over the shared QorFactorizedQRLQ. The factor
 * keeps each reflection vector and the triangle's off-diagonal elements, and diagonal keeps the
 * pivots. A column or row whose reduced length is at most precision times its norm gets a zero
 * diagonal and takes no pivot; its unknown is set to 0, or its equation skipped, in the solves.
 * The matrices P, Q and N are rebuilt on demand by reflecting unit vectors.
 */
#include "factorization/factorized_qr.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/array_kernels.h"
#include "foundation/machine.h"
#include "foundation/messages.h"
#include "foundation/program_profile.h"
#include "foundation/threads.h"
#include "foundation/vector_results.h"

using qor_vector_results::ResizedTo;
using qor_vector_results::Temporary;

namespace {

const char *const classText = "QorFactorized class\n";

void Report(QorMessage message, const char *operation) {
  QorReportError(classText, message, qorKindFunction, operation);
}

// The programs with start-up constants factor with ten times the float epsilon.
double InitialPrecision() { return qorProgramProfile.startupConstants ? qorQrLqPrecision : 1e-7; }

// v = (I - 2 w w^T) v on rows p..last, w being column j of the factor from row p.
void ReflectByColumn(int p, int last, double *const *factor, int j, double *v) {
  // w has unit length as Householder forms it, so this is an exact reflection: s is the inner
  // product w^T v over rows p..last, then doubled.
  double s = 0.0;
  for (int i = p; i <= last; ++i) s += factor[i][j] * v[i];
  s = 2.0 * s;
  for (int i = p; i <= last; ++i) v[i] -= s * factor[i][j];
}

// The same with w stored contiguously in w[p..last].
void ReflectByRow(int p, int last, const double *w, double *v) {
  // A one-row table whose row 1 is v lets the row kernel reflect v itself.
  double *table[2] = {nullptr, v};
  ApplyHouseholderToRows(1, 1, p, last, table, w);
}

// Hager's estimate of the 1-norm condition of an upper triangular U of order n with the given
// diagonal and the elements u(j, k), j < k: e in U^T y = e is chosen +1 or -1 step by step for
// the larger growth, then U z = y.
template <class Upper>
double TriangularConditionEstimate(int n, const double *diagonal, Upper u) {
  // A zero on the diagonal makes U singular, which is reported as QOR_BIG.
  for (int i = 1; i <= n; ++i)
    if (diagonal[i] == 0.0) return QOR_BIG;
  // norm is the 1-norm of U: the largest column sum of magnitudes, diagonal included.
  double norm = 0.0;
  for (int i = 1; i <= n; ++i) {
    double sum = std::fabs(diagonal[i]);
    for (int j = 1; j < i; ++j) sum += std::fabs(u(j, i));
    norm = std::max(norm, sum);
  }
  QorVector yVector(n), tVector(n);
  if (yVector.Size() != n || tVector.Size() != n) return QOR_BIG;
  double *y = yVector.Elements(), *t = tVector.Elements();
  // t[j] accumulates the sum of u(k, j) y[k] over the steps k already taken, so y[k] = (e_k -
  // t[k]) / diagonal[k] solves row k of U^T y = e.
  y[1] = 1.0 / diagonal[1];
  for (int j = 2; j <= n; ++j) t[j] = u(1, j) * y[1];
  for (int k = 2; k <= n; ++k) {
    const double plus = (1.0 - t[k]) / diagonal[k];
    const double minus = (-1.0 - t[k]) / diagonal[k];
    // Each candidate is scored by its own magnitude plus the magnitudes it would give the later
    // partial solutions; a tie takes +1.
    double sPlus = std::fabs(plus), sMinus = std::fabs(minus);
    for (int j = k + 1; j <= n; ++j) {
      sPlus += std::fabs((t[j] + plus * u(k, j)) / diagonal[j]);
      sMinus += std::fabs((t[j] + minus * u(k, j)) / diagonal[j]);
    }
    y[k] = sPlus >= sMinus ? plus : minus;
    for (int j = k + 1; j <= n; ++j) t[j] += y[k] * u(k, j);
  }
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += std::fabs(y[i]);
  if (s == 0.0) return QOR_BIG;
  // Back-substitution turns y into z with U z = y, in place.
  for (int i = n; i >= 1; --i) {
    double sum = 0.0;
    for (int k = i + 1; k <= n; ++k) sum += u(i, k) * y[k];
    y[i] = (y[i] - sum) / diagonal[i];
  }
  double sumZ = 0.0;
  for (int i = 1; i <= n; ++i) sumZ += std::fabs(y[i]);
  // The estimate is ||U||_1 ||z||_1 / ||y||_1. Example: U = diag(1, 0.01) has norm 1; the choices
  // give y = (1, 100), then z = (1, 10000), and 1 x 10001 / 101 is about 99, near the true 100.
  return norm * sumZ / s;
}

// The reflections of the independent columns among up to `width` columns, kept side by side
// (each w in a stretch of its own indexed by the matrix row), to be applied together to the
// columns right of them: each of those columns meets them in their order.
class ReflectionPanel {
 public:
  static constexpr int widest = 32;

  // Room for the reflections of `columns` columns of `rows` rows, up to `widest` at a time.
  ReflectionPanel(int rows, int columns)
      : rows_(rows),
        width_(static_cast<int>(std::min<long long>(
            {widest, std::max(columns, 1), std::max(INT_MAX / (rows + 1LL), 1LL)}))),
        storage_(width_ * (rows + 1)) {}
  // The width is capped at 32, at the column count and at INT_MAX / (rows + 1), so width_ * (rows
  // + 1) fits in an int. Each stretch has rows + 1 entries, so that w[i] lines up with matrix row
  // i.
  int Width() const { return width_; }
  // False after a reported allocation failure.
  bool Ready() const { return storage_.Size() == width_ * (rows_ + 1); }
  // The stretch the next reflection is formed in.
  double *Next() { return storage_.Elements() + static_cast<size_t>(count_) * (rows_ + 1); }
  // The reflection formed in Next(), acting on rows first..rows.
  void Keep(int first) {
    // Keeping a reflection advances Next() to a fresh stretch. A reflection formed but not kept
    // leaves Next() on the same stretch, which the next reflection overwrites.
    firsts_[count_] = first;
    vectors_[count_] = Next();
    ++count_;
  }
  // The kept reflections applied in order to columns jFirst..jLast of A, then forgotten; the
  // columns are shared among a team where that pays, in groups of the kernel's widest step.
  void ApplyAndClear(int jFirst, int jLast, double **A) {
    // count_ is cleared before the early return, so the next panel starts empty either way.
    const int count = count_;
    count_ = 0;
    if (count == 0 || jFirst > jLast) return;
    // Each reflection takes two operations per element: a term of its sum and an update.
    const long long operations = 2LL * count * (rows_ - firsts_[0] + 1) * (jLast - jFirst + 1);
    // firsts_[0] is the earliest first row, so the estimate passed to QorTeamThreads counts every
    // reflection at the longest length.
    QorRunTeam(QorTeamThreads(operations), [&](int thread, int team) {
      // QorSplit gives each thread a range of the column count, counted from 1, which is shifted
      // by jFirst - 1 to matrix columns.
      const QorChunk chunk =
          QorSplit(jLast - jFirst + 1, thread, team, QorSplitRule::balanced, columnGroup);
      if (chunk.first <= chunk.last)
        ArrayReflectColumns(count, firsts_, rows_, vectors_, jFirst + chunk.first - 1,
                            jFirst + chunk.last - 1, A);
    });
  }

 private:
  // The columns a thread takes come in groups of the kernel's widest step.
  static constexpr int columnGroup = 32;

  int rows_;
  int width_;
  QorVector storage_;
  int count_ = 0;
  // There is room for widest reflections; the factorization keeps at most one per panel column, so
  // count_ stays within width_.
  int firsts_[widest];
  const double *vectors_[widest];
};

// The row table of a dense matrix, for the kernels.
std::vector<double *> RowPointers(QorMatrix *M) {
  // Entry 0 is null so that table[i] is row i, as the 1-based kernels expect.
  std::vector<double *> table(static_cast<size_t>(M->Rows()) + 1, nullptr);
  for (int i = 1; i <= M->Rows(); ++i) table[i] = (*M)[i];
  return table;
}

}  // namespace

// Kernels

void Householder(int first, int last, double *v, double *d) {
  if (last < first) {
    QorFatalError("%s Householder", errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return;
  }
  // s is the Euclidean length of v[first..last]; a single element needs no square root.
  const double s = first == last ? std::fabs(v[first]) : SqrtSumSqr(last - first + 1, v + first);
  // A zero vector gives d = 0 and w = 0, a reflection that changes nothing.
  if (s == 0.0) {
    *d = 0.0;
    std::fill(v + first, v + last + 1, 0.0);
    return;
  }
  // c is formed from 1 + |v[first]| / s, a sum of non-negative terms, so c >= 1/sqrt(2) and
  // nothing cancels; d takes the sign opposite to v[first]. Example: v = (3, 4) gives s = 5, c =
  // sqrt(0.8), e = 10 c, w = (0.894, 0.447) and d = -5, and reflecting v gives (-5, 0).
  const double c = std::sqrt((1.0 + std::fabs(v[first]) / s) / 2.0);
  double e;
  if (v[first] >= 0.0) {
    *d = -s;
    e = 2.0 * s * c;
  } else {
    *d = s;
    e = -2.0 * s * c;
  }
  v[first] = c;
  for (int i = first + 1; i <= last; ++i) v[i] = v[i] / e;
}

// A vector of columns at a time, each column's sum receiving its terms in increasing i.
void ApplyHouseholderToColumns(int first, int last, int jFirst, int jLast, double **A,
                               const double *w) {
  if (last < first) return;
  // A single reflection goes through the multi-reflection kernel.
  ArrayReflectColumns(1, &first, last, &w, jFirst, jLast, A);
}

void ApplyHouseholderToRows(int iFirst, int iLast, int first, int last, double **A,
                            const double *w) {
  const int n = last - first + 1;
  if (n < 1) return;
  // For each row in range, the part first..last loses 2 (row . w) w: the reflection applied from
  // the right.
  for (int i = iFirst; i <= iLast; ++i) {
    double *row = A[i] + first;
    const double s = 2.0 * ArrayDot(n, row, w + first);
#pragma omp simd
    for (int k = 0; k < n; ++k) row[k] -= s * w[first + k];
  }
}

// A dependent column takes no pivot row: the later columns reflect from the same row, so that
// every row keeps its part in the least-squares problem.
char QRFactorization(int rows, int columns, double **A, double *diagonal, double precision,
                     double *columnNorms) {
  if (rows < columns) {
    QorFatalError("rows < columns in QRFactorization");
    return 0;
  }
  ReflectionPanel panel(rows, columns);
  // If the panel could not be allocated, the result is returned as singular with A untouched.
  if (!panel.Ready()) return 1;
  // The first stretch serves to gather each column contiguously for its norm; the reflections
  // later overwrite it.
  double *work = panel.Next();
  for (int j = 1; j <= columns; ++j) {
    for (int i = 1; i <= rows; ++i) work[i] = A[i][j];
    columnNorms[j] = SqrtSumSqr(rows, work + 1);
  }
  char singular = 0;
  // p is the row where the next independent column's reflection starts and takes its pivot; it
  // ends as rank + 1.
  int p = 1;
  // By panels of columns: a column's reflection is applied at once to the panel's later
  // columns, and the panel's reflections together to the columns right of it.
  for (int j0 = 1; j0 <= columns; j0 += panel.Width()) {
    const int j1 = std::min(columns, j0 + panel.Width() - 1);
    for (int j = j0; j <= j1; ++j) {
      double *w = panel.Next();
      for (int i = p; i <= rows; ++i) w[i] = A[i][j];
      Householder(p, rows, w, &diagonal[j]);
      // Example: with precision 1e-7 and a column norm of 10, the column counts as dependent once
      // its reduced length is at most 1e-6; a zero column counts as dependent whatever the
      // precision.
      if (precision * columnNorms[j] >= std::fabs(diagonal[j]) || columnNorms[j] == 0.0) {
        diagonal[j] = 0.0;
        QorPrintIfEnabled("\nSingular matrix in QRDec for column %d", j);
        singular = 1;
        continue;
      }
      // Only an independent column stores its w; a dependent one keeps its reduced values.
      for (int i = p; i <= rows; ++i) A[i][j] = w[i];
      // The later columns of this panel get the reflection at once, since their own reflections
      // are formed from them within the panel.
      ApplyHouseholderToColumns(p, rows, j + 1, j1, A, w);
      panel.Keep(p);
      ++p;
    }
    // The columns right of the panel receive all its kept reflections together, in the order they
    // were formed.
    panel.ApplyAndClear(j1 + 1, columns, A);
  }
  return singular;
}

void QRSolution(int rows, int columns, double **factor, const double *diagonal, double *b,
                double *x) {
  if (rows < columns) {
    QorFatalError("rows < columns in QRSolution");
    return;
  }
  // First b becomes Q^T b: the kept reflections are applied in their order, the k-th acting from
  // row k.
  int p = 0;
  for (int j = 1; j <= columns; ++j)
    if (diagonal[j] != 0.0) ReflectByColumn(++p, rows, factor, j, b);
  for (int j = columns; j >= 1; --j) {
    if (diagonal[j] == 0.0) {
      QorPrintIfEnabled("\nSingular matrix in QRSolution! for variable %d", j);
      x[j] = 0.0;
      continue;
    }
    // p starts at the rank and falls by one per independent column, and row p of the factor holds
    // that column's row of R. A dependent unknown is set to 0, which removes its terms from every
    // later dot product.
    x[j] = (b[p] - ArrayDot(columns - j, factor[p] + j + 1, x + j + 1)) / diagonal[j];
    --p;
  }
}

// y solves the independent equations R^T y = b over the pivot rows; x = P [y; 0].
void QRTransposeSolution(int rows, int columns, double **factor, const double *diagonal, double *b,
                         double *x) {
  if (rows < columns) {
    QorFatalError("rows < columns in QRTransposeSolution");
    return;
  }
  // x is cleared over all rows, so the rows past the rank enter the reflections as 0.
  std::fill(x + 1, x + rows + 1, 0.0);
  int p = 0;
  for (int j = 1; j <= columns; ++j) {
    if (diagonal[j] == 0.0) {
      QorPrintIfEnabled("\nSingular matrix in QRTransposeSolution! for column %d", j);
      continue;
    }
    ++p;
    double sum = 0.0;
    // factor[q][j] is R's element in row q, column j; the equations b[j] of dependent columns are
    // not used.
    for (int q = 1; q < p; ++q) sum += factor[q][j] * x[q];
    x[p] = (b[j] - sum) / diagonal[j];
  }
  // Then x = Q y: the reflections are applied in reverse order, p running down from the rank.
  for (int j = columns; j >= 1; --j)
    if (diagonal[j] != 0.0) ReflectByColumn(p--, rows, factor, j, x);
}

double QRConditionEstimate(int n, double **factor, const double *diagonal) {
  // u(j, k) reads row j of the factor, which is R's row j when no column was dependent; a
  // dependent column gives QOR_BIG through its zero diagonal.
  return TriangularConditionEstimate(n, diagonal, [&](int j, int k) { return factor[j][k]; });
}

char LQFactorization(int rows, int columns, double **A, double *diagonal, double precision,
                     double *rowNorms) {
  if (rows > columns) {
    QorFatalError("rows > columns in LQFactorization");
    return 0;
  }
  QorVector workVector(columns);
  if (workVector.Size() != columns) return 1;
  double *work = workVector.Elements();
  // All row norms are taken before any reflection changes the rows.
  for (int i = 1; i <= rows; ++i) rowNorms[i] = SqrtSumSqr(columns, A[i] + 1);
  char singular = 0;
  int p = 1;
  for (int i = 1; i <= rows; ++i) {
    std::copy(A[i] + p, A[i] + columns + 1, work + p);
    // Example: precision 1e-7, 100 columns and a row norm of 10 mark the row dependent once its
    // reduced length is at most 1e-8.
    Householder(p, columns, work, &diagonal[i]);
    // The row test divides by the number of columns; the column test of the QR does not.
    if (precision * rowNorms[i] / columns >= std::fabs(diagonal[i]) || rowNorms[i] == 0.0) {
      diagonal[i] = 0.0;
      QorPrintIfEnabled("\nSingular matrix in LQFactorization for row %d", i);
      singular = 1;
      continue;
    }
    std::copy(work + p, work + columns + 1, A[i] + p);
    // The rows below are reflected from the right on columns p..columns, so their parts left of p,
    // the elements of L, stay as they are.
    ApplyHouseholderToRows(i + 1, rows, p, columns, A, work);
    ++p;
  }
  return singular;
}

void LQSolution(int rows, int columns, double **factor, const double *diagonal, double *b,
                double *x) {
  if (rows > columns) {
    QorFatalError("rows > columns in LQSolution");
    return;
  }
  // x starts at 0, so the components past the rank stay 0 until the reflections.
  std::fill(x + 1, x + columns + 1, 0.0);
  int p = 0;
  for (int i = 1; i <= rows; ++i) {
    if (diagonal[i] == 0.0) continue;
    ++p;
    // Row i holds L's elements of equation i in columns 1..p - 1; dependent equations are skipped,
    // so their b[i] is not used.
    x[p] = (b[i] - ArrayDot(p - 1, factor[i] + 1, x + 1)) / diagonal[i];
  }
  // x = P [y; 0]: applying the reflections in reverse order, as ReflectBackward does, gives a
  // solution with no component along any null-space vector n_m.
  for (int i = rows; i >= 1; --i)
    if (diagonal[i] != 0.0) ReflectByRow(p--, columns, factor[i], x);
}

void LQTransposeSolution(int rows, int columns, double **factor, const double *diagonal, double *b,
                         double *x) {
  if (rows > columns) {
    QorFatalError("rows > columns in LQTransposeSolution");
    return;
  }
  int p = 0;
  // b becomes P^T b by applying the reflections in their order.
  for (int i = 1; i <= rows; ++i)
    if (diagonal[i] != 0.0) ReflectByRow(++p, columns, factor[i], b);
  for (int i = rows; i >= 1; --i) {
    if (diagonal[i] == 0.0) {
      x[i] = 0.0;
      continue;
    }
    double sum = 0.0;
    // x[i] solves row p of L^T x = P^T b, where factor[k][p] is L's element below the pivot;
    // dependent later rows add nothing, since their x[k] is 0.
    for (int k = i + 1; k <= rows; ++k) sum += factor[k][p] * x[k];
    x[i] = (b[p] - sum) / diagonal[i];
    --p;
  }
}

double LQConditionEstimate(int n, double **factor, const double *diagonal) {
  // u(j, k) = factor[k][j] reads L transposed, which holds when no row was dependent; a dependent
  // row gives QOR_BIG through its zero diagonal.
  return TriangularConditionEstimate(n, diagonal, [&](int j, int k) { return factor[k][j]; });
}

// QorFactorizedQRLQ

QorFactorizedQRLQ::QorFactorizedQRLQ() : precision(InitialPrecision()) {}

// Each constructor here starts from the program's initial precision; SetPrecision changes it only
// while nothing is factored.
QorFactorizedQRLQ::QorFactorizedQRLQ(int rows, int columns)
    : QorFactorized(rows, columns), precision(InitialPrecision()) {}

QorFactorizedQRLQ::QorFactorizedQRLQ(char marker, int rows, int columns)
    : QorFactorized(marker, rows, columns), precision(InitialPrecision()) {}

QorFactorizedQRLQ::QorFactorizedQRLQ(const QorMatrix &A)
    : QorFactorized(A), precision(InitialPrecision()) {}

void QorFactorizedQRLQ::SetPrecision(double p) {
  if (factored) {
    QorShowWarning("SetPrecision does not affect the solution");
    return;
  }
  precision = p;
}

void QorFactorizedQRLQ::GetDiagonal(QorVector *d) {
  // d is assigned only when PrepSolve succeeds; otherwise it keeps its contents.
  if (PrepSolve()) *d = diagonal;
}

void QorFactorizedQRLQ::DependentIndices(int n, QorVectorInt *v) const {
  // The result is empty before a factorization; afterwards it lists, in increasing order, the
  // indices with a zero diagonal.
  ChangeDimensions(0, v);
  if (!factored) return;
  for (int i = 1; i <= n; ++i)
    if (diagonal[i] == 0.0) v->Append(i);
}

void QorFactorizedQRLQ::PrintDependent(const char *title, int n) const {
  if (!factored) return;
  QorPrintMessage("%s", title);
  for (int i = 1; i <= n; ++i)
    if (diagonal[i] == 0.0) QorPrintMessage("\ni = %d", i);
}

int QorFactorizedQRLQ::Rank() const {
  const int n = std::min(rows, columns);
  int rank = 0;
  // The size check keeps an unallocated diagonal from being read; the count is the number of
  // independent columns or rows.
  for (int i = 1; i <= n && i <= diagonal.Size(); ++i)
    if (diagonal[i] != 0.0) ++rank;
  return rank;
}

bool QorFactorizedQRLQ::SpecificInitialize() {
  if (!ShapeFits()) return false;
  // A new factorization forgets any started system and the residuals of the last solve.
  systemStarted = startRows = 0;
  residualsReady = false;
  const int n = std::min(rows, columns);
  // diagonal gets min(rows, columns) entries and rightHandSide one per row.
  if (!ResizedTo(n, &diagonal, 0) || !ResizedTo(rows, &rightHandSide, 0)) {
    Report(QOR_NO_ROOM_IN_HEAP, "SpecificInitialize");
    return false;
  }
  return true;
}

// A started system ends with its storage.
void QorFactorizedQRLQ::SpecificDeinitialize() {
  MakeEmpty(&diagonal);
  MakeEmpty(&rightHandSide);
  systemStarted = startRows = 0;
  residualsReady = false;
}

void QorFactorizedQRLQ::SolveInto(bool transposed, const QorVector &b, QorVector *x) {
  // x has one entry per unknown: columns for A x = b, rows for A^T x = b.
  if (!ResizedTo(transposed ? rows : columns, x, 0)) return;
  // Kernel reduces the right-hand side in place, so b is copied and left unchanged; a copy that
  // did not take b's size means the allocation failed.
  rightHandSide = b;
  if (rightHandSide.Size() != b.Size()) return;
  Kernel(transposed, x->Elements());
  // Only an untransposed solve leaves Q^T b in rightHandSide, which Residuals reads.
  residualsReady = !transposed;
}

// Each column solved exactly as the vector form would solve it.
void QorFactorizedQRLQ::SolveColumns(bool transposed, const QorMatrix &B, QorMatrix *X) {
  // The result is built apart and exchanged in, so X may be B itself, as the in-place overloads
  // pass it.
  QorMatrix result(transposed ? rows : columns, B.Columns());
  QorVector column, x;
  for (int j = 1; j <= B.Columns(); ++j) {
    B.GetColumn(j, &column);
    SolveInto(transposed, column, &x);
    result.SetColumn(j, x);
  }
  ExchangeStorage(X, &result);
}

void QorFactorizedQRLQ::Solution(QorMatrix *BX) { SolveColumns(false, *BX, BX); }

void QorFactorizedQRLQ::Solution(const QorMatrix &B, QorMatrix *X) { SolveColumns(false, B, X); }

void QorFactorizedQRLQ::Solution(QorVector *bx) {
  // A temporary is needed because x has columns entries while bx has rows.
  QorVector x;
  SolveInto(false, *bx, &x);
  *bx = x;
}

void QorFactorizedQRLQ::Solution(const QorVector &b, QorVector *x) { SolveInto(false, b, x); }

void QorFactorizedQRLQ::TransposeSolution(QorMatrix *BX) { SolveColumns(true, *BX, BX); }

void QorFactorizedQRLQ::TransposeSolution(const QorMatrix &B, QorMatrix *X) {
  SolveColumns(true, B, X);
}

void QorFactorizedQRLQ::TransposeSolution(QorVector *bx) {
  QorVector x;
  SolveInto(true, *bx, &x);
  *bx = x;
}

void QorFactorizedQRLQ::TransposeSolution(const QorVector &b, QorVector *x) {
  SolveInto(true, b, x);
}

double QorFactorizedQRLQ::FactorConditionNumber() {
  // A dependent column or row gives QOR_BIG; a rectangular matrix gives 0 with a warning.
  if (singular) return QOR_BIG;
  if (rows != columns) {
    QorShowWarning("%s%s%sConditionNumber", classText, errorMessages[QOR_DIMENSION_CHECK_FAILURE],
                   qorKindFunction);
    return 0.0;
  }
  return ConditionEstimate();
}

// Every reflection of a nonzero vector has determinant -1, and a zero diagonal element makes the
// product 0 anyway: the product of the diagonal times (-1)^n is det A.
double QorFactorizedQRLQ::FactorDeterminant() {
  double product = 1.0;
  // Example: a diagonal of (-2, 3, 1) in a 3 x 3 matrix gives the product -6, which is negated to
  // 6.
  for (int i = 1; i <= rows; ++i) product *= diagonal[i];
  return rows % 2 == 0 ? product : -product;
}

// QorFactorizedQR

QorFactorizedQR &QorFactorizedQR::operator=(const QorMatrix &A) {
  SetQorMatrix(A);
  return *this;
}

QorFactorizedQR &QorFactorizedQR::operator=(const QorFactorized &F) {
  RefuseAssignment(F);
  return *this;
}

QorFactorizedQR &QorFactorizedQR::operator=(const QorFactorizedQR &F) {
  // Copy assignment takes the same refusing path as assignment from any factorization.
  return *this = static_cast<const QorFactorized &>(F);
}

bool QorFactorizedQR::ShapeFits() const {
  if (rows >= columns) return true;
  Report(QOR_DIMENSION_CHECK_FAILURE, "Factorization QR");
  return false;
}

void QorFactorizedQR::Factorization() {
  residualsReady = false;
  // If the norms cannot be allocated, the matrix is marked singular without being factored.
  if (!ResizedTo(columns, &columnNorms, 0)) {
    singular = 1;
    return;
  }
  singular = QRFactorization(rows, columns, factor, diagonal.Elements(), precision,
                             columnNorms.Elements());
}

void QorFactorizedQR::Kernel(bool transposed, double *x) {
  if (transposed)
    QRTransposeSolution(rows, columns, factor, diagonal.Elements(), rightHandSide.Elements(), x);
  else
    QRSolution(rows, columns, factor, diagonal.Elements(), rightHandSide.Elements(), x);
}

double QorFactorizedQR::ConditionEstimate() {
  return QRConditionEstimate(rows, factor, diagonal.Elements());
}

void QorFactorizedQR::ApplyReflections(QorMatrix *M, int columnsOfM) {
  // work holds one reflection vector contiguously, indexed by row.
  QorVector work(rows);
  std::vector<double *> table = RowPointers(M);
  if (work.Size() != rows) return;
  int p = Rank();
  // The reflections run last to first, so M becomes H_1 ... H_r M; p is the pivot row where column
  // j's reflection starts.
  for (int j = columns; j >= 1; --j) {
    if (diagonal[j] == 0.0) continue;
    for (int i = p; i <= rows; ++i) work[i] = factor[i][j];
    // M started as leading columns of the identity: its columns before p are not changed.
    ApplyHouseholderToColumns(p, rows, p, columnsOfM, table.data(), work.Elements());
    --p;
  }
}

void QorFactorizedQR::GetQorMatrixP(QorMatrix *P) {
  if (rows < columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, " GetQorMatrixP");
    return;
  }
  if (!PrepSolve()) return;
  ChangeDimensions(rows, rows, P);
  if (P->Rows() != rows) return;
  // P is built from ones on its main diagonal, with all rows columns reflected, giving the full
  // orthogonal factor.
  P->SetDiagonal(0, 1.0);
  ApplyReflections(P, rows);
}

void QorFactorizedQR::GetQorMatrixQ(QorMatrix *Q) {
  if (rows < columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, " GetQorMatrixQ");
    return;
  }
  if (!PrepSolve()) return;
  ChangeDimensions(rows, columns, Q);
  if (Q->Rows() != rows) return;
  // Q is built the same way from the first columns columns, as a rows x columns matrix.
  Q->SetDiagonal(0, 1.0);
  ApplyReflections(Q, columns);
}

void QorFactorizedQR::GetQorMatrixR(QorMatrixRight *R) {
  if (!PrepSolve()) return;
  ChangeDimensions(columns, columns, R);
  if (R->Rows() != columns) return;
  // q counts the independent columns: row q of R holds the q-th pivot in column j, so a dependent
  // column leaves no row and the rows past the rank stay as ChangeDimensions left them.
  int q = 0;
  for (int j = 1; j <= columns; ++j) {
    if (diagonal[j] == 0.0) continue;
    ++q;
    (*R)[q][j] = diagonal[j];
    // factor[q][k] for k > j is R's element, lying right of the reflection vector stored in column
    // j.
    for (int k = j + 1; k <= columns; ++k) (*R)[q][k] = factor[q][k];
  }
}

void QorFactorizedQR::GetColumnNorms(QorVector *v) {
  if (PrepSolve()) *v = columnNorms;
}

void QorFactorizedQR::GetLinearlyDependentColumns(QorVectorInt *v) { DependentIndices(columns, v); }

QorVectorInt QorFactorizedQR::GetLinearlyDependentColumns() {
  QorVectorInt v('*', 0);
  GetLinearlyDependentColumns(&v);
  v.MarkTemporary();
  return v;
}

void QorFactorizedQR::PrintLinearlyDependentColumns() {
  PrintDependent("\nColumns linearly dependent", columns);
}

// Unlike the LQ's GetRank, this does not factor; before a factorization the rank is 0.
int QorFactorizedQR::GetRank() { return factored ? Rank() : 0; }

void QorFactorizedQR::Residuals(QorVector *r) {
  if (!ResizedTo(rows, r, 0)) return;
  // A changed matrix leaves the held factor stale, so no residuals are given from it.
  const bool factorHeld = factored && matrixState != changed;
  if (factorHeld && columns >= rows) {
    QorPrintIfEnabled("\nWith numRows == numColumns The residuals are not significant");
    return;
  }
  // The right-hand side kept is Q^T b only after a Solve; after a TransposeSolve it is shorter.
  if (!factorHeld || !residualsReady) {
    QorPrintIfEnabled("%s%sResiduals\nMust have solved a system in order to have residuals!",
                      classText, qorKindFunction);
    return;
  }
  // r = Q [0; (Q^T b) past the rank]: the entries past p are taken from the kept Q^T b, the first
  // p are left as ResizedTo set them, and the reflections run last to first. Example: rows 3, rank
  // 2 and a kept Q^T b of (4, 5, 2) give r = Q (0, 0, 2).
  int p = Rank();
  double *v = r->Elements();
  for (int i = p + 1; i <= rows; ++i) v[i] = rightHandSide[i];
  for (int j = columns; j >= 1; --j)
    if (diagonal[j] != 0.0) ReflectByColumn(p--, rows, factor, j, v);
}

// QorFactorizedLQ

QorFactorizedLQ &QorFactorizedLQ::operator=(const QorMatrix &A) {
  SetQorMatrix(A);
  return *this;
}

QorFactorizedLQ &QorFactorizedLQ::operator=(const QorFactorized &F) {
  RefuseAssignment(F);
  return *this;
}

QorFactorizedLQ &QorFactorizedLQ::operator=(const QorFactorizedLQ &F) {
  return *this = static_cast<const QorFactorized &>(F);
}

bool QorFactorizedLQ::ShapeFits() const {
  if (rows <= columns) return true;
  Report(QOR_DIMENSION_CHECK_FAILURE, "Factorization LQ");
  return false;
}

void QorFactorizedLQ::Factorization() {
  residualsReady = false;
  if (!ResizedTo(rows, &rowNorms, 0)) {
    singular = 1;
    return;
  }
  singular =
      LQFactorization(rows, columns, factor, diagonal.Elements(), precision, rowNorms.Elements());
}

void QorFactorizedLQ::Kernel(bool transposed, double *x) {
  if (transposed)
    LQTransposeSolution(rows, columns, factor, diagonal.Elements(), rightHandSide.Elements(), x);
  else
    LQSolution(rows, columns, factor, diagonal.Elements(), rightHandSide.Elements(), x);
}

double QorFactorizedLQ::ConditionEstimate() {
  return LQConditionEstimate(rows, factor, diagonal.Elements());
}

QorVectorInt QorFactorizedLQ::PivotPositions() const {
  // pivots[i] is the pivot position of independent equation i, from 1 to the rank. Dependent
  // equations are left as the new vector holds them, which Arrangement and the callers test as 0.
  // The size test stops the loop if the vector could not be allocated.
  QorVectorInt pivots(rows);
  int p = 0;
  for (int i = 1; i <= rows && pivots.Size() == rows; ++i)
    if (diagonal[i] != 0.0) pivots[i] = ++p;
  return pivots;
}

void QorFactorizedLQ::ReflectBackward(double *v) const {
  // Computes P v: the reflections are applied last to first, with p starting at the rank.
  int p = Rank();
  for (int i = rows; i >= 1; --i)
    if (diagonal[i] != 0.0) ReflectByRow(p--, columns, factor[i], v);
}

void QorFactorizedLQ::ReflectForward(double *v) const {
  // Computes P^T v: the reflections are applied in their order.
  int p = 0;
  for (int i = 1; i <= rows; ++i)
    if (diagonal[i] != 0.0) ReflectByRow(++p, columns, factor[i], v);
}

namespace {

// The arrangement of the LQ matrices: the column of P that equation i takes, its pivot position
// for an independent equation, rank + k for the k-th dependent one.
QorVectorInt Arrangement(const QorVectorInt &pivots, int rank) {
  QorVectorInt place(pivots);
  int k = 0;
  // Example: pivots (1, 0, 2) and rank 2 give place (1, 3, 2), so the dependent second equation
  // takes column 3.
  for (int i = 1; i <= place.Size(); ++i)
    if (place[i] == 0) place[i] = rank + ++k;
  return place;
}

}  // namespace

void QorFactorizedLQ::GetQorMatrixP(QorMatrix *P) {
  if (columns < rows) {
    Report(QOR_DIMENSION_CHECK_FAILURE, " GetQorMatrixP");
    return;
  }
  if (!PrepSolve()) return;
  ChangeDimensions(columns, columns, P);
  if (P->Rows() != columns) return;
  const QorVectorInt pivots = PivotPositions();
  const QorVectorInt place = Arrangement(pivots, Rank());
  // Column i of the start has a 1 in row place[i], and the columns past rows keep theirs on the
  // diagonal, so the start is a permutation.
  for (int i = 1; i <= rows; ++i) (*P)[place[i]][i] = 1.0;
  for (int m = rows + 1; m <= columns; ++m) (*P)[m][m] = 1.0;
  std::vector<double *> table = RowPointers(P);
  // Reflecting every column from the left, last reflection first, gives H_1 ... H_r times that
  // permutation; the column of a dependent equation then becomes a null-space vector n_k.
  for (int i = rows; i >= 1; --i)
    if (pivots[i] != 0)
      ApplyHouseholderToColumns(pivots[i], columns, 1, columns, table.data(), factor[i]);
}

void QorFactorizedLQ::GetQorMatrixQ(QorMatrix *Q) {
  if (columns < rows) {
    Report(QOR_DIMENSION_CHECK_FAILURE, " GetQorMatrixQ");
    return;
  }
  if (!PrepSolve()) return;
  ChangeDimensions(rows, columns, Q);
  if (Q->Rows() != rows) return;
  const QorVectorInt pivots = PivotPositions();
  const QorVectorInt place = Arrangement(pivots, Rank());
  // Row i has a 1 in column place[i]. Reflecting the rows from the right, last reflection first,
  // makes Q the transpose of the first rows columns of GetQorMatrixP's result.
  for (int i = 1; i <= rows; ++i) (*Q)[i][place[i]] = 1.0;
  std::vector<double *> table = RowPointers(Q);
  for (int i = rows; i >= 1; --i)
    if (pivots[i] != 0)
      ApplyHouseholderToRows(1, rows, pivots[i], columns, table.data(), factor[i]);
}

void QorFactorizedLQ::GetQorMatrixN(QorMatrix *N) {
  if (columns < rows) {
    Report(QOR_DIMENSION_CHECK_FAILURE, " GetQorMatrixN");
    return;
  }
  if (!PrepSolve()) return;
  const int rank = Rank();
  ChangeDimensions(columns, columns - rank, N);
  if (N->Columns() != columns - rank) return;
  // Column m starts as e_(rank + m), and the reflections turn it into n_m, the same vector that
  // NTProduct and NProduct form.
  for (int m = 1; m <= columns - rank; ++m) (*N)[rank + m][m] = 1.0;
  const QorVectorInt pivots = PivotPositions();
  std::vector<double *> table = RowPointers(N);
  for (int i = rows; i >= 1; --i)
    if (pivots[i] != 0)
      ApplyHouseholderToColumns(pivots[i], columns, 1, columns - rank, table.data(), factor[i]);
}

void QorFactorizedLQ::GetQorMatrixL(QorMatrixLeft *L) {
  if (!PrepSolve()) return;
  ChangeDimensions(rows, rows, L);
  if (L->Rows() != rows) return;
  const QorVectorInt pivots = PivotPositions();
  // L is indexed by equation: L(i, j) is read from factor[i] at the pivot position of j, and a
  // dependent row or column is left as ChangeDimensions gave it.
  for (int i = 1; i <= rows; ++i) {
    if (pivots[i] == 0) continue;
    (*L)[i][i] = diagonal[i];
    for (int j = 1; j < i; ++j)
      if (pivots[j] != 0) (*L)[i][j] = factor[i][pivots[j]];
  }
}

void QorFactorizedLQ::GetRowNorms(QorVector *v) {
  if (PrepSolve()) *v = rowNorms;
}

void QorFactorizedLQ::GetLinearlyDependentEquations(QorVectorInt *v) { DependentIndices(rows, v); }

QorVectorInt QorFactorizedLQ::GetLinearlyDependentEquations() {
  QorVectorInt v('*', 0);
  GetLinearlyDependentEquations(&v);
  v.MarkTemporary();
  return v;
}

void QorFactorizedLQ::PrintLinearlyDependentEquations() {
  PrintDependent("\nEquations linearly dependent", rows);
}

int QorFactorizedLQ::GetRank() { return PrepSolve() ? Rank() : 0; }

// The null-space vectors n_m = P e_(rank + m) are formed one at a time and never stored.
void QorFactorizedLQ::NTProduct(const QorVector &v, QorVector *y) {
  if (rows > columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "numRows > numColumns in NTProduct");
    return;
  }
  if (v.Size() != columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, " NTProduct");
    return;
  }
  if (!PrepSolve()) return;
  // Each of the columns - rank vectors n_m costs the rank reflections, so the product stores no N
  // but applies (columns - rank) x rank reflections.
  const int rank = Rank();
  QorVector n(columns), result(columns - rank);
  // If an allocation fails, the method returns with y untouched.
  if (n.Size() != columns || result.Size() != columns - rank) return;
  for (int m = 1; m <= columns - rank; ++m) {
    n = 0.0;
    n[rank + m] = 1.0;
    ReflectBackward(n.Elements());
    result[m] = ArrayDot(columns, n.FirstElementAddress(), v.FirstElementAddress());
  }
  // Exchanging at the end lets y be v itself, as the one-argument form passes it.
  ExchangeStorage(y, &result);
}

void QorFactorizedLQ::NTProduct(QorVector *v) { NTProduct(*v, v); }

void QorFactorizedLQ::NProduct(const QorVector &v, QorVector *y) {
  if (rows > columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "numRows > numColumns in NProduct");
    return;
  }
  if (!PrepSolve()) return;
  const int rank = Rank();
  // v holds one coefficient per null-space vector, and y is the sum of v[m] n_m.
  if (v.Size() != columns - rank) {
    Report(QOR_DIMENSION_CHECK_FAILURE, " NProduct");
    return;
  }
  QorVector n(columns), result(columns);
  if (n.Size() != columns || result.Size() != columns) return;
  for (int m = 1; m <= columns - rank; ++m) {
    n = 0.0;
    n[rank + m] = 1.0;
    ReflectBackward(n.Elements());
    for (int i = 1; i <= columns; ++i) result[i] += v[m] * n[i];
  }
  ExchangeStorage(y, &result);
}

void QorFactorizedLQ::NProduct(QorVector *v) { NProduct(*v, v); }
