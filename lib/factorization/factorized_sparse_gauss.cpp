#include "factorization/factorized_sparse_gauss.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>
#include <utility>
#include <vector>

#include "foundation/array_kernels.h"
#include "foundation/vector_paths.h"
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

// An element for the factors' lists: one taken out of the matrix's own lists while any is left,
// so that only the fill-in is allocated.
QorSparseElement *Take(QorSparseElement **spare, int column, double value, QorSparseElement *next) {
  if (*spare == nullptr)
    return qor_sparse_rows::NewElement(column, value, next, classText, "InsertElement");
  QorSparseElement *e = *spare;
  *spare = e->next;
  *e = QorSparseElement{column, value, next};
  return e;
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

// The elimination works on rows taken out of their lists into arrays, where a row update is
// one pass over two arrays instead of a walk of linked elements. Every value still comes from
// the same operations in the same order as on the lists: t + m a for an element of both rows,
// m a for a new one, the sums of |values| in ascending column order.

// sums[r] = |x[r][0]| + |x[r][1]| + ... + |x[r][length - 1]|, added from the left, for eight rows
// at once: each sum keeps its own order, the rows only share the loop so that their additions
// overlap.
void EightSumsOfMagnitudes(int length, const double *const *x, double *sums) {
  double s[8] = {};
  for (int t = 0; t < length; ++t)
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) s[r] += std::fabs(x[r][t]);
  std::copy_n(s, 8, sums);
}

// The integer lanes of a double vector, as its comparisons give them.
template <class V>
using LanesOf = decltype(V{} > V{});

// Clears the sign bit: |x| lane by lane.
constexpr long long magnitudeBits = 0x7fffffffffffffffLL;

// One row update: out = row + m pivot over the pivot's columns. An element of both becomes
// v = t + m a and stays when |v| > |t| drop, an element of the pivot alone is created as m a,
// the others are copied.
struct RowUpdate {
  const int *rowColumns;
  const double *rowValues;
  int rowLength;
  const int *pivotColumns;
  const double *pivotValues;
  int pivotLength;
  double m, drop;
  int *outColumns;
  double *outValues;
};

// Where a run of columns is the same in both rows, a vector of them is done at once, each lane
// with the scalar operations. A lane that drops its element would leave a gap, so the runs
// only note it, and the result is then -1: the row must be done again one element at a time
// (`runs` false). Returns the length of out.
template <class V>
[[gnu::always_inline]] inline int UpdatedRowOf(const RowUpdate &u, bool runs) {
  constexpr int lanes = sizeof(V) / sizeof(double);
  const int *rowColumns = u.rowColumns, *pivotColumns = u.pivotColumns;
  const double *rowValues = u.rowValues, *pivotValues = u.pivotValues;
  const int rowLength = u.rowLength, pivotLength = u.pivotLength;
  const double m = u.m, drop = u.drop;
  int *outColumns = u.outColumns;
  double *outValues = u.outValues;
  LanesOf<V> kept = {};
  kept = ~kept;
  int t = 0, a = 0, length = 0;
  while (a < pivotLength) {
    if (runs && a + lanes <= pivotLength && t + lanes <= rowLength &&
        std::memcmp(rowColumns + t, pivotColumns + a, sizeof(int) * lanes) == 0) {
      V old, p;
      std::memcpy(&old, rowValues + t, sizeof old);
      std::memcpy(&p, pivotValues + a, sizeof p);
      const V v = old + m * p;
      kept &= (V)((LanesOf<V>)v & magnitudeBits) > (V)((LanesOf<V>)old & magnitudeBits) * drop;
      std::memcpy(outValues + length, &v, sizeof v);
      std::memcpy(outColumns + length, pivotColumns + a, sizeof(int) * lanes);
      length += lanes;
      t += lanes;
      a += lanes;
      continue;
    }
    const int column = pivotColumns[a];
    for (; t < rowLength && rowColumns[t] < column; ++t) {
      outColumns[length] = rowColumns[t];
      outValues[length++] = rowValues[t];
    }
    double v;
    if (t < rowLength && rowColumns[t] == column) {
      const double old = rowValues[t++];
      v = old + m * pivotValues[a++];
      if (!(std::fabs(v) > std::fabs(old) * drop)) continue;
    } else {
      v = m * pivotValues[a++];
    }
    outColumns[length] = column;
    outValues[length++] = v;
  }
  long long all = -1;
  for (int lane = 0; lane < lanes; ++lane) all &= kept[lane];
  if (!all) return -1;
  std::copy(rowColumns + t, rowColumns + rowLength, outColumns + length);
  std::copy(rowValues + t, rowValues + rowLength, outValues + length);
  return length + rowLength - t;
}

struct UpdatedRow {
  template <class V>
  [[gnu::always_inline]] static inline int Run(const RowUpdate &u) {
    const int length = UpdatedRowOf<V>(u, true);
    return length >= 0 ? length : UpdatedRowOf<V>(u, false);
  }
};

struct Multiplier {
  int column;
  float value;
};

// A row out of its list: the first `length` entries of the arrays, in ascending column order,
// the sum of their |values| in that order (the denominator of the row's measure), and the
// multipliers that eliminated its leading elements, in step order.
struct WorkRow {
  std::vector<int> columns;
  std::vector<double> values;
  int length = 0;
  double sum = 0.0;
  std::vector<Multiplier> multipliers;

  void Reserve(int size) {
    if (static_cast<int>(columns.size()) >= size) return;
    const size_t grown = std::max<size_t>(size, 2 * columns.size());
    columns.resize(grown);
    values.resize(grown);
  }
};

// The rows while the elimination runs. A position holds its list until a step needs the row as
// a candidate or as the pivot row; it then holds a work row, which goes back into the lists of
// U and L once it is final. Positions exchange what they hold.
class EliminationRows {
 public:
  EliminationRows(QorSparseElement **upper, QorSparseElement **lower, int n)
      : upper(upper),
        lower(lower),
        work(static_cast<size_t>(n) + 1, nullptr),
        first(static_cast<size_t>(n) + 1, 0) {
    for (int p = 1; p <= n; ++p) first[p] = upper[p] ? upper[p]->column : 0;
  }
  ~EliminationRows() { DeleteFreeList(&spare); }
  EliminationRows(const EliminationRows &) = delete;
  EliminationRows &operator=(const EliminationRows &) = delete;

  // 0 for an empty row.
  int FirstColumn(int p) const { return first[p]; }
  double FirstValue(int p) const { return work[p] ? work[p]->values[0] : upper[p]->value; }
  double Measure(int p) const {
    if (!work[p]) return ::Measure(upper[p]);
    const WorkRow &w = *work[p];
    return w.sum == 0.0 ? 0.0 : std::fabs(w.values[0]) / w.sum;
  }
  void Exchange(int p, int q) {
    std::swap(upper[p], upper[q]);
    std::swap(work[p], work[q]);
    std::swap(first[p], first[q]);
  }
  WorkRow &Work(int p) { return work[p] ? *work[p] : Activate(p); }
  // Asks for the start of the work row at p to be brought into the cache.
  void Prefetch(int p) const {
    if (!work[p]) return;
    const WorkRow &w = *work[p];
    __builtin_prefetch(w.values.data());
    __builtin_prefetch(w.columns.data());
  }
  // The work row at p without its first element, plus m times the pivot row's elements after
  // its first.
  void Update(int p, const WorkRow &pivotRow, double m, double drop);
  void RemoveFirst(int p);
  // The sums of the work rows at these positions, eight at a time: the rows go by length, and
  // the shorter rows of a group are padded with zeros, which leave a sum unchanged.
  void Sum(const std::vector<int> &positions);
  // The work row at p back into the lists; false after a report.
  bool Restore(int p);

 private:
  WorkRow &Activate(int p);
  // The lists of a finished work row at *upper and *lower; false when the heap fails, the lists
  // then ending there.
  bool ToLists(const WorkRow &w, QorSparseElement **upper, QorSparseElement **lower);

  QorSparseElement **upper, **lower;
  // The work row of each position, null while it holds its list.
  std::vector<WorkRow *> work;
  // The column of each row's first element, 0 for an empty row.
  std::vector<int> first;
  // Work rows keep their place while others are added, and are used again once restored.
  std::deque<WorkRow> slots;
  std::vector<WorkRow *> freeSlots;
  int (*const updatedRow)(const RowUpdate &) = QorVectorPathKernel<UpdatedRow, const RowUpdate &>();
  WorkRow scratch;
  std::vector<WorkRow *> byLength;
  std::vector<double> zeros;
  // The elements of the lists taken out, for the lists put back.
  QorSparseElement *spare = nullptr;
  bool outOfHeap = false;
};

WorkRow &EliminationRows::Activate(int p) {
  if (freeSlots.empty()) {
    slots.emplace_back();
    freeSlots.push_back(&slots.back());
  }
  work[p] = freeSlots.back();
  freeSlots.pop_back();
  WorkRow &w = *work[p];
  w.Reserve(qor_sparse_rows::Length(upper[p]));
  w.length = 0;
  w.sum = 0.0;
  while (QorSparseElement *e = upper[p]) {
    w.columns[w.length] = e->column;
    w.values[w.length++] = e->value;
    w.sum += std::fabs(e->value);
    upper[p] = e->next;
    e->next = spare;
    spare = e;
  }
  return w;
}

void EliminationRows::Update(int p, const WorkRow &pivotRow, double m, double drop) {
  WorkRow *row = work[p];
  scratch.Reserve(row->length + pivotRow.length - 2);
  const RowUpdate update{row->columns.data() + 1,
                         row->values.data() + 1,
                         row->length - 1,
                         pivotRow.columns.data() + 1,
                         pivotRow.values.data() + 1,
                         pivotRow.length - 1,
                         m,
                         drop,
                         scratch.columns.data(),
                         scratch.values.data()};
  const int length = updatedRow(update);
  std::swap(row->columns, scratch.columns);
  std::swap(row->values, scratch.values);
  row->length = length;
  first[p] = length > 0 ? row->columns[0] : 0;
}

void EliminationRows::RemoveFirst(int p) {
  WorkRow *row = work[p];
  --row->length;
  std::copy_n(row->columns.begin() + 1, row->length, row->columns.begin());
  std::copy_n(row->values.begin() + 1, row->length, row->values.begin());
  first[p] = row->length > 0 ? row->columns[0] : 0;
}

void EliminationRows::Sum(const std::vector<int> &positions) {
  byLength.clear();
  for (int p : positions) byLength.push_back(work[p]);
  std::sort(byLength.begin(), byLength.end(),
            [](const WorkRow *a, const WorkRow *b) { return a->length > b->length; });
  const int count = static_cast<int>(byLength.size());
  for (int first = 0; first < count; first += 8) {
    const int length = byLength[first]->length;
    zeros.resize(std::max<size_t>(zeros.size(), length));
    const double *x[8];
    double sums[8];
    for (int r = 0; r < 8; ++r) {
      x[r] = zeros.data();
      if (first + r >= count) continue;
      WorkRow *w = byLength[first + r];
      w->Reserve(length);
      std::fill(w->values.begin() + w->length, w->values.begin() + length, 0.0);
      x[r] = w->values.data();
    }
    EightSumsOfMagnitudes(length, x, sums);
    for (int r = 0; r < 8 && first + r < count; ++r) byLength[first + r]->sum = sums[r];
  }
}

// After the heap has failed once, no more is asked of it: the rows not yet back stay empty.
bool EliminationRows::Restore(int p) {
  WorkRow *w = work[p];
  if (!w) return true;
  work[p] = nullptr;
  freeSlots.push_back(w);
  if (!outOfHeap) outOfHeap = !ToLists(*w, &upper[p], &lower[p]);
  w->multipliers.clear();
  return !outOfHeap;
}

// The elements are made in list order, so that the solves walk them forward in memory.
bool EliminationRows::ToLists(const WorkRow &w, QorSparseElement **upperLink,
                              QorSparseElement **lowerLink) {
  for (int t = 0; t < w.length; ++t, upperLink = &(*upperLink)->next)
    if ((*upperLink = Take(&spare, w.columns[t], w.values[t], nullptr)) == nullptr) return false;
  for (const Multiplier &m : w.multipliers) {
    if ((*lowerLink = Take(&spare, m.column, m.value, nullptr)) == nullptr) return false;
    lowerLink = &(*lowerLink)->next;
  }
  return true;
}

// Gauss elimination on the rows: at step i the rows that start in column i are the candidates
// for the pivot, and each of them loses its first element to the pivot row.
class SparseElimination {
 public:
  SparseElimination(QorSparseElement **upper, QorSparseElement **lower, int n, QorVector *y,
                    int *pivot)
      : rows(upper, lower, n),
        n(n),
        y(y),
        pivot(pivot),
        keepL(y == nullptr),
        drop(keepL ? kernelDrop : oneShotDrop),
        byHead(static_cast<size_t>(n) + 1, -1) {}

  bool Run();

 private:
  enum class Outcome { done, singular, outOfHeap };
  // Steps 1 to n - 1, up to the first that fails.
  Outcome Steps();
  // The rows by the column of their first element, so that a step finds its candidates without
  // a scan of all rows; entries that moved on are skipped when read. Each column's entries are
  // a chain through one pool whose entries are used again once read.
  void File(int p);
  void FileUnder(int column, int p);
  void GatherCandidates(int i);
  int ChoosePivot(int i) const;
  void ExchangeRows(int i, int best);
  void EliminateBelow(int i);
  void EliminateRow(int j, int i, const WorkRow &pivotRow);

  EliminationRows rows;
  const int n;
  QorVector *y;
  int *pivot;
  const bool keepL;
  const double drop;
  struct Filed {
    int position, next;
  };
  std::vector<int> byHead;
  std::vector<Filed> filed;
  int freeFiled = -1;
  std::vector<int> candidates;
  int emptyRows = 0;
};

void SparseElimination::File(int p) {
  const int first = rows.FirstColumn(p);
  if (first == 0)
    ++emptyRows;
  else
    FileUnder(first, p);
}

void SparseElimination::FileUnder(int column, int p) {
  int entry = freeFiled;
  if (entry < 0) {
    entry = static_cast<int>(filed.size());
    filed.push_back({});
  } else {
    freeFiled = filed[entry].next;
  }
  filed[entry] = {p, byHead[column]};
  byHead[column] = entry;
}

void SparseElimination::GatherCandidates(int i) {
  candidates.clear();
  for (int entry = byHead[i]; entry >= 0;) {
    const int j = filed[entry].position, next = filed[entry].next;
    if (j > i && rows.FirstColumn(j) == i) candidates.push_back(j);
    filed[entry].next = freeFiled;
    freeFiled = entry;
    entry = next;
  }
  byHead[i] = -1;
  // The chain gives the last filed first, and each step files its rows in ascending order.
  std::reverse(candidates.begin(), candidates.end());
  if (!std::is_sorted(candidates.begin(), candidates.end()))
    std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
}

// The candidates in ascending order: each must beat the best so far by the same margin, so the
// order decides between close measures.
int SparseElimination::ChoosePivot(int i) const {
  int best = i;
  const int first = rows.FirstColumn(i);
  double e = first != 0 && first <= i ? rows.Measure(i) : 0.0;
  for (int j : candidates) {
    const double h = rows.Measure(j);
    if (pivotFactor * h > e) {
      best = j;
      e = h;
    }
  }
  return best;
}

// The former row i now stands at `best`: a candidate still when it starts in column i. An
// empty row stays counted wherever it stands.
void SparseElimination::ExchangeRows(int i, int best) {
  rows.Exchange(i, best);
  if (!keepL) ExchangeValues(&(*y)[i], &(*y)[best]);
  const int first = rows.FirstColumn(best);
  if (first != i) candidates.erase(std::find(candidates.begin(), candidates.end(), best));
  if (first > i) FileUnder(first, best);
}

void SparseElimination::EliminateRow(int j, int i, const WorkRow &pivotRow) {
  WorkRow &row = rows.Work(j);
  const double g = row.values[0];
  const double l = g / pivotRow.values[0];
  const double m = -(g / pivotRow.values[0]);
  const bool update = keepL ? l != 0.0 : g != 0.0;
  if (!keepL && update) (*y)[j] += m * (*y)[i];
  if (update)
    rows.Update(j, pivotRow, m, drop);
  else
    rows.RemoveFirst(j);
  if (keepL) row.multipliers.push_back({i, ClampToFloat(l)});
}

void SparseElimination::EliminateBelow(int i) {
  if (candidates.empty()) return;
  const WorkRow &pivotRow = rows.Work(i);
  for (size_t c = 0; c < 2 && c < candidates.size(); ++c) rows.Prefetch(candidates[c]);
  for (size_t c = 0; c < candidates.size(); ++c) {
    if (c + 2 < candidates.size()) rows.Prefetch(candidates[c + 2]);
    EliminateRow(candidates[c], i, pivotRow);
  }
  rows.Sum(candidates);
  for (int j : candidates) File(j);
}

// The rows above position i are final and not empty, so a row counted as empty stands at i or
// below it: that, or a zero pivot, makes the matrix singular. A row that empties at the last
// step is left to the back substitution.
SparseElimination::Outcome SparseElimination::Steps() {
  for (int i = 1; i < n; ++i) {
    GatherCandidates(i);
    pivot[i] = ChoosePivot(i);
    if (pivot[i] != i) ExchangeRows(i, pivot[i]);
    if (emptyRows > 0 || rows.FirstValue(i) == 0.0) return Outcome::singular;
    EliminateBelow(i);
    if (!rows.Restore(i)) return Outcome::outOfHeap;
  }
  return Outcome::done;
}

// The elimination opens no parallel region: its steps are too short for one, and a second
// thread that put the finished rows into lists, measured, was slower than one thread (the rows
// must travel between the caches, and the other thread's heap takes locks).
bool SparseElimination::Run() {
  for (int p = 1; p <= n; ++p) File(p);
  const Outcome outcome = Steps();
  if (outcome == Outcome::singular) QorFatalError("Singular matrix");
  bool heapFailed = outcome == Outcome::outOfHeap;
  for (int p = 1; p <= n && !heapFailed; ++p) heapFailed = !rows.Restore(p);
  if (n >= 1) pivot[n] = n;
  return outcome == Outcome::done && !heapFailed;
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
  delete[] pivot;
  pivot = new (std::nothrow) int[static_cast<size_t>(n) + 1];
  if (pivot == nullptr) {
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, "Initialize");
    return false;
  }
  ChangeDimensions(n, n, &L);
  SparseElimination elimination(matrix.rowHeads, L.rowHeads, n, y, pivot);
  return elimination.Run();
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
