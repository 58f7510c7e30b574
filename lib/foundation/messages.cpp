/*
 * Routes every print, warning and fatal error to the single output file qorOutputFile, and drops
 * the write while it is null. Warnings and fatal errors are formatted into a 500-byte buffer,
 * which cuts longer texts, and one mutex serializes them. qorErrorMode and qorWarningMode choose
 * between a message box and the file; a fatal error in mode 1 also closes the file and exits with
 * code 1. The report layouts index errorMessages by QorMessage.
 */
#include "foundation/messages.h"

#include <cstdarg>
#include <cstdlib>
#include <mutex>

#include "foundation/platform.h"
#include "foundation/program_profile.h"

char qorPrintFlag = 'Y';
signed char qorWarningMode = 1;
signed char qorErrorMode = 1;
int qorParallel = 1;
char qorUnfeasible = 0;
char qorStopAll = 0;

// Indexed by QorMessage, so the entries must stay in the enum's order; QOR_CANT_READ_FILE, the
// fifth value, picks "Can't read FILE".
const char *const errorMessages[] = {
    "\nIndex out of range\n",
    "\nNo room in heap\n",
    "\nCan't open FILE\n",
    "\nCan't close FILE\n",
    "\nCan't read FILE\n",
    "\nCan't write FILE\n",
    "\nDimension check failure\n",
    "\nOut of Scope\n",
    "\nQorMatrix is overloaded with factorization\n",
    "\nFunction not implemented\n"};

const char *const qorKindFunction = "\nFunction: ";
const char *const qorKindConstructor = "\nConstructor: ";
const char *const qorKindOperator = "\nOperator: ";

namespace {

constexpr int textSize = 500;

// Errors and warnings may come from user functions running in parallel loops.
std::mutex reportMutex;

void WriteArguments(const char *format, va_list arguments) {
  if (qorOutputFile) std::vfprintf(qorOutputFile, format, arguments);
}

void WriteText(const char *text) {
  if (qorOutputFile) std::fputs(text, qorOutputFile);
}

}  // namespace

void QorPrintMessage(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteArguments(format, arguments);
  va_end(arguments);
}

void QorPrintIfEnabled(const char *format, ...) {
  if (qorPrintFlag != 'Y') return;
  va_list arguments;
  va_start(arguments, format);
  WriteArguments(format, arguments);
  va_end(arguments);
}

void QorPrintIfEnabledAndWait(const char *format, ...) {
  if (qorPrintFlag != 'Y') return;
  va_list arguments;
  va_start(arguments, format);
  WriteArguments(format, arguments);
  va_end(arguments);
  QorPlatformWaitKey();
}

void QorWaitKey() {
  // Waits only when the output goes to stdout; with a file or no output it returns at once.
  if (qorOutputFile == nullptr || qorOutputFile != stdout) return;
  QorPrintMessage("\n>>>>>>Press any key to continue");
  QorPlatformWaitKey();
  QorPrintMessage("\n");
}

void QorFatalError(const char *format, ...) {
  char text[textSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);

  std::lock_guard<std::mutex> lock(reportMutex);
  if (qorErrorMode == 1) QorPlatformMessageBox("Error in Orvanum Library", text);
  WriteText("\nFatal Error in Orvanum Library!!\n");
  WriteText(text);
  // In any mode other than 1 the caller goes on after the report, so code that calls QorFatalError
  // must cope with its returning.
  if (qorErrorMode != 1) return;
  if (qorOutputFile) std::fclose(qorOutputFile);
  // Static destructors run after exit and must find no stream to write to.
  qorOutputFile = nullptr;
  std::exit(1);
}

void QorFatalErrorGeneric() {
  QorFatalError("Fatal Error");
  // Written only when QorFatalError returned, that is when qorErrorMode is not 1.
  QorPrintMessage("\nFatal Error!!\n");
}

void QorShowWarning(const char *format, ...) {
  char text[textSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);

  std::lock_guard<std::mutex> lock(reportMutex);
  if (qorWarningMode == 1) QorPlatformMessageBox("Warning", text);
  // Mode 1 shows the box and then also writes to the file; only -1 skips the file.
  if (qorWarningMode == -1) return;
  WriteText("\nWarning!!\n");
  WriteText(text);
}

void QorShowEmptyWarning() { QorShowWarning("%s", ""); }

void QorReportError(const char *classText, QorMessage message, const char *kind,
                    const char *operation) {
  QorFatalError("%s%s%s%s", classText, errorMessages[message], kind, operation);
}

void QorReportFileError(const char *classText, QorMessage message, const char *fileName,
                        const char *kind, const char *operation) {
  QorFatalError("%s%s%s%s%s", classText, errorMessages[message], fileName, kind, operation);
}

const char *QorSharedExitText(signed char cause) {
  if (cause < 0) return "\nSearch failed before reaching the solution\n";
  if (cause == 0) return "\nFound problems\n";
  if (cause == 1) return "\nMaximum number of iterations\n";
  // Causes from 2 up give null, so each solver prints its own text for them.
  return nullptr;
}

const char *const qorIntervalTestText =
    "\n(tRight - tLeft) <= tTolAbs + EPS*(fabs(tLeft) + fabs(tRight))\n";

// Version: major.minor.release date; the older library differs in minor and date.
const char *const qorProductName = "Orvanum";
const int qorVersionMajor = 6;

const char *QorVersionText() {
  return qorProgramProfile.olderVersion ? "Version 6.0.20250314" : "Version 6.1.20261212";
}

int QorGetVersionDate() { return qorVersionDate; }

int QorGetVersionMajor() { return qorVersionMajor; }

void QorShowVersion() { QorPlatformMessageBox(qorProductName, QorVersionText()); }

QorOutputFileSelector::QorOutputFileSelector() {
  qorOutputFile = std::fopen("QorFile.txt", "w");
  // In mode 1 the fatal text reaches only the message box, since there is no file to write to. In
  // other modes the constructor returns with qorOutputFile null, and later prints are dropped.
  if (qorOutputFile == nullptr) QorFatalError("%s", errorMessages[QOR_CANT_OPEN_FILE]);
}

void QorOutputFileSelector::Open(const char *fileName) {
  // The file replaced stays open: a program's first file must exist and stay as it was.
  qorOutputFile = std::fopen(fileName, "w");
  if (qorOutputFile == nullptr) QorFatalError("%s", errorMessages[QOR_CANT_OPEN_FILE]);
}
