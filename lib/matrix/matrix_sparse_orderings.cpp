/*
 * Computes row and column orderings of a sparse matrix and builds reordered sparse or dense copies
 * from them. It also counts elimination fill-in, picks pivot columns against a vector, finds and
 * eliminates nearly collinear rows, and checks constraint rows against variable bounds for
 * compatibility and degeneration. The orderings share a Pattern of 1-based row and column index
 * lists, which shrink as rows and columns are placed, and a CountQueue that yields the smallest
 * remaining count. Positions are handed out from an Order's front and back. Each Get... function
 * runs one ordering through Reordered, which builds the copy and then writes out positions, or
 * sequences for dense targets. FindVariablesForDegeneration calls both degeneration analyses
 * repeatedly while it moves variables off their bounds.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "matrix/matrix.h"
#include "matrix/matrix_sparse.h"
#include "matrix/sparse_rows.h"

using qor_sparse_rows::classText;

namespace {

// Message passed to QorFatalError when OrderGauss ends with rows or columns left without a
// position.
const char *const orderNotClosed = "TODO!! Problems in OrderingGauss\nTry with NonOrdering";

// The pattern the orderings work on: for each row its columns and for each column its rows,
// ascending, with their counts. A removed row or column is out of every list.
struct Pattern {
  // Slot 0 of each list stays unused so that indices keep their 1-based numbers. Rows are walked
  // in ascending order, so each columnRows list is filled in ascending order; each rowColumns list
  // follows the order of that row's element list.
  explicit Pattern(QorSparseElement *const *heads, int rows, int columns)
      : rowColumns(static_cast<size_t>(rows) + 1), columnRows(static_cast<size_t>(columns) + 1) {
    for (int i = 1; i <= rows; ++i)
      for (const QorSparseElement *e = heads[i]; e; e = e->next) {
        rowColumns[i].push_back(e->column);
        columnRows[e->column].push_back(i);
      }
  }
  // Counts are the current list sizes, so they fall as entries are deleted during an ordering.
  int RowCount(int i) const { return static_cast<int>(rowColumns[i].size()); }
  int ColumnCount(int j) const { return static_cast<int>(columnRows[j].size()); }

  std::vector<std::vector<int>> rowColumns, columnRows;
};

// Removes value from an ascending list; true when it was there (only then does a count drop).
bool DeleteValueInSorted(std::vector<int> *list, int value) {
  // The binary search needs an ascending list. When the value is absent the list is untouched and
  // false comes back, so callers lower a queue key only for a real removal.
  auto at = std::lower_bound(list->begin(), list->end(), value);
  if (at == list->end() || *at != value) return false;
  list->erase(at);
  return true;
}

// The indices by count, so that the smallest count, and among equal counts the smallest index
// (the first of equal minima), is found without a scan. Removed indices leave the queue.
class CountQueue {
 public:
  // The set orders pairs by count and then by index, so Min gives the smallest count and, among
  // ties, the smallest index. For counts {1:3, 2:1, 3:1}, Min is (1, 2).
  template <class Count>
  CountQueue(int n, Count count) {
    for (int j = 1; j <= n; ++j) queue_.emplace(count(j), j);
  }
  bool Empty() const { return queue_.empty(); }
  std::pair<int, int> Min() const { return *queue_.begin(); }
  // The erase matches only the exact key that was inserted, so callers must pass the count the
  // index is queued under; a stale count erases nothing.
  void Remove(int count, int j) { queue_.erase({count, j}); }
  // Must be given the count before the drop: (3, 5) becomes (2, 5).
  void Decrement(int count, int j) {
    Remove(count, j);
    queue_.emplace(count - 1, j);
  }

 private:
  std::set<std::pair<int, int>> queue_;
};

// Positions handed out from the front and from the back of an order.
struct Order {
  // front starts at 0 and back at n+1, so the first Front gives position 1 and the first Back
  // gives position n. The positions strictly between front and back are still free.
  explicit Order(int n) : position(static_cast<size_t>(n) + 1), front(0), back(n + 1) {}
  void Front(int k) { position[k] = ++front; }
  void Back(int k) { position[k] = --back; }

  std::vector<int> position;
  int front, back;
};

// Index 0 of values is padding, so size()-1 entries are copied. If the resize does not give that
// size, v is left unfilled.
void ToVector(const std::vector<int> &values, QorVectorInt *v) {
  int n = static_cast<int>(values.size()) - 1;
  ChangeDimensions(n, v, 1);
  if (v->Size() != n) return;
  for (int i = 1; i <= n; ++i) (*v)[i] = values[i];
}

}  // namespace

// Orderings

bool QorMatrixSparse::OrderGauss(std::vector<int> *rowPos, std::vector<int> *colPos) const {
  Pattern pattern(rowHeads, rows, columns);
  Order rowOrder(rows), columnOrder(columns);
  // Columns are keyed by how many remaining rows hold them; each step of the loop below takes the
  // column with the fewest.
  CountQueue queue(columns, [&](int j) { return pattern.ColumnCount(j); });
  // A column leaves the lists of the rows that hold it (or a row those of its columns).
  auto dropColumn = [&](int c) {
    // The column's count is read before its list is cleared, so the queue key erased matches the
    // key the column is queued under.
    for (int i : pattern.columnRows[c]) DeleteValueInSorted(&pattern.rowColumns[i], c);
    queue.Remove(pattern.ColumnCount(c), c);
    pattern.columnRows[c].clear();
  };
  // keptColumn is skipped because that column is removed whole by the caller; passing 0 skips
  // nothing, since columns start at 1.
  auto dropRow = [&](int r, int keptColumn) {
    for (int j : pattern.rowColumns[r]) {
      if (j == keptColumn) continue;
      // The old count is taken before the deletion because Decrement needs the key the column is
      // queued under.
      int count = pattern.ColumnCount(j);
      if (DeleteValueInSorted(&pattern.columnRows[j], r)) queue.Decrement(count, j);
    }
    pattern.rowColumns[r].clear();
  };

  // A row with more than d entries counts as dense. With 10 columns, d is 3, so a row with 4
  // entries is dense.
  const int d = columns / 3;
  std::vector<double> columnSums;
  // Absolute column sums are built only when some row starts out dense, and the loop stops at the
  // first such row. Counts only fall, so the dense branch below can run only when the sums exist.
  for (int i = 1; i <= rows && columnSums.empty(); ++i)
    if (pattern.RowCount(i) > d) {
      columnSums.assign(static_cast<size_t>(columns) + 1, 0.0);
      for (int r = 1; r <= rows; ++r)
        for (const QorSparseElement *e = rowHeads[r]; e; e = e->next)
          columnSums[e->column] += std::fabs(e->value);
    }

  while (!queue.Empty()) {
    auto [count, t] = queue.Min();
    // A column with no rows left takes the next front position on its own and places no row.
    if (count <= 0) {
      columnOrder.Front(t);
      queue.Remove(count, t);
      continue;
    }
    const std::vector<int> &tRows = pattern.columnRows[t];
    // r is the remaining row of column t with the most entries; among ties, the first in ascending
    // order wins.
    int r = tRows[0];
    for (int i : tRows)
      if (pattern.RowCount(i) > pattern.RowCount(r)) r = i;
    // The dense branch runs only when column t still has more than one row.
    if (count > 1 && pattern.RowCount(r) > d) {
      // A dense row goes last, with the column where it weighs most against the column's sum;
      // only a positive ratio can win.
      int c = t;
      double best = 0.0;
      for (int j : pattern.rowColumns[r]) {
        // A zero column sum is replaced by 1e20, which makes the ratio tiny. GetValue is not
        // wrapped in fabs, so negative entries never beat 0, and c stays t when no ratio is
        // positive.
        double s = columnSums[j] == 0.0 ? 1e20 : columnSums[j];
        double ratio = GetValue(r, j) / s;
        if (ratio > best) {
          best = ratio;
          c = j;
        }
      }
      // Dense rows and their columns take the back positions, filled downward from rows and
      // columns.
      rowOrder.Back(r);
      columnOrder.Back(c);
      // dropRow(r, 0) takes r out of all its columns, including c, and lowers c's key first.
      // dropColumn then reads the lowered count, so it erases the matching queue entry.
      dropRow(r, 0);
      dropColumn(c);
    } else {
      // The rows are copied for sorting: fewest remaining entries first, with stable ties keeping
      // ascending index. For example, if column t holds row 4 with 2 entries and row 7 with 1
      // entry, row 7 takes the next front position, then row 4, and t takes one column position.
      std::vector<int> placed = tRows;
      std::stable_sort(placed.begin(), placed.end(),
                       [&](int a, int b) { return pattern.RowCount(a) < pattern.RowCount(b); });
      for (int i : placed) rowOrder.Front(i);
      columnOrder.Front(t);
      for (int i : placed) dropRow(i, t);
      // dropRow(i, t) never touched t's key, so the count found at the top of this step still
      // matches it.
      queue.Remove(count, t);
      pattern.columnRows[t].clear();
    }
  }
  // free counts the row positions still unassigned. With rows = 5, front = 3 and back = 5, free is
  // 1. The row still at position 0 (the minimum, found first) gets slot front + 1 = 4.
  int free = rowOrder.back - rowOrder.front - 1;
  if (free == 1) {
    int last =
        static_cast<int>(std::min_element(rowOrder.position.begin() + 1, rowOrder.position.end()) -
                         rowOrder.position.begin());
    rowOrder.position[last] = rowOrder.front + 1;
  } else if (free != 0 || columnOrder.back - columnOrder.front != 1) {
    QorFatalError("%s", orderNotClosed);
    return false;
  }
  *rowPos = std::move(rowOrder.position);
  *colPos = std::move(columnOrder.position);
  return true;
}

// The products k l can pass 2^31 for large matrices: they are compared in 64 bits.
bool QorMatrixSparse::OrderDiagonal(std::vector<int> *rowPos, std::vector<int> *colPos) const {
  if (rows != columns) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "OrderingDiagonal");
    return false;
  }
  Pattern pattern(rowHeads, rows, columns);
  std::vector<char> removed(static_cast<size_t>(rows) + 1);
  // One Order serves both rows and columns: each step moves row m and column m together.
  Order order(rows);
  for (int step = 1; step <= rows; ++step) {
    int m = 0;
    long long smallest = 0;
    for (int i = 1; i <= rows; ++i) {
      if (removed[i]) continue;
      const std::vector<int> &iRows = pattern.columnRows[i];
      bool onDiagonal = std::binary_search(iRows.begin(), iRows.end(), i);
      // k is row i's count without its diagonal entry. Without a diagonal entry, k is rows + 1,
      // above any count, so such indices lose to those that have one. l sums the counts of the
      // other rows holding column i. Example: a row of 3 entries with a diagonal (k = 2), and a
      // column also held by rows of 2 and 4 entries (l = 6), score 12.
      long long k = onDiagonal ? pattern.RowCount(i) - 1 : rows + 1;
      long long l = 0;
      for (int r : iRows)
        if (r != i) l += pattern.RowCount(r);
      // The m == 0 test takes the first unremoved index to start the comparison; the strict <
      // keeps the first of equal scores.
      if (m == 0 || k * l < smallest) {
        smallest = k * l;
        m = i;
      }
    }
    order.Front(m);
    // Row m and column m both leave the pattern, so later k and l values count only what is left.
    for (int j : pattern.rowColumns[m]) DeleteValueInSorted(&pattern.columnRows[j], m);
    for (int i : pattern.columnRows[m]) DeleteValueInSorted(&pattern.rowColumns[i], m);
    pattern.rowColumns[m].clear();
    pattern.columnRows[m].clear();
    removed[m] = 1;
  }
  *rowPos = order.position;
  *colPos = std::move(order.position);
  return true;
}

void QorMatrixSparse::OrderingGauss(QorVectorInt *rowPos, QorVectorInt *colPos) const {
  // A null B makes BuildReordered return at once, so only the positions are computed.
  GetOrderedQorMatrixSparse(nullptr, rowPos, colPos);
}

void QorMatrixSparse::OrderingDiagonal(QorVectorInt *rowPos, QorVectorInt *colPos) const {
  GetDiagonalOrderedQorMatrixSparse(nullptr, rowPos, colPos);
}

// Repeatedly takes the row with the fewest remaining columns, places its columns, and removes them
// from the other rows, lowering their keys. Both outputs are sequences: the old index at each new
// place.
void QorMatrixSparse::OrderingByRows(QorVectorInt *rowSeq, QorVectorInt *colSeq) const {
  Pattern pattern(rowHeads, rows, columns);
  CountQueue queue(rows, [&](int i) { return pattern.RowCount(i); });
  // Index 0 of each sequence is padding, as ToVector expects.
  std::vector<int> rowSequence(1), columnSequence(1);
  std::vector<char> placed(static_cast<size_t>(columns) + 1);
  while (!queue.Empty()) {
    auto [count, r] = queue.Min();
    queue.Remove(count, r);
    // A row whose columns were all taken by earlier rows is placed without columns.
    if (count > 0) {
      // The columns are copied for sorting, most remaining rows first, with stable ties in list
      // order. Each count still includes row r itself.
      std::vector<int> rColumns = pattern.rowColumns[r];
      std::stable_sort(rColumns.begin(), rColumns.end(), [&](int a, int b) {
        return pattern.ColumnCount(a) > pattern.ColumnCount(b);
      });
      for (int c : rColumns) {
        columnSequence.push_back(c);
        placed[c] = 1;
        // Row r is skipped because it has already left the queue; its own list is not needed
        // again.
        for (int i : pattern.columnRows[c]) {
          if (i == r) continue;
          int before = pattern.RowCount(i);
          if (DeleteValueInSorted(&pattern.rowColumns[i], c)) queue.Decrement(before, i);
        }
        // Clearing the column keeps it from being placed again through another row.
        pattern.columnRows[c].clear();
      }
    }
    rowSequence.push_back(r);
  }
  // Columns that no row held are appended last, in ascending order.
  for (int j = 1; j <= columns; ++j)
    if (!placed[j]) columnSequence.push_back(j);
  ToVector(rowSequence, rowSeq);
  ToVector(columnSequence, colSeq);
}

// Reordered copies

// A null B builds nothing: the orderings alone.
void QorMatrixSparse::BuildReordered(const std::vector<int> &rowPos, const std::vector<int> &colPos,
                                     QorMatrixSparse *B) const {
  if (B == nullptr) return;
  // New row rowPos[i] receives old row i, with each column mapped through colPos.
  QorSparseElement **heads = qor_sparse_rows::NewHeads(rows, classText);
  if (heads == nullptr) return;
  std::vector<std::pair<int, double>> row;
  for (int i = 1; i <= rows; ++i) {
    row.clear();
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next)
      row.emplace_back(colPos[e->column], e->value);
    // Mapped columns are sorted so that each new row list ascends by column.
    std::sort(row.begin(), row.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    // link always points at the tail slot of the new row, so the elements are appended in sorted
    // order.
    QorSparseElement **link = &heads[rowPos[i]];
    for (auto [j, value] : row) {
      *link = qor_sparse_rows::NewElement(j, value, nullptr, classText, "InsertElement");
      if (*link == nullptr) break;
      link = &(*link)->next;
    }
  }
  // Install gives the new head array to B.
  B->Install(heads, rows, columns);
}

void QorMatrixSparse::BuildReordered(const std::vector<int> &rowPos, const std::vector<int> &colPos,
                                     QorMatrix *A) const {
  // The write below happens only if A ends up with exactly these dimensions.
  ChangeDimensions(rows, columns, A);
  if (A->Rows() != rows || A->Columns() != columns) return;
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next)
      (*A)[rowPos[i]][colPos[e->column]] = e->value;
}

namespace {

// The dense builders hand back sequences: the old index at each new place.
void ToSequence(const std::vector<int> &positions, QorVectorInt *sequence) {
  // InvertPermutation turns positions into sequences. Positions [_, 3, 1, 2] (old row 1 goes to
  // place 3) become [_, 2, 3, 1].
  ToVector(positions, sequence);
  InvertPermutation(sequence);
}

// Orders, builds the reordered matrix and hands out the positions (or sequences).
template <class Order, class Build>
void Reordered(Order order, Build build, bool sequences, QorVectorInt *rowOut,
               QorVectorInt *colOut) {
  std::vector<int> rowPos, colPos;
  // When the ordering fails, nothing is built and both outputs are left as they were.
  if (!order(&rowPos, &colPos)) return;
  build(rowPos, colPos);
  // Both functions share one signature, so the conditional yields a single function pointer.
  auto out = sequences ? ToSequence : ToVector;
  out(rowPos, rowOut);
  out(colPos, colOut);
}

}  // namespace

void QorMatrixSparse::GetOrderedQorMatrix(QorMatrix *A, QorVectorInt *rowOrder,
                                          QorVectorInt *colOrder) const {
  Reordered([this](auto *r, auto *c) { return OrderGauss(r, c); },
            [&](const auto &r, const auto &c) { BuildReordered(r, c, A); }, true, rowOrder,
            colOrder);
}

void QorMatrixSparse::GetOrderedQorMatrixSparse(QorMatrixSparse *B, QorVectorInt *rowPos,
                                                QorVectorInt *colPos) const {
  Reordered([this](auto *r, auto *c) { return OrderGauss(r, c); },
            [&](const auto &r, const auto &c) { BuildReordered(r, c, B); }, false, rowPos, colPos);
}

void QorMatrixSparse::GetDiagonalOrderedQorMatrix(QorMatrix *A, QorVectorInt *rowOrder,
                                                  QorVectorInt *colOrder) const {
  Reordered([this](auto *r, auto *c) { return OrderDiagonal(r, c); },
            [&](const auto &r, const auto &c) { BuildReordered(r, c, A); }, true, rowOrder,
            colOrder);
}

void QorMatrixSparse::GetDiagonalOrderedQorMatrixSparse(QorMatrixSparse *B, QorVectorInt *rowPos,
                                                        QorVectorInt *colPos) const {
  Reordered([this](auto *r, auto *c) { return OrderDiagonal(r, c); },
            [&](const auto &r, const auto &c) { BuildReordered(r, c, B); }, false, rowPos, colPos);
}

// Fill-in of Gauss elimination without pivoting: row k of L gains column i when some earlier
// column v < i links it to row v of U that reaches column i, and the same for the columns of U.
int QorMatrixSparse::GaussFillingUp() const {
  if (rows != columns) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "GaussFillingUp");
    return 0;
  }
  // lower[i] holds the columns below the diagonal in row i. upper[j] holds the rows i <= j that
  // have an entry in column j, so the diagonal goes to upper.
  std::vector<QorVectorInt> lower(static_cast<size_t>(rows) + 1),
      upper(static_cast<size_t>(rows) + 1);
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next)
      (e->column < i ? lower[i] : upper[e->column]).Append(e->column < i ? e->column : i);
  for (int k = 1; k <= rows; ++k) {
    // Fill can appear only after the first nonzero. An index inserted here is seen by later i in
    // the same loop, so fill spreads within the row or column.
    if (lower[k].Size() > 0)
      for (int i = lower[k][1] + 1; i <= k - 1; ++i)
        if (lower[k].FindInSorted(i) == 0 && HaveCommonElement(lower[k], upper[i], i))
          lower[k].InsertSorted(i);
    if (upper[k].Size() > 0)
      for (int i = upper[k][1] + 1; i <= k; ++i)
        if (upper[k].FindInSorted(i) == 0 && HaveCommonElement(upper[k], lower[i], i))
          upper[k].InsertSorted(i);
  }
  long long count = 0;
  // The result counts every entry of L and U after fill, not only the new ones. For a full 2x2
  // matrix: lower[2] = {1}, upper[1] = {1}, upper[2] = {1, 2}, giving 4.
  for (int k = 1; k <= rows; ++k) count += lower[k].Size() + upper[k].Size();
  // The sum is kept in 64 bits and capped at INT_MAX.
  return static_cast<int>(std::min<long long>(count, INT_MAX));
}

int QorMatrixSparse::SelectPivotColumns(const QorVector &x, QorVectorInt *columnsChosen) const {
  if (x.Size() != columns) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "SelectPivotColumns");
    return 0;
  }
  ChangeDimensions(rows, columnsChosen);
  if (columnsChosen->Size() != rows) return 0;
  std::vector<char> chosen(static_cast<size_t>(columns) + 1);
  // Each row greedily takes the unused column with the largest |a_ij x_j|. Strict > keeps the
  // first of equal maxima and never takes a zero product.
  for (int i = 1; i <= rows; ++i) {
    int best = 0;
    double largest = 0.0;
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next) {
      double product = std::fabs(e->value * x[e->column]);
      if (!chosen[e->column] && product > largest) {
        largest = product;
        best = e->column;
      }
    }
    // The result is the first row left with no usable column, or 0 when every row got one.
    if (best == 0) {
      QorPrintMessage("\n\nRow %d singular ??", i);
      return i;
    }
    (*columnsChosen)[i] = best;
    chosen[best] = 1;
  }
  return 0;
}

// Collinear rows. Each row's dot products with the later rows come from one walk over the
// columns it holds, every product summed over the common columns in ascending order. Pairs
// without a common column have the cosine 0 and are tried only when 0 passes.

template <class Passes>
void QorMatrixSparse::FindRowPairs(QorVectorInt *first, QorVectorInt *second, bool zeroPasses,
                                   Passes passes) const {
  ChangeDimensions(0, first);
  ChangeDimensions(0, second);
  QorVector norms;
  GetRowsNorm2(&norms);
  Pattern pattern(rowHeads, rows, columns);
  std::vector<double> dot(static_cast<size_t>(rows) + 1);
  std::vector<char> met(static_cast<size_t>(rows) + 1);
  std::vector<int> touched, partners;
  for (int i = 1; i <= rows; ++i) {
    // Rows with zero norm are skipped both here as the first row and below as the partner.
    if (norms[i] == 0.0) continue;
    touched.clear();
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next) {
      const std::vector<int> &holders = pattern.columnRows[e->column];
      // holders is ascending, so upper_bound starts at the first row after i, and each pair is
      // visited only once.
      for (auto k = std::upper_bound(holders.begin(), holders.end(), i); k != holders.end(); ++k) {
        // met records which rows were reached, so touched lists each row once.
        if (!met[*k]) touched.push_back(*k);
        met[*k] = 1;
        dot[*k] += e->value * GetValue(*k, e->column);
      }
    }
    // Without zeroPasses, only rows sharing a column can pass. With it, every later row is tried,
    // with dot at 0 for those never touched.
    partners = touched;
    if (zeroPasses) {
      partners.clear();
      for (int k = i + 1; k <= rows; ++k) partners.push_back(k);
    }
    // Sorting orders the pairs by second row within each first row; EliminateCollinearRows groups
    // them by the first row.
    std::sort(partners.begin(), partners.end());
    for (int k : partners) {
      if (norms[k] != 0.0 && passes(dot[k] / (norms[i] * norms[k]))) {
        first->Append(i);
        second->Append(k);
      }
    }
    // Only the touched entries are reset, so each row costs work in proportion to the columns it
    // shares.
    for (int k : touched) dot[k] = 0.0, met[k] = 0;
  }
}

void QorMatrixSparse::FindCollinearRows(QorVectorInt *first, QorVectorInt *second,
                                        double tol) const {
  // |tol| is capped at 1. Example: tol = -0.9 gives t = 0.9, so any pair with |cos| >= 0.9 passes.
  // A zero tol lets every pair through.
  double t = std::min(std::fabs(tol), 1.0);
  FindRowPairs(first, second, t <= 0.0, [t](double c) { return std::fabs(c) >= t; });
}

void QorMatrixSparse::FindCollinearRowsPositive(QorVectorInt *first, QorVectorInt *second,
                                                double tol) const {
  // A negative tol becomes 0, so every pair with a nonnegative cosine passes, including those with
  // no common column.
  double t = std::min(std::max(tol, 0.0), 1.0);
  FindRowPairs(first, second, t <= 0.0, [t](double c) { return c >= t; });
}

void QorMatrixSparse::FindCollinearRowsNegative(QorVectorInt *first, QorVectorInt *second,
                                                double tol) const {
  // tol is clamped to [-1, 0]. Any tol >= 0 gives t = 0, so every nonpositive cosine passes.
  double t = std::min(std::max(tol, -1.0), 0.0);
  FindRowPairs(first, second, t >= 0.0, [t](double c) { return c <= t; });
}

namespace {

// Merges two rows by column. This relies on both lists ascending by column, and advances whichever
// list has the smaller column.
double RowDot(const QorSparseElement *a, const QorSparseElement *b) {
  double sum = 0.0;
  while (a && b) {
    if (a->column == b->column) {
      sum += a->value * b->value;
      a = a->next;
      b = b->next;
    } else if (a->column < b->column) {
      a = a->next;
    } else {
      b = b->next;
    }
  }
  return sum;
}

}  // namespace

// Each recomputation of the pairs follows eliminations that did not remove every collinearity;
// nothing bounds how often that happens, so the recomputations are limited to one per row.
int QorMatrixSparse::EliminateCollinearRows(QorVector *b, double tol) {
  if (b->Size() != rows) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction,
                   "EliminateCollinearRows");
    return 0;
  }
  int status = 0;
  for (int pass = 0;; ++pass) {
    QorVectorInt first, second;
    // Here tol is used without clamping, and pairs pass on |cos| >= tol.
    FindRowPairs(&first, &second, tol <= 0.0, [tol](double c) { return std::fabs(c) >= tol; });
    first.PrintTitled("first");
    second.PrintTitled("second");
    if (first.Size() == 0) break;
    // Pairs still found after rows passes stop the loop with status 1.
    if (pass >= rows) {
      status = 1;
      break;
    }
    bool recompute = false;
    // Consecutive pairs with the same first row form a group: that row plus all its partners.
    for (int start = 1; start <= first.Size() && !recompute;) {
      int nc = 0;
      while (start + nc <= first.Size() && first[start + nc] == first[start]) ++nc;
      QorVectorInt group(1, first[start]);
      for (int k = 0; k < nc; ++k) group.Append(second[start + k]);
      QorPrintMessage("\n>>>>>>>>>> nc %d", nc);
      group.PrintTitled("doublettes");
      // The pivot p is the shortest row in the group, the first among ties.
      int ic = 1;
      for (int k = 2; k <= group.Size(); ++k)
        if (qor_sparse_rows::Length(rowHeads[group[k]]) <
            qor_sparse_rows::Length(rowHeads[group[ic]]))
          ic = k;
      int p = group[ic];
      QorPrintMessage("\n minIc %d ic %d", qor_sparse_rows::Length(rowHeads[p]), ic);
      double pp = RowDot(rowHeads[p], rowHeads[p]);
      for (int k = 1; k <= group.Size(); ++k) {
        int e = group[k];
        if (e == p) continue;
        // c is the projection coefficient (e·p)/(p·p). If row e is twice row p, then c is 2 and
        // row e becomes zero.
        double c = RowDot(rowHeads[e], rowHeads[p]) / pp;
        QorPrintMessage("\n>> sum %e", c);
        (*b)[e] -= c * (*b)[p];
        // link is carried from one column of p to the next, so each search picks up where the
        // previous one stopped.
        QorSparseElement **link = &rowHeads[e];
        for (const QorSparseElement *a = rowHeads[p]; a; a = a->next) {
          link = qor_sparse_rows::LinkOf(link, a->column);
          double *value = qor_sparse_rows::FindOrInsert(link, a->column, nullptr, classText);
          if (value == nullptr) return status;
          *value -= c * a->value;
        }
      }
      // A group with a single partner lets the scan move on. A larger group ends this pass, and
      // the pairs are recomputed from the changed rows.
      if (nc == 1)
        start += 1;
      else
        recompute = true;
    }
    if (!recompute) break;
  }
  // Entries left near zero by the subtractions are dropped.
  RemoveSmallElements(1e-10);
  PrintTitled("EE dopo");
  return status;
}

// Constraint rows against the bounds of the variables

namespace {

// A bound at or beyond ±1e30 counts as absent.
constexpr double absentBound = 1e30;
constexpr double residualTolerance = 1e-5;

bool HasLower(double xL) { return xL > -absentBound; }
bool HasUpper(double xU) { return xU < absentBound; }

bool AnalysisFits(const QorMatrixSparse &A, const QorVector &b, const QorVector &xL,
                  const QorVector &xU, const QorVector *x, const char *format) {
  int n = A.Columns();
  // b must match the rows and the bounds must match the columns; x is checked only when given.
  if (b.Size() == A.Rows() && xL.Size() == n && xU.Size() == n && (!x || x->Size() == n))
    return true;
  QorFatalError(format, errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
  return false;
}

// One variable of a row in the compatibility search.
struct Variable {
  int j;
  double a;
  double x;
  bool free;
};

// State of one row: the variables start at a bound and move along the row's coefficients
// towards the constraint; the worst violator of a bound stays on it and the rest move again.
// A fixed variable is set free again only when none is left, which can cycle: the passes are
// limited, and a row that does not settle gets -3.
int CompatibilityOfRow(const QorSparseElement *e, double b, const QorVector &xL,
                       const QorVector &xU) {
  // The row is answered as compatible (0) as soon as any variable has neither bound. Otherwise
  // each variable starts at its lower bound, or at its upper bound when there is no lower one.
  std::vector<Variable> row;
  for (; e; e = e->next) {
    double lower = xL[e->column], upper = xU[e->column];
    if (!HasLower(lower) && !HasUpper(upper)) return 0;
    row.push_back({e->column, e->value, HasLower(lower) ? lower : upper, true});
  }
  // The pass limit grows with the row length; 3 variables allow 16 passes.
  const int passes = 4 * (static_cast<int>(row.size()) + 1);
  std::vector<double> trial(row.size()), deviation(row.size());
  for (int pass = 0; pass < passes; ++pass) {
    double ax = 0.0, S = 0.0;
    for (const Variable &v : row) {
      ax += v.a * v.x;
      if (v.free) S += v.a * v.a;
    }
    // Each free variable moves by f/S times its coefficient, so that a·x = b holds if no bound
    // intervenes. Example: b = 5, a = (1, 1), x = (0, 0) gives f = 5, S = 2 and trial (2.5, 2.5).
    double f = b - ax;
    // Nothing can move (a zero row, or zero coefficients left free): the residual decides.
    if (S == 0.0) return std::fabs(f) <= residualTolerance ? 0 : f > 0.0 ? -2 : -1;
    int worst = -1;
    bool allNegative = true;
    double clampedAx = 0.0;
    for (size_t k = 0; k < row.size(); ++k) {
      const Variable &v = row[k];
      double t = v.free ? v.x + f / S * v.a : v.x;
      double lower = xL[v.j], upper = xU[v.j];
      // A deviation of 1 marks a trial within bounds; a negative deviation is how far it went past
      // a bound.
      deviation[k] = 1.0;
      if (v.free && HasLower(lower) && t < lower) {
        deviation[k] = t - lower;
        t = lower;
      } else if (v.free && HasUpper(upper) && t > upper) {
        deviation[k] = upper - t;
        t = upper;
      }
      trial[k] = t;
      clampedAx += v.a * t;
      if (!v.free) continue;
      if (deviation[k] >= 0.0) allNegative = false;
      if (worst < 0 || deviation[k] < deviation[worst]) worst = static_cast<int>(k);
    }
    // When even the worst free variable misses its bound by less than the tolerance, the row can
    // be met: 0.
    if (deviation[worst] > -residualTolerance) return 0;
    // When every free variable overshoots, the clamped sum decides: -2 if it stays below b, -1 if
    // it goes above.
    if (allNegative) return clampedAx < b ? -2 : -1;
    // Only the worst violator is fixed at its bound; the others move again next pass.
    row[worst].x = trial[worst];
    row[worst].free = false;
    if (std::none_of(row.begin(), row.end(), [](const Variable &v) { return v.free; }))
      for (Variable &v : row) v.free = true;
  }
  return -3;
}

enum class Side { neither, high, low };

// Where x_j lies: at the bound that makes a_ij x_j largest (high), at the other (low), or
// between them.
Side SideOf(double a, double x, double xL, double xU) {
  // For a >= 0 the high side is xU; a zero coefficient is treated as positive. The comparisons are
  // exact.
  double high = a >= 0.0 ? xU : xL, low = a >= 0.0 ? xL : xU;
  if (x == high) return Side::high;
  if (x == low) return Side::low;
  return Side::neither;
}

// The classification of one row that both degeneration analyses share. Returns false when the
// residual or a variable between its bounds makes the row not degenerate.
struct RowSides {
  int high = 0, low = 0;
  const QorSparseElement *firstHigh = nullptr, *firstLow = nullptr;
};

bool ClassifyRow(const QorSparseElement *row, double b, const QorVector &xL, const QorVector &xU,
                 const QorVector &x, RowSides *sides) {
  double ax = 0.0;
  for (const QorSparseElement *e = row; e; e = e->next) ax += e->value * x[e->column];
  // An empty row, or a residual above the tolerance, is not degenerate.
  if (row == nullptr || std::fabs(b - ax) > residualTolerance) return false;
  for (const QorSparseElement *e = row; e; e = e->next) {
    switch (SideOf(e->value, x[e->column], xL[e->column], xU[e->column])) {
      case Side::neither:
        return false;
      case Side::high:
        // The counts start at 0 in a fresh RowSides; the first element found on each side is kept.
        if (sides->high++ == 0) sides->firstHigh = e;
        break;
      case Side::low:
        if (sides->low++ == 0) sides->firstLow = e;
        break;
    }
  }
  return true;
}

void ListRow(const QorSparseElement *row, QorVectorInt *variables) {
  // Collects the row's columns into a sorted list without duplicates.
  for (const QorSparseElement *e = row; e; e = e->next) variables->InsertSortedIfAbsent(e->column);
}

template <class RowState>
void AnalyzeDegeneration(const QorMatrixSparse &A, const QorVector &b, const QorVector &xL,
                         const QorVector &xU, const QorVector &x, QorVectorInt *state,
                         QorVectorInt *variables, RowState rowState) {
  // A row gets state 0 when ClassifyRow rejects it, and otherwise the code from rowState.
  ChangeDimensions(A.Rows(), state);
  ChangeDimensions(0, variables);
  if (state->Size() != A.Rows()) return;
  QorVectorInt second;
  for (int i = 1; i <= A.Rows(); ++i) {
    RowSides sides;
    const QorSparseElement *row = A.GetRowHead(i);
    (*state)[i] = ClassifyRow(row, b[i], xL, xU, x, &sides)
                      ? rowState(row, sides, xL, xU, x, variables, &second)
                      : 0;
  }
  // Candidate columns from state 2 rows are used only when no state 3 row listed any.
  if (variables->Size() == 0) *variables = second;
}

}  // namespace

void AnalyzeCompatibilities(const QorMatrixSparse &A, const QorVector &b, const QorVector &xL,
                            const QorVector &xU, QorVectorInt *state) {
  if (!AnalysisFits(A, b, xL, xU, nullptr, "%s AnalyzeCompatibilities")) return;
  ChangeDimensions(A.Rows(), state);
  if (state->Size() != A.Rows()) return;
  // Codes per row: 0 compatible, -1 the sum exceeds b, -2 it falls short, -3 not settled within
  // the pass limit.
  for (int i = 1; i <= A.Rows(); ++i)
    (*state)[i] = CompatibilityOfRow(A.GetRowHead(i), b[i], xL, xU);
}

void AnalyzeEqualityDegeneration(const QorMatrixSparse &A, const QorVector &b, const QorVector &xL,
                                 const QorVector &xU, const QorVector &x, QorVectorInt *state,
                                 QorVectorInt *variables) {
  if (!AnalysisFits(A, b, xL, xU, &x, "%s AnalyzeEqualityDegeneration")) return;
  AnalyzeDegeneration(
      A, b, xL, xU, x, state, variables,
      [](const QorSparseElement *row, const RowSides &s, const QorVector &, const QorVector &,
         const QorVector &, QorVectorInt *variables, QorVectorInt *second) {
        int m = s.high + s.low;
        // All variables on one side gives state 3, and the row's columns are listed.
        if (s.high == m || s.low == m) {
          ListRow(row, variables);
          return 3;
        }
        if (s.high == 1 && s.low == 1) {
          // With one on each side, the column with the larger |a| is added. When that insertion
          // reports false, the other column is added.
          bool highFirst = std::fabs(s.firstHigh->value) >= std::fabs(s.firstLow->value);
          int larger = (highFirst ? s.firstHigh : s.firstLow)->column;
          int other = (highFirst ? s.firstLow : s.firstHigh)->column;
          if (!second->InsertSortedIfAbsent(larger)) second->InsertSortedIfAbsent(other);
          return 2;
        }
        // A lone variable on one side is the candidate for state 2. Rows with several on both
        // sides get 1.
        if (s.high == 1 || s.low == 1) {
          second->InsertSortedIfAbsent((s.high == 1 ? s.firstHigh : s.firstLow)->column);
          return 2;
        }
        return 1;
      });
}

void AnalyzeInequalityDegeneration(const QorMatrixSparse &A, const QorVector &b,
                                   const QorVector &xL, const QorVector &xU, const QorVector &x,
                                   QorVectorInt *state, QorVectorInt *variables) {
  if (!AnalysisFits(A, b, xL, xU, &x, "%s AnalyzeInequalityDegeneration")) return;
  AnalyzeDegeneration(
      A, b, xL, xU, x, state, variables,
      [](const QorSparseElement *row, const RowSides &s, const QorVector &xL, const QorVector &xU,
         const QorVector &x, QorVectorInt *variables, QorVectorInt *second) {
        int m = s.high + s.low;
        // All high gives 3 with the row listed; all low gives 4.
        if (s.high == m) {
          ListRow(row, variables);
          return 3;
        }
        if (s.low == m) return 4;
        // firstHigh is at xU only for a >= 0, and firstLow is at xL only for a >= 0, so only those
        // lone variables become candidates.
        if (s.high == 1 && x[s.firstHigh->column] == xU[s.firstHigh->column]) {
          second->InsertSortedIfAbsent(s.firstHigh->column);
          return 2;
        }
        if (s.low == 1 && x[s.firstLow->column] == xL[s.firstLow->column]) {
          second->InsertSortedIfAbsent(s.firstLow->column);
          return 2;
        }
        return 1;
      });
}

namespace {

// The rows in states 0 or 2 over both analyses at x, or -1 when a row is strongly degenerate.
int SettledRows(const QorMatrixSparse &E, const QorVector &bE, const QorMatrixSparse &I,
                const QorVector &bI, const QorVector &xL, const QorVector &xU, const QorVector &x) {
  // The variables list is filled by both analyses but is not read here.
  QorVectorInt equalityState, inequalityState, variables;
  AnalyzeEqualityDegeneration(E, bE, xL, xU, x, &equalityState, &variables);
  AnalyzeInequalityDegeneration(I, bI, xL, xU, x, &inequalityState, &variables);
  int settled = 0;
  for (int i = 1; i <= equalityState.Size(); ++i) {
    // A state 3 equality row, or a state 3 or 4 inequality row, makes the whole point count as -1.
    if (equalityState[i] == 3) return -1;
    settled += equalityState[i] == 0 || equalityState[i] == 2;
  }
  for (int i = 1; i <= inequalityState.Size(); ++i) {
    if (inequalityState[i] == 3 || inequalityState[i] == 4) return -1;
    settled += inequalityState[i] == 0 || inequalityState[i] == 2;
  }
  return settled;
}

// Variable j moved off its bound: down unless it sits on its lower bound, else up.
void MoveOffBound(int j, const QorVector &xL, const QorVector &xU, QorVector *x) {
  // The step is 1e-4 times (|bound| + 1). A variable at xU = 10 moves down to 9.9989; a variable
  // at its lower bound moves up.
  if ((*x)[j] != xL[j])
    (*x)[j] -= 1e-4 * (std::fabs(xU[j]) + 1.0);
  else
    (*x)[j] += 1e-4 * (std::fabs(xL[j]) + 1.0);
}

}  // namespace

// Each round moves a variable not yet chosen, so the rounds end when every variable has been
// tried: then the constraints that stay degenerate are reported by the result 2.
char FindVariablesForDegeneration(const QorMatrixSparse &E, const QorVector &bE,
                                  const QorMatrixSparse &I, const QorVector &bI,
                                  const QorVector &xL, const QorVector &xU, QorVector *x,
                                  QorVectorInt *chosen) {
  // Both systems are checked against xL, xU and x before anything is changed.
  if (!AnalysisFits(E, bE, xL, xU, x, "%s AnalyzeEqualityDegeneration") ||
      !AnalysisFits(I, bI, xL, xU, x, "%s AnalyzeInequalityDegeneration"))
    return 0;
  ChangeDimensions(0, chosen);
  // Trials work on copies of point, and x is written only at the end.
  QorVector point(*x);
  // The goal is for all K rows, equality and inequality, to be settled.
  int K = E.Rows() + I.Rows();
  int N = SettledRows(E, bE, I, bI, xL, xU, point);
  if (N < 0) {
    QorShowWarning("FindVariablesForDegeneration Constraint Strongly degener");
    return 1;
  }
  int last = 0;
  char status = 0;
  while (N < K) {
    int best = 0, bestN = -1;
    // Each untried variable is moved off its bound from the current point. The one that settles
    // the most rows wins, the first among ties, and the scan stops early once a trial settles all
    // K.
    for (int j = 1; j <= x->Size() && bestN < K; ++j) {
      if (chosen->FindInSorted(j) != 0) continue;
      QorVector trial(point);
      MoveOffBound(j, xL, xU, &trial);
      int n = SettledRows(E, bE, I, bI, xL, xU, trial);
      if (n > bestN) {
        bestN = n;
        best = j;
      }
    }
    // best stays 0 when every variable is already chosen or every trial returned -1.
    if (best == 0) {
      status = 2;
      break;
    }
    chosen->InsertSorted(best);
    // The winning move is kept in point, and N takes its count, even if that count is lower than
    // before.
    MoveOffBound(best, xL, xU, &point);
    N = bestN;
    last = best;
  }
  QorPrintMessage("\n\niMax %d nMax %d kMax %d", last, N, K);
  *x = point;
  // The result is 0 once every row settles, 1 for a strongly degenerate start, and 2 when the
  // candidates run out.
  return status;
}
