/*
 * Defines the members of the 1-based int vector, most of them by forwarding to one file-local
 * storage object that carries the class text for error reports and handles allocation, views,
 * checks, assignment, insertion, deletion and file input and output. The code kept here walks the
 * elements directly: filling with indices, the wrapping sum, the smallest element outside an
 * excluded list, gathering by positions, and an outlier search that keeps a short descending list
 * of the largest elements. The array extremes at the end all go through QorArrayExtreme, each with
 * an identity or absolute-value projection and a comparator.
 */
#include "foundation/vector_int.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>

#include "foundation/machine.h"
#include "foundation/vector.h"
#include "foundation/vector_storage.h"

using qor_vector_storage::CopyElements;
using qor_vector_storage::QorBlock;
using qor_vector_storage::SetIfGiven;
using qor_vector_storage::TruncateToInt;

namespace {

constexpr const char *classText = "class QorVectorInt\n";
// One storage object serves every member in this file; the class text it holds is the heading of
// each error it reports.
constexpr QorVectorStorage<QorVectorInt> storage(classText);

}  // namespace

// Construction

void QorVectorInt::Initialize(int n) { storage.Initialize(this, n); }

QorVectorInt::QorVectorInt() { Initialize(0); }

QorVectorInt::QorVectorInt(int n) {
  Initialize(n);
  // The n elements are cleared here; the ('*', n) constructor skips this for results that are
  // filled at once.
  SetZeroRange(1, dimensions);
}

QorVectorInt::QorVectorInt(char, int n) { Initialize(n); }

void QorVectorInt::InitializeFromList(int n, const int *values, int count) {
  // Fewer listed values than n is refused: QorVectorInt(3, 7, 8) has count 2 and is refused, while
  // QorVectorInt(2, 7, 8, 9) keeps 7 and 8.
  if (n > count)
    storage.InitializeRefused(this, qorKindConstructor, "QorVectorInt");
  else
    storage.InitializeWith(this, n, values);
}

QorVectorInt::QorVectorInt(int n, const int *values) { storage.InitializeWith(this, n, values); }

QorVectorInt::QorVectorInt(int n, const QorVectorInt &v) {
  if (n > v.dimensions)
    storage.InitializeRefused(this, qorKindFunction, "operator from QorVectorInt");
  else
    storage.InitializeWith(this, n, v, 1);
}

QorVectorInt::QorVectorInt(int n, int i, const QorVectorInt &v) {
  // Position i must lie in v, and the n elements from i must end inside v: with dim(v) = 5 and i =
  // 4, n may be at most 2.
  if (i < 1 || i > v.dimensions || n > v.dimensions - i + 1)
    storage.InitializeRefused(this, qorKindFunction, "Constructor from QorVectorInt");
  else
    storage.InitializeWith(this, n, v, i);
}

void QorVectorInt::InitializeFromFile(const char *fileName, bool binary) {
  storage.InitializeFromFile(this, fileName, binary);
}

QorVectorInt::QorVectorInt(const char *fileName) { InitializeFromFile(fileName, false); }

QorVectorInt::QorVectorInt(char, const char *fileName) { InitializeFromFile(fileName, true); }

QorVectorInt::QorVectorInt(const QorVectorInt &v) : QorBaseClass(v) {
  // The base part is copied first; then all of v's elements, from position 1, are placed in new
  // storage of the same dimension.
  storage.InitializeWith(this, v.dimensions, v, 1);
}

QorVectorInt::QorVectorInt(QorVectorInt &&v) noexcept : QorBaseClass(v) {
  storage.InitializeByMove(this, &v);
}

QorVectorInt::~QorVectorInt() {
  Release();
  CountDestroyedObject();
}

// Storage. Element 0 of an owned block is cleared when the block is made and never written
// afterwards; copies move elements 1..n only, so a view never writes the element before it.

void QorVectorInt::Release() { storage.Release(this); }

bool QorVectorInt::ReplaceStorage(int n, const int *first) {
  return storage.ReplaceStorage(this, n, first);
}

bool QorVectorInt::ResizeRefused(long long n) const { return storage.ResizeRefused(*this, n); }

bool QorVectorInt::AssignElements(int n, const int *first) {
  return storage.AssignElements(this, n, first);
}

bool QorVectorInt::NewContents(long long n, QorBlock<int> *block) const {
  // The refusal is tested before the block is allocated, so a view asked for a new size gets no
  // memory; n is long long so that a size summed from two ints can arrive without wrapping.
  return !ResizeRefused(n) && block->Allocate(n, classText, "Initialize");
}

void QorVectorInt::TakeContents(QorBlock<int> *block, int n) {
  storage.TakeContents(this, block, n);
}

bool QorVectorInt::KeepElements(const std::function<bool(int)> &keep) {
  return storage.KeepElements(this, keep);
}

bool QorVectorInt::KeepRange(int first, int count) { return storage.KeepRange(this, first, count); }

bool QorVectorInt::RemoveRange(int first, int count) {
  return storage.RemoveRange(this, first, count);
}

bool QorVectorInt::InsertRange(int i, const int *values, int count) {
  return storage.InsertRange(this, i, values, count);
}

void QorVectorInt::PlaceWithResize(int i, const int *values, int count) {
  storage.PlaceWithResize(this, i, values, count);
}

// Access

int QorVectorInt::Value(int i) const { return storage.Value(*this, i, qorKindFunction, "Value"); }

int &QorVectorInt::operator()(int i) { return storage.Reference(this, i); }

int QorVectorInt::operator()(int i) const { return storage.Value(*this, i, qorKindOperator, "()"); }

void QorVectorInt::UseSubVectorAsVector(int n, int i, QorVectorInt &v) {
  storage.UseSubVector(this, n, i, v, "GetQorVector");
}

void QorVectorInt::GetQorVector(int n, int i, const QorVectorInt &v) {
  storage.CopyStretch(this, n, i, v);
}

QorVectorInt GetQorVector(int n, int i, const QorVectorInt &v) {
  return storage.StretchOf(n, i, v);
}

QorVectorInt QorVectorInt::GetElements(const QorVectorInt &positions) const {
  int m = positions.dimensions;
  bool inRange = true;
  // Every position is tested before anything is copied; one bad position, such as 9 in a vector of
  // 5, makes the whole result empty and is reported once.
  for (int k = 1; k <= m; k++) inRange = inRange && positions[k] >= 1 && positions[k] <= dimensions;
  QorVectorInt result('*', inRange ? m : 0);
  if (!inRange) storage.ReportIndex(qorKindOperator, "()");
  // The loop is bounded by the result's dimension, which is 0 after a bad position, so no element
  // is read through an out-of-range index.
  for (int k = 1; k <= result.dimensions; k++) result.elements[k] = elements[positions.elements[k]];
  result.MarkTemporary();
  return result;
}

// Assignment and filling

QorVectorInt &QorVectorInt::operator=(const QorVectorInt &v) {
  storage.Assign(this, v);
  return *this;
}

QorVectorInt &QorVectorInt::operator=(QorVectorInt &&v) noexcept {
  storage.MoveAssign(this, &v);
  return *this;
}

QorVectorInt &QorVectorInt::operator=(int k) {
  storage.Fill(this, k);
  return *this;
}

void QorVectorInt::SetZeroRange(int first, int last) { storage.SetZero(this, first, last); }

void QorVectorInt::FillWithIndices() {
  // With n = 4 this gives 1, 2, 3, 4; the reverse form below gives 4, 3, 2, 1.
  for (int i = 1; i <= dimensions; i++) elements[i] = i;
}

void QorVectorInt::FillWithReverseIndices() {
  for (int i = 1; i <= dimensions; i++) elements[i] = dimensions + 1 - i;
}

void QorVectorInt::CopyAtStart(const QorVectorInt &v) { storage.CopyAtStart(this, v); }

void QorVectorInt::SetQorVectorWithResize(int i, const QorVectorInt &w) {
  // Only a start before position 1 is refused; a start past the end is left to PlaceWithResize,
  // which grows the vector.
  if (i < 1) {
    storage.ReportIndex(qorKindFunction, "SetQorVectorWithResize");
    return;
  }
  PlaceWithResize(i, w.FirstElement(), w.dimensions);
}

// Comparisons

bool operator==(const QorVectorInt &a, const QorVectorInt &b) { return storage.Equal(a, b); }

bool operator!=(const QorVectorInt &a, const QorVectorInt &b) { return !(a == b); }

bool QorVectorInt::operator==(int k) const {
  return storage.AllElements(*this, k, std::equal_to<int>());
}

bool QorVectorInt::operator>(int k) const {
  return storage.AllElements(*this, k, std::greater<int>());
}

bool QorVectorInt::operator>=(int k) const {
  return storage.AllElements(*this, k, std::greater_equal<int>());
}

bool QorVectorInt::operator<(int k) const {
  return storage.AllElements(*this, k, std::less<int>());
}

bool QorVectorInt::operator<=(int k) const {
  return storage.AllElements(*this, k, std::less_equal<int>());
}

// Sums and extremes

// Two's-complement wrap-around, as int arithmetic on the machine gives it.
int QorVectorInt::SumOfElements() const {
  // Unsigned addition wraps by the language's rules, so INT_MAX plus 1 comes back as INT_MIN and
  // no signed overflow occurs.
  unsigned sum = 0;
  for (int i = 1; i <= dimensions; i++) sum += static_cast<unsigned>(elements[i]);
  return static_cast<int>(sum);
}

int QorVectorInt::Max(int *im) const { return storage.Extreme(*this, ArrayMax, im); }

int QorVectorInt::Min(int *im) const { return storage.Extreme(*this, ArrayMin, im); }

int QorVectorInt::MaxAbs(int *im) const {
  return storage.Extreme(*this, qor_int_arrays::MaxAbs, im);
}

int QorVectorInt::MinAbs(int *im) const {
  return storage.Extreme(*this, qor_int_arrays::MinAbs, im);
}

void QorVectorInt::MinMax(int *iMin, int *minValue, int *iMax, int *maxValue) const {
  storage.MinMax(*this, iMin, minValue, iMax, maxValue);
}

void QorVectorInt::MinMaxMean(int *iMin, int *minValue, int *iMax, int *maxValue,
                              double *mean) const {
  storage.MinMaxMean(*this, iMin, minValue, iMax, maxValue, mean);
}

int QorVectorInt::MinExcluding(const QorVectorInt &excluded, int *im) const {
  // An empty vector gives 0 here, not the INT_MAX that an all-excluded vector gives.
  if (dimensions == 0) return 0;
  int best = INT_MAX, bestAt = 0;
  for (int i = 1; i <= dimensions; i++) {
    // The strict comparison keeps the first of equal elements; an element equal to INT_MAX is
    // never chosen, so it reads like an excluded one.
    if (excluded.FindInSorted(i) != 0 || elements[i] >= best) continue;
    best = elements[i];
    bestAt = i;
  }
  // bestAt stays 0 when nothing was chosen, and then *im is left as the caller had it.
  if (bestAt != 0) SetIfGiven(im, bestAt);
  return best;
}

// Positional insertion and deletion

void QorVectorInt::Append(int k) { InsertRange(dimensions + 1, &k, 1); }

void QorVectorInt::Append(const QorVectorInt &w) {
  InsertRange(dimensions + 1, w.FirstElement(), w.dimensions);
}

int QorVectorInt::AppendIfAbsent(int k) {
  // Returns 1 when k was appended and 0 when it was already present, so callers can count
  // additions.
  if (FindElement(k) != 0) return 0;
  Append(k);
  return 1;
}

void QorVectorInt::InsertElement(int i, int k) { storage.InsertElement(this, i, k); }

void QorVectorInt::InsertElements(int i, const QorVectorInt &w) {
  // The position is clamped to 1..dim+1: with 3 elements, i = 0 inserts at the front and i = 9
  // appends.
  i = std::max(i, 1);
  InsertRange(std::min(i, dimensions + 1), w.FirstElement(), w.dimensions);
}

int QorVectorInt::DeleteElement(int i) {
  // A position below 1 gives 0; a position past the end is returned as given; in both cases
  // nothing is removed.
  if (i < 1) return 0;
  if (i > dimensions) return i;
  int value = elements[i];
  return RemoveRange(i, 1) ? value : 0;
}

// The positions are copied first, so they may be this vector.
void QorVectorInt::DeleteElements(const QorVectorInt &positions) {
  int m = positions.dimensions;
  QorBlock<int> sorted;
  if (!sorted.Allocate(m, classText, "Initialize")) return;
  CopyElements(sorted.From(1), positions.FirstElement(), m);
  storage.DeletePositions(this, sorted.From(1), m);
}

void QorVectorInt::DeleteFirstElements(int k) { storage.DeleteFirstElements(this, k); }

void QorVectorInt::DeleteLastElements(int k) { storage.DeleteLastElements(this, k); }

void QorVectorInt::DeleteFirstAndLastElements(int k) {
  storage.DeleteFirstAndLastElements(this, k);
}

// k < 1 names no position, so nothing is removed.
void QorVectorInt::DeleteEvery(int k) {
  // Positions divisible by k go: k = 3 on 7 elements removes positions 3 and 6 and keeps five.
  if (k >= 1) KeepElements([k](int i) { return i % k != 0; });
}

int QorVectorInt::DeleteMin() {
  // On an empty vector Min leaves at as 0, and the size test returns 0 without calling
  // DeleteElement.
  int at = 0;
  Min(&at);
  return dimensions > 0 ? DeleteElement(at) : 0;
}

int QorVectorInt::DeleteMax() {
  int at = 0;
  Max(&at);
  return dimensions > 0 ? DeleteElement(at) : 0;
}

void QorVectorInt::DeleteMinAndMax() {
  int iMin, minValue, iMax, maxValue;
  MinMax(&iMin, &minValue, &iMax, &maxValue);
  // The two positions go in through the variadic constructor as a two-element list.
  DeleteElements(QorVectorInt(2, iMin, iMax));
}

void QorVectorInt::ShiftInFirst(int k) { storage.InsertFirstDropLast(this, k); }

void QorVectorInt::ShiftInLast(int k) { storage.InsertLastDropFirst(this, k); }

void QorVectorInt::Swap(int i, int j) { storage.SwapElements(this, i, j); }

// Files

void QorVectorInt::Save(const char *fileName) const { storage.Save(*this, fileName, false); }

void QorVectorInt::Save(char, const char *fileName) const { storage.Save(*this, fileName, true); }

void QorVectorInt::LoadFile(const char *fileName, bool binary) {
  storage.Load(this, fileName, binary);
}

void Load(QorVectorInt *v, const char *fileName) { v->LoadFile(fileName, false); }

void Load(QorVectorInt *v, char, const char *fileName) { v->LoadFile(fileName, true); }

// Print-out

void QorVectorInt::QorPrint() {
  QorPrintMessage("\nQorVectorInt No.%d", objectNumber);
  QorPrintMessage("\nSize %d\n", dimensions);
  for (int i = 1; i <= dimensions; i++) QorPrintMessage("%5d %5d\n", i, elements[i]);
}

// Re-sizing and exchanging

void ChangeDimensions(int n, QorVectorInt *v, char noZero) {
  storage.ChangeDimensions(v, n, noZero);
}

void MakeEmpty(QorVectorInt *v) { v->Release(); }

void ExchangeStorage(QorVectorInt *a, QorVectorInt *b) { storage.ExchangeStorage(a, b); }

// Outliers

namespace {

// The m largest elements in descending order with their positions (0 for the entries that
// start the list); a later element goes before equal ones.
struct LargestElements {
  // Parallel lists of m slots from 1: values in descending order and the vector positions they
  // came from.
  QorBlock<double> values;
  QorBlock<int> positions;

  bool Allocate(int m) {
    return values.Allocate(m, classText, "Initialize") &&
           positions.Allocate(m, classText, "Initialize");
  }

  void Offer(int m, double value, int position) {
    // The first slot whose value is not greater than the offered one is taken, and the smaller
    // ones shift down. Offering 5 from position 7 to (9, 5, 5) puts it in slot 2 and drops the
    // last 5. With m = 0 the offer is ignored.
    int at = 1;
    while (at <= m && values[at] > value) at++;
    if (at > m) return;
    for (int k = m; k > at; k--) {
      values[k] = values[k - 1];
      positions[k] = positions[k - 1];
    }
    values[at] = value;
    positions[at] = position;
  }
};

}  // namespace

// Each candidate from the largest down is tested against the mean and the unbiased standard
// deviation of the other values; the m-th is never counted as an outlier.
int QorVectorInt::FindUpperOutliers(int *mean, int *sd, QorVectorInt *positions,
                                    QorVectorInt *values) const {
  double total = dimensions;
  // About a third of the elements are candidates, at most 20: 10 elements give 3, 100 give 20,
  // fewer than 3 give none.
  int m = std::min(20, dimensions / 3);
  LargestElements largest;
  if (!largest.Allocate(m)) return 0;
  for (int k = 1; k <= m; k++) {
    // The sentinel lies below any int, so the first m elements offered always displace the
    // starting entries.
    largest.values[k] = -QOR_BIG;
    largest.positions[k] = 0;
  }
  double sum = 0.0, squares = 0.0;
  for (int i = 1; i <= dimensions; i++) {
    largest.Offer(m, elements[i], i);
    sum += elements[i];
    // Squares are summed in double, so a large int squared does not overflow.
    squares += static_cast<double>(elements[i]) * elements[i];
  }
  ChangeDimensions(0, positions);
  ChangeDimensions(0, values);
  // The output lists are emptied before this early return, so a vector too short for candidates
  // returns 0 with both lists empty.
  if (m < 1) return 0;
  int j = 1;
  for (;; j++) {
    double t = largest.values[j];
    double meanOthers = (sum - t) / (total - 1.0);
    // Over all values, the sum of (e - mean)^2 is squares - 2*mean*sum + total*mean^2; subtracting
    // t's own term leaves the others, and total - 2 is their count less one.
    double sdOthers = std::sqrt((squares + total * (meanOthers * meanOthers) -
                                 2.0 * meanOthers * sum - (t - meanOthers) * (t - meanOthers)) /
                                (total - 2.0));
    double distance = std::fabs(meanOthers - t);
    std::printf("\n%e %e", distance, sdOthers);
    // Peeling stops at the first candidate within 2.5 deviations of the rest, or at j = m, so the
    // m-th candidate is never appended.
    if (!(distance > 2.5 * sdOthers && j < m)) break;
    positions->Append(largest.positions[j]);
    values->Append(TruncateToInt(t));
    // The outlier leaves the running sums, so the next candidate is measured against the values
    // still in.
    sum -= t;
    squares -= t * t;
    total -= 1.0;
  }
  double meanRest = sum / total;
  // The same expansion over the values left, now divided by their count less one.
  double sdRest =
      std::sqrt((squares + total * (meanRest * meanRest) - 2.0 * meanRest * sum) / (total - 1.0));
  QorPrintMessage("\ncl %e %e", meanRest, sdRest);
  // Adding 0.5 before truncation rounds the non-negative deviation to the nearest int.
  SetIfGiven(mean, TruncateToInt(meanRest + 0.5));
  SetIfGiven(sd, TruncateToInt(sdRest + 0.5));
  // 1 means the 2.5-deviation test, not the limit m, ended the peeling.
  return j < m ? 1 : 0;
}

// Free functions on arrays

namespace {

template <class T>
T Same(T x) {
  return x;
}

}  // namespace

int ArrayMax(int n, const int *x, int *im) {
  // QorArrayExtreme keeps an element only when the comparator prefers it strictly, which gives the
  // first position among equals.
  return QorArrayExtreme(n, x, im, Same<int>, std::greater<int>());
}

double ArrayMax(int n, const double *x, int *im) {
  return QorArrayExtreme(n, x, im, Same<double>, std::greater<double>());
}

int ArrayMin(int n, const int *x, int *im) {
  return QorArrayExtreme(n, x, im, Same<int>, std::less<int>());
}

double ArrayMin(int n, const double *x, int *im) {
  return QorArrayExtreme(n, x, im, Same<double>, std::less<double>());
}

int qor_int_arrays::MaxAbs(int n, const int *x, int *im) {
  return QorArrayExtreme(
      n, x, im, [](int e) { return Abs(e); }, std::greater<int>());
}

int qor_int_arrays::MinAbs(int n, const int *x, int *im) {
  return QorArrayExtreme(
      n, x, im, [](int e) { return Abs(e); }, std::less<int>());
}
