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
