/*
 * Integer vectors indexed from 1 (elements[1..dimensions]) are searched, edited, merged and
 * compared here on the premise that they hold ascending values, and repeated values and
 * permutations are handled too. The "spare" functions treat only the first `used` elements as live
 * and grow the buffer with zeroed slots when it is full; a paired QorVector of values, when given,
 * is shifted in step so an index and its value stay at the same position. Merges and intersections
 * gather results into a QorBlock before writing the destination, so the destination may be one of
 * the inputs. Sorting, reordering and error reports go through the one shared storage helper.
 */
#include <algorithm>
#include <climits>

#include "foundation/array_kernels.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "foundation/vector_storage.h"

using qor_vector_storage::CopyElements;
using qor_vector_storage::QorBlock;
using qor_vector_storage::spareGrowth;

namespace {

// The class name passed to every allocation and error report made here, and carried by the shared
// storage helper.
constexpr const char *classText = "class QorVectorInt\n";
constexpr QorVectorStorage<QorVectorInt> storage(classText);

// Ascending bisection over x[1..m]: the number of elements below k. An empty vector may have no
// storage, which no pointer arithmetic may touch.
int CountBelow(const int *x, int m, int k) {
  // Returning before forming x + 1 keeps a null buffer of an empty vector out of pointer
  // arithmetic.
  if (m < 1) return 0;
  // lower_bound finds the first element not less than k; for x[1..4] = {2, 4, 4, 7} and k = 4 it
  // stops at x[2], giving 1.
  return static_cast<int>(std::lower_bound(x + 1, x + m + 1, k) - (x + 1));
}

}  // namespace

// Searching

int QorVectorInt::SearchSorted(int used, int k) const {
  // The result is used by the insert functions below as the number of live elements that come
  // before k.
  return storage.SearchSorted(*this, used, k);
}

int QorVectorInt::SearchSorted(int k) const { return SearchSorted(dimensions, k); }

int SearchSorted(const QorVectorInt &v, int k) { return v.SearchSorted(k); }

int QorVectorInt::LocateInSorted(int k) const {
  int below = CountBelow(elements, dimensions, k);
  // A hit gives its 1-based position; a miss gives minus the count below. With {2, 4, 7}, k = 4
  // gives 2 and k = 5 gives -2. A hit is never 0, so 0 means absent and smaller than every
  // element.
  return below < dimensions && elements[below + 1] == k ? below + 1 : -below;
}

int QorVectorInt::FindInSorted(int used, int k) const {
  // `used` is clamped into 0..dimensions, so a stale or negative count cannot send the search past
  // the buffer.
  int m = std::max(std::min(used, dimensions), 0);
  int below = CountBelow(elements, m, k);
  // Since lower_bound stops at the first match, a run of equal values reports its first position;
  // 0 means absent.
  return below < m && elements[below + 1] == k ? below + 1 : 0;
}

int QorVectorInt::FindInSorted(int k) const { return FindInSorted(dimensions, k); }

int QorVectorInt::FindElement(int k) const {
  // A linear scan that needs no order and returns the first match.
  for (int i = 1; i <= dimensions; i++)
    if (elements[i] == k) return i;
  return 0;
}

// The first two elements decide which order is tested.
int QorVectorInt::CheckSorted() const {
  // Vectors of fewer than two elements count as ascending.
  if (dimensions < 2) return 1;
  const int *first = elements + 1, *last = elements + dimensions + 1;
  // Since elements[2] < elements[1] rules out ascending order, only descending is tested, reported
  // as 2. Equal first elements test ascending only, so {3, 3, 1} gives 0.
  if (elements[2] < elements[1]) return std::is_sorted(first, last, std::greater<int>()) ? 2 : 0;
  return std::is_sorted(first, last) ? 1 : 0;
}

// Insertion and removal in an ordered vector

int QorVectorInt::InsertSorted(int k) {
  int at = SearchSorted(k) + 1;
  // Returns 0 when InsertRange fails; a success is at least 1, so 0 can only mean failure.
  return InsertRange(at, &k, 1) ? at : 0;
}

bool QorVectorInt::InsertSortedIfAbsent(int k) {
  int at = SearchSorted(k) + 1;
  // Only the element at the insertion point is compared, which is where an equal value sits in an
  // ascending vector.
  if (at <= dimensions && elements[at] == k) return false;
  return InsertRange(at, &k, 1);
}

int QorVectorInt::DeleteValueInSorted(int k) {
  int at = FindInSorted(k);
  // Only the first of several equal values is removed.
  if (at != 0) DeleteElement(at);
  return at;
}

// The list is read before anything is removed, so it may be this vector.
int QorVectorInt::DeleteValues(int m, const QorVectorInt &list, QorVector *values) {
  // The count is clamped to 0..list size.
  m = std::max(std::min(m, list.dimensions), 0);
  QorBlock<int> wanted;
  if (!wanted.Allocate(m, classText, "Initialize")) return 0;
  // The copy is taken so that removals from this vector cannot shift what is still to be read when
  // list is this vector.
  CopyElements(wanted.From(1), list.FirstElement(), m);
  int removed = 0;
  // The loop stops early once this vector is empty.
  for (int j = 1; j <= m && dimensions > 0; j++) {
    int at = FindInSorted(wanted[j]);
    // Each list entry removes one occurrence, so a value listed twice removes two copies when
    // present twice.
    if (at == 0 || !RemoveRange(at, 1)) continue;
    // The value at the same position is dropped, keeping values aligned with the indices.
    if (values) values->DeleteElement(at);
    removed++;
  }
  return removed;
}

int QorVectorInt::DeleteValuesInSorted(const QorVectorInt &list) {
  return DeleteValues(list.dimensions, list, nullptr);
}

int QorVectorInt::DeleteValuesInSorted(const QorVectorInt &list, QorVector *values) {
  return DeleteValues(list.dimensions, list, values);
}

int QorVectorInt::DeleteValuesInSorted(int m, const QorVectorInt &list) {
  return DeleteValues(m, list, nullptr);
}

// Lists with spare room. `used` is taken within 0..n, so that no shift runs past the buffer.

int QorVectorInt::SpareUsed(int used) const { return std::max(std::min(used, dimensions), 0); }

// Grows by spareGrowth elements, filling the new slots with zeros.
bool QorVectorInt::GrowSpare() { return storage.GrowWithZeros(this, spareGrowth); }

int QorVectorInt::InsertSortedWithSpare(int used, int k) {
  used = SpareUsed(used);
  // Growing first guarantees slot used + 1 exists for the shift below; a failed growth returns 0.
  if (used >= dimensions && !GrowSpare()) return 0;
  int below = SearchSorted(used, k);
  // An existing key leaves the list unchanged and also returns 0, so 0 covers both refusal and
  // failure.
  if (below < used && elements[below + 1] == k) return 0;
  // The used - below elements from position below + 1 move up one. For {2, 5, 9, 0}, used = 3, k =
  // 4: below = 1, positions 2..3 move to 3..4 and 4 goes to position 2, giving {2, 4, 5, 9}.
  CopyElements(elements + below + 2, elements + below + 1, used - below);
  elements[below + 1] = k;
  return below + 1;
}

int QorVectorInt::InsertSortedWithSpareAlways(int used, int k) {
  used = SpareUsed(used);
  if (used >= dimensions && !GrowSpare()) return 0;
  int below = SearchSorted(used, k);
  // Unlike the previous function, the whole buffer tail shifts, so the last element falls off and
  // an equal key is inserted anyway.
  CopyElements(elements + below + 2, elements + below + 1, dimensions - below - 1);
  elements[below + 1] = k;
  return below + 1;
}

// values must be able to hold the grown list; it is checked before anything changes.
int QorVectorInt::AddToSorted(QorVector *values, int used, int k, double x, bool subtract,
                              const char *operation) {
  used = SpareUsed(used);
  bool grow = used >= dimensions;
  // After any growth values must hold at least used + 1 entries; this is tested before either
  // vector changes, so a refusal leaves both untouched.
  if (values->Size() + (grow ? spareGrowth : 0) <= used) {
    storage.ReportDimension(qorKindFunction, operation);
    return 0;
  }
  if (grow) {
    int grown = values->Size() + spareGrowth;
    if (!GrowSpare()) return 0;
    // The values grow by the same spareGrowth zeros; a size other than the expected one ends the
    // call, with the indices already grown.
    values->Append(QorVector(spareGrowth));
    if (values->Size() != grown) return 0;
  }
  double *value = values->Elements();
  int below = SearchSorted(used, k);
  if (below < used && elements[below + 1] == k) {
    // A present key accumulates x (or subtracts it) in place and returns 0, since no slot was
    // added.
    value[below + 1] = subtract ? value[below + 1] - x : value[below + 1] + x;
    return 0;
  }
  CopyElements(elements + below + 2, elements + below + 1, used - below);
  CopyElements(value + below + 2, value + below + 1, used - below);
  elements[below + 1] = k;
  // A new key enters with x, or -x when subtracting, at the same position in both vectors.
  value[below + 1] = subtract ? -x : x;
  return below + 1;
}

int QorVectorInt::AddToSortedWithSpare(QorVector *values, int used, int k, double x) {
  return AddToSorted(values, used, k, x, false, "AddToSortedWithSpare");
}

int QorVectorInt::SubtractFromSortedWithSpare(QorVector *values, int used, int k, double x) {
  return AddToSorted(values, used, k, x, true, "SubtractFromSortedWithSpare");
}

// The later used elements move down one place; element `used` keeps its old value.
int QorVectorInt::DeleteValueInSortedWithSpare(int used, int k, QorVector *values) {
  used = SpareUsed(used);
  // values must cover the live part before anything moves.
  if (values && values->Size() < used) {
    storage.ReportDimension(qorKindFunction, "DeleteValueInSortedWithSpare");
    return 0;
  }
  int at = FindInSorted(used, k);
  if (at == 0) return 0;
  // Elements at + 1..used move down one, so the live part shrinks by one while slot `used` keeps
  // its old value.
  CopyElements(elements + at, elements + at + 1, used - at);
  if (values) CopyElements(values->Elements() + at, values->Elements() + at + 1, used - at);
  return at;
}

int QorVectorInt::DeleteValueInSortedWithSpare(int used, int k) {
  return DeleteValueInSortedWithSpare(used, k, nullptr);
}

int QorVectorInt::DeleteValuesInSortedWithSpare(int used, const QorVectorInt &list,
                                                QorVector *values) {
  int m = list.dimensions;
  QorBlock<int> wanted;
  if (!wanted.Allocate(m, classText, "Initialize")) return 0;
  // Copied first so that removals cannot disturb the list when it is this vector.
  CopyElements(wanted.From(1), list.FirstElement(), m);
  int removed = 0;
  for (int j = 1; j <= m; j++) {
    // Each removal shrinks the live count, so the next search covers used - removed elements.
    if (DeleteValueInSortedWithSpare(used - removed, wanted[j], values) != 0) removed++;
  }
  return removed;
}

int QorVectorInt::DeleteValuesInSortedWithSpare(int used, const QorVectorInt &list) {
  return DeleteValuesInSortedWithSpare(used, list, nullptr);
}

// Merging

// With `once` set, a pair of equal values met at the same step is written once.
void QorVectorInt::MergeWith(const QorVectorInt &w, bool once) {
  int na = dimensions, nb = w.dimensions;
  QorBlock<int> block;
  // The sum is formed in long long so that two large sizes cannot overflow int before NewContents
  // sees them.
  if (!NewContents(static_cast<long long>(na) + nb, &block)) return;
  int i = 1, j = 1, count = 0;
  while (i <= na || j <= nb) {
    // This vector's element is taken when w is exhausted or its element is smaller; ties go to the
    // last branch.
    if (j > nb || (i <= na && elements[i] < w.elements[j])) {
      block[++count] = elements[i++];
    } else if (i > na || w.elements[j] < elements[i]) {
      block[++count] = w.elements[j++];
    } else {
      // On a tie this vector's element goes first. {1, 3, 3} merged with {3, 5} gives {1, 3, 3, 3,
      // 5}, and with `once` {1, 3, 3, 5}: only the pair met together collapses.
      block[++count] = elements[i++];
      if (once)
        j++;
      else
        block[++count] = w.elements[j++];
    }
  }
  // The block takes count elements, fewer than its length when `once` dropped some.
  TakeContents(&block, count);
}

void QorVectorInt::MergeSorted(const QorVectorInt &w) { MergeWith(w, false); }

void QorVectorInt::UnionSorted(const QorVectorInt &w) { MergeWith(w, true); }

int CountDifferentElements(const QorVectorInt &a, const QorVectorInt &b) {
  const QorVectorInt &shorter = a.Size() <= b.Size() ? a : b;
  const QorVectorInt &other = a.Size() <= b.Size() ? b : a;
  int found = 0;
  // Each element of the shorter vector found in the longer one, which must be ascending, counts
  // once.
  for (int i = 1; i <= shorter.Size(); i++) found += other.FindInSorted(shorter[i]) != 0 ? 1 : 0;
  // Found values are subtracted from both sizes. {1, 2, 4} and {2, 3, 4, 5} give found = 2 and 7 -
  // 4 = 3, the values 1, 3 and 5.
  return a.Size() + b.Size() - 2 * found;
}

namespace {

// The walk of two ascending vectors: equal current elements are offered to `equal` and both
// sides move on; otherwise the side with the smaller one moves on, and the walk ends when it
// is exhausted or reaches a value above limit. `equal` returns false to end the walk.
template <class Equal>
void WalkCommon(const QorVectorInt &a, const QorVectorInt &b, int limit, Equal equal) {
  int i = 1, j = 1;
  while (i <= a.Size() && j <= b.Size()) {
    if (a[i] == b[j]) {
      if (!equal(a[i])) return;
      i++;
      j++;
    } else if (a[i] < b[j]) {
      // Only the side just advanced is checked against limit; an equal pair is offered to `equal`
      // with no limit check.
      if (++i <= a.Size() && a[i] > limit) return;
    } else {
      if (++j <= b.Size() && b[j] > limit) return;
    }
  }
}

}  // namespace

bool HaveCommonElement(const QorVectorInt &a, const QorVectorInt &b, int limit) {
  bool found = false;
  // The callback sets found and returns false, so the walk stops at the first common value.
  WalkCommon(a, b, limit, [&](int) { return !(found = true); });
  return found;
}

// The common values are gathered before common changes, so it may be a or b.
bool GetCommonElements(const QorVectorInt &a, const QorVectorInt &b, QorVectorInt *common,
                       int limit) {
  QorBlock<int> found;
  // Common values cannot exceed the shorter vector's size, since each match advances both sides.
  if (!found.Allocate(std::min(a.Size(), b.Size()), classText, "Initialize")) return false;
  int count = 0;
  WalkCommon(a, b, limit, [&](int value) {
    // Equal pairs reach the callback without a limit check, so values above limit are filtered
    // here.
    if (value <= limit) found[++count] = value;
    return true;
  });
  ChangeDimensions(count, common, 1);
  // No common value returns false, as does a failed resize.
  if (common->Size() != count || count == 0) return false;
  CopyElements(common->Elements() + 1, found.From(1), count);
  return true;
}

namespace {

// The merge of two sparse lists, with the second one's values entering with the given sign.
void SparseMerge(const QorVectorInt &ia, const QorVector &a, const QorVectorInt &ib,
                 const QorVector &b, QorVectorInt *ic, QorVector *c, bool difference,
                 const char *operation) {
  int na = ia.Size(), nb = ib.Size();
  // Each index list must be as long as its value list.
  if (a.Size() != na || b.Size() != nb) {
    storage.ReportDimension(qorKindFunction, operation);
    return;
  }
  // The total is formed in long long so it cannot overflow int before allocation.
  long long most = static_cast<long long>(na) + nb;
  QorBlock<int> positions;
  QorBlock<double> values;
  if (!positions.Allocate(most, classText, "Initialize") ||
      !values.Allocate(most, classText, "Initialize"))
    return;
  int j = 1, k = 1, count = 0;
  while (j <= na || k <= nb) {
    ++count;
    // An index present in only the first list keeps its value.
    if (k > nb || (j <= na && ia[j] < ib[k])) {
      positions[count] = ia[j];
      values[count] = a[j++];
    } else if (j > na || ib[k] < ia[j]) {
      positions[count] = ib[k];
      // An index present only in the second list enters with its value negated for a difference.
      values[count] = difference ? -b[k++] : b[k++];
    } else {
      positions[count] = ia[j];
      // A shared index combines the two values, and the result is kept even when it is zero.
      values[count] = difference ? a[j++] - b[k++] : a[j++] + b[k++];
    }
  }
  ChangeDimensions(count, ic, 1);
  ChangeDimensions(count, c, 1);
  // With no entries both outputs stay empty and nothing is copied.
  if (ic->Size() != count || c->Size() != count || count == 0) return;
  CopyElements(ic->Elements() + 1, positions.From(1), count);
  CopyElements(c->Elements() + 1, values.From(1), count);
}

}  // namespace

void SparseSum(const QorVectorInt &ia, const QorVector &a, const QorVectorInt &ib,
               const QorVector &b, QorVectorInt *ic, QorVector *c) {
  SparseMerge(ia, a, ib, b, ic, c, false, "SparseSum");
}

void SparseDifference(const QorVectorInt &ia, const QorVector &a, const QorVectorInt &ib,
                      const QorVector &b, QorVectorInt *ic, QorVector *c) {
  SparseMerge(ia, a, ib, b, ic, c, true, "SparseDifference");
}

// Repeated values

// next[i] is the next position holding the value of element i, 0 when there is none.
bool QorVectorInt::NextOccurrences(QorBlock<int> *next) const {
  QorBlock<int> order;
  int n = dimensions;
  if (!order.Allocate(n, classText, "Initialize") || !next->Allocate(n, classText, "Initialize"))
    return false;
  // An empty vector needs no links, and next is allocated with length zero.
  if (n == 0) return true;
  for (int i = 1; i <= n; i++) order[i] = i;
  // Sorting positions by value, ties by position, puts equal values next to each other in
  // increasing position order.
  std::sort(order.From(1), order.From(n) + 1, [this](int p, int q) {
    return elements[p] < elements[q] || (elements[p] == elements[q] && p < q);
  });
  for (int r = 1; r <= n; r++) {
    // Each position links to the next one holding its value. For {5, 2, 5, 5} the order is 2, 1,
    // 3, 4, giving next = {3, 0, 4, 0}.
    bool same = r < n && elements[order[r + 1]] == elements[order[r]];
    (*next)[order[r]] = same ? order[r + 1] : 0;
  }
  return true;
}

int QorVectorInt::FirstRepeated(bool skipZeros) const {
  QorBlock<int> next;
  if (!NextOccurrences(&next)) return 0;
  for (int i = 1; i <= dimensions; i++)
    if (next[i] != 0 && !(skipZeros && elements[i] == 0)) return i;
  return 0;
}

int QorVectorInt::FindRepeated() const { return FirstRepeated(false); }

int QorVectorInt::FindRepeatedNonZero() const { return FirstRepeated(true); }

int QorVectorInt::FindRepeatedInSorted() const {
  for (int i = 2; i <= dimensions; i++)
    if (elements[i] == elements[i - 1]) return i;
  return 0;
}

int QorVectorInt::FindRepeatedNonZeroInSorted() const {
  for (int i = 2; i <= dimensions; i++)
    if (elements[i] == elements[i - 1] && elements[i] != 0) return i;
  return 0;
}

// Gathered before positions grows, so positions may be this vector.
void QorVectorInt::FindRepeatedPositions(QorVectorInt *positions) const {
  QorBlock<int> next, later, found;
  if (!NextOccurrences(&next) || !later.AllocateZeroed(dimensions, classText, "Initialize") ||
      !found.Allocate(dimensions, classText, "Initialize"))
    return;
  int count = 0;
  for (int i = 1; i <= dimensions; i++) {
    // Positions reached from an earlier occurrence are skipped, so each chain is walked once, from
    // its first position.
    if (later[i]) continue;
    for (int p = next[i]; p != 0; p = next[p]) {
      later[p] = 1;
      // Later occurrences are gathered in order of each value's first appearance; {5, 2, 5, 5}
      // gathers 3 and 4.
      found[++count] = p;
    }
  }
  // The gathered positions are appended after positions' current elements.
  positions->PlaceWithResize(positions->dimensions + 1, found.From(1), count);
}

void QorVectorInt::DeleteRepeatedValues(bool keepZeros) {
  QorBlock<int> next, later;
  if (!NextOccurrences(&next) || !later.AllocateZeroed(dimensions, classText, "Initialize")) return;
  for (int i = 1; i <= dimensions; i++)
    if (next[i] != 0) later[next[i]] = 1;
  // First occurrences survive, and zeros survive too when keepZeros is set.
  KeepElements([&](int i) { return !later[i] || (keepZeros && elements[i] == 0); });
}

void QorVectorInt::DeleteRepeated() { DeleteRepeatedValues(false); }

void QorVectorInt::DeleteRepeatedNonZero() { DeleteRepeatedValues(true); }

void QorVectorInt::DeleteRepeatedInSorted() {
  // Position 1 is always kept; afterwards only elements differing from their left neighbour
  // remain.
  KeepElements([this](int i) { return i == 1 || elements[i] != elements[i - 1]; });
}

void QorVectorInt::DeleteRepeatedNonZeroInSorted() {
  KeepElements(
      [this](int i) { return i == 1 || elements[i] != elements[i - 1] || elements[i] == 0; });
}

// Sorting

void Sort(QorVectorInt *v) { storage.Sort(v); }

void Sort(QorVectorInt *v, QorVectorInt *iS) { storage.Sort(v, iS); }

void ReverseRanking(QorVectorInt *v) { storage.ReverseRanking(v); }

// Permutations and reordering

void Reverse(QorVectorInt *v) { storage.Reverse(v); }

void Reorder(QorVectorInt *v, const QorVectorInt &order) {
  storage.Reorder(v, order, false, "Reorder");
}

void SwappedReording(QorVectorInt *v, const QorVectorInt &order) {
  storage.Reorder(v, order, true, "SwappedReording");
}

void ReorderSubVector(int i, QorVectorInt *v, const QorVectorInt &order) {
  storage.ReorderStretch(v, i, order, false, "ReorderSubVector");
}

void SwappedSubVectorReordering(int i, QorVectorInt *v, const QorVectorInt &order) {
  storage.ReorderStretch(v, i, order, true, "SwappedSubVectorReordering");
}

void InvertPermutation(QorVectorInt *p) {
  int n = p->Size();
  QorBlock<int> inverse;
  if (n == 0 || !storage.IsPermutation(*p, "InvertPermutation") ||
      !inverse.Allocate(n, classText, "InvertPermutation"))
    return;
  // Inverts the permutation: {3, 1, 2} becomes {2, 3, 1}.
  for (int i = 1; i <= n; i++) inverse[(*p)[i]] = i;
  CopyElements(p->Elements() + 1, inverse.From(1), n);
}

// The first m elements must be distinct values in 1..n.
void QorVectorInt::CompletePermutation(int m) {
  int n = dimensions;
  QorBlock<char> seen;
  if (!seen.AllocateZeroed(n, classText, "Initialize")) return;
  bool valid = m >= 0 && m <= n;
  for (int i = 1; valid && i <= m; i++) {
    int e = elements[i];
    // Each of the first m elements must lie in 1..n and be unseen; an invalid element reports an
    // index error and leaves the vector unchanged.
    valid = e >= 1 && e <= n && !seen[e];
    if (valid) seen[e] = 1;
  }
  if (!valid) {
    storage.ReportIndex(qorKindFunction, "CompletePermutation");
    return;
  }
  for (int value = 1, i = m + 1; value <= n; value++)
    if (!seen[value]) elements[i++] = value;
}

void QorVectorInt::MoveElementFromkToj(int k, int j) { storage.MoveElement(this, k, j); }
