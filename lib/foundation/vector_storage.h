// Storage blocks, file forms, and the storage handling and operations shared by the vector
// classes, over the element type: a block holds elements 1..n at indices 1..n (index 0 is kept
// cleared and carries no value), and the two file forms are the dimension followed by the
// elements, as text or as the machine stores them. Internal to the library.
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
#include "foundation/vector.h"
#include "foundation/vector_int.h"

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

// The zeros a full buffer with spare room at its end gains.
constexpr int spareGrowth = 10;

// True when elements i..i+n-1 exist in a vector of the given size (n >= 1).
inline bool StretchFits(int n, int i, int size) { return n >= 1 && i >= 1 && n <= size - i + 1; }

// n elements from source to target; the two may overlap.
template <class T>
void CopyElements(T *target, const T *source, int n) {
  if (n > 0) std::memmove(target, source, static_cast<size_t>(n) * sizeof(T));
}

template <class T>
void SetIfGiven(T *target, T value) {
  if (target) *target = value;
}

// Truncation toward zero that stays defined for values an int cannot hold (NaN gives 0).
inline int TruncateToInt(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return INT_MAX;
  if (x <= -2147483648.0) return INT_MIN;
  return static_cast<int>(x);
}

// What a checked access that failed hands out: a cleared element of the thread's own.
template <class T>
T &Scratch() {
  thread_local T scratch;
  scratch = T();
  return scratch;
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

// The storage, view and file handling of QorVector and QorVectorInt, and the operations the two
// share. Both keep elements 1..n at [1..n] of `elements` (null when empty), `dimensions`,
// `objectNumber` and the temporary, matrix-view and sub-vector flags, and befriend this template;
// `classText` heads the reports. Built by a constant expression, so that vectors may be made
// before any start-up code runs.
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
    return qor_vector_storage::Scratch<T>();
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

  // New contents. The class's NewContents gives a block for the n new elements (a view refuses
  // any n but its own); it is filled here from the old ones and taken in.

  // A view keeps its storage (its dimension is unchanged) and gets the values.
  void TakeContents(Vector *v, qor_vector_storage::QorBlock<T> *block, int n) const {
    if (v->IsView()) {
      if (n > 0) qor_vector_storage::CopyElements(v->elements + 1, block->From(1), n);
      return;
    }
    Release(v);
    v->elements = block->Release();
    v->dimensions = n;
  }
  // Keeps the elements at the positions i for which keep(i) holds.
  template <class Keep>
  bool KeepElements(Vector *v, const Keep &keep) const {
    int count = 0;
    for (int i = 1; i <= v->dimensions; i++) count += keep(i) ? 1 : 0;
    if (count == v->dimensions) return true;
    qor_vector_storage::QorBlock<T> block;
    if (!v->NewContents(count, &block)) return false;
    for (int i = 1, k = 1; i <= v->dimensions; i++)
      if (keep(i)) block[k++] = v->elements[i];
    TakeContents(v, &block, count);
    return true;
  }
  // Keeps the count elements from position first (1 <= first, first + count - 1 <= n).
  bool KeepRange(Vector *v, int first, int count) const {
    if (count == v->dimensions) return true;
    qor_vector_storage::QorBlock<T> block;
    if (!v->NewContents(count, &block)) return false;
    if (count > 0) qor_vector_storage::CopyElements(block.From(1), v->elements + first, count);
    TakeContents(v, &block, count);
    return true;
  }
  // Removes count elements from position first (1 <= first, first + count - 1 <= n).
  bool RemoveRange(Vector *v, int first, int count) const {
    int n = v->dimensions - count;
    qor_vector_storage::QorBlock<T> block;
    if (!v->NewContents(n, &block)) return false;
    if (n > 0) {
      qor_vector_storage::CopyElements(block.From(1), v->elements + 1, first - 1);
      qor_vector_storage::CopyElements(block.From(first), v->elements + first + count,
                                       v->dimensions - first - count + 1);
    }
    TakeContents(v, &block, n);
    return true;
  }
  // Inserts count values before position i (1 <= i <= n + 1); values may lie in v.
  bool InsertRange(Vector *v, int i, const T *values, int count) const {
    if (count <= 0) return true;
    long long n = static_cast<long long>(v->dimensions) + count;
    qor_vector_storage::QorBlock<T> block;
    if (!v->NewContents(n, &block)) return false;
    qor_vector_storage::CopyElements(block.From(1), First(*v), i - 1);
    qor_vector_storage::CopyElements(block.From(i), values, count);
    if (i <= v->dimensions)
      qor_vector_storage::CopyElements(block.From(i + count), v->elements + i,
                                       v->dimensions - i + 1);
    TakeContents(v, &block, static_cast<int>(n));
    return true;
  }
  // Copies count values to positions i.. (i >= 1), first growing with zeros when they do not
  // fit; values may lie in v.
  bool PlaceWithResize(Vector *v, int i, const T *values, int count) const {
    if (count <= 0) return true;
    long long last = static_cast<long long>(i) + count - 1;
    if (last <= v->dimensions) {
      qor_vector_storage::CopyElements(v->elements + i, values, count);
      return true;
    }
    qor_vector_storage::QorBlock<T> block;
    if (!v->NewContents(last, &block)) return false;
    qor_vector_storage::CopyElements(block.From(1), First(*v), std::min(v->dimensions, i - 1));
    for (int k = v->dimensions + 1; k < i; k++) block[k] = T();
    qor_vector_storage::CopyElements(block.From(i), values, count);
    TakeContents(v, &block, static_cast<int>(last));
    return true;
  }
  bool GrowWithZeros(Vector *v, int count) const {
    long long n = static_cast<long long>(v->dimensions) + count;
    qor_vector_storage::QorBlock<T> block;
    if (!v->NewContents(n, &block)) return false;
    qor_vector_storage::CopyElements(block.From(1), First(*v), v->dimensions);
    std::fill(block.From(v->dimensions + 1), block.From(static_cast<int>(n) + 1), T());
    TakeContents(v, &block, static_cast<int>(n));
    return true;
  }

  // Growing and shrinking

  // i < 1 is taken as 1; beyond the end the vector grows to i elements with zeros.
  void InsertElement(Vector *v, int i, T x) const {
    i = std::max(i, 1);
    if (i <= v->dimensions)
      InsertRange(v, i, &x, 1);
    else
      PlaceWithResize(v, i, &x, 1);
  }
  // The positions all count in the vector as it was; one outside it removes nothing. The m
  // positions are sorted in place first.
  void DeletePositions(Vector *v, int *positions, int m) const {
    ArraySort(m, positions);
    for (int k = 1; k < m; k++) {
      if (positions[k] != positions[k - 1]) continue;
      QorFatalError("%sThe elements in QorVectorInt must be different%sDeleteElements", classText,
                    qorKindFunction);
      return;
    }
    const int *first = positions, *last = positions ? positions + m : nullptr;
    KeepElements(v, [=](int i) { return !std::binary_search(first, last, i); });
  }
  void DeleteFirstElements(Vector *v, int k) const {
    if (k <= 0) return;
    int removed = std::min(k, v->dimensions);
    KeepRange(v, removed + 1, v->dimensions - removed);
  }
  void DeleteLastElements(Vector *v, int k) const {
    if (k > 0) KeepRange(v, 1, v->dimensions - std::min(k, v->dimensions));
  }
  void DeleteFirstAndLastElements(Vector *v, int k) const {
    if (k <= 0) return;
    if (k >= v->dimensions - k)
      KeepRange(v, 1, 0);
    else
      KeepRange(v, k + 1, v->dimensions - 2 * k);
  }
  // x comes in at one end and the element at the other end drops out.
  void InsertFirstDropLast(Vector *v, T x) const {
    if (v->dimensions == 0) return;
    qor_vector_storage::CopyElements(v->elements + 2, v->elements + 1, v->dimensions - 1);
    v->elements[1] = x;
  }
  void InsertLastDropFirst(Vector *v, T x) const {
    if (v->dimensions == 0) return;
    qor_vector_storage::CopyElements(v->elements + 1, v->elements + 2, v->dimensions - 1);
    v->elements[v->dimensions] = x;
  }

  // Extremes and sorted vectors

  // Runs an array extreme on elements 1..n and turns its position into a 1-based one.
  T Extreme(const Vector &v, T (*array)(int, const T *, int *), int *im) const {
    if (v.dimensions < 1) return T();
    int position = 0;
    T value = array(v.dimensions, v.elements + 1, &position);
    qor_vector_storage::SetIfGiven(im, position + 1);
    return value;
  }
  // One pass: an element below the minimum replaces it, only otherwise is it tried against the
  // maximum. An empty vector sets every output to 0.
  void MinMax(const Vector &v, int *iMin, T *min, int *iMax, T *max) const {
    int lowAt = 0, highAt = 0;
    T low = T(), high = T();
    if (v.dimensions > 0) {
      lowAt = highAt = 1;
      low = high = v.elements[1];
    }
    for (int i = 2; i <= v.dimensions; i++) {
      if (v.elements[i] < low) {
        low = v.elements[i];
        lowAt = i;
      } else if (v.elements[i] > high) {
        high = v.elements[i];
        highAt = i;
      }
    }
    qor_vector_storage::SetIfGiven(iMin, lowAt);
    qor_vector_storage::SetIfGiven(min, low);
    qor_vector_storage::SetIfGiven(iMax, highAt);
    qor_vector_storage::SetIfGiven(max, high);
  }
  // The mean of the elements summed in index order in double.
  void MinMaxMean(const Vector &v, int *iMin, T *min, int *iMax, T *max, double *mean) const {
    MinMax(v, iMin, min, iMax, max);
    double sum = 0.0;
    for (int i = 1; i <= v.dimensions; i++) sum += v.elements[i];
    qor_vector_storage::SetIfGiven(mean, v.dimensions > 0 ? sum / v.dimensions : 0.0);
  }
  // Bisection over the first min(used, n) elements, with the direction taken from the first and
  // the last of them (equal ends count as descending): the number of those before x.
  int SearchSorted(const Vector &v, int used, T x) const {
    int m = std::min(used, v.dimensions);
    if (m <= 0) return 0;
    const T *e = v.elements;
    if (m == 1) return e[1] < x ? 1 : 0;
    bool ascending = e[1] < e[m];
    int low = 0, high = m + 1;
    while (high - low > 1) {
      int middle = (low + high) / 2;
      if (ascending ? e[middle] < x : e[middle] > x)
        low = middle;
      else
        high = middle;
    }
    return low;
  }

  // Sorting and reordering

  void Sort(Vector *v) const {
    if (v->dimensions > 1) ArraySort(v->dimensions, v->elements + 1);
  }
  // iS (re-sized to n) gets each sorted place's former position.
  void Sort(Vector *v, QorVectorInt *iS) const {
    int n = v->dimensions;
    ::ChangeDimensions(n, iS);
    if (iS->dimensions != n || n == 0) return;
    iS->FillWithIndices();
    ArraySort(n, v->elements + 1, iS->elements + 1);
  }
  // The position that held the k-th smallest element receives the k-th largest.
  void ReverseRanking(Vector *v) const {
    int n = v->dimensions;
    qor_vector_storage::QorBlock<T> sorted;
    qor_vector_storage::QorBlock<int> positions;
    if (!sorted.Allocate(n, classText, "Initialize") ||
        !positions.Allocate(n, classText, "Initialize"))
      return;
    for (int i = 1; i <= n; i++) {
      sorted[i] = v->elements[i];
      positions[i] = i;
    }
    if (n > 0) ArraySort(n, sorted.From(1), positions.From(1));
    for (int i = 1; i <= n; i++) v->elements[positions[i]] = sorted[n + 1 - i];
  }
  void Reverse(Vector *v) const {
    int n = v->dimensions;
    for (int i = 1; i <= n / 2; i++) ExchangeValues(&v->elements[i], &v->elements[n + 1 - i]);
  }
  // An index outside the vector makes it do nothing.
  void SwapElements(Vector *v, int i, int j) const {
    if (i >= 1 && i <= v->dimensions && j >= 1 && j <= v->dimensions)
      ExchangeValues(&v->elements[i], &v->elements[j]);
  }
  // Element k moves to place j, the elements between shifting toward k's old place.
  void MoveElement(Vector *v, int k, int j) const {
    if (k < 1 || k > v->dimensions || j < 1 || j > v->dimensions) {
      ReportDimension(qorKindFunction, "MoveElementFromkToj");
      return;
    }
    T moved = v->elements[k];
    if (k < j)
      qor_vector_storage::CopyElements(v->elements + k, v->elements + k + 1, j - k);
    else
      qor_vector_storage::CopyElements(v->elements + j + 1, v->elements + j, k - j);
    v->elements[j] = moved;
  }
  // With `swapped` unset new v[i] = old v[order[i]], with it set new v[order[i]] = old v[i]; the
  // order must have v's dimension.
  void Reorder(Vector *v, const QorVectorInt &order, bool swapped, const char *operation) const {
    if (order.dimensions != v->dimensions) {
      ReportDimension(qorKindFunction, operation);
      return;
    }
    Rearrange(v, 1, order, swapped, operation);
  }
  // The same on the dim(order) elements from position first.
  void ReorderStretch(Vector *v, int first, const QorVectorInt &order, bool swapped,
                      const char *operation) const {
    if (first < 1 || static_cast<long long>(first) + order.dimensions - 1 > v->dimensions) {
      ReportDimension(qorKindFunction, operation);
      return;
    }
    Rearrange(v, first, order, swapped, operation);
  }
  // A permutation of 1..dim(p); anything else is reported under the operation's name.
  bool IsPermutation(const QorVectorInt &p, const char *operation) const {
    int n = p.dimensions;
    qor_vector_storage::QorBlock<char> seen;
    if (!seen.AllocateZeroed(n, classText, operation)) return false;
    for (int i = 1; i <= n; i++) {
      int e = p.elements[i];
      if (e < 1 || e > n || seen[e]) {
        ReportIndex(qorKindFunction, operation);
        return false;
      }
      seen[e] = 1;
    }
    return true;
  }

 private:
  static const T *First(const Vector &v) { return v.elements ? v.elements + 1 : nullptr; }
  // A gather needs indices within the stretch; a scatter needs a permutation of them, else some
  // places would stay unwritten.
  bool OrderValid(const QorVectorInt &order, bool swapped, const char *operation) const {
    if (swapped) return IsPermutation(order, operation);
    int m = order.dimensions;
    for (int k = 1; k <= m; k++) {
      if (order.elements[k] >= 1 && order.elements[k] <= m) continue;
      ReportIndex(qorKindFunction, operation);
      return false;
    }
    return true;
  }
  void Rearrange(Vector *v, int first, const QorVectorInt &order, bool swapped,
                 const char *operation) const {
    int m = order.dimensions;
    qor_vector_storage::QorBlock<T> block;
    if (!OrderValid(order, swapped, operation) || m == 0 ||
        !block.Allocate(m, classText, operation))
      return;
    T *base = v->elements + first - 1;
    for (int k = 1; k <= m; k++) {
      if (swapped)
        block[order.elements[k]] = base[k];
      else
        block[k] = base[order.elements[k]];
    }
    qor_vector_storage::CopyElements(base + 1, block.From(1), m);
  }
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
