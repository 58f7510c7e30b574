// Storage blocks and file forms shared by the vector classes, over the element type: a block
// holds elements 1..n at indices 1..n (index 0 is kept cleared and carries no value), and the
// two file forms are the dimension followed by the elements, as text or as the machine stores
// them. Internal to the library.
#ifndef ORVANUM_FOUNDATION_VECTOR_STORAGE_H
#define ORVANUM_FOUNDATION_VECTOR_STORAGE_H

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

inline long FileSize(FILE *file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

// One int of the text form, as "%d" reads it but refusing what an int cannot hold.
inline bool ReadTextElement(FILE *file, int *value) {
  char token[64];
  if (std::fscanf(file, " %63[-+0123456789]", token) != 1) return false;
  char *end;
  errno = 0;
  long parsed = std::strtol(token, &end, 10);
  if (errno != 0 || *end != '\0' || end == token || parsed < INT_MIN || parsed > INT_MAX)
    return false;
  *value = static_cast<int>(parsed);
  return true;
}

inline bool ReadTextElement(FILE *file, double *value) {
  return std::fscanf(file, "%lG", value) == 1;
}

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
  long size = FileSize(file);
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
  long size = FileSize(file);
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

#endif
