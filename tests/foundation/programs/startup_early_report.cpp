// A program whose own global object prints, warns and reports an error while it is built:
// the library's output file is not open yet, so none of it reaches "QorFile.txt" and
// nothing crashes; the program then runs normally.
#include <cstdio>
#include <cstring>

#include "orvanum.h"
#include "startup_check.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

struct EarlyReporter {
  EarlyReporter() {
    outputOpenWhenBuilt = qorOutputFile != nullptr;
    qorErrorMode = 0;
    qorWarningMode = 0;
    QorPrintMessage("early print");
    QorShowWarning("early warning");
    QorFatalError("%s%s%sEarly", "QorVector class\n", "\nNo room in heap\n", "\nFunction: ");
  }
  bool outputOpenWhenBuilt;
};
EarlyReporter earlyReporter;

int main() {
  STARTUP_CHECK(!earlyReporter.outputOpenWhenBuilt);
  STARTUP_CHECK(qorOutputFile != nullptr);
  QorPrintMessage("main");
  std::fflush(qorOutputFile);
  char content[64] = {0};
  FILE *file = std::fopen("QorFile.txt", "r");
  STARTUP_CHECK(file != nullptr);
  if (file) {
    size_t count = std::fread(content, 1, sizeof content - 1, file);
    content[count] = '\0';
    std::fclose(file);
  }
  STARTUP_CHECK(std::strcmp(content, "main") == 0);
  return startupFailures == 0 ? 0 : 2;
}
