// Operations on QorVector beyond storage and arithmetic. Sums run in index order. Operations
// that change the dimension fill a new block aside and take it in, so the object keeps its
// number and an argument that is this vector is read whole before anything changes.
#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/array_kernels.h"
#include "foundation/utilities.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "foundation/vector_storage.h"
#include "interpolation/cubic.h"

using qor_vector_storage::CopyElements;
using qor_vector_storage::QorBlock;

namespace {

const char *const classText = "QorVector class\n";

void Report(QorMessage message, const char *operation) {
  QorReportError(classText, message, qorKindFunction, operation);
}

// The zeros a full buffer with spare room gains.
constexpr int spareGrowth = 10;

void SetIfGiven(int *target, int value) {
  if (target) *target = value;
}

void SetIfGiven(double *target, double value) {
  if (target) *target = value;
}

// Runs an array extreme on elements 1..n and turns its position into a 1-based one.
double Extreme(double (*array)(int, const double *, int *), int n, const double *elements,
               int *im) {
  if (n < 1) return 0.0;
  int position = 0;
  double value = array(n, elements + 1, &position);
  SetIfGiven(im, position + 1);
  return value;
}

double Mean(const QorVector &v) { return v.Size() > 0 ? v.SumElements() / v.Size() : 0.0; }

bool StrictlyIncreasing(const QorVector &x) {
  for (int i = 2; i <= x.Size(); i++)
    if (!(x[i - 1] < x[i])) return false;
  return true;
}

}  // namespace

// New contents

bool QorVector::NewContents(long long n, QorBlock<double> *block) const {
  int refusedSize = n > INT_MAX ? INT_MAX : static_cast<int>(n);
  return !ResizeRefused(refusedSize) && block->Allocate(n, classText, "Initialize");
}

// A view keeps its storage (its dimension is unchanged) and gets the values.
void QorVector::TakeContents(QorBlock<double> *block, int n) {
  if (IsView()) {
    if (n > 0) CopyElements(elements + 1, block->From(1), n);
    return;
  }
  Release();
  elements = block->Release();
  dimensions = n;
}

template <class Keep>
bool QorVector::KeepElements(Keep keep) {
  int count = 0;
  for (int i = 1; i <= dimensions; i++) count += keep(i) ? 1 : 0;
  if (count == dimensions) return true;
  QorBlock<double> block;
  if (!NewContents(count, &block)) return false;
  for (int i = 1, k = 1; i <= dimensions; i++)
    if (keep(i)) block[k++] = elements[i];
  TakeContents(&block, count);
  return true;
}

// Removes count elements from position first (1 <= first, first + count - 1 <= n).
bool QorVector::RemoveRange(int first, int count) {
  return KeepElements([=](int i) { return i < first || i >= first + count; });
}

// Inserts count values before position i (1 <= i <= n + 1); values may lie in this vector.
bool QorVector::InsertRange(int i, const double *values, int count) {
  if (count <= 0) return true;
  long long n = static_cast<long long>(dimensions) + count;
  QorBlock<double> block;
  if (!NewContents(n, &block)) return false;
  CopyElements(block.From(1), FirstElementAddress(), i - 1);
  CopyElements(block.From(i), values, count);
  if (i <= dimensions) CopyElements(block.From(i + count), elements + i, dimensions - i + 1);
  TakeContents(&block, static_cast<int>(n));
  return true;
}

// Copies count values to positions i.. (i >= 1), first growing with zeros when they do not
// fit; values may lie in this vector.
bool QorVector::PlaceWithResize(int i, const double *values, int count) {
  if (count <= 0) return true;
  long long last = static_cast<long long>(i) + count - 1;
  if (last <= dimensions) {
    CopyElements(elements + i, values, count);
    return true;
  }
  QorBlock<double> block;
  if (!NewContents(last, &block)) return false;
  CopyElements(block.From(1), FirstElementAddress(), std::min(dimensions, i - 1));
  for (int k = dimensions + 1; k < i; k++) block[k] = 0.0;
  CopyElements(block.From(i), values, count);
  TakeContents(&block, static_cast<int>(last));
  return true;
}

bool QorVector::GrowWithZeros(int count) {
  long long n = static_cast<long long>(dimensions) + count;
  QorBlock<double> block;
  if (!NewContents(n, &block)) return false;
  CopyElements(block.From(1), FirstElementAddress(), dimensions);
  std::fill(block.From(dimensions + 1), block.From(static_cast<int>(n) + 1), 0.0);
  TakeContents(&block, static_cast<int>(n));
  return true;
}

// Extremes, norms and sums

double QorVector::Max(int *im) const { return Extreme(ArrayMax, dimensions, elements, im); }

double QorVector::Min(int *im) const { return Extreme(ArrayMin, dimensions, elements, im); }

double QorVector::MaxAbs(int *im) const { return Extreme(ArrayMaxAbs, dimensions, elements, im); }

double QorVector::MinAbs(int *im) const { return Extreme(ArrayMinAbs, dimensions, elements, im); }

double QorVector::NormInfinity() const { return MaxAbs(); }

double QorVector::Norm1() const {
  double sum = 0.0;
  for (int i = 1; i <= dimensions; i++) sum += std::fabs(elements[i]);
  return sum;
}

double QorVector::SumAbs() const { return Norm1(); }

double QorVector::MeanAbs() const { return dimensions > 0 ? Norm1() / dimensions : 0.0; }

double QorVector::Norm2() const {
  return dimensions > 0 ? SqrtSumSqr(dimensions, elements + 1) : 0.0;
}

double QorVector::SumElements() const {
  double sum = 0.0;
  for (int i = 1; i <= dimensions; i++) sum += elements[i];
  return sum;
}

void QorVector::MinMax(int *iMin, double *min, int *iMax, double *max) const {
  int lowAt = 0, highAt = 0;
  double low = 0.0, high = 0.0;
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
  SetIfGiven(min, low);
  SetIfGiven(iMax, highAt);
  SetIfGiven(max, high);
}

void QorVector::MinMaxMean(int *iMin, double *min, int *iMax, double *max, double *mean) const {
  MinMax(iMin, min, iMax, max);
  SetIfGiven(mean, Mean(*this));
}

double Range(const QorVector &v) { return std::fabs(v.Max() - v.Min()); }

// Centring and scaling

double Normalize(QorVector *v) {
  double norm = v->Norm2();
  if (norm != 0.0) ArrayDivision(v->Size(), v->FirstElementAddress(), norm);
  return norm;
}

double SubtractMean(QorVector *v) {
  double mean = Mean(*v);
  if (mean != 0.0)
    for (int i = 1; i <= v->Size(); i++) (*v)[i] -= mean;
  return mean;
}

double CenterAndNormalize(QorVector *v) {
  SubtractMean(v);
  return Normalize(v);
}

void CenterAndNormalize(QorVector *v, double *mean, double *norm) {
  *mean = SubtractMean(v);
  *norm = Normalize(v);
}

// One reciprocal and n - 1 products, as the operation is defined.
void QorVector::DivideByLast() {
  int n = dimensions;
  if (n == 0) return;
  double reciprocal = 1.0 / elements[n];
  for (int i = 1; i < n; i++) elements[i] *= reciprocal;
  elements[n] = 1.0;
}

// Accumulated, not a + (i - 1) h: the last bits follow the running sum.
void QorVector::SetEquallySpaced(double a, double b) {
  int n = dimensions;
  if (n < 2) return;
  double h = (b - a) / (n - 1);
  elements[1] = a;
  for (int i = 2; i < n; i++) elements[i] = elements[i - 1] + h;
  elements[n] = b;
}

// Sorted vectors

// Bisection with the direction taken from the first and the last element considered; equal
// ends count as descending.
int QorVector::SearchSorted(int k, double x) const {
  int m = std::min(k, dimensions);
  if (m <= 0) return 0;
  if (m == 1) return elements[1] < x ? 1 : 0;
  bool ascending = elements[1] < elements[m];
  int low = 0, high = m + 1;
  while (high - low > 1) {
    int middle = (low + high) / 2;
    if (ascending ? elements[middle] < x : elements[middle] > x)
      low = middle;
    else
      high = middle;
  }
  return low;
}

int QorVector::SearchSorted(double x) const { return SearchSorted(dimensions, x); }

int SearchSorted(const QorVector &v, double x) { return v.SearchSorted(x); }

int QorVector::InsertSorted(double x) {
  int at = SearchSorted(x) + 1;
  return InsertRange(at, &x, 1) ? at : 0;
}

// `used` is taken within 0..n, so that the new element always lands inside the buffer.
int QorVector::InsertSortedWithSpare(int used, double x) {
  used = std::max(std::min(used, dimensions), 0);
  if (used >= dimensions && !GrowWithZeros(spareGrowth)) return 0;
  int k = SearchSorted(used, x);
  if (k != used) CopyElements(elements + k + 2, elements + k + 1, dimensions - k - 1);
  elements[k + 1] = x;
  return k + 1;
}

void QorVector::MergeSorted(const QorVector &w) {
  int n = dimensions, m = w.dimensions;
  long long total = static_cast<long long>(n) + m;
  QorBlock<double> block;
  if (!NewContents(total, &block)) return;
  for (int k = 1, i = 1, j = 1; k <= total; k++) {
    bool fromW = j <= m && (i > n || w.elements[j] <= elements[i]);
    block[k] = fromW ? w.elements[j++] : elements[i++];
  }
  TakeContents(&block, static_cast<int>(total));
}

void Sort(QorVector *v) {
  if (v->Size() > 1) ArraySort(v->Size(), v->FirstElementAddress());
}

void Sort(QorVector *v, QorVectorInt *iS) {
  int n = v->Size();
  ChangeDimensions(n, iS);
  if (iS->Size() != n || n == 0) return;
  iS->FillWithIndices();
  ArraySort(n, v->FirstElementAddress(), iS->Elements() + 1);
}

void ReverseRanking(QorVector *v) {
  int n = v->Size();
  QorBlock<double> sorted;
  QorBlock<int> positions;
  if (!sorted.Allocate(n, classText, "Initialize") ||
      !positions.Allocate(n, classText, "Initialize"))
    return;
  for (int i = 1; i <= n; i++) {
    sorted[i] = (*v)[i];
    positions[i] = i;
  }
  if (n > 0) ArraySort(n, sorted.From(1), positions.From(1));
  for (int i = 1; i <= n; i++) (*v)[positions[i]] = sorted[n + 1 - i];
}

// Growing and shrinking

void QorVector::Append(double x) { InsertRange(dimensions + 1, &x, 1); }

void QorVector::Append(const QorVector &w) {
  InsertRange(dimensions + 1, w.FirstElementAddress(), w.dimensions);
}

void QorVector::InsertElement(int i, double x) {
  i = std::max(i, 1);
  if (i <= dimensions)
    InsertRange(i, &x, 1);
  else
    PlaceWithResize(i, &x, 1);
}

void QorVector::InsertElements(int i, const QorVector &w) {
  i = std::max(i, 1);
  InsertRange(std::min(i, dimensions + 1), w.FirstElementAddress(), w.dimensions);
}

void QorVector::SetQorVectorWithResize(int i, const QorVector &w) {
  if (i < 1) {
    Report(QOR_INDEX_OUT_OF_RANGE, "SetQorVectorWithResize");
    return;
  }
  PlaceWithResize(i, w.FirstElementAddress(), w.dimensions);
}

double QorVector::DeleteElement(int i) {
  if (i < 1 || i > dimensions) return 0.0;
  double value = elements[i];
  return RemoveRange(i, 1) ? value : 0.0;
}

double QorVector::DeleteMax() {
  int at = 0;
  Max(&at);
  return DeleteElement(at);
}

double QorVector::DeleteMin() {
  int at = 0;
  Min(&at);
  return DeleteElement(at);
}

void QorVector::DeleteFirstElements(int k) {
  if (k > 0) RemoveRange(1, std::min(k, dimensions));
}

void QorVector::DeleteLastElements(int k) {
  if (k <= 0) return;
  k = std::min(k, dimensions);
  RemoveRange(dimensions - k + 1, k);
}

void QorVector::DeleteFirstAndLastElements(int k) {
  if (k <= 0) return;
  int n = dimensions;
  if (2LL * k < n)
    KeepElements([=](int i) { return i > k && i <= n - k; });
  else
    RemoveRange(1, n);
}

void QorVector::DeleteEveryKth(int k) {
  if (k >= 1) KeepElements([k](int i) { return i % k != 0; });
}

// The positions all count in the vector as it was; one outside it removes nothing.
void QorVector::DeleteElements(QorVectorInt list) {
  Sort(&list);
  int m = list.Size();
  for (int k = 2; k <= m; k++) {
    if (list[k] != list[k - 1]) continue;
    QorFatalError("%sThe elements in QorVectorInt must be different%sDeleteElements", classText,
                  qorKindFunction);
    return;
  }
  const int *first = list.Elements() ? list.Elements() + 1 : nullptr;
  const int *last = first ? first + m : nullptr;
  KeepElements([=](int i) { return !std::binary_search(first, last, i); });
}

void QorVector::InsertFirstDropLast(double x) {
  if (dimensions == 0) return;
  CopyElements(elements + 2, elements + 1, dimensions - 1);
  elements[1] = x;
}

void QorVector::InsertLastDropFirst(double x) {
  if (dimensions == 0) return;
  CopyElements(elements + 1, elements + 2, dimensions - 1);
  elements[dimensions] = x;
}

// Reordering

namespace {

bool AllInRange(const QorVectorInt &list, int low, int high) {
  for (int i = 1; i <= list.Size(); i++)
    if (list[i] < low || list[i] > high) return false;
  return true;
}

// A scatter needs a permutation of 1..m, else some places would stay unwritten.
bool CheckPermutation(const QorVectorInt &order, const char *operation) {
  int m = order.Size();
  QorBlock<char> seen;
  if (!seen.AllocateZeroed(m, classText, operation)) return false;
  for (int i = 1; i <= m; i++) {
    int e = order[i];
    if (e < 1 || e > m || seen[e]) {
      Report(QOR_INDEX_OUT_OF_RANGE, operation);
      return false;
    }
    seen[e] = 1;
  }
  return true;
}

// The m elements from position first of v are rearranged: with `swapped` unset the k-th
// becomes the order[k]-th, with it set the order[k]-th becomes the k-th.
void Rearrange(QorVector *v, int first, const QorVectorInt &order, bool swapped,
               const char *operation) {
  int m = order.Size();
  QorBlock<double> block;
  if (m == 0 || !block.Allocate(m, classText, operation)) return;
  double *base = v->Elements() + first - 1;
  for (int k = 1; k <= m; k++) {
    if (swapped)
      block[order[k]] = base[k];
    else
      block[k] = base[order[k]];
  }
  CopyElements(base + 1, block.From(1), m);
}

bool SubVectorFits(int i0, int m, int n) {
  return i0 >= 1 && static_cast<long long>(i0) + m - 1 <= n;
}

void Gather(int first, QorVector *v, const QorVectorInt &order, const char *operation) {
  if (!AllInRange(order, 1, order.Size())) {
    Report(QOR_INDEX_OUT_OF_RANGE, operation);
    return;
  }
  Rearrange(v, first, order, false, operation);
}

void Scatter(int first, QorVector *v, const QorVectorInt &order, const char *operation) {
  if (CheckPermutation(order, operation)) Rearrange(v, first, order, true, operation);
}

bool SameSize(const QorVector &v, const QorVectorInt &order, const char *operation) {
  if (order.Size() == v.Size()) return true;
  Report(QOR_DIMENSION_CHECK_FAILURE, operation);
  return false;
}

bool SubVectorChecked(int i0, const QorVector &v, const QorVectorInt &order,
                      const char *operation) {
  if (SubVectorFits(i0, order.Size(), v.Size())) return true;
  Report(QOR_DIMENSION_CHECK_FAILURE, operation);
  return false;
}

}  // namespace

void Reorder(QorVector *v, const QorVectorInt &order) {
  if (SameSize(*v, order, "Reorder")) Gather(1, v, order, "Reorder");
}

void SwappedReording(QorVector *v, const QorVectorInt &order) {
  if (SameSize(*v, order, "SwappedReording")) Scatter(1, v, order, "SwappedReording");
}

void ReorderSubVector(int i0, QorVector *v, const QorVectorInt &order) {
  if (SubVectorChecked(i0, *v, order, "ReorderSubVector")) Gather(i0, v, order, "ReorderSubVector");
}

void SwappedSubVectorReordering(int i0, QorVector *v, const QorVectorInt &order) {
  if (SubVectorChecked(i0, *v, order, "SwappedSubVectorReordering"))
    Scatter(i0, v, order, "SwappedSubVectorReordering");
}

void Reverse(QorVector *v) {
  int n = v->Size();
  for (int i = 1; i <= n / 2; i++) ExchangeValues(&(*v)[i], &(*v)[n + 1 - i]);
}

void QorVector::MoveElementFromkToj(int k, int j) {
  if (k < 1 || k > dimensions || j < 1 || j > dimensions) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "MoveElementFromkToj");
    return;
  }
  double moved = elements[k];
  if (k < j)
    CopyElements(elements + k, elements + k + 1, j - k);
  else
    CopyElements(elements + j + 1, elements + j, k - j);
  elements[j] = moved;
}

void QorVector::SwapElements(int i, int j) {
  if (i >= 1 && i <= dimensions && j >= 1 && j <= dimensions)
    ExchangeValues(&elements[i], &elements[j]);
}

// Stretching

// The abscissas 1..n get a cubic with the blend factor 0.5; h and the abscissas are
// accumulated as the resampling defines them.
void QorVector::Stretch(int m) {
  int n = dimensions;
  if (m == n) return;
  if (n < 2 || m < 2) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "Stretch");
    return;
  }
  QorBlock<double> block;
  QorVector abscissas('*', n);
  if (abscissas.Size() != n || !NewContents(m, &block)) return;
  for (int i = 1; i <= n; i++) abscissas[i] = i;
  QorCubicLocal cubic(abscissas, *this);
  double h = static_cast<double>(n - 1) / (m - 1);
  double t = 1.0 + h;
  for (int j = 2; j < m; j++, t += h) block[j] = cubic(t);
  block[1] = elements[1];
  block[m] = elements[n];
  TakeContents(&block, m);
}

// The cubic needs two points (through two it is the straight line for any factor). Data it
// refuses (abscissas out of order) or cannot evaluate (an inner xNew outside xOld's range)
// are reported by it, and this vector is left as it was.
void QorVector::ResampleAt(const QorVector &xOld, const QorVector &yOld, const QorVector &xNew,
                           double blend) {
  int n = xOld.dimensions, m = xNew.dimensions;
  if (n < 2 || m < 2) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "Stretch");
    return;
  }
  if (xNew[1] != xOld[1] || xNew[m] != xOld[n]) {
    QorFatalError("%s xOld and xNew exteme values must be equal\n %sStretch", classText,
                  qorKindFunction);
    return;
  }
  QorBlock<double> block;
  if (!NewContents(m, &block)) return;
  QorCubicLocal cubic(xOld, yOld, blend);
  if (!StrictlyIncreasing(xOld)) return;
  for (int j = 2; j < m; j++) {
    double t = xNew[j];
    if (!(t >= xOld[1] && t <= xOld[n])) {
      cubic(t);
      return;
    }
    block[j] = cubic(t);
  }
  block[1] = yOld[1];
  block[m] = yOld[n];
  TakeContents(&block, m);
}

void QorVector::Stretch(const QorVector &xOld, const QorVector &xNew, double blend) {
  if (xOld.dimensions != dimensions) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "Stretch");
    return;
  }
  ResampleAt(xOld, *this, xNew, blend);
}

void Stretch(const QorVector &xOld, const QorVector &yOld, const QorVector &xNew, QorVector *yNew,
             double blend) {
  if (xOld.Size() != yOld.Size()) {
    Report(QOR_DIMENSION_CHECK_FAILURE, "Stretch");
    return;
  }
  yNew->ResampleAt(xOld, yOld, xNew, blend);
}

// Element-wise functions

namespace {

// x is already the result's own storage (copied, or handed over by a temporary).
template <class Function>
void ApplyToElements(QorVector *x, Function f) {
  for (int i = 1; i <= x->Size(); i++) (*x)[i] = f((*x)[i]);
  x->MarkTemporary();
}

}  // namespace

QorVector Sin(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::sin(e); });
  return x;
}

QorVector Cos(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::cos(e); });
  return x;
}

QorVector Tan(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::tan(e); });
  return x;
}

QorVector Asin(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::asin(e); });
  return x;
}

QorVector Acos(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::acos(e); });
  return x;
}

QorVector Atan(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::atan(e); });
  return x;
}

QorVector Sinh(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::sinh(e); });
  return x;
}

QorVector Cosh(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::cosh(e); });
  return x;
}

QorVector Tanh(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::tanh(e); });
  return x;
}

QorVector Sqrt(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::sqrt(e); });
  return x;
}

QorVector Exp(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::exp(e); });
  return x;
}

QorVector Log(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::log(e); });
  return x;
}

QorVector Log10(QorVector x) {
  ApplyToElements(&x, [](double e) { return std::log10(e); });
  return x;
}

QorVector Pow(QorVector x, int k) {
  ApplyToElements(&x, [k](double e) { return QorPowInt(e, k); });
  return x;
}

// Monotonicity

// The first two elements decide which order is tested.
int QorVector::CheckMonotonicity() const {
  int n = dimensions;
  if (n <= 1) return 1;
  if (elements[2] >= elements[1]) {
    for (int i = 2; i <= n; i++)
      if (!(elements[i - 1] <= elements[i])) return 0;
    return 1;
  }
  for (int i = 3; i <= n; i++)
    if (!(elements[i - 1] >= elements[i])) return 0;
  return 2;
}
