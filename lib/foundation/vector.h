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

// y = A x, rows of A in parallel where the program has threads; x = A x.
void Product(const QorMatrix &A, const QorVector &x, QorVector *y);
void Product(const QorMatrix &A, QorVector *x);
// y = A^T x, skipping the rows with x[i] == 0; x = A^T x.
void TProduct(const QorMatrix &A, const QorVector &x, QorVector *y);
void TProduct(const QorMatrix &A, QorVector *x);

// x solves A x = b (A^T x = b): a Gauss factorization of a copy of A, factored in place; A is
// unchanged. The two-argument forms overwrite bx with the solution.
void Solve(const QorMatrix &A, const QorVector &b, QorVector *x);
void Solve(const QorMatrix &A, QorVector *bx);
void TransposeSolve(const QorMatrix &A, const QorVector &b, QorVector *x);
void TransposeSolve(const QorMatrix &A, QorVector *bx);

// The scalar product x^T y.
void TProduct(const QorVector &x, const QorVector &y, double *result);
double TProduct(const QorVector &x, const QorVector &y);
double Dot(const QorVector &x, const QorVector &y);
// A = x y^T, A re-sized to dim(x) x dim(y).
void ProductT(const QorVector &x, const QorVector &y, QorMatrix *A);

QorVector operator+(const QorVector &x, const QorVector &y);
QorVector operator-(const QorVector &x, const QorVector &y);
QorVector operator*(double c, const QorVector &x);
QorVector operator/(const QorVector &x, double c);
QorVector operator*(const QorMatrix &A, const QorVector &x);
QorVector TProduct(const QorMatrix &A, const QorVector &x);
QorMatrix ProductT(const QorVector &x, const QorVector &y);
// The elements of a followed by those of b.
QorVector Concatenate(const QorVector &a, const QorVector &b);

#endif
