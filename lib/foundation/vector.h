// QorVector: the vector of doubles, indexed 1 to n, on which the whole library stands.
#ifndef ORVANUM_FOUNDATION_VECTOR_H
#define ORVANUM_FOUNDATION_VECTOR_H

#include <cassert>
#include <type_traits>

#include "foundation/base_class.h"

class QorMatrix;
class QorVector;
class QorVectorInt;
namespace qor_vector_storage {
template <class T>
class QorBlock;
}

// Gives v the dimension n (new storage only when it differs; number and counters kept) and then
// sets every element to 0 unless noZero is non-zero. A view refuses a new dimension.
void ChangeDimensions(int n, QorVector *v, char noZero = 0);
// Releases the storage (a view only lets go of it); number and flags stay.
void MakeEmpty(QorVector *v);
// Exchanges storage and dimensions; numbers and flags stay with their objects.
void ExchangeStorage(QorVector *a, QorVector *b);
// Read the text and the binary file forms into v.
void Load(QorVector *v, const char *fileName);
void Load(QorVector *v, char marker, const char *fileName);

class QorVector : public QorBaseClass, public QorObjectNumbering<QorVector> {
 public:
  QorVector();
  explicit QorVector(int n);
  // n elements, not cleared: the result of an operation that fills it (callers pass '*').
  QorVector(char marker, int n);
  // n elements from the values in order; values beyond n are ignored.
  template <class... Values,
            std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)),
                             int> = 0>
  QorVector(int n, Values... values) {
    const double list[] = {static_cast<double>(values)...};
    InitializeFromList(n, list, static_cast<int>(sizeof...(Values)));
  }
  QorVector(int n, const double *values);
  QorVector(int n, const QorVector &v);
  QorVector(int n, int i, const QorVector &v);
  explicit QorVector(const char *fileName);
  QorVector(char marker, const char *fileName);
  QorVector(const QorVector &v);
  // Takes the storage over; the number too when v is a marked temporary.
  QorVector(QorVector &&v) noexcept;
  ~QorVector();

  int Size() const { return dimensions; }
  int GetObjectNumber() const { return objectNumber; }
  // Marks the value an operation returns, so that the receiving object takes its number.
  void MarkTemporary() { temporaryFlag = 1; }

  // Unchecked access for inner loops.
  double &operator[](int i) {
    assert(i >= 1 && i <= dimensions);
    return elements[i];
  }
  double operator[](int i) const {
    assert(i >= 1 && i <= dimensions);
    return elements[i];
  }
  // Elements 1..n are at [1..n]; null when empty.
  double *Elements() { return elements; }
  const double *Elements() const { return elements; }
  // The address of element 1; null when empty.
  double *FirstElementAddress() { return elements ? elements + 1 : nullptr; }
  const double *FirstElementAddress() const { return elements ? elements + 1 : nullptr; }

  // Checked access.
  double GetValue(int i) const;
  double &operator()(int i);
  double operator()(int i) const;
  void SetValue(int i, double x);
  void SetQorVector(int i, const QorVector &v);
  void GetQorVector(int n, int i, const QorVector &v);
  void SetZeroFromTo(int i, int j);

  // This vector becomes elements i..i+n-1 of v, sharing v's storage.
  void UseSubVectorAsVector(int n, int i, QorVector &v);

  QorVector &operator=(const QorVector &v);
  QorVector &operator=(QorVector &&v) noexcept;
  QorVector &operator=(double x);
  // The elements of A in row order.
  QorVector &operator=(const QorMatrix &A);
  void SetFromArray(int n, const double *values);
  void AssignWithoutShrinking(const QorVector &v);
  void InitializeFrom(int n, const QorVector &v);
  void InitializeFrom(int n, int i, const QorVector &v);

  // Arithmetic in place; a vector added to or taken from itself is doubled or cleared.
  QorVector &operator+=(const QorVector &v);
  QorVector &operator-=(const QorVector &v);
  QorVector &operator*=(double c);
  QorVector &operator/=(double c);
  QorVector operator-() const;

  bool operator==(double x) const;
  bool operator>(double x) const;
  bool operator>=(double x) const;
  bool operator<(double x) const;
  bool operator<=(double x) const;

  void Save(const char *fileName) const;
  void Save(char marker, const char *fileName) const;

  void QorPrint() override;

  // Operations beyond storage and arithmetic (vector_operations.cpp).

  // Extremes, norms and sums. Positions are 1-based, the first among equals; an empty vector
  // gives 0 and leaves the positions alone (MinMax and MinMaxMean set every output to 0). Sums
  // run in index order.
  double Max(int *im = nullptr) const;
  double Min(int *im = nullptr) const;
  double MaxAbs(int *im = nullptr) const;
  double MinAbs(int *im = nullptr) const;
  double NormInfinity() const;
  double Norm1() const;
  double SumAbs() const;
  double MeanAbs() const;
  double Norm2() const;
  double SumElements() const;
  // One pass: an element below the minimum replaces it, only otherwise is it tried against
  // the maximum.
  void MinMax(int *iMin, double *min, int *iMax, double *max) const;
  void MinMaxMean(int *iMin, double *min, int *iMax, double *max, double *mean) const;

  // Elements 1..n-1 times 1 / v[n], then v[n] = 1.
  void DivideByLast();
  // a, a + h, a + 2h, ... accumulated, and b last; h = (b - a) / (n - 1).
  void SetEquallySpaced(double a, double b);

  // Sorted vectors: ascending when v[1] < v[n], otherwise descending. SearchSorted gives the
  // number of leading elements before x (below it when ascending, above it when descending).
  int SearchSorted(double x) const;
  // The same over the first min(k, n) elements.
  int SearchSorted(int k, double x) const;
  // x goes after the elements before it and before its equals; returns its position.
  int InsertSorted(double x);
  // The first `used` elements (taken within 0..n) are a sorted list in a larger buffer, which
  // grows by 10 zeros when full; x is inserted, the last element of the buffer dropped.
  int InsertSortedWithSpare(int used, double x);
  // Both ascending: this becomes their merge; at equal values w's element comes first.
  void MergeSorted(const QorVector &w);

  // Growing and shrinking; the object keeps its number. A view refuses a new dimension.
  void Append(double x);
  void Append(const QorVector &w);
  // i < 1 is taken as 1; beyond the end the vector grows to i elements with zeros.
  void InsertElement(int i, double x);
  // w before element i (i < 1 taken as 1), or after the last.
  void InsertElements(int i, const QorVector &w);
  // Elements i.. = w, growing with zeros when w does not fit.
  void SetQorVectorWithResize(int i, const QorVector &w);
  // The removed value; a position outside the vector removes nothing and gives 0.
  double DeleteElement(int i);
  double DeleteMax();
  double DeleteMin();
  void DeleteFirstElements(int k);
  void DeleteLastElements(int k);
  void DeleteFirstAndLastElements(int k);
  // Removes positions k, 2k, 3k, ...; k < 1 removes nothing.
  void DeleteEveryKth(int k);
  // Removes the listed positions of the vector as it was; they must all differ.
  void DeleteElements(QorVectorInt list);
  void InsertFirstDropLast(double x);
  void InsertLastDropFirst(double x);

  // Element k moves to place j, the elements between shifting toward k's old place.
  void MoveElementFromkToj(int k, int j);
  // An index outside the vector makes it do nothing.
  void SwapElements(int i, int j);

  // Resampling through QorCubicLocal. To m elements, the old ones taken at abscissas 1..n
  // (blend factor 0.5); first and last kept.
  void Stretch(int m);
  // This holds the ordinates at xOld; it becomes the values at xNew, whose ends must equal
  // those of xOld.
  void Stretch(const QorVector &xOld, const QorVector &xNew, double blend);

  // 1 non-decreasing (also n <= 1), 2 non-increasing, 0 neither.
  int CheckMonotonicity() const;

 private:
  friend void Stretch(const QorVector &xOld, const QorVector &yOld, const QorVector &xNew,
                      QorVector *yNew, double blend);

  // New contents: a block for the n new elements (a view refuses any n but its own), filled
  // from the old ones, then taken in. Both steps report their failures.
  bool NewContents(long long n, qor_vector_storage::QorBlock<double> *block) const;
  void TakeContents(qor_vector_storage::QorBlock<double> *block, int n);
  template <class Keep>
  bool KeepElements(Keep keep);
  bool RemoveRange(int first, int count);
  bool InsertRange(int i, const double *values, int count);
  bool PlaceWithResize(int i, const double *values, int count);
  bool GrowWithZeros(int count);
  void ResampleAt(const QorVector &xOld, const QorVector &yOld, const QorVector &xNew,
                  double blend);

 private:
  friend class QorMatrix;
  template <class Vector>
  friend class QorVectorStorage;
  friend void ChangeDimensions(int n, QorVector *v, char noZero);
  friend void MakeEmpty(QorVector *v);
  friend void ExchangeStorage(QorVector *a, QorVector *b);
  friend void Load(QorVector *v, const char *fileName);
  friend void Load(QorVector *v, char marker, const char *fileName);

  void Initialize(int n);
  void InitializeFromList(int n, const double *values, int count);
  void InitializeFromFile(const char *fileName, bool binary);
  void LoadFile(const char *fileName, bool binary);
  void Reinitialize(int n, const double *first);
  bool IsView() const { return matrixViewFlag || subVectorFlag; }
  void Release();
  bool ReplaceStorage(int n, const double *first);
  bool ResizeRefused(int n) const;
  bool AssignElements(int n, const double *first);

  double *elements = nullptr;
  int dimensions = 0;
  int objectNumber = 0;
  char temporaryFlag = 0;
  char matrixViewFlag = 0;
  char subVectorFlag = 0;
};

// A temporary holding elements i..i+n-1 of v.
QorVector GetQorVector(int n, int i, const QorVector &v);

// Same object, or same dimension and the same bits in every element.
bool operator==(const QorVector &x, const QorVector &y);
bool operator!=(const QorVector &x, const QorVector &y);

// Arithmetic. Inputs come first and the result pointer last; a two-argument form overwrites its
// pointer argument. A result that is also an input (equal object numbers) gets the value it
// would get as a distinct object; any other result is re-sized to the result's dimension and
// keeps its number. A view that overlaps an input at a shift is not recognised.
void Sum(const QorVector &x, QorVector *y);
void Sum(QorVector *x, const QorVector &y);
void Sum(const QorVector &x, const QorVector &y, QorVector *z);
void Difference(QorVector *x, const QorVector &y);
// y = x - y.
void Difference(const QorVector &x, QorVector *y);
void Difference(const QorVector &x, const QorVector &y, QorVector *z);
void Negation(QorVector *x);
void Negation(const QorVector &x, QorVector *y);
void Product(double c, QorVector *x);
void Product(double c, const QorVector &x, QorVector *y);
void Division(QorVector *x, double c);
void Division(const QorVector &x, double c, QorVector *y);
// z[i] = x[i] y[i].
void ElementByElementProduct(const QorVector &x, const QorVector &y, QorVector *z);

// The scalar product x^T y.
void TProduct(const QorVector &x, const QorVector &y, double *result);
double TProduct(const QorVector &x, const QorVector &y);
double Dot(const QorVector &x, const QorVector &y);

QorVector operator+(const QorVector &x, const QorVector &y);
QorVector operator-(const QorVector &x, const QorVector &y);
QorVector operator*(double c, const QorVector &x);
QorVector operator/(const QorVector &x, double c);
// The elements of a followed by those of b.
QorVector Concatenate(const QorVector &a, const QorVector &b);

// Operations beyond storage and arithmetic (vector_operations.cpp).

// |Max - Min|.
double Range(const QorVector &v);
// Divides by the Euclidean norm when it is not 0; returns the norm.
double Normalize(QorVector *v);
// Subtracts the mean when it is not 0; returns the mean.
double SubtractMean(QorVector *v);
// Subtracts the mean, then normalizes; returns the norm.
double CenterAndNormalize(QorVector *v);
void CenterAndNormalize(QorVector *v, double *mean, double *norm);

int SearchSorted(const QorVector &v, double x);
// Ascending, by the library's heap sort; iS (re-sized to n) gets each sorted place's former
// position.
void Sort(QorVector *v);
void Sort(QorVector *v, QorVectorInt *iS);
// The position that held the k-th smallest element receives the k-th largest.
void ReverseRanking(QorVector *v);

// Reordering by a permutation; every order given is checked to hold valid indices.
// new v[i] = old v[order[i]].
void Reorder(QorVector *v, const QorVectorInt &order);
// new v[order[i]] = old v[i].
void SwappedReording(QorVector *v, const QorVectorInt &order);
// The same on the dim(order) elements from position i0.
void ReorderSubVector(int i0, QorVector *v, const QorVectorInt &order);
void SwappedSubVectorReordering(int i0, QorVector *v, const QorVectorInt &order);
void Reverse(QorVector *v);

// yNew = the values at xNew of the local cubic through (xOld, yOld).
void Stretch(const QorVector &xOld, const QorVector &yOld, const QorVector &xNew,
             QorVector *yNew, double blend);

// Element-wise functions. The argument is the result's storage: a temporary hands it over.
QorVector Sin(QorVector x);
QorVector Cos(QorVector x);
QorVector Tan(QorVector x);
QorVector Asin(QorVector x);
QorVector Acos(QorVector x);
QorVector Atan(QorVector x);
QorVector Sinh(QorVector x);
QorVector Cosh(QorVector x);
QorVector Tanh(QorVector x);
QorVector Sqrt(QorVector x);
QorVector Exp(QorVector x);
QorVector Log(QorVector x);
QorVector Log10(QorVector x);
// QorPowInt of each element.
QorVector Pow(QorVector x, int k);

#endif
