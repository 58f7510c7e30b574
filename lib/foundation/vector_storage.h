// Storage blocks, file forms and the storage handling shared by the vector classes, over the
// element type: a block holds elements 1..n at indices 1..n (index 0 is kept cleared and carries
// no value), and the two file forms are the dimension followed by the elements, as text or as
// the machine stores them. Internal to the library.
#ifndef ORVANUM_FOUNDATION_VECTOR_STORAGE_H
#define ORVANUM_FOUNDATION_VECTOR_STORAGE_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <type_traits>

#include "foundation/file_input.h"
#include "foundation/messages.h"

namespace qor_vector_storage {

// A block for elements 1..n (n >= 1), not cleared beyond index 0; null after a report of
// "No room in heap" under the given operation's name. The size is refused before it overflows.
template <class T>
T *NewBlock(int n, const char *classText, const char *operation) {
  size_t count = static_cast<size_t>(n) + 1;
  T *block = nullptr;
  if (n >= 1 && count <= SIZE_MAX / sizeof(T))
    block = static_cast<T *>(std::malloc(count * sizeof(T)));
  if (block == nullptr)
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, operation);
  else
    block[0] = T();
  return block;
}

// A block owned until it is handed on, indexed like the vectors (elements 1..n).
template <class T>
class QorBlock {
 public:
  QorBlock() = default;
  QorBlock(const QorBlock &) = delete;
  QorBlock &operator=(const QorBlock &) = delete;
  ~QorBlock() { std::free(data_); }

  // Storage for n elements; n <= 0 needs none. False after a report ("No room in heap").
  bool Allocate(long long n, const char *classText, const char *operation) {
    std::free(data_);
    data_ = nullptr;
    if (n <= 0) return true;
    data_ = NewBlock<T>(n > INT_MAX ? 0 : static_cast<int>(n), classText, operation);
    return data_ != nullptr;
  }
  // The same with elements 0..n cleared.
  bool AllocateZeroed(long long n, const char *classText, const char *operation) {
    if (!Allocate(n, classText, operation)) return false;
    if (data_) std::memset(data_, 0, (static_cast<size_t>(n) + 1) * sizeof(T));
    return true;
  }
  T &operator[](int i) { return data_[i]; }
  // Where element i lies; null while there is no storage.
  T *From(int i) { return data_ ? data_ + i : nullptr; }
  T *Release() {
    T *data = data_;
    data_ = nullptr;
    return data;
  }

 private:
  T *data_ = nullptr;
};

// True when elements i..i+n-1 exist in a vector of the given size (n >= 1).
inline bool StretchFits(int n, int i, int size) { return n >= 1 && i >= 1 && n <= size - i + 1; }

// n elements from source to target; the two may overlap.
template <class T>
void CopyElements(T *target, const T *source, int n) {
  if (n > 0) std::memmove(target, source, static_cast<size_t>(n) * sizeof(T));
}

// What a file reader produced: a block of elements 1..dimension, owned until handed on.
template <class T>
struct FileContent {
  T *storage = nullptr;
  int dimension = 0;
};

// `noRoom` has been reported already; `failed` is the caller's file error.
enum class ReadStatus { ok, failed, noRoom };

inline bool ReadTextElement(FILE *file, int *value) { return QorReadTextInt(file, value); }

inline bool ReadTextElement(FILE *file, double *value) { return QorReadTextDouble(file, value); }

inline bool WriteTextElement(FILE *file, int value) {
  return std::fprintf(file, " %d", value) >= 0;
}

inline bool WriteTextElement(FILE *file, double value) {
  return std::fprintf(file, " %.15le", value) >= 0;
}

template <class T>
ReadStatus AllocateContent(int n, const char *classText, FileContent<T> *content) {
  content->dimension = n;
  if (n == 0) return ReadStatus::ok;
  content->storage = NewBlock<T>(n, classText, "Initialize");
  return content->storage ? ReadStatus::ok : ReadStatus::noRoom;
}

template <class T>
ReadStatus Discard(FileContent<T> *content) {
  std::free(content->storage);
  *content = FileContent<T>();
  return ReadStatus::failed;
}

// Each element of the text form takes at least a separator and a digit, which bounds the
// dimension a file of this size can hold.
template <class T>
ReadStatus ReadText(FILE *file, const char *classText, FileContent<T> *content) {
  long size = QorFileSize(file);
  int n;
  if (size < 0 || !ReadTextElement(file, &n) || n < 0 || n > size / 2) return ReadStatus::failed;
  ReadStatus status = AllocateContent(n, classText, content);
  if (status != ReadStatus::ok) return status;
  for (int i = 1; i <= n; i++)
    if (!ReadTextElement(file, &content->storage[i])) return Discard(content);
  return ReadStatus::ok;
}

// The dimension as a 4-byte int, then the elements, both little-endian as the platform stores
// them.
template <class T>
ReadStatus ReadBinary(FILE *file, const char *classText, FileContent<T> *content) {
  long size = QorFileSize(file);
  int32_t n;
  if (size < 4 || std::fread(&n, sizeof n, 1, file) != 1 || n < 0 ||
      (size - 4) / static_cast<long>(sizeof(T)) < n)
    return ReadStatus::failed;
  ReadStatus status = AllocateContent(n, classText, content);
  if (status != ReadStatus::ok || n == 0) return status;
  if (std::fread(content->storage + 1, sizeof(T), n, file) != static_cast<size_t>(n))
    return Discard(content);
  return ReadStatus::ok;
}

template <class T>
ReadStatus ReadVectorFile(const char *fileName, bool binary, const char *classText,
                          FileContent<T> *content) {
  FILE *file = std::fopen(fileName, binary ? "rb" : "r");
  if (file == nullptr) return ReadStatus::failed;
  ReadStatus status =
      binary ? ReadBinary(file, classText, content) : ReadText(file, classText, content);
  std::fclose(file);
  return status;
}

template <class T>
bool WriteText(FILE *file, const T *elements, int n) {
  if (std::fprintf(file, " %d\n", n) < 0) return false;
  for (int i = 1; i <= n; i++)
    if (!WriteTextElement(file, elements[i])) return false;
  return true;
}

template <class T>
bool WriteBinary(FILE *file, const T *elements, int n) {
  int32_t dimension = n;
  if (std::fwrite(&dimension, sizeof dimension, 1, file) != 1) return false;
  return n == 0 || std::fwrite(elements + 1, sizeof(T), n, file) == static_cast<size_t>(n);
}

// False when the file cannot be opened, written or closed.
template <class T>
bool WriteVectorFile(const char *fileName, bool binary, const T *elements, int n) {
  FILE *file = std::fopen(fileName, binary ? "wb" : "w");
  bool written = file && (binary ? WriteBinary(file, elements, n) : WriteText(file, elements, n));
  if (file && std::fclose(file) != 0) written = false;
  return written;
}

}  // namespace qor_vector_storage

// The storage, view and file handling of QorVector and QorVectorInt. Both keep elements 1..n at
// [1..n] of `elements` (null when empty), `dimensions`, `objectNumber` and the temporary,
// matrix-view and sub-vector flags, and befriend this template; `classText` heads the reports.
// Built by a constant expression, so that vectors may be made before any start-up code runs.
template <class Vector>
class QorVectorStorage {
  using T = std::remove_pointer_t<decltype(Vector::elements)>;

 public:
  constexpr explicit QorVectorStorage(const char *classText) : classText(classText) {}

  void ReportIndex(const char *kind, const char *operation) const {
    QorReportError(classText, QOR_INDEX_OUT_OF_RANGE, kind, operation);
  }
  void ReportDimension(const char *kind, const char *operation) const {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, kind, operation);
  }

  // Construction

  // A new number, no flags, and n elements, not cleared (none for n <= 0).
  void Initialize(Vector *v, int n) const {
    v->temporaryFlag = v->matrixViewFlag = v->subVectorFlag = 0;
    v->objectNumber = Vector::NewObjectNumber();
    v->elements = nullptr;
    v->dimensions = 0;
    if (n > 0) ReplaceStorage(v, n, nullptr);
  }
  // n elements from `values`, which is read only when n >= 1.
  void InitializeWith(Vector *v, int n, const T *values) const {
    Initialize(v, n);
    if (v->dimensions > 0) qor_vector_storage::CopyElements(v->elements + 1, values, v->dimensions);
  }
  // Elements i..i+n-1 of source, which the caller has found to exist when n >= 1.
  void InitializeWith(Vector *v, int n, const Vector &source, int i) const {
    InitializeWith(v, n, n > 0 ? source.elements + i : nullptr);
  }
  // An empty vector, after the constructor's dimension report.
  void InitializeRefused(Vector *v, const char *kind, const char *operation) const {
    Initialize(v, 0);
    ReportDimension(kind, operation);
  }
  void InitializeFromFile(Vector *v, const char *fileName, bool binary) const {
    Initialize(v, 0);
    qor_vector_storage::FileContent<T> content;
    if (qor_vector_storage::ReadVectorFile(fileName, binary, classText, &content) ==
        qor_vector_storage::ReadStatus::failed)
      ReportFile(fileName, qorKindConstructor, "FILE");
    v->elements = content.storage;
    v->dimensions = content.dimension;
  }
  // Takes the storage of source over, and its number when it is a marked temporary. A view's
  // storage is not its own to hand on: it is copied.
  void InitializeByMove(Vector *v, Vector *source) const {
    if (source->IsView()) {
      InitializeWith(v, source->dimensions, *source, 1);
      return;
    }
    if (source->temporaryFlag) {
      v->objectNumber = source->objectNumber;
      Vector::CountTakenOverObject();
      source->temporaryFlag = 0;
    } else {
      v->objectNumber = Vector::NewObjectNumber();
    }
    HandOver(v, source);
  }

  // Storage

  void Release(Vector *v) const {
    if (!v->IsView()) std::free(v->elements);
    v->elements = nullptr;
    v->dimensions = 0;
  }
  // New storage for n elements, filled from `first` when given, then the old storage released;
  // so `first` may point into the old storage. A failure leaves the vector empty.
  bool ReplaceStorage(Vector *v, int n, const T *first) const {
    T *storage = n > 0 ? qor_vector_storage::NewBlock<T>(n, classText, "Initialize") : nullptr;
    if (n > 0 && storage == nullptr) {
      Release(v);
      return false;
    }
    if (storage != nullptr && first != nullptr)
      qor_vector_storage::CopyElements(storage + 1, first, n);
    Release(v);
    v->elements = storage;
    v->dimensions = std::max(n, 0);
    return true;
  }
  // A view keeps its dimension: any other is refused with a fatal error.
  bool ResizeRefused(const Vector &v, long long n) const {
    if (n == v.dimensions || !v.IsView()) return false;
    if (v.matrixViewFlag)
      QorFatalError("You can not change the dimensions\nwhen you are using a matrix as a vector");
    else
      QorFatalError(
          "You can not change the dimensions\nwhen you are using a subvector as a vector");
    return true;
  }
  // v becomes a copy of the n values at `first` (which may overlap its storage).
  bool AssignElements(Vector *v, int n, const T *first) const {
    n = std::max(n, 0);
    if (n == v->dimensions) {
      if (n > 0) qor_vector_storage::CopyElements(v->elements + 1, first, n);
      return true;
    }
    return !ResizeRefused(*v, n) && ReplaceStorage(v, n, first);
  }

  // Access

  // Element i, or 0 after an index report.
  T Value(const Vector &v, int i, const char *kind, const char *operation) const {
    if (i >= 1 && i <= v.dimensions) return v.elements[i];
    ReportIndex(kind, operation);
    return T();
  }
  // Element i, or after an index report a harmless element of the thread's own.
  T &Reference(Vector *v, int i) const {
    if (i >= 1 && i <= v->dimensions) return v->elements[i];
    ReportIndex(qorKindOperator, "()");
    thread_local T scratch;
    scratch = T();
    return scratch;
  }
  // v becomes elements i..i+n-1 of source, sharing its storage. The storage v owned is
  // released first, unless source looks into it.
  void UseSubVector(Vector *v, int n, int i, Vector &source, const char *operation) const {
    std::less_equal<const T *> notAfter;
    bool intoOwnStorage = !v->IsView() && v->elements != nullptr &&
                          notAfter(v->elements, source.elements) &&
                          notAfter(source.elements, v->elements + v->dimensions);
    if (!qor_vector_storage::StretchFits(n, i, source.dimensions) || intoOwnStorage) {
      ReportDimension(qorKindFunction, operation);
      return;
    }
    T *stretch = source.elements + i - 1;
    Release(v);
    v->elements = stretch;
    v->dimensions = n;
    v->matrixViewFlag = 0;
    v->subVectorFlag = 1;
  }
  // v becomes a copy of elements i..i+n-1 of source.
  void CopyStretch(Vector *v, int n, int i, const Vector &source) const {
    if (!qor_vector_storage::StretchFits(n, i, source.dimensions)) {
      ReportDimension(qorKindFunction, "GetQorVector");
      return;
    }
    AssignElements(v, n, source.elements + i);
  }
  // A temporary holding that copy.
  Vector StretchOf(int n, int i, const Vector &source) const {
    Vector result('*', 0);
    CopyStretch(&result, n, i, source);
    result.MarkTemporary();
    return result;
  }

  // Assignment and filling

  void Assign(Vector *v, const Vector &source) const {
    if (v != &source) AssignElements(v, source.dimensions, First(source));
  }
  void MoveAssign(Vector *v, Vector *source) const {
    if (v == source) return;
    if (v->IsView() || source->IsView()) {
      Assign(v, *source);
      return;
    }
    Release(v);
    HandOver(v, source);
  }
  void Fill(Vector *v, T x) const {
    if (v->dimensions > 0) std::fill(v->elements + 1, v->elements + v->dimensions + 1, x);
  }
  // Element 0 carries no value, so the range starts at 1.
  void SetZero(Vector *v, int first, int last) const {
    first = std::max(first, 1);
    last = std::min(last, v->dimensions);
    if (first <= last) std::fill(v->elements + first, v->elements + last + 1, T());
  }
  // A copy of source when v is shorter; else source over v's first elements, the rest kept.
  void CopyAtStart(Vector *v, const Vector &source) const {
    if (source.dimensions > v->dimensions)
      Assign(v, source);
    else if (source.dimensions > 0 && v != &source)
      qor_vector_storage::CopyElements(v->elements + 1, source.elements + 1, source.dimensions);
  }
  // Gives v the dimension n (new storage only when it differs) and clears it unless noZero.
  void ChangeDimensions(Vector *v, int n, char noZero) const {
    n = std::max(n, 0);
    if (n != v->dimensions && (ResizeRefused(*v, n) || !ReplaceStorage(v, n, nullptr))) return;
    if (!noZero) SetZero(v, 1, n);
  }
  // A view never hands on storage it does not own: with equal dimensions the values are
  // exchanged in place instead.
  void ExchangeStorage(Vector *a, Vector *b) const {
    if (a == b) return;
    if (a->IsView() || b->IsView()) {
      Vector *view = a->IsView() ? a : b;
      Vector *other = view == a ? b : a;
      if (ResizeRefused(*view, other->dimensions)) return;
      for (int i = 1; i <= a->dimensions; i++) ExchangeValues(&a->elements[i], &b->elements[i]);
      return;
    }
    std::swap(a->elements, b->elements);
    std::swap(a->dimensions, b->dimensions);
  }

  // Comparisons

  // Same object, or the same dimension and the same bits in every element.
  bool Equal(const Vector &a, const Vector &b) const {
    if (a.objectNumber == b.objectNumber) return true;
    if (a.dimensions != b.dimensions) return false;
    return a.dimensions == 0 || std::memcmp(a.elements + 1, b.elements + 1,
                                            static_cast<size_t>(a.dimensions) * sizeof(T)) == 0;
  }
  // True when v is not empty and relation(e, x) holds for every element e.
  template <class Relation>
  bool AllElements(const Vector &v, T x, Relation relation) const {
    return v.dimensions > 0 && std::all_of(v.elements + 1, v.elements + v.dimensions + 1,
                                           [&](T e) { return relation(e, x); });
  }

  // Files

  void Save(const Vector &v, const char *fileName, bool binary) const {
    if (!qor_vector_storage::WriteVectorFile(fileName, binary, v.elements, v.dimensions))
      ReportFile(fileName, qorKindFunction, "Save");
  }
  // On any failure the vector is left as it was; a view takes the values of a file of its own
  // dimension.
  void Load(Vector *v, const char *fileName, bool binary) const {
    qor_vector_storage::FileContent<T> content;
    qor_vector_storage::ReadStatus status =
        qor_vector_storage::ReadVectorFile(fileName, binary, classText, &content);
    if (status == qor_vector_storage::ReadStatus::failed)
      ReportFile(fileName, qorKindFunction, "Load");
    if (status != qor_vector_storage::ReadStatus::ok || ResizeRefused(*v, content.dimension)) {
      std::free(content.storage);
      return;
    }
    if (v->IsView()) {
      if (v->dimensions > 0)
        qor_vector_storage::CopyElements(v->elements + 1, content.storage + 1, v->dimensions);
      std::free(content.storage);
      return;
    }
    Release(v);
    v->elements = content.storage;
    v->dimensions = content.dimension;
  }

 private:
  static const T *First(const Vector &v) { return v.elements ? v.elements + 1 : nullptr; }
  // v takes the storage and dimension of source, which is left empty.
  static void HandOver(Vector *v, Vector *source) {
    v->elements = source->elements;
    v->dimensions = source->dimensions;
    source->elements = nullptr;
    source->dimensions = 0;
  }
  void ReportFile(const char *fileName, const char *kind, const char *operation) const {
    QorReportFileError(classText, QOR_CANT_OPEN_FILE, fileName, kind, operation);
  }

  const char *classText;
};

#endif
