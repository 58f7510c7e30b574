/*
 * Prints an object under a title: a line feed and the printf-formatted title, then the object's
 * own QorPrint.
 */
#include "foundation/base_class.h"

#include <cstdarg>
#include <cstdio>

static void PrintTitle(const char *format, va_list arguments) {
  // With no output file only the title is skipped; the callers still run QorPrint.
  if (qorOutputFile == nullptr) return;
  std::fputs("\n", qorOutputFile);
  std::vfprintf(qorOutputFile, format, arguments);
}

void QorBaseClass::PrintTitled(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PrintTitle(format, arguments);
  va_end(arguments);
  QorPrint();
}

void QorBaseClass::PrintTitledIfEnabled(const char *format, ...) {
  if (qorPrintFlag != 'Y') return;
  va_list arguments;
  va_start(arguments, format);
  PrintTitle(format, arguments);
  va_end(arguments);
  QorPrint();
}
