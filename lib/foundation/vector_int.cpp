#include "foundation/vector_int.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>

#include "foundation/machine.h"
#include "foundation/vector.h"
#include "foundation/vector_storage.h"
#include "interpolation/cubic.h"

using qor_vector_storage::CopyElements;
using qor_vector_storage::FileContent;
using qor_vector_storage::QorBlock;
using qor_vector_storage::ReadStatus;

namespace {

const char *const classText = "class QorVectorInt\n";

void ReportIndex(const char *kind, const char *operation) {
  QorReportError(classText, QOR_INDEX_OUT_OF_RANGE, kind, operation);
}

void ReportDimension(const char *kind, const char *operation) {
  QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, kind, operation);
}

void ReportFile(const char *fileName, const char *kind, const char *operation) {
  QorReportFileError(classText, QOR_CANT_OPEN_FILE, fileName, kind, operation);
}

// True when elements i..i+n-1 exist in a vector of the given size (n >= 1).
bool StretchFits(int n, int i, int size) { return n >= 1 && i >= 1 && n <= size - i + 1; }

// A failed checked access gets a harmless element of its own thread.
int &Scratch() {
  thread_local int scratch;
  scratch = 0;
  return scratch;
}

void SetIfGiven(int *target, int value) {
  if (target) *target = value;
}

// Truncation toward zero that stays defined for values an int cannot hold (NaN gives 0).
int TruncateToInt(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return INT_MAX;
  if (x <= -2147483648.0) return INT_MIN;
  return static_cast<int>(x);
}

}  // namespace

// Construction

void QorVectorInt::Initialize(int n) {
  temporaryFlag = matrixViewFlag = subVectorFlag = 0;
  objectNumber = NewObjectNumber();
  elements = nullptr;
  dimensions = 0;
  if (n > 0) ReplaceStorage(n, nullptr);
}

QorVectorInt::QorVectorInt() { Initialize(0); }

QorVectorInt::QorVectorInt(int n) {
  Initialize(n);
  SetZeroRange(1, dimensions);
}

QorVectorInt::QorVectorInt(char, int n) { Initialize(n); }

void QorVectorInt::InitializeFromList(int n, const int *values, int count) {
  if (n > count) {
    Initialize(0);
    ReportDimension(qorKindConstructor, "QorVectorInt");
    return;
  }
  Initialize(n);
  if (dimensions > 0) CopyElements(elements + 1, values, dimensions);
}

QorVectorInt::QorVectorInt(int n, const int *values) {
  Initialize(n);
  if (dimensions > 0) CopyElements(elements + 1, values, dimensions);
}

QorVectorInt::QorVectorInt(int n, const QorVectorInt &v) {
  if (n > v.dimensions) {
    Initialize(0);
    ReportDimension(qorKindFunction, "operator from QorVectorInt");
    return;
  }
  Initialize(n);
  if (dimensions > 0) CopyElements(elements + 1, v.elements + 1, dimensions);
}

QorVectorInt::QorVectorInt(int n, int i, const QorVectorInt &v) {
  if (i < 1 || i > v.dimensions || n > v.dimensions - i + 1) {
    Initialize(0);
    ReportDimension(qorKindFunction, "Constructor from QorVectorInt");
    return;
  }
  Initialize(n);
  if (dimensions > 0) CopyElements(elements + 1, v.elements + i, dimensions);
}

void QorVectorInt::InitializeFromFile(const char *fileName, bool binary) {
  Initialize(0);
  FileContent<int> content;
  if (qor_vector_storage::ReadVectorFile(fileName, binary, classText, &content) ==
      ReadStatus::failed)
    ReportFile(fileName, qorKindConstructor, "FILE");
  elements = content.storage;
  dimensions = content.dimension;
}

QorVectorInt::QorVectorInt(const char *fileName) { InitializeFromFile(fileName, false); }

QorVectorInt::QorVectorInt(char, const char *fileName) { InitializeFromFile(fileName, true); }

QorVectorInt::QorVectorInt(const QorVectorInt &v) : QorBaseClass(v) {
  Initialize(v.dimensions);
  if (dimensions > 0) CopyElements(elements + 1, v.elements + 1, dimensions);
}

// A view's storage is not its own to hand on: it is copied.
QorVectorInt::QorVectorInt(QorVectorInt &&v) noexcept : QorBaseClass(v) {
  if (v.IsView()) {
    Initialize(v.dimensions);
    if (dimensions > 0) CopyElements(elements + 1, v.elements + 1, dimensions);
    return;
  }
  if (v.temporaryFlag) {
    objectNumber = v.objectNumber;
    CountTakenOverObject();
    v.temporaryFlag = 0;
  } else {
    objectNumber = NewObjectNumber();
  }
  elements = v.elements;
  dimensions = v.dimensions;
  v.elements = nullptr;
  v.dimensions = 0;
}

QorVectorInt::~QorVectorInt() {
  Release();
  CountDestroyedObject();
}

// Storage. Element 0 of an owned block is cleared when the block is made and never written
// afterwards; copies move elements 1..n only, so a view never writes the element before it.

void QorVectorInt::Release() {
  if (!IsView()) std::free(elements);
  elements = nullptr;
  dimensions = 0;
}

// New storage for n elements, filled from `first` when given, then the old storage released;
// so `first` may point into the old storage. A failure leaves the vector empty.
bool QorVectorInt::ReplaceStorage(int n, const int *first) {
  int *storage = n > 0 ? qor_vector_storage::NewBlock<int>(n, classText, "Initialize") : nullptr;
  if (n > 0 && storage == nullptr) {
    Release();
    return false;
  }
  if (storage != nullptr && first != nullptr) CopyElements(storage + 1, first, n);
  Release();
  elements = storage;
  dimensions = std::max(n, 0);
  return true;
}

bool QorVectorInt::ResizeRefused(long long n) const {
  if (n == dimensions || !IsView()) return false;
  if (matrixViewFlag)
    QorFatalError("You can not change the dimensions\nwhen you are using a matrix as a vector");
  else
    QorFatalError("You can not change the dimensions\nwhen you are using a subvector as a vector");
  return true;
}

// This vector becomes a copy of the n values at `first` (which may overlap its storage).
bool QorVectorInt::AssignElements(int n, const int *first) {
  n = std::max(n, 0);
  if (n == dimensions) {
    if (n > 0) CopyElements(elements + 1, first, n);
    return true;
  }
  return !ResizeRefused(n) && ReplaceStorage(n, first);
}

bool QorVectorInt::NewContents(long long n, QorBlock<int> *block) const {
  return !ResizeRefused(n) && block->Allocate(n, classText, "Initialize");
}

void QorVectorInt::TakeContents(QorBlock<int> *block, int n) {
  if (IsView()) {
    CopyElements(elements + 1, block->From(1), n);
    return;
  }
  Release();
  elements = block->Release();
  dimensions = n;
}

bool QorVectorInt::KeepElements(const std::function<bool(int)> &keep) {
  int count = 0;
  for (int i = 1; i <= dimensions; i++) count += keep(i) ? 1 : 0;
  if (count == dimensions) return true;
  QorBlock<int> block;
  if (!NewContents(count, &block)) return false;
  for (int i = 1, k = 1; i <= dimensions; i++)
    if (keep(i)) block[k++] = elements[i];
  TakeContents(&block, count);
  return true;
}

// Keeps the count elements from position first (1 <= first, first + count - 1 <= n).
bool QorVectorInt::KeepRange(int first, int count) {
  if (count == dimensions) return true;
  QorBlock<int> block;
  if (!NewContents(count, &block)) return false;
  if (count > 0) CopyElements(block.From(1), elements + first, count);
  TakeContents(&block, count);
  return true;
}

// Removes count elements from position first (1 <= first, first + count - 1 <= n).
bool QorVectorInt::RemoveRange(int first, int count) {
  int n = dimensions - count;
  QorBlock<int> block;
  if (!NewContents(n, &block)) return false;
  if (n > 0) {
    CopyElements(block.From(1), elements + 1, first - 1);
    CopyElements(block.From(first), elements + first + count, dimensions - first - count + 1);
  }
  TakeContents(&block, n);
  return true;
}

// Inserts count values before position i (1 <= i <= n + 1); values may lie in this vector.
bool QorVectorInt::InsertRange(int i, const int *values, int count) {
  if (count <= 0) return true;
  QorBlock<int> block;
  if (!NewContents(static_cast<long long>(dimensions) + count, &block)) return false;
  CopyElements(block.From(1), FirstElement(), i - 1);
  CopyElements(block.From(i), values, count);
  if (i <= dimensions) CopyElements(block.From(i + count), elements + i, dimensions - i + 1);
  TakeContents(&block, dimensions + count);
  return true;
}

// Copies count values to positions i.. (i >= 1), first growing with zeros when they do not fit;
// values may lie in this vector.
void QorVectorInt::PlaceWithResize(int i, const int *values, int count) {
  long long last = static_cast<long long>(i) + count - 1;
  if (count <= 0) return;
  if (last <= dimensions) {
    CopyElements(elements + i, values, count);
    return;
  }
  QorBlock<int> block;
  if (!NewContents(last, &block)) return;
  int n = static_cast<int>(last);
  CopyElements(block.From(1), FirstElement(), std::min(dimensions, i - 1));
  for (int k = dimensions + 1; k < i; k++) block[k] = 0;
  CopyElements(block.From(i), values, count);
  TakeContents(&block, n);
}

// Access

int QorVectorInt::Value(int i) const {
  if (i < 1 || i > dimensions) {
    ReportIndex(qorKindFunction, "Value");
    return 0;
  }
  return elements[i];
}

int &QorVectorInt::operator()(int i) {
  if (i < 1 || i > dimensions) {
    ReportIndex(qorKindOperator, "()");
    return Scratch();
  }
  return elements[i];
}

int QorVectorInt::operator()(int i) const {
  if (i < 1 || i > dimensions) {
    ReportIndex(qorKindOperator, "()");
    return 0;
  }
  return elements[i];
}

// The storage this vector owned is released first, unless v looks into it.
void QorVectorInt::UseSubVectorAsVector(int n, int i, QorVectorInt &v) {
  std::less_equal<const int *> notAfter;
  bool intoOwnStorage = !IsView() && elements != nullptr && notAfter(elements, v.elements) &&
                        notAfter(v.elements, elements + dimensions);
  if (!StretchFits(n, i, v.dimensions) || intoOwnStorage) {
    ReportDimension(qorKindFunction, "GetQorVector");
    return;
  }
  int *stretch = v.elements + i - 1;
  Release();
  elements = stretch;
  dimensions = n;
  matrixViewFlag = 0;
  subVectorFlag = 1;
}

void QorVectorInt::GetQorVector(int n, int i, const QorVectorInt &v) {
  if (!StretchFits(n, i, v.dimensions)) {
    ReportDimension(qorKindFunction, "GetQorVector");
    return;
  }
  AssignElements(n, v.elements + i);
}

QorVectorInt GetQorVector(int n, int i, const QorVectorInt &v) {
  QorVectorInt result('*', 0);
  result.GetQorVector(n, i, v);
  result.MarkTemporary();
  return result;
}

QorVectorInt QorVectorInt::GetElements(const QorVectorInt &positions) const {
  int m = positions.dimensions;
  bool inRange = true;
  for (int k = 1; k <= m; k++) inRange = inRange && positions[k] >= 1 && positions[k] <= dimensions;
  QorVectorInt result('*', inRange ? m : 0);
  if (!inRange) ReportIndex(qorKindOperator, "()");
  for (int k = 1; k <= result.dimensions; k++) result.elements[k] = elements[positions.elements[k]];
  result.MarkTemporary();
  return result;
}

// Assignment and filling

QorVectorInt &QorVectorInt::operator=(const QorVectorInt &v) {
  if (this != &v) AssignElements(v.dimensions, v.FirstElement());
  return *this;
}

QorVectorInt &QorVectorInt::operator=(QorVectorInt &&v) noexcept {
  if (this == &v) return *this;
  if (IsView() || v.IsView()) return *this = static_cast<const QorVectorInt &>(v);
  Release();
  elements = v.elements;
  dimensions = v.dimensions;
  v.elements = nullptr;
  v.dimensions = 0;
  return *this;
}

QorVectorInt &QorVectorInt::operator=(int k) {
  if (dimensions > 0) std::fill(elements + 1, elements + dimensions + 1, k);
  return *this;
}

// Element 0 carries no value, so the range starts at 1.
void QorVectorInt::SetZeroRange(int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, dimensions);
  if (first <= last) std::fill(elements + first, elements + last + 1, 0);
}

void QorVectorInt::FillWithIndices() {
  for (int i = 1; i <= dimensions; i++) elements[i] = i;
}

void QorVectorInt::FillWithReverseIndices() {
  for (int i = 1; i <= dimensions; i++) elements[i] = dimensions + 1 - i;
}

void QorVectorInt::CopyAtStart(const QorVectorInt &v) {
  if (dimensions < v.dimensions)
    *this = v;
  else if (this != &v)
    CopyElements(elements + 1, v.FirstElement(), v.dimensions);
}

void QorVectorInt::SetQorVectorWithResize(int i, const QorVectorInt &w) {
  if (i < 1) {
    ReportIndex(qorKindFunction, "SetQorVectorWithResize");
    return;
  }
  PlaceWithResize(i, w.FirstElement(), w.dimensions);
}

// Comparisons

bool operator==(const QorVectorInt &a, const QorVectorInt &b) {
  if (a.GetObjectNumber() == b.GetObjectNumber()) return true;
  if (a.Size() != b.Size()) return false;
  return a.Size() == 0 ||
         std::equal(a.Elements() + 1, a.Elements() + a.Size() + 1, b.Elements() + 1);
}

bool operator!=(const QorVectorInt &a, const QorVectorInt &b) { return !(a == b); }

template <class Test>
bool QorVectorInt::AllElements(Test test) const {
  return dimensions > 0 && std::all_of(elements + 1, elements + dimensions + 1, test);
}

bool QorVectorInt::operator==(int k) const {
  return AllElements([k](int e) { return e == k; });
}

bool QorVectorInt::operator>(int k) const {
  return AllElements([k](int e) { return e > k; });
}

bool QorVectorInt::operator>=(int k) const {
  return AllElements([k](int e) { return e >= k; });
}

bool QorVectorInt::operator<(int k) const {
  return AllElements([k](int e) { return e < k; });
}

bool QorVectorInt::operator<=(int k) const {
  return AllElements([k](int e) { return e <= k; });
}

// Sums and extremes

// Two's-complement wrap-around, as int arithmetic on the machine gives it.
int QorVectorInt::SumOfElements() const {
  unsigned sum = 0;
  for (int i = 1; i <= dimensions; i++) sum += static_cast<unsigned>(elements[i]);
  return static_cast<int>(sum);
}

namespace {

// Runs an array extreme on elements 1..n and turns its position into a 1-based one.
int Extreme(int (*array)(int, const int *, int *), int n, const int *elements, int *im) {
  if (n < 1) return 0;
  int position = 0;
  int value = array(n, elements + 1, &position);
  SetIfGiven(im, position + 1);
  return value;
}

}  // namespace

int QorVectorInt::Max(int *im) const { return Extreme(ArrayMax, dimensions, elements, im); }

int QorVectorInt::Min(int *im) const { return Extreme(ArrayMin, dimensions, elements, im); }

int QorVectorInt::MaxAbs(int *im) const {
  return Extreme(qor_int_arrays::MaxAbs, dimensions, elements, im);
}

int QorVectorInt::MinAbs(int *im) const {
  return Extreme(qor_int_arrays::MinAbs, dimensions, elements, im);
}

// An element is compared with the maximum only when it did not replace the minimum.
void QorVectorInt::MinMax(int *iMin, int *minValue, int *iMax, int *maxValue) const {
  int lowAt = 0, low = 0, highAt = 0, high = 0;
  if (dimensions > 0) {
    lowAt = highAt = 1;
    low = high = elements[1];
  }
  for (int i = 2; i <= dimensions; i++) {
    if (elements[i] < low) {
      low = elements[i];
      lowAt = i;
    } else if (elements[i] > high) {
      high = elements[i];
      highAt = i;
    }
  }
  SetIfGiven(iMin, lowAt);
  SetIfGiven(minValue, low);
  SetIfGiven(iMax, highAt);
  SetIfGiven(maxValue, high);
}

void QorVectorInt::MinMaxMean(int *iMin, int *minValue, int *iMax, int *maxValue,
                              double *mean) const {
  MinMax(iMin, minValue, iMax, maxValue);
  double sum = 0.0;
  for (int i = 1; i <= dimensions; i++) sum += elements[i];
  if (mean) *mean = dimensions > 0 ? sum / dimensions : 0.0;
}

int QorVectorInt::MinExcluding(const QorVectorInt &excluded, int *im) const {
  if (dimensions == 0) return 0;
  int best = INT_MAX, bestAt = 0;
  for (int i = 1; i <= dimensions; i++) {
    if (excluded.FindInSorted(i) != 0 || elements[i] >= best) continue;
    best = elements[i];
    bestAt = i;
  }
  if (bestAt != 0) SetIfGiven(im, bestAt);
  return best;
}

// Positional insertion and deletion

void QorVectorInt::Append(int k) { InsertRange(dimensions + 1, &k, 1); }

void QorVectorInt::Append(const QorVectorInt &w) {
  InsertRange(dimensions + 1, w.FirstElement(), w.dimensions);
}

int QorVectorInt::AppendIfAbsent(int k) {
  if (FindElement(k) != 0) return 0;
  Append(k);
  return 1;
}

void QorVectorInt::InsertElement(int i, int k) {
  i = std::max(i, 1);
  if (i <= dimensions)
    InsertRange(i, &k, 1);
  else
    PlaceWithResize(i, &k, 1);
}

void QorVectorInt::InsertElements(int i, const QorVectorInt &w) {
  i = std::max(i, 1);
  InsertRange(std::min(i, dimensions + 1), w.FirstElement(), w.dimensions);
}

int QorVectorInt::DeleteElement(int i) {
  if (i < 1) return 0;
  if (i > dimensions) return i;
  int value = elements[i];
  return RemoveRange(i, 1) ? value : 0;
}

// The positions all count in the vector as it was; a position outside it removes nothing.
void QorVectorInt::DeleteElements(const QorVectorInt &positions) {
  int m = positions.dimensions;
  QorBlock<int> sorted;
  if (!sorted.Allocate(m, classText, "Initialize")) return;
  CopyElements(sorted.From(1), positions.FirstElement(), m);
  ArraySort(m, sorted.From(1));
  for (int k = 2; k <= m; k++) {
    if (sorted[k] != sorted[k - 1]) continue;
    QorFatalError("%sThe elements in QorVectorInt must be different%sDeleteElements", classText,
                  qorKindFunction);
    return;
  }
  const int *first = sorted.From(1), *last = sorted.From(m + 1);
  KeepElements([=](int i) { return !std::binary_search(first, last, i); });
}

void QorVectorInt::DeleteFirstElements(int k) {
  if (k > 0) KeepRange(std::min(k, dimensions) + 1, dimensions - std::min(k, dimensions));
}

void QorVectorInt::DeleteLastElements(int k) {
  if (k > 0) KeepRange(1, dimensions - std::min(k, dimensions));
}

void QorVectorInt::DeleteFirstAndLastElements(int k) {
  if (k <= 0) return;
  if (k >= dimensions - k)
    KeepRange(1, 0);
  else
    KeepRange(k + 1, dimensions - 2 * k);
}

// k < 1 names no position, so nothing is removed.
void QorVectorInt::DeleteEvery(int k) {
  if (k >= 1) KeepElements([k](int i) { return i % k != 0; });
}

int QorVectorInt::DeleteMin() {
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
  DeleteElements(QorVectorInt(2, iMin, iMax));
}

void QorVectorInt::ShiftInFirst(int k) {
  if (dimensions == 0) return;
  CopyElements(elements + 2, elements + 1, dimensions - 1);
  elements[1] = k;
}

void QorVectorInt::ShiftInLast(int k) {
  if (dimensions == 0) return;
  CopyElements(elements + 1, elements + 2, dimensions - 1);
  elements[dimensions] = k;
}

void QorVectorInt::Swap(int i, int j) {
  if (i >= 1 && i <= dimensions && j >= 1 && j <= dimensions)
    ExchangeValues(&elements[i], &elements[j]);
}

// Files

void QorVectorInt::Save(const char *fileName) const {
  if (!qor_vector_storage::WriteVectorFile(fileName, false, elements, dimensions))
    ReportFile(fileName, qorKindFunction, "Save");
}

void QorVectorInt::Save(char, const char *fileName) const {
  if (!qor_vector_storage::WriteVectorFile(fileName, true, elements, dimensions))
    ReportFile(fileName, qorKindFunction, "Save");
}

// On any failure the vector is left as it was.
void QorVectorInt::LoadFile(const char *fileName, bool binary) {
  FileContent<int> content;
  ReadStatus status = qor_vector_storage::ReadVectorFile(fileName, binary, classText, &content);
  if (status == ReadStatus::failed) ReportFile(fileName, qorKindFunction, "Load");
  if (status != ReadStatus::ok || ResizeRefused(content.dimension)) {
    std::free(content.storage);
    return;
  }
  if (IsView()) {
    if (dimensions > 0) CopyElements(elements + 1, content.storage + 1, dimensions);
    std::free(content.storage);
    return;
  }
  Release();
  elements = content.storage;
  dimensions = content.dimension;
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
  n = std::max(n, 0);
  if (n != v->dimensions && (v->ResizeRefused(n) || !v->ReplaceStorage(n, nullptr))) return;
  if (!noZero) v->SetZeroRange(1, n);
}

void MakeEmpty(QorVectorInt *v) { v->Release(); }

// A view never hands on storage it does not own: with equal dimensions the values are
// exchanged in place instead.
void ExchangeStorage(QorVectorInt *a, QorVectorInt *b) {
  if (a == b) return;
  if (a->IsView() || b->IsView()) {
    QorVectorInt *view = a->IsView() ? a : b;
    QorVectorInt *other = view == a ? b : a;
    if (view->ResizeRefused(other->dimensions)) return;
    for (int i = 1; i <= a->dimensions; i++) ExchangeValues(&a->elements[i], &b->elements[i]);
    return;
  }
  std::swap(a->elements, b->elements);
  std::swap(a->dimensions, b->dimensions);
}

// Resampling

// Resampling needs two points to interpolate between and two to produce. The float abscissa
// may run past n through rounding; it is evaluated at n then.
void QorVectorInt::Stretch(int m) {
  int n = dimensions;
  if (m == n) return;
  if (n < 2 || m < 2) {
    ReportDimension(qorKindFunction, "Stretch");
    return;
  }
  QorBlock<int> block;
  if (!NewContents(m, &block)) return;
  QorVector x('*', n), y('*', n);
  for (int i = 1; i <= n; i++) {
    x[i] = i;
    y[i] = elements[i];
  }
  QorCubicLocal cubic(x, y, 0.0);
  block[1] = elements[1];
  float step = static_cast<float>(n - 1) / static_cast<float>(m - 1);
  float t = 1.0f;
  for (int j = 2; j <= m - 1; j++) {
    t = t + step;
    block[j] = TruncateToInt(cubic(std::min(static_cast<double>(t), static_cast<double>(n))));
  }
  block[m] = elements[n];
  TakeContents(&block, m);
}

// Outliers

namespace {

// The m largest elements in descending order with their positions (0 for the entries that
// start the list); a later element goes before equal ones.
struct LargestElements {
  QorBlock<double> values;
  QorBlock<int> positions;

  bool Allocate(int m) {
    return values.Allocate(m, classText, "Initialize") &&
           positions.Allocate(m, classText, "Initialize");
  }

  void Offer(int m, double value, int position) {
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
  int m = std::min(20, dimensions / 3);
  LargestElements largest;
  if (!largest.Allocate(m)) return 0;
  for (int k = 1; k <= m; k++) {
    largest.values[k] = -QOR_BIG;
    largest.positions[k] = 0;
  }
  double sum = 0.0, squares = 0.0;
  for (int i = 1; i <= dimensions; i++) {
    largest.Offer(m, elements[i], i);
    sum += elements[i];
    squares += static_cast<double>(elements[i]) * elements[i];
  }
  ChangeDimensions(0, positions);
  ChangeDimensions(0, values);
  if (m < 1) return 0;
  int j = 1;
  for (;; j++) {
    double t = largest.values[j];
    double meanOthers = (sum - t) / (total - 1.0);
    double sdOthers = std::sqrt((squares + total * (meanOthers * meanOthers) -
                                 2.0 * meanOthers * sum - (t - meanOthers) * (t - meanOthers)) /
                                (total - 2.0));
    double distance = std::fabs(meanOthers - t);
    std::printf("\n%e %e", distance, sdOthers);
    if (!(distance > 2.5 * sdOthers && j < m)) break;
    positions->Append(largest.positions[j]);
    values->Append(TruncateToInt(t));
    sum -= t;
    squares -= t * t;
    total -= 1.0;
  }
  double meanRest = sum / total;
  double sdRest =
      std::sqrt((squares + total * (meanRest * meanRest) - 2.0 * meanRest * sum) / (total - 1.0));
  QorPrintMessage("\ncl %e %e", meanRest, sdRest);
  SetIfGiven(mean, TruncateToInt(meanRest + 0.5));
  SetIfGiven(sd, TruncateToInt(sdRest + 0.5));
  return j < m ? 1 : 0;
}

// Free functions on arrays

namespace {

// The first position among equals whose element wins against every other.
template <class T, class Key, class Wins>
T ArrayExtreme(int n, const T *x, int *im, Key key, Wins wins) {
  if (n < 1) return T();
  int at = 0;
  T best = key(x[0]);
  for (int i = 1; i < n; i++) {
    T candidate = key(x[i]);
    if (!wins(candidate, best)) continue;
    best = candidate;
    at = i;
  }
  SetIfGiven(im, at);
  return best;
}

template <class T>
T Same(T x) {
  return x;
}

}  // namespace

int ArrayMax(int n, const int *x, int *im) {
  return ArrayExtreme(n, x, im, Same<int>, std::greater<int>());
}

double ArrayMax(int n, const double *x, int *im) {
  return ArrayExtreme(n, x, im, Same<double>, std::greater<double>());
}

int ArrayMin(int n, const int *x, int *im) {
  return ArrayExtreme(n, x, im, Same<int>, std::less<int>());
}

double ArrayMin(int n, const double *x, int *im) {
  return ArrayExtreme(n, x, im, Same<double>, std::less<double>());
}

int qor_int_arrays::MaxAbs(int n, const int *x, int *im) {
  return ArrayExtreme(
      n, x, im, [](int e) { return Abs(e); }, std::greater<int>());
}

int qor_int_arrays::MinAbs(int n, const int *x, int *im) {
  return ArrayExtreme(
      n, x, im, [](int e) { return Abs(e); }, std::less<int>());
}
