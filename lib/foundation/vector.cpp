/*
 * Every QorVector member here forwards to one shared storage helper, which allocates, copies,
 * checks indices and dimensions, and reports failures. Elements are kept 1-based, so element k
 * sits at elements[k] for k in 1..dimensions. The constructors take one of three paths: plain
 * initialization, initialization from values or another vector, or a refused initialization when
 * the sizes do not fit. Views created by UseSubVectorAsVector share another vector's storage and
 * are marked by flags.
 */
#include "foundation/vector.h"

#include <functional>

#include "foundation/vector_storage.h"

using qor_vector_storage::CopyElements;
using qor_vector_storage::StretchFits;

namespace {

// The single constant helper used by every QorVector, built with the class's label text.
constexpr QorVectorStorage<QorVector> storage("QorVector class\n");

}  // namespace

// Construction

void QorVector::Initialize(int n) { storage.Initialize(this, n); }

QorVector::QorVector() { Initialize(0); }

QorVector::QorVector(int n) {
  // Unlike the (char, int) form, this constructor clears elements 1..n after allocating them.
  Initialize(n);
  SetZeroFromTo(1, dimensions);
}

QorVector::QorVector(char, int n) { Initialize(n); }

void QorVector::InitializeFromList(int n, const double *values, int count) {
  // Fewer values than n is refused, not padded; extra values are ignored. For example,
  // QorVector(3, 1.0, 2.0) is refused, while QorVector(2, 1, 2, 3) holds 1 and 2.
  if (n > count)
    storage.InitializeRefused(this, qorKindConstructor, "QorVector");
  else
    storage.InitializeWith(this, n, values);
}

QorVector::QorVector(int n, const double *values) { storage.InitializeWith(this, n, values); }

QorVector::QorVector(int n, const QorVector &v) {
  if (n > v.dimensions)
    storage.InitializeRefused(this, qorKindFunction, "Constructor from QorVector");
  else
    storage.InitializeWith(this, n, v, 1);
}

QorVector::QorVector(int n, int i, const QorVector &v) {
  // The start i must be at least 1, and for n > 0 the stretch i..i+n-1 must lie inside v; with v
  // of 5 elements, n = 3 and i = 3 covers 3..5 and fits.
  if (i < 1 || (n > 0 && !StretchFits(n, i, v.dimensions)))
    storage.InitializeRefused(this, qorKindFunction, "Constructor from QorVector");
  else
    storage.InitializeWith(this, n, v, i);
}

void QorVector::InitializeFromFile(const char *fileName, bool binary) {
  storage.InitializeFromFile(this, fileName, binary);
}

QorVector::QorVector(const char *fileName) { InitializeFromFile(fileName, false); }

QorVector::QorVector(char, const char *fileName) { InitializeFromFile(fileName, true); }

QorVector::QorVector(const QorVector &v) : QorBaseClass(v) {
  storage.InitializeWith(this, v.dimensions, v, 1);
}

// The base part is built from v as an lvalue; only the storage is taken over by InitializeByMove.
QorVector::QorVector(QorVector &&v) noexcept : QorBaseClass(v) {
  storage.InitializeByMove(this, &v);
}

QorVector::~QorVector() {
  // The storage is let go before the object is counted as destroyed.
  Release();
  CountDestroyedObject();
}

// Storage

void QorVector::Release() { storage.Release(this); }

bool QorVector::ReplaceStorage(int n, const double *first) {
  return storage.ReplaceStorage(this, n, first);
}

bool QorVector::ResizeRefused(int n) const { return storage.ResizeRefused(*this, n); }

bool QorVector::AssignElements(int n, const double *first) {
  return storage.AssignElements(this, n, first);
}

// A new number for an object that is already counted alive.
void QorVector::Reinitialize(int n, const double *first) {
  ReplaceStorage(n, first);
  // Clearing the flags means the object is no longer treated as a view or as a temporary whose
  // number may be handed over.
  temporaryFlag = matrixViewFlag = subVectorFlag = 0;
  // fetch_add returns the count before the increment, so adding 1 gives this object the new
  // running count.
  objectNumber = createdObjects.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Access

double QorVector::GetValue(int i) const {
  return storage.Value(*this, i, qorKindFunction, "GetValue");
}

double &QorVector::operator()(int i) { return storage.Reference(this, i); }

double QorVector::operator()(int i) const { return storage.Value(*this, i, qorKindOperator, "()"); }

void QorVector::SetValue(int i, double x) {
  // An index outside 1..dimensions is reported and leaves every element unchanged.
  if (i < 1 || i > dimensions) {
    storage.ReportIndex(qorKindFunction, "SetValue");
    return;
  }
  elements[i] = x;
}

void QorVector::SetQorVector(int i, const QorVector &v) {
  // v must fit within positions i..i+v.dimensions-1; with 5 elements and i = 4, v may hold at most
  // 2.
  if (i < 1 || i > dimensions || v.dimensions > dimensions - i + 1) {
    storage.ReportDimension(qorKindFunction, "SetQorVector");
    return;
  }
  // elements + i is the address of element i because storage is 1-based.
  CopyElements(elements + i, v.FirstElementAddress(), v.dimensions);
}

void QorVector::GetQorVector(int n, int i, const QorVector &v) {
  storage.CopyStretch(this, n, i, v);
}

QorVector GetQorVector(int n, int i, const QorVector &v) { return storage.StretchOf(n, i, v); }

void QorVector::SetZeroFromTo(int i, int j) { storage.SetZero(this, i, j); }

// Views

void QorVector::UseSubVectorAsVector(int n, int i, QorVector &v) {
  storage.UseSubVector(this, n, i, v, "UseSubVectorAsVector");
}

// Assignment and re-sizing

QorVector &QorVector::operator=(const QorVector &v) {
  storage.Assign(this, v);
  return *this;
}

QorVector &QorVector::operator=(QorVector &&v) noexcept {
  storage.MoveAssign(this, &v);
  return *this;
}

QorVector &QorVector::operator=(double x) {
  storage.Fill(this, x);
  return *this;
}

void QorVector::SetFromArray(int n, const double *values) { AssignElements(n, values); }

void QorVector::AssignWithoutShrinking(const QorVector &v) { storage.CopyAtStart(this, v); }

void QorVector::InitializeFrom(int n, const QorVector &v) {
  // Only the first n elements of v are taken, and the object gets a fresh number.
  if (n > v.dimensions) {
    storage.ReportDimension(qorKindFunction, "Constructor from QorVector");
    return;
  }
  Reinitialize(n, v.FirstElementAddress());
}

void QorVector::InitializeFrom(int n, int i, const QorVector &v) {
  // With 6 elements in v and i = 5, n may be at most 2.
  if (i < 1 || i > v.dimensions || n > v.dimensions - i + 1) {
    storage.ReportDimension(qorKindFunction, "Constructor from QorVector");
    return;
  }
  Reinitialize(n, v.elements + i);
}

void ChangeDimensions(int n, QorVector *v, char noZero) { storage.ChangeDimensions(v, n, noZero); }

// Only the storage goes; the object number and flags are kept.
void MakeEmpty(QorVector *v) { v->Release(); }

void ExchangeStorage(QorVector *a, QorVector *b) { storage.ExchangeStorage(a, b); }

// Comparisons

bool operator==(const QorVector &x, const QorVector &y) { return storage.Equal(x, y); }

bool operator!=(const QorVector &x, const QorVector &y) { return !(x == y); }

bool QorVector::operator==(double x) const {
  return storage.AllElements(*this, x, std::equal_to<double>());
}

bool QorVector::operator>(double x) const {
  return storage.AllElements(*this, x, std::greater<double>());
}

bool QorVector::operator>=(double x) const {
  return storage.AllElements(*this, x, std::greater_equal<double>());
}

bool QorVector::operator<(double x) const {
  return storage.AllElements(*this, x, std::less<double>());
}

bool QorVector::operator<=(double x) const {
  return storage.AllElements(*this, x, std::less_equal<double>());
}

// Files

void QorVector::Save(const char *fileName) const { storage.Save(*this, fileName, false); }

void QorVector::Save(char, const char *fileName) const { storage.Save(*this, fileName, true); }

void QorVector::LoadFile(const char *fileName, bool binary) {
  storage.Load(this, fileName, binary);
}

void Load(QorVector *v, const char *fileName) { v->LoadFile(fileName, false); }

void Load(QorVector *v, char, const char *fileName) { v->LoadFile(fileName, true); }

// Print-out

void QorVector::QorPrint() {
  // Prints the object number and size, then one line per element with its 1-based index.
  QorPrintMessage("\nQorVector No.%d", objectNumber);
  QorPrintMessage("\nSize %d\n", dimensions);
  for (int i = 1; i <= dimensions; i++) QorPrintMessage("%5d     %22.14le\n", i, elements[i]);
}
