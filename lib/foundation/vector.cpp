#include "foundation/vector.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "foundation/file_input.h"
#include "matrix/matrix.h"

namespace {

const char *const classText = "QorVector class\n";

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

// Storage for elements 1..n (n >= 1), not cleared; null after a report.
double *NewStorage(int n) {
  size_t count = static_cast<size_t>(n) + 1;
  double *storage = nullptr;
  if (count <= SIZE_MAX / sizeof(double))
    storage = static_cast<double *>(std::malloc(count * sizeof(double)));
  if (storage == nullptr)
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, "Initialize");
  return storage;
}

void CopyValues(double *target, const double *source, int n) {
  if (n > 0) std::memmove(target, source, static_cast<size_t>(n) * sizeof(double));
}

// A failed checked access gets a harmless element of its own thread.
double &Scratch() {
  thread_local double scratch;
  scratch = 0.0;
  return scratch;
}

// What a file reader produced: storage of elements 1..dimension, owned until handed on.
struct FileContent {
  double *storage = nullptr;
  int dimension = 0;
};

// `noRoom` has been reported already; `failed` is the caller's file error.
enum class ReadStatus { ok, failed, noRoom };

ReadStatus AllocateContent(int n, FileContent *content) {
  content->dimension = n;
  if (n == 0) return ReadStatus::ok;
  content->storage = NewStorage(n);
  return content->storage ? ReadStatus::ok : ReadStatus::noRoom;
}

ReadStatus Discard(FileContent *content) {
  std::free(content->storage);
  *content = FileContent();
  return ReadStatus::failed;
}

// Each element of the text form takes at least a separator and a digit.
ReadStatus ReadText(FILE *file, FileContent *content) {
  long size = QorFileSize(file);
  int n;
  if (size < 0 || !QorReadTextInt(file, &n) || n < 0 || n > size / 2)
    return ReadStatus::failed;
  ReadStatus status = AllocateContent(n, content);
  if (status != ReadStatus::ok) return status;
  for (int i = 1; i <= n; i++)
    if (std::fscanf(file, "%lG", &content->storage[i]) != 1) return Discard(content);
  return ReadStatus::ok;
}

ReadStatus ReadBinary(FILE *file, FileContent *content) {
  long size = QorFileSize(file);
  int32_t n;
  if (size < 4 || std::fread(&n, sizeof n, 1, file) != 1 || n < 0 ||
      (size - 4) / static_cast<long>(sizeof(double)) < n)
    return ReadStatus::failed;
  ReadStatus status = AllocateContent(n, content);
  if (status != ReadStatus::ok || n == 0) return status;
  if (std::fread(content->storage + 1, sizeof(double), n, file) != static_cast<size_t>(n))
    return Discard(content);
  return ReadStatus::ok;
}

ReadStatus ReadVectorFile(const char *fileName, bool binary, FileContent *content) {
  FILE *file = std::fopen(fileName, binary ? "rb" : "r");
  if (file == nullptr) return ReadStatus::failed;
  ReadStatus status = binary ? ReadBinary(file, content) : ReadText(file, content);
  std::fclose(file);
  return status;
}

bool WriteText(FILE *file, const double *elements, int n) {
  if (std::fprintf(file, " %d\n", n) < 0) return false;
  for (int i = 1; i <= n; i++)
    if (std::fprintf(file, " %.15le", elements[i]) < 0) return false;
  return true;
}

// The dimension as a 4-byte int, then the elements as 8-byte doubles, both little-endian as
// the platform stores them.
bool WriteBinary(FILE *file, const double *elements, int n) {
  int32_t dimension = n;
  if (std::fwrite(&dimension, sizeof dimension, 1, file) != 1) return false;
  return n == 0 || std::fwrite(elements + 1, sizeof(double), n, file) == static_cast<size_t>(n);
}

void SaveFile(const char *fileName, bool binary, const double *elements, int n) {
  FILE *file = std::fopen(fileName, binary ? "wb" : "w");
  bool written = file && (binary ? WriteBinary(file, elements, n) : WriteText(file, elements, n));
  if (file && std::fclose(file) != 0) written = false;
  if (!written) ReportFile(fileName, qorKindFunction, "Save");
}

}  // namespace

// Construction

void QorVector::Initialize(int n) {
  temporaryFlag = matrixViewFlag = subVectorFlag = 0;
  objectNumber = NewObjectNumber();
  elements = nullptr;
  dimensions = 0;
  if (n > 0) ReplaceStorage(n, nullptr);
}

QorVector::QorVector() { Initialize(0); }

QorVector::QorVector(int n) {
  Initialize(n);
  SetZeroFromTo(1, dimensions);
}

QorVector::QorVector(char, int n) { Initialize(n); }

void QorVector::InitializeFromList(int n, const double *values, int count) {
  if (n > count) {
    Initialize(0);
    ReportDimension(qorKindConstructor, "QorVector");
    return;
  }
  Initialize(n);
  if (dimensions > 0) CopyValues(elements + 1, values, dimensions);
}

QorVector::QorVector(int n, const double *values) {
  Initialize(n);
  if (dimensions > 0) CopyValues(elements + 1, values, dimensions);
}

QorVector::QorVector(int n, const QorVector &v) {
  if (n > v.dimensions) {
    Initialize(0);
    ReportDimension(qorKindFunction, "Constructor from QorVector");
    return;
  }
  Initialize(n);
  if (dimensions > 0) CopyValues(elements + 1, v.elements + 1, dimensions);
}

QorVector::QorVector(int n, int i, const QorVector &v) {
  if (i < 1 || (n > 0 && !StretchFits(n, i, v.dimensions))) {
    Initialize(0);
    ReportDimension(qorKindFunction, "Constructor from QorVector");
    return;
  }
  Initialize(n);
  if (dimensions > 0) CopyValues(elements + 1, v.elements + i, dimensions);
}

void QorVector::InitializeFromFile(const char *fileName, bool binary) {
  Initialize(0);
  FileContent content;
  if (ReadVectorFile(fileName, binary, &content) == ReadStatus::failed)
    ReportFile(fileName, qorKindConstructor, "FILE");
  elements = content.storage;
  dimensions = content.dimension;
}

QorVector::QorVector(const char *fileName) { InitializeFromFile(fileName, false); }

QorVector::QorVector(char, const char *fileName) { InitializeFromFile(fileName, true); }

QorVector::QorVector(const QorVector &v) : QorBaseClass(v) {
  Initialize(v.dimensions);
  if (dimensions > 0) CopyValues(elements + 1, v.elements + 1, dimensions);
}

// A view's storage is not its own to hand on: it is copied.
QorVector::QorVector(QorVector &&v) noexcept : QorBaseClass(v) {
  if (v.IsView()) {
    Initialize(v.dimensions);
    if (dimensions > 0) CopyValues(elements + 1, v.elements + 1, dimensions);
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

QorVector::~QorVector() {
  Release();
  CountDestroyedObject();
}

// Storage

void QorVector::Release() {
  if (!IsView()) std::free(elements);
  elements = nullptr;
  dimensions = 0;
}

// New storage for n elements, filled from `first` when given, then the old storage released;
// so `first` may point into the old storage. A failure leaves the vector empty.
bool QorVector::ReplaceStorage(int n, const double *first) {
  double *storage = n > 0 ? NewStorage(n) : nullptr;
  if (n > 0 && storage == nullptr) {
    Release();
    return false;
  }
  if (storage != nullptr && first != nullptr) CopyValues(storage + 1, first, n);
  Release();
  elements = storage;
  dimensions = std::max(n, 0);
  return true;
}

bool QorVector::ResizeRefused(int n) const {
  if (n == dimensions || !IsView()) return false;
  if (matrixViewFlag)
    QorFatalError("You can not change the dimensions\nwhen you are using a matrix as a vector");
  else
    QorFatalError("You can not change the dimensions\nwhen you are using a subvector as a vector");
  return true;
}

// This vector becomes a copy of the n values at `first` (which may overlap its storage).
bool QorVector::AssignElements(int n, const double *first) {
  n = std::max(n, 0);
  if (n == dimensions) {
    if (n > 0) CopyValues(elements + 1, first, n);
    return true;
  }
  return !ResizeRefused(n) && ReplaceStorage(n, first);
}

// A new number for an object that is already counted alive.
void QorVector::Reinitialize(int n, const double *first) {
  ReplaceStorage(n, first);
  temporaryFlag = matrixViewFlag = subVectorFlag = 0;
  objectNumber = createdObjects.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Access

double QorVector::GetValue(int i) const {
  if (i < 1 || i > dimensions) {
    ReportIndex(qorKindFunction, "GetValue");
    return 0.0;
  }
  return elements[i];
}

double &QorVector::operator()(int i) {
  if (i < 1 || i > dimensions) {
    ReportIndex(qorKindOperator, "()");
    return Scratch();
  }
  return elements[i];
}

double QorVector::operator()(int i) const {
  if (i < 1 || i > dimensions) {
    ReportIndex(qorKindOperator, "()");
    return 0.0;
  }
  return elements[i];
}

void QorVector::SetValue(int i, double x) {
  if (i < 1 || i > dimensions) {
    ReportIndex(qorKindFunction, "SetValue");
    return;
  }
  elements[i] = x;
}

void QorVector::SetQorVector(int i, const QorVector &v) {
  if (i < 1 || i > dimensions || v.dimensions > dimensions - i + 1) {
    ReportDimension(qorKindFunction, "SetQorVector");
    return;
  }
  CopyValues(elements + i, v.FirstElementAddress(), v.dimensions);
}

void QorVector::GetQorVector(int n, int i, const QorVector &v) {
  if (!StretchFits(n, i, v.dimensions)) {
    ReportDimension(qorKindFunction, "GetQorVector");
    return;
  }
  AssignElements(n, v.elements + i);
}

QorVector GetQorVector(int n, int i, const QorVector &v) {
  QorVector result('*', 0);
  result.GetQorVector(n, i, v);
  result.MarkTemporary();
  return result;
}

void QorVector::SetZeroFromTo(int i, int j) {
  i = std::max(i, 1);
  j = std::min(j, dimensions);
  if (i <= j) std::fill(elements + i, elements + j + 1, 0.0);
}

// Views

// The storage this vector owned is released first, unless v looks into it.
void QorVector::UseSubVectorAsVector(int n, int i, QorVector &v) {
  std::less_equal<const double *> notAfter;
  bool intoOwnStorage = !IsView() && elements != nullptr && notAfter(elements, v.elements) &&
                        notAfter(v.elements, elements + dimensions);
  if (!StretchFits(n, i, v.dimensions) || intoOwnStorage) {
    ReportDimension(qorKindFunction, "UseSubVectorAsVector");
    return;
  }
  double *stretch = v.elements + i - 1;
  Release();
  elements = stretch;
  dimensions = n;
  matrixViewFlag = 0;
  subVectorFlag = 1;
}

// Assignment and re-sizing

QorVector &QorVector::operator=(const QorVector &v) {
  if (this != &v) AssignElements(v.dimensions, v.FirstElementAddress());
  return *this;
}

QorVector &QorVector::operator=(QorVector &&v) noexcept {
  if (this == &v) return *this;
  if (IsView() || v.IsView()) return *this = static_cast<const QorVector &>(v);
  Release();
  elements = v.elements;
  dimensions = v.dimensions;
  v.elements = nullptr;
  v.dimensions = 0;
  return *this;
}

QorVector &QorVector::operator=(const QorMatrix &A) {
  AssignElements(A.Rows() * A.Columns(), A.FirstElementAddress());
  return *this;
}

QorVector &QorVector::operator=(double x) {
  if (dimensions > 0) std::fill(elements + 1, elements + dimensions + 1, x);
  return *this;
}

void QorVector::SetFromArray(int n, const double *values) { AssignElements(n, values); }

void QorVector::AssignWithoutShrinking(const QorVector &v) {
  if (v.dimensions > dimensions)
    *this = v;
  else if (v.dimensions > 0 && this != &v)
    CopyValues(elements + 1, v.elements + 1, v.dimensions);
}

void QorVector::InitializeFrom(int n, const QorVector &v) {
  if (n > v.dimensions) {
    ReportDimension(qorKindFunction, "Constructor from QorVector");
    return;
  }
  Reinitialize(n, v.FirstElementAddress());
}

void QorVector::InitializeFrom(int n, int i, const QorVector &v) {
  if (i < 1 || i > v.dimensions || n > v.dimensions - i + 1) {
    ReportDimension(qorKindFunction, "Constructor from QorVector");
    return;
  }
  Reinitialize(n, v.elements + i);
}

void ChangeDimensions(int n, QorVector *v, char noZero) {
  n = std::max(n, 0);
  if (n != v->dimensions && (v->ResizeRefused(n) || !v->ReplaceStorage(n, nullptr))) return;
  if (!noZero) v->SetZeroFromTo(1, n);
}

void MakeEmpty(QorVector *v) { v->Release(); }

// A view never hands on storage it does not own: with equal dimensions the values are
// exchanged in place instead.
void ExchangeStorage(QorVector *a, QorVector *b) {
  if (a == b) return;
  if (a->IsView() || b->IsView()) {
    QorVector *view = a->IsView() ? a : b;
    QorVector *other = view == a ? b : a;
    if (view->ResizeRefused(other->dimensions)) return;
    for (int i = 1; i <= a->dimensions; i++) ExchangeValues(&a->elements[i], &b->elements[i]);
    return;
  }
  std::swap(a->elements, b->elements);
  std::swap(a->dimensions, b->dimensions);
}

// Comparisons

bool operator==(const QorVector &x, const QorVector &y) {
  if (x.GetObjectNumber() == y.GetObjectNumber()) return true;
  if (x.Size() != y.Size()) return false;
  return x.Size() == 0 || std::memcmp(x.Elements() + 1, y.Elements() + 1,
                                      static_cast<size_t>(x.Size()) * sizeof(double)) == 0;
}

bool operator!=(const QorVector &x, const QorVector &y) { return !(x == y); }

template <class Test>
bool QorVector::AllElements(Test test) const {
  return dimensions > 0 && std::all_of(elements + 1, elements + dimensions + 1, test);
}

bool QorVector::operator==(double x) const {
  return AllElements([x](double e) { return e == x; });
}

bool QorVector::operator>(double x) const {
  return AllElements([x](double e) { return e > x; });
}

bool QorVector::operator>=(double x) const {
  return AllElements([x](double e) { return e >= x; });
}

bool QorVector::operator<(double x) const {
  return AllElements([x](double e) { return e < x; });
}

bool QorVector::operator<=(double x) const {
  return AllElements([x](double e) { return e <= x; });
}

// Files

void QorVector::Save(const char *fileName) const {
  SaveFile(fileName, false, elements, dimensions);
}

void QorVector::Save(char, const char *fileName) const {
  SaveFile(fileName, true, elements, dimensions);
}

// On any failure the vector is left as it was.
void QorVector::LoadFile(const char *fileName, bool binary) {
  FileContent content;
  ReadStatus status = ReadVectorFile(fileName, binary, &content);
  if (status == ReadStatus::failed) ReportFile(fileName, qorKindFunction, "Load");
  if (status != ReadStatus::ok || ResizeRefused(content.dimension)) {
    std::free(content.storage);
    return;
  }
  if (IsView()) {
    if (dimensions > 0) CopyValues(elements + 1, content.storage + 1, dimensions);
    std::free(content.storage);
    return;
  }
  Release();
  elements = content.storage;
  dimensions = content.dimension;
}

void Load(QorVector *v, const char *fileName) { v->LoadFile(fileName, false); }

void Load(QorVector *v, char, const char *fileName) { v->LoadFile(fileName, true); }

// Print-out

void QorVector::QorPrint() {
  QorPrintMessage("\nQorVector No.%d", objectNumber);
  QorPrintMessage("\nSize %d\n", dimensions);
  for (int i = 1; i <= dimensions; i++) QorPrintMessage("%5d     %22.14le\n", i, elements[i]);
}
