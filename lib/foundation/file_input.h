// Checked reading of the library's file forms: what a file holds comes from outside and is
// never trusted.
#ifndef ORVANUM_FOUNDATION_FILE_INPUT_H
#define ORVANUM_FOUNDATION_FILE_INPUT_H

#include <cstdio>

#include "foundation/messages.h"

// The size of the file in bytes, with the position put back at the start; -1 when unknown.
long QorFileSize(FILE *file);

// The next int of a text form, as "%d" reads it, but refusing a token that an int cannot hold
// or that is not a number.
bool QorReadTextInt(FILE *file, int *value);

// The next double of a text form, as "%lG" reads it.
bool QorReadTextDouble(FILE *file, double *value);

// Skips white space; true at the end of the file, otherwise the next character stays unread.
bool QorAtEndOfText(FILE *file);

// A vector text file read value by value, for data too large to hold at once: the count, then
// the values. Every failure is reported as a file error with the caller's class text, kind
// and operation name ("Can't open FILE", or "Can't read FILE" for a count the file cannot
// hold or a short or malformed value), after which the reader yields nothing.
class QorValueFileReader {
 public:
  QorValueFileReader(const char *fileName, const char *classText, const char *kind,
                     const char *operation);
  ~QorValueFileReader();
  QorValueFileReader(const QorValueFileReader &) = delete;
  QorValueFileReader &operator=(const QorValueFileReader &) = delete;

  // Opened, and its count read; false after any failure.
  bool IsGood() const { return file_ != nullptr; }
  int Count() const { return count_; }
  // The next value; false (reported) when the file ends early or holds no number there.
  bool Next(double *value);
  // Back to the first value, for one more pass over the data.
  bool Restart();

 private:
  void Fail(QorMessage message);

  FILE *file_ = nullptr;
  int count_ = 0;
  const char *fileName_;
  const char *classText_;
  const char *kind_;
  const char *operation_;
};

#endif
