// QorVector: the vector of doubles, indexed 1 to n, on which the whole library stands.
#ifndef ORVANUM_FOUNDATION_VECTOR_H
#define ORVANUM_FOUNDATION_VECTOR_H

#include <cassert>
#include <type_traits>

#include "foundation/base_class.h"

class QorMatrix;
class QorVector;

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

  bool operator==(double x) const;
  bool operator>(double x) const;
  bool operator>=(double x) const;
  bool operator<(double x) const;
  bool operator<=(double x) const;

  void Save(const char *fileName) const;
  void Save(char marker, const char *fileName) const;

  void QorPrint() override;

 private:
  friend class QorMatrix;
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
  template <class Test>
  bool AllElements(Test test) const;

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

#endif
