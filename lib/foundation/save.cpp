#include "foundation/save.h"

#include <cstdint>

#include "foundation/messages.h"
#include "foundation/vector_storage.h"

namespace {

const char *const classText = "QorSave class";

// A vector's own file form, and in text a closing line feed.
template <class Vector>
bool WriteVector(FILE *file, bool binary, const Vector &v) {
  if (binary) return qor_vector_storage::WriteBinary(file, v.Elements(), v.Size());
  return qor_vector_storage::WriteText(file, v.Elements(), v.Size()) && std::fputs("\n", file) >= 0;
}

// The number of vectors, each vector, and in text a closing line feed.
template <class Array>
bool WriteArray(FILE *file, bool binary, const Array &a) {
  const int n = a.NumRows();
  bool written =
      binary ? qor_save::WriteValue<int32_t>(file, n) : std::fprintf(file, " %d\n", n) >= 0;
  for (int i = 1; written && i <= n; ++i) written = WriteVector(file, binary, a[i]);
  return written && (binary || std::fputs("\n", file) >= 0);
}

}  // namespace

// Opening and ending

QorSave::QorSave(const char *fileName) { Open(fileName, "w", 0); }

QorSave::QorSave(char, const char *fileName) { Open(fileName, "wb", 1); }

QorSave::~QorSave() { End(); }

void QorSave::operator()(const char *fileName) { Open(fileName, "w", 0); }

void QorSave::operator()(const char *fileName, char) {
  Open(fileName, "a", 0);
  Put([](FILE *f, bool) { return std::fputs("\n", f) >= 0; });
}

void QorSave::operator()(char, const char *fileName) { Open(fileName, "wb", 1); }

void QorSave::operator()(char, const char *fileName, char) { Open(fileName, "ab", 1); }

// A file the stream still holds is ended first: nothing could reach it afterwards, and its
// buffered data would be lost.
void QorSave::Open(const char *name, const char *mode, char binary) {
  End();
  binaryFlag = binary;
  fileName = name ? name : "";
  textWriteFailed = false;
  file = name ? std::fopen(name, mode) : nullptr;
  if (file == nullptr)
    QorFatalError("%s%s%s", classText, errorMessages[QOR_CANT_OPEN_FILE], fileName.c_str());
}

void QorSave::End() {
  if (file == nullptr) return;
  bool failed = textWriteFailed || std::ferror(file) != 0;
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  if (failed) ReportWriteFailure(nullptr);
}

void QorSave::ReportWriteFailure(const char *function) const {
  if (function != nullptr)
    QorFatalError("%s%s%s%s", classText, errorMessages[QOR_CANT_WRITE_FILE], qorKindFunction,
                  function);
  else
    QorFatalError("%s%s%s", classText, errorMessages[QOR_CANT_WRITE_FILE], fileName.c_str());
}

// Unformatted output stops at the first failure, so that nothing follows a hole in the file.
void QorSave::WriteFailed(const char *function) {
  if (!binaryFlag) {
    textWriteFailed = true;
    return;
  }
  std::fclose(file);
  file = nullptr;
  ReportWriteFailure(function);
}

// Numbers, strings and vectors

QorSave &QorSave::operator<<(int i) {
  return Put([&](FILE *f, bool binary) {
    return binary ? qor_save::WriteValue<int32_t>(f, i) : std::fprintf(f, " %d\n", i) >= 0;
  });
}

QorSave &QorSave::operator<<(float x) {
  return Put([&](FILE *f, bool binary) {
    return binary ? qor_save::WriteValue(f, x) : std::fprintf(f, " %15.7e\n", x) >= 0;
  });
}

QorSave &QorSave::operator<<(double x) {
  return Put([&](FILE *f, bool binary) {
    return binary ? qor_save::WriteValue(f, x) : std::fprintf(f, " %.15le\n", x) >= 0;
  });
}

QorSave &QorSave::operator<<(const QorVectorInt &v) {
  return Put([&](FILE *f, bool binary) { return WriteVector(f, binary, v); });
}

QorSave &QorSave::operator<<(const QorVector &v) {
  return Put([&](FILE *f, bool binary) { return WriteVector(f, binary, v); });
}

QorSave &QorSave::operator<<(const QorVectorIntArray &a) {
  return Put([&](FILE *f, bool binary) { return WriteArray(f, binary, a); });
}

QorSave &QorSave::operator<<(const QorVectorArray &a) {
  return Put([&](FILE *f, bool binary) { return WriteArray(f, binary, a); });
}

// The unformatted form of a string was never defined: it is refused and writes nothing.
QorSave &QorSave::operator<<(const QorString &s) {
  if (file != nullptr && binaryFlag) {
    QorFatalError("%s", "TODO QorString unformatted");
    return *this;
  }
  return Put([&](FILE *f, bool) {
    bool written = std::fprintf(f, " %d\n", s.Length()) >= 0;
    for (int k = 0; written && k < s.Length(); ++k)
      written = std::fprintf(f, "%c", s.Text()[k]) >= 0;
    return written && std::fputs("\n", f) >= 0;
  });
}
