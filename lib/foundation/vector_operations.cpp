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

using qor_vector_storage::CopyElements;
using qor_vector_storage::QorBlock;
using qor_vector_storage::spareGrowth;

namespace {

// The class text heads the reports of the storage helpers and of Allocate, so that their failures
// name this class.
constexpr const char *classText = "QorVector class\n";
constexpr QorVectorStorage<QorVector> storage(classText);

// An empty vector has mean 0 here rather than a division by zero, so SubtractMean leaves it
// untouched.
double Mean(const QorVector &v) { return v.Size() > 0 ? v.SumElements() / v.Size() : 0.0; }

}  // namespace

// New contents

bool QorVector::NewContents(long long n, QorBlock<double> *block) const {
  // The size is clamped so that a total beyond int range, as MergeSorted can form from two
  // dimensions, reaches ResizeRefused as INT_MAX instead of wrapping; Allocate, reached only when
  // the size is not refused, still gets the full n.
  int refusedSize = n > INT_MAX ? INT_MAX : static_cast<int>(n);
  return !ResizeRefused(refusedSize) && block->Allocate(n, classText, "Initialize");
}

void QorVector::TakeContents(QorBlock<double> *block, int n) {
  storage.TakeContents(this, block, n);
}

template <class Keep>
bool QorVector::KeepElements(Keep keep) {
  return storage.KeepElements(this, keep);
}

bool QorVector::RemoveRange(int first, int count) {
  return storage.RemoveRange(this, first, count);
}

bool QorVector::InsertRange(int i, const double *values, int count) {
  return storage.InsertRange(this, i, values, count);
}

bool QorVector::PlaceWithResize(int i, const double *values, int count) {
  return storage.PlaceWithResize(this, i, values, count);
}

bool QorVector::GrowWithZeros(int count) { return storage.GrowWithZeros(this, count); }

// Extremes, norms and sums

double QorVector::Max(int *im) const { return storage.Extreme(*this, ArrayMax, im); }

double QorVector::Min(int *im) const { return storage.Extreme(*this, ArrayMin, im); }

double QorVector::MaxAbs(int *im) const { return storage.Extreme(*this, ArrayMaxAbs, im); }

double QorVector::MinAbs(int *im) const { return storage.Extreme(*this, ArrayMinAbs, im); }

double QorVector::NormInfinity() const { return MaxAbs(); }

// Elements are indexed from 1 to dimensions, which is why the array kernels receive elements + 1
// as the first element.
double QorVector::Norm1() const {
  double sum = 0.0;
  for (int i = 1; i <= dimensions; i++) sum += std::fabs(elements[i]);
  return sum;
}

double QorVector::SumAbs() const { return Norm1(); }

double QorVector::MeanAbs() const { return dimensions > 0 ? Norm1() / dimensions : 0.0; }

double QorVector::Norm2() const {
  // An empty vector gives 0 without calling SqrtSumSqr.
  return dimensions > 0 ? SqrtSumSqr(dimensions, elements + 1) : 0.0;
}

double QorVector::SumElements() const {
  double sum = 0.0;
  for (int i = 1; i <= dimensions; i++) sum += elements[i];
  return sum;
}

void QorVector::MinMax(int *iMin, double *min, int *iMax, double *max) const {
  storage.MinMax(*this, iMin, min, iMax, max);
}

void QorVector::MinMaxMean(int *iMin, double *min, int *iMax, double *max, double *mean) const {
  storage.MinMaxMean(*this, iMin, min, iMax, max, mean);
}

double Range(const QorVector &v) { return std::fabs(v.Max() - v.Min()); }

// Centring and scaling

double Normalize(QorVector *v) {
  // Returns the norm measured before scaling; a zero vector is left as it is. For (3, 4) the norm
  // is 5 and the vector becomes (0.6, 0.8).
  double norm = v->Norm2();
  if (norm != 0.0) ArrayDivision(v->Size(), v->FirstElementAddress(), norm);
  return norm;
}

double SubtractMean(QorVector *v) {
  double mean = Mean(*v);
  // A zero mean skips the loop, leaving the elements bit for bit unchanged.
  if (mean != 0.0)
    for (int i = 1; i <= v->Size(); i++) (*v)[i] -= mean;
  return mean;
}

double CenterAndNormalize(QorVector *v) {
  // Centring must come first so that the norm returned is that of the centred data: (1, 3) becomes
  // (-1, 1) and then about (-0.707, 0.707), returning the square root of 2.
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
  // With (2, 4) the reciprocal is 0.25, giving (0.5, 1); the last element is set to exactly 1
  // instead of being multiplied.
  double reciprocal = 1.0 / elements[n];
  for (int i = 1; i < n; i++) elements[i] *= reciprocal;
  elements[n] = 1.0;
}

// Accumulated, not a + (i - 1) h: the last bits follow the running sum.
void QorVector::SetEquallySpaced(double a, double b) {
  int n = dimensions;
  // Fewer than two elements leave the vector unchanged, since h would divide by zero. For a = 0, b
  // = 1 and five elements, h = 0.25 gives 0, 0.25, 0.5, 0.75, 1, the last written as b so that the
  // running sum's rounding never reaches the end.
  if (n < 2) return;
  double h = (b - a) / (n - 1);
  elements[1] = a;
  for (int i = 2; i < n; i++) elements[i] = elements[i - 1] + h;
  elements[n] = b;
}

// Sorted vectors

int QorVector::SearchSorted(int k, double x) const { return storage.SearchSorted(*this, k, x); }

int QorVector::SearchSorted(double x) const { return SearchSorted(dimensions, x); }

int SearchSorted(const QorVector &v, double x) { return v.SearchSorted(x); }

int QorVector::InsertSorted(double x) {
  // The new element goes just after the position SearchSorted returns; the result is its index, or
  // 0 when InsertRange fails.
  int at = SearchSorted(x) + 1;
  return InsertRange(at, &x, 1) ? at : 0;
}

// `used` is taken within 0..n, so that the new element always lands inside the buffer.
int QorVector::InsertSortedWithSpare(int used, double x) {
  // A full buffer grows by spareGrowth zeros first, and the function returns 0 when it cannot. The
  // caller keeps used and must count the new element into it itself.
  used = std::max(std::min(used, dimensions), 0);
  if (used >= dimensions && !GrowWithZeros(spareGrowth)) return 0;
  int k = SearchSorted(used, x);
  // When x belongs after every used element nothing shifts; otherwise the elements after position
  // k move up one place into the spare room beyond used.
  if (k != used) CopyElements(elements + k + 2, elements + k + 1, dimensions - k - 1);
  elements[k + 1] = x;
  return k + 1;
}

// Both vectors must be sorted ascending. The merge fills a new block and takes it in only at the
// end, so w may be this vector; if the block cannot be had, the vector stays as it was. Merging
// (1, 3) with w = (2, 3) gives (1, 2, 3, 3).
void QorVector::MergeSorted(const QorVector &w) {
  int n = dimensions, m = w.dimensions;
  long long total = static_cast<long long>(n) + m;
  QorBlock<double> block;
  if (!NewContents(total, &block)) return;
  for (int k = 1, i = 1, j = 1; k <= total; k++) {
    // On equal values w's element is taken first; j <= m is tested before w.elements[j] is read,
    // and i > n before elements[i].
    bool fromW = j <= m && (i > n || w.elements[j] <= elements[i]);
    block[k] = fromW ? w.elements[j++] : elements[i++];
  }
  TakeContents(&block, static_cast<int>(total));
}

void Sort(QorVector *v) { storage.Sort(v); }

void Sort(QorVector *v, QorVectorInt *iS) { storage.Sort(v, iS); }

void ReverseRanking(QorVector *v) { storage.ReverseRanking(v); }

// Growing and shrinking

void QorVector::Append(double x) { InsertRange(dimensions + 1, &x, 1); }

void QorVector::Append(const QorVector &w) {
  InsertRange(dimensions + 1, w.FirstElementAddress(), w.dimensions);
}

void QorVector::InsertElement(int i, double x) { storage.InsertElement(this, i, x); }

// Positions below 1 insert at the front and positions past the end append, instead of being
// refused.
void QorVector::InsertElements(int i, const QorVector &w) {
  i = std::max(i, 1);
  InsertRange(std::min(i, dimensions + 1), w.FirstElementAddress(), w.dimensions);
}

void QorVector::SetQorVectorWithResize(int i, const QorVector &w) {
  // Only a position below 1 is refused here; positions beyond the end are passed on to
  // PlaceWithResize.
  if (i < 1) {
    storage.ReportIndex(qorKindFunction, "SetQorVectorWithResize");
    return;
  }
  PlaceWithResize(i, w.FirstElementAddress(), w.dimensions);
}

double QorVector::DeleteElement(int i) {
  // A return of 0 cannot tell a stored zero from a position out of range or a failed removal.
  if (i < 1 || i > dimensions) return 0.0;
  double value = elements[i];
  return RemoveRange(i, 1) ? value : 0.0;
}

double QorVector::DeleteMax() {
  // at starts at 0 so that, should Max leave it unset, DeleteElement rejects it and returns 0.
  int at = 0;
  Max(&at);
  return DeleteElement(at);
}

double QorVector::DeleteMin() {
  int at = 0;
  Min(&at);
  return DeleteElement(at);
}

void QorVector::DeleteFirstElements(int k) { storage.DeleteFirstElements(this, k); }

void QorVector::DeleteLastElements(int k) { storage.DeleteLastElements(this, k); }

void QorVector::DeleteFirstAndLastElements(int k) { storage.DeleteFirstAndLastElements(this, k); }

void QorVector::DeleteEveryKth(int k) {
  // The predicate keeps indices not divisible by k, so k = 1 removes every element; k below 1
  // changes nothing, as the modulus would be undefined.
  if (k >= 1) KeepElements([k](int i) { return i % k != 0; });
}

// The list is this function's own copy, sorted in place.
void QorVector::DeleteElements(QorVectorInt list) {
  // An empty list passes a null pointer instead of elements + 1, the list's first element at index
  // 1.
  storage.DeletePositions(this, list.Elements() ? list.Elements() + 1 : nullptr, list.Size());
}

void QorVector::InsertFirstDropLast(double x) { storage.InsertFirstDropLast(this, x); }

void QorVector::InsertLastDropFirst(double x) { storage.InsertLastDropFirst(this, x); }

// Reordering

void Reorder(QorVector *v, const QorVectorInt &order) {
  storage.Reorder(v, order, false, "Reorder");
}

void SwappedReording(QorVector *v, const QorVectorInt &order) {
  storage.Reorder(v, order, true, "SwappedReording");
}

void ReorderSubVector(int i0, QorVector *v, const QorVectorInt &order) {
  storage.ReorderStretch(v, i0, order, false, "ReorderSubVector");
}

void SwappedSubVectorReordering(int i0, QorVector *v, const QorVectorInt &order) {
  storage.ReorderStretch(v, i0, order, true, "SwappedSubVectorReordering");
}

void Reverse(QorVector *v) { storage.Reverse(v); }

void QorVector::MoveElementFromkToj(int k, int j) { storage.MoveElement(this, k, j); }

void QorVector::SwapElements(int i, int j) { storage.SwapElements(this, i, j); }

// Element-wise functions

namespace {

// x is already the result's own storage (copied, or handed over by a temporary).
template <class Function>
void ApplyToElements(QorVector *x, Function f) {
  // Marking the result temporary matches every operation that returns a vector, as
  // qor_vector_results::Temporary does.
  for (int i = 1; i <= x->Size(); i++) (*x)[i] = f((*x)[i]);
  x->MarkTemporary();
}

}  // namespace

// x is taken by value, so the caller's vector is left untouched and the result is computed in this
// copy.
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
  // Negative elements give NaN, as std::sqrt does; Log and Log10 likewise give NaN for negative
  // elements and minus infinity for zero.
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
  // Returns 1 for non-decreasing, which covers fewer than two elements and equal leading elements,
  // 2 for non-increasing after a strict drop at the start, and 0 otherwise: (3, 3, 2) gives 0 and
  // (3, 2, 2) gives 2.
  int n = dimensions;
  if (n <= 1) return 1;
  if (elements[2] >= elements[1]) {
    // The comparisons are negated so that a NaN element fails the test; the descending loop starts
    // at 3 because the first pair is already known to fall.
    for (int i = 2; i <= n; i++)
      if (!(elements[i - 1] <= elements[i])) return 0;
    return 1;
  }
  for (int i = 3; i <= n; i++)
    if (!(elements[i - 1] >= elements[i])) return 0;
  return 2;
}
