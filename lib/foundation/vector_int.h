// QorVectorInt: the vector of ints, indexed 1 to n, that holds the library's index lists,
// permutations, pivot records and sparsity patterns; with its sorted-list, sorting and
// permutation operations and the small free functions on int arrays.
#ifndef ORVANUM_FOUNDATION_VECTOR_INT_H
#define ORVANUM_FOUNDATION_VECTOR_INT_H

#include <cassert>
#include <cmath>
#include <functional>
#include <type_traits>

#include "foundation/array_kernels.h"
#include "foundation/base_class.h"

class QorMatrixInt;
class QorVector;
class QorVectorInt;
namespace qor_vector_storage {
template <class T>
class QorBlock;
}

// Gives v the dimension n (new storage only when it differs; number and counters kept) and then
// sets every element to 0 unless noZero is non-zero. A view refuses a new dimension.
void ChangeDimensions(int n, QorVectorInt *v, char noZero = 0);
// Releases the storage (a view only lets go of it); number and flags stay.
void MakeEmpty(QorVectorInt *v);
// Exchanges storage and dimensions; numbers and flags stay with their objects.
void ExchangeStorage(QorVectorInt *a, QorVectorInt *b);
// Read the text and the binary file forms into v.
void Load(QorVectorInt *v, const char *fileName);
void Load(QorVectorInt *v, char marker, const char *fileName);

class QorVectorInt : public QorBaseClass, public QorObjectNumbering<QorVectorInt> {
 public:
  QorVectorInt();
  explicit QorVectorInt(int n);
  // n elements, not cleared: the result of an operation that fills it (callers pass '*').
  QorVectorInt(char marker, int n);
  // n elements from the values in order; values beyond n are ignored.
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_integral_v<Values> && ...)), int> = 0>
  QorVectorInt(int n, Values... values) {
    const int list[] = {static_cast<int>(values)...};
    InitializeFromList(n, list, static_cast<int>(sizeof...(Values)));
  }
  QorVectorInt(int n, const int *values);
  QorVectorInt(int n, const QorVectorInt &v);
  QorVectorInt(int n, int i, const QorVectorInt &v);
  explicit QorVectorInt(const char *fileName);
  QorVectorInt(char marker, const char *fileName);
  QorVectorInt(const QorVectorInt &v);
  // Takes the storage over; the number too when v is a marked temporary.
  QorVectorInt(QorVectorInt &&v) noexcept;
  ~QorVectorInt();

  int Size() const { return dimensions; }
  int GetObjectNumber() const { return objectNumber; }
  // Marks the value an operation returns, so that the receiving object takes its number.
  void MarkTemporary() { temporaryFlag = 1; }

  // Unchecked access for inner loops.
  int &operator[](int i) {
    assert(i >= 1 && i <= dimensions);
    return elements[i];
  }
  int operator[](int i) const {
    assert(i >= 1 && i <= dimensions);
    return elements[i];
  }
  // Elements 1..n are at [1..n]; null when empty.
  int *Elements() { return elements; }
  const int *Elements() const { return elements; }

  // Checked access.
  int Value(int i) const;
  int &operator()(int i);
  int operator()(int i) const;
  // This vector becomes elements i..i+n-1 of v, sharing v's storage.
  void UseSubVectorAsVector(int n, int i, QorVectorInt &v);
  // This vector becomes a copy of elements i..i+n-1 of v.
  void GetQorVector(int n, int i, const QorVectorInt &v);
  // r[k] = element positions[k] of this vector.
  QorVectorInt GetElements(const QorVectorInt &positions) const;

  // Assignment and filling.
  QorVectorInt &operator=(const QorVectorInt &v);
  QorVectorInt &operator=(QorVectorInt &&v) noexcept;
  QorVectorInt &operator=(int k);
  void SetZeroRange(int first, int last);
  void FillWithIndices();
  void FillWithReverseIndices();
  // A copy of v when this is shorter; else v over the first elements, the rest kept.
  void CopyAtStart(const QorVectorInt &v);
  // w into positions i..i+dim(w)-1, growing with zeros when it does not fit.
  void SetQorVectorWithResize(int i, const QorVectorInt &w);

  // True when the vector is not empty and every element stands in the relation to k.
  bool operator==(int k) const;
  bool operator>(int k) const;
  bool operator>=(int k) const;
  bool operator<(int k) const;
  bool operator<=(int k) const;

  // Sums and extremes; positions are the first among equals, and an empty vector gives 0 and
  // leaves the positions alone.
  int SumOfElements() const;
  int Sum() const { return SumOfElements(); }
  int Max(int *im = nullptr) const;
  int Min(int *im = nullptr) const;
  int MaxAbs(int *im = nullptr) const;
  int MinAbs(int *im = nullptr) const;
  void MinMax(int *iMin, int *minValue, int *iMax, int *maxValue) const;
  void MinMaxMean(int *iMin, int *minValue, int *iMax, int *maxValue, double *mean) const;
  // The smallest element at a position not in the ascending list excluded; INT_MAX when every
  // position is excluded (then *im is not set).
  int MinExcluding(const QorVectorInt &excluded, int *im) const;

  // Positional insertion and deletion.
  void Append(int k);
  void Append(const QorVectorInt &w);
  int AppendIfAbsent(int k);
  void InsertElement(int i, int k);
  void InsertElements(int i, const QorVectorInt &w);
  int DeleteElement(int i);
  void DeleteElements(const QorVectorInt &positions);
  void DeleteFirstElements(int k);
  void DeleteLastElements(int k);
  void DeleteFirstAndLastElements(int k);
  void DeleteEvery(int k);
  int DeleteMin();
  int DeleteMax();
  void DeleteMinAndMax();
  void ShiftInFirst(int k);
  void ShiftInLast(int k);
  void Swap(int i, int j);

  void Save(const char *fileName) const;
  void Save(char marker, const char *fileName) const;

  void QorPrint() override;

  // Resamples to m elements through the piecewise linear interpolant of the elements at the
  // abscissas 1..n; the first and the last element are kept.
  void Stretch(int m);
  // Peels unusually large elements off from the largest (see the source); their positions and
  // values go to the two lists.
  int FindUpperOutliers(int *mean, int *sd, QorVectorInt *positions, QorVectorInt *values) const;

  // Searching an ordered vector. The direction of SearchSorted comes from the vector: ascending
  // when the last element is greater than the first.
  int SearchSorted(int k) const;
  int SearchSorted(int used, int k) const;
  int LocateInSorted(int k) const;
  int FindInSorted(int k) const;
  int FindInSorted(int used, int k) const;
  int FindElement(int k) const;
  int CheckSorted() const;

  // Insertion and removal that keep the order.
  int InsertSorted(int k);
  bool InsertSortedIfAbsent(int k);
  int DeleteValueInSorted(int k);
  int DeleteValuesInSorted(const QorVectorInt &list);
  int DeleteValuesInSorted(const QorVectorInt &list, QorVector *values);
  int DeleteValuesInSorted(int m, const QorVectorInt &list);

  // Ascending lists in the first `used` elements of a buffer with spare room at its end.
  int InsertSortedWithSpare(int used, int k);
  int InsertSortedWithSpareAlways(int used, int k);
  int AddToSortedWithSpare(QorVector *values, int used, int k, double x);
  int SubtractFromSortedWithSpare(QorVector *values, int used, int k, double x);
  int DeleteValueInSortedWithSpare(int used, int k);
  int DeleteValueInSortedWithSpare(int used, int k, QorVector *values);
  int DeleteValuesInSortedWithSpare(int used, const QorVectorInt &list);
  int DeleteValuesInSortedWithSpare(int used, const QorVectorInt &list, QorVector *values);

  // Merging ascending vectors.
  void MergeSorted(const QorVectorInt &w);
  void UnionSorted(const QorVectorInt &w);

  // Repeated values.
  int FindRepeated() const;
  int FindRepeatedNonZero() const;
  int FindRepeatedInSorted() const;
  int FindRepeatedNonZeroInSorted() const;
  void FindRepeatedPositions(QorVectorInt *positions) const;
  void DeleteRepeated();
  void DeleteRepeatedNonZero();
  void DeleteRepeatedInSorted();
  void DeleteRepeatedNonZeroInSorted();

  // Permutations.
  void CompletePermutation(int m);
  void MoveElementFromkToj(int k, int j);

 private:
  template <class Matrix>
  friend class QorRowTableStorage;
  template <class Vector>
  friend class QorVectorStorage;
  friend void ChangeDimensions(int n, QorVectorInt *v, char noZero);
  friend void MakeEmpty(QorVectorInt *v);
  friend void ExchangeStorage(QorVectorInt *a, QorVectorInt *b);
  friend void Load(QorVectorInt *v, const char *fileName);
  friend void Load(QorVectorInt *v, char marker, const char *fileName);

  void Initialize(int n);
  void InitializeFromList(int n, const int *values, int count);
  void InitializeFromFile(const char *fileName, bool binary);
  void LoadFile(const char *fileName, bool binary);
  bool IsView() const { return matrixViewFlag || subVectorFlag; }
  const int *FirstElement() const { return elements ? elements + 1 : nullptr; }
  void Release();
  bool ReplaceStorage(int n, const int *first);
  bool ResizeRefused(long long n) const;
  bool AssignElements(int n, const int *first);

  // Changing the contents: a block for the n new elements (a view refuses any n but its own),
  // filled by the caller from the old ones, then taken in. Both steps report their failures.
  bool NewContents(long long n, qor_vector_storage::QorBlock<int> *block) const;
  void TakeContents(qor_vector_storage::QorBlock<int> *block, int n);
  bool KeepElements(const std::function<bool(int position)> &keep);
  bool KeepRange(int first, int count);
  bool RemoveRange(int first, int count);
  bool InsertRange(int i, const int *values, int count);
  void PlaceWithResize(int i, const int *values, int count);

  int SpareUsed(int used) const;
  bool GrowSpare();
  int AddToSorted(QorVector *values, int used, int k, double x, bool subtract,
                  const char *operation);
  int DeleteValues(int m, const QorVectorInt &list, QorVector *values);
  void MergeWith(const QorVectorInt &w, bool once);
  bool NextOccurrences(qor_vector_storage::QorBlock<int> *next) const;
  int FirstRepeated(bool skipZeros) const;
  void DeleteRepeatedValues(bool keepZeros);

  int *elements = nullptr;
  int dimensions = 0;
  int objectNumber = 0;
  char temporaryFlag = 0;
  char matrixViewFlag = 0;
  char subVectorFlag = 0;
};

// A temporary holding elements i..i+n-1 of v.
QorVectorInt GetQorVector(int n, int i, const QorVectorInt &v);

// Same object, or same dimension and the same elements.
bool operator==(const QorVectorInt &a, const QorVectorInt &b);
bool operator!=(const QorVectorInt &a, const QorVectorInt &b);

// Sorted lists as free functions.
int SearchSorted(const QorVectorInt &v, int k);
// n(a) + n(b) less twice the elements of the shorter found in the other.
int CountDifferentElements(const QorVectorInt &a, const QorVectorInt &b);
// Walks two ascending vectors while the side that moves on stays within limit.
bool HaveCommonElement(const QorVectorInt &a, const QorVectorInt &b, int limit);
bool GetCommonElements(const QorVectorInt &a, const QorVectorInt &b, QorVectorInt *common,
                       int limit);
// Sparse lists (ascending positions with their values): ic, c = (ia, a) + (ib, b), and the
// difference; a position in both lists appears once. The results may be the arguments.
void SparseSum(const QorVectorInt &ia, const QorVector &a, const QorVectorInt &ib,
               const QorVector &b, QorVectorInt *ic, QorVector *c);
void SparseDifference(const QorVectorInt &ia, const QorVector &a, const QorVectorInt &ib,
                      const QorVector &b, QorVectorInt *ic, QorVector *c);

// Ascending heap sort of x[0..n-1]; the form with iS applies every exchange to iS too, so the
// places of equal elements are fixed. (The int forms of the array functions are templates
// only so that a null literal, which names no element type, still picks the double forms.)
template <class Int, std::enable_if_t<std::is_same_v<Int, int>, int> = 0>
void ArraySort(int n, Int *x) {
  QorHeapSort<int>(x, nullptr).Sort(n);
}
template <class Int, std::enable_if_t<std::is_same_v<Int, int>, int> = 0>
void ArraySort(int n, Int *x, int *iS) {
  QorHeapSort<int>(x, iS).Sort(n);
}
void Sort(QorVectorInt *v);
// iS[i] becomes the position that the i-th element held before the sort.
void Sort(QorVectorInt *v, QorVectorInt *iS);
// The position that held the i-th smallest element receives the i-th largest.
void ReverseRanking(QorVectorInt *v);

// Permutations; every order and permutation given is checked to hold valid indices.
void Reverse(QorVectorInt *v);
// new v[i] = old v[order[i]].
void Reorder(QorVectorInt *v, const QorVectorInt &order);
// new v[order[i]] = old v[i].
void SwappedReording(QorVectorInt *v, const QorVectorInt &order);
// The same on the dim(order) elements from position i.
void ReorderSubVector(int i, QorVectorInt *v, const QorVectorInt &order);
void SwappedSubVectorReordering(int i, QorVectorInt *v, const QorVectorInt &order);
// new p[old p[i]] = i.
void InvertPermutation(QorVectorInt *p);

// Extremes of x[0..n-1] with the 0-based position of the first among equals in *im (when not
// null); n < 1 gives 0 and leaves *im alone. The absolute forms return the absolute value.
int ArrayMax(int n, const int *x, int *im);
double ArrayMax(int n, const double *x, int *im);
int ArrayMin(int n, const int *x, int *im);
double ArrayMin(int n, const double *x, int *im);
namespace qor_int_arrays {
int MaxAbs(int n, const int *x, int *im);
int MinAbs(int n, const int *x, int *im);
}  // namespace qor_int_arrays
template <class Int, std::enable_if_t<std::is_same_v<Int, int>, int> = 0>
int ArrayMaxAbs(int n, const Int *x, int *im) {
  return qor_int_arrays::MaxAbs(n, x, im);
}
template <class Int, std::enable_if_t<std::is_same_v<Int, int>, int> = 0>
int ArrayMinAbs(int n, const Int *x, int *im) {
  return qor_int_arrays::MinAbs(n, x, im);
}

inline void ExchangeValues(int **a, int **b) {
  int *t = *a;
  *a = *b;
  *b = t;
}
inline void ExchangeValues(double **a, double **b) {
  double *t = *a;
  *a = *b;
  *b = t;
}
// The absolute value of the most negative int is itself, as two's complement gives it.
inline int Abs(int x) { return x < 0 ? static_cast<int>(0u - static_cast<unsigned>(x)) : x; }
inline double Abs(double x) { return std::fabs(x); }
inline int Smaller(int a, int b) { return a < b ? a : b; }
inline bool LessOrEqual(int a, int b) { return a <= b; }
inline bool LessOrEqual(double a, double b) { return a <= b; }
inline bool Greater(int a, int b) { return a > b; }
inline bool Greater(double a, double b) { return a > b; }

#endif
