/*
 * Reads the library's text files with checked primitives. QorReadTextInt refuses tokens an int
 * cannot hold. QorValueFileReader reads a count, checks it against the file size, then streams the
 * values. Every failure goes through Fail, which reports it, closes the file and zeroes the count,
 * so IsGood, Next and Restart are false afterwards.
 */
#include "foundation/file_input.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

long QorFileSize(FILE *file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

bool QorReadTextInt(FILE *file, int *value) {
  char token[64];
  // The scan set takes only signs and digits, so "12.5" yields "12" and leaves ".5" unread; strtol
  // then rejects "1-2" by its leftover character and a lone "-" by end == token.
  if (std::fscanf(file, " %63[-+0123456789]", token) != 1) return false;
  char *end;
  errno = 0;
  long number = std::strtol(token, &end, 10);
  if (errno != 0 || *end != '\0' || end == token || number < INT_MIN || number > INT_MAX)
    return false;
  *value = static_cast<int>(number);
  return true;
}

bool QorReadTextDouble(FILE *file, double *value) { return std::fscanf(file, "%lG", value) == 1; }

bool QorAtEndOfText(FILE *file) {
  int c;
  do c = std::fgetc(file);
  while (c != EOF && std::isspace(c));
  if (c == EOF) return true;
  std::ungetc(c, file);
  return false;
}

QorValueFileReader::QorValueFileReader(const char *fileName, const char *classText,
                                       const char *kind, const char *operation)
    : fileName_(fileName), classText_(classText), kind_(kind), operation_(operation) {
  file_ = std::fopen(fileName, "rt");
  if (file_ == nullptr) {
    QorReportFileError(classText_, QOR_CANT_OPEN_FILE, fileName_, kind_, operation_);
    return;
  }
  Restart();
}

QorValueFileReader::~QorValueFileReader() {
  if (file_) std::fclose(file_);
}

// Each value takes at least a digit and a separator, which bounds the count a file can hold.
bool QorValueFileReader::Restart() {
  if (file_ == nullptr) return false;
  // QorFileSize leaves the position at the start, so each Restart reads the count afresh and the
  // values follow it; a 9-byte file may declare at most 4 values.
  const long size = QorFileSize(file_);
  if (size < 0 || !QorReadTextInt(file_, &count_) || count_ < 0 || count_ > size / 2) {
    Fail(QOR_CANT_READ_FILE);
    return false;
  }
  return true;
}

bool QorValueFileReader::Next(double *value) {
  if (file_ == nullptr) return false;
  if (QorReadTextDouble(file_, value)) return true;
  Fail(QOR_CANT_READ_FILE);
  return false;
}

void QorValueFileReader::Fail(QorMessage message) {
  QorReportFileError(classText_, message, fileName_, kind_, operation_);
  std::fclose(file_);
  file_ = nullptr;
  count_ = 0;
}
