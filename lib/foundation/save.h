// QorSave: an output stream to one file that writes numbers, strings, vectors and matrices one
// after another, as text (each object preceded by its sizes) or unformatted (the raw bytes of
// ints and doubles as the machine stores them).
#ifndef ORVANUM_FOUNDATION_SAVE_H
#define ORVANUM_FOUNDATION_SAVE_H

#include <cstdio>
#include <string>

#include "foundation/vector.h"
#include "foundation/vector_array.h"
#include "foundation/vector_int.h"

// The least string the save stream writes: a length and its characters.
class QorString {
 public:
  QorString(const char *text = "") : text(text ? text : "") {}
  int Length() const { return static_cast<int>(text.size()); }
  const char *Text() const { return text.c_str(); }

 private:
  std::string text;
};

class QorSave {
 public:
  // Opens fileName to write as text, or unformatted (the char only selects the form).
  explicit QorSave(const char *fileName);
  QorSave(char unformatted, const char *fileName);
  QorSave(const QorSave &) = delete;
  QorSave &operator=(const QorSave &) = delete;
  // Ends the stream when it still holds a file.
  ~QorSave();

  // Opens a new file on the stream, ending first the one it holds: text to write; text to
  // append (a line feed written first); unformatted to write; unformatted to append.
  void operator()(const char *fileName);
  void operator()(const char *fileName, char append);
  void operator()(char unformatted, const char *fileName);
  void operator()(char unformatted, const char *fileName, char append);

  // Flushes and closes the file; a write that failed on the way is reported now. The stream
  // then holds no file and writes do nothing until a file is opened again.
  void End();

  QorSave &operator<<(int i);
  QorSave &operator<<(float x);
  QorSave &operator<<(double x);
  QorSave &operator<<(const QorVectorInt &v);
  QorSave &operator<<(const QorVector &v);
  QorSave &operator<<(const QorVectorIntArray &a);
  QorSave &operator<<(const QorVectorArray &a);
  // Text only: the unformatted form is refused.
  QorSave &operator<<(const QorString &s);

  // How every write goes: write(file, unformatted) puts one object onto the open file and
  // returns false when a write failed. Without a file nothing happens. A failed unformatted
  // write is reported at once, naming the file (or the function when one is given), and ends
  // the stream; a failed text write is reported by End. The matrix classes write themselves
  // through this.
  template <class Write>
  QorSave &Put(Write write, const char *function = nullptr) {
    if (file != nullptr && !write(file, binaryFlag != 0)) WriteFailed(function);
    return *this;
  }

 private:
  void Open(const char *fileName, const char *mode, char binary);
  void WriteFailed(const char *function);
  void ReportWriteFailure(const char *function) const;

  FILE *file = nullptr;
  char binaryFlag = 0;
  // Named in the write-failure report.
  std::string fileName;
  bool textWriteFailed = false;
};

// Unformatted pieces for the writers: count values from `values` (nothing for 0), and one value.
namespace qor_save {
template <class T>
bool WriteBlock(FILE *file, const T *values, size_t count) {
  return count == 0 || std::fwrite(values, sizeof(T), count, file) == count;
}
template <class T>
bool WriteValue(FILE *file, T value) {
  return WriteBlock(file, &value, 1);
}
}  // namespace qor_save

#endif
