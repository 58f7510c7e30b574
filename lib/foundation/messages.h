// The library's one output file, its print routines, and its one way of reporting
// fatal errors and warnings.
#ifndef ORVANUM_FOUNDATION_MESSAGES_H
#define ORVANUM_FOUNDATION_MESSAGES_H

#include <cstdio>

#define QOR_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))

// Global mode flags: one instance per program.
// Null until start-up opens it, and again after a fatal error has closed it.
extern FILE *qorOutputFile;
extern char qorPrintFlag;           // 'Y': the conditional print routines write
extern signed char qorWarningMode;  // 1 box and file, -1 silent, other values file only
extern signed char qorErrorMode;    // 1 box, file, exit code 1; other values file only and return
extern int qorParallel;             // 0 sends every parallel loop down its serial branch
extern char qorUnfeasible;          // set to 1 by a user function where it is not defined
extern char qorStopAll;             // a program-wide stop request read by the solvers' loops

// The library message table and the kinds that end an error text.
enum QorMessage {
  QOR_INDEX_OUT_OF_RANGE,
  QOR_NO_ROOM_IN_HEAP,
  QOR_CANT_OPEN_FILE,
  QOR_CANT_CLOSE_FILE,
  QOR_CANT_READ_FILE,
  QOR_CANT_WRITE_FILE,
  QOR_DIMENSION_CHECK_FAILURE,
  QOR_OUT_OF_SCOPE,
  QOR_MATRIX_OVERLOADED,
  QOR_FUNCTION_NOT_IMPLEMENTED
};
extern const char *const errorMessages[];

extern const char *const qorKindFunction;     // "\nFunction: "
extern const char *const qorKindConstructor;  // "\nConstructor: "
extern const char *const qorKindOperator;     // "\nOperator: "

// Printing to the output file.
void QorPrintMessage(const char *format, ...) QOR_PRINTF_FORMAT(1, 2);
void QorPrintIfEnabled(const char *format, ...) QOR_PRINTF_FORMAT(1, 2);
void QorPrintIfEnabledAndWait(const char *format, ...) QOR_PRINTF_FORMAT(1, 2);
void QorWaitKey();

// Errors and warnings.
void QorFatalError(const char *format, ...) QOR_PRINTF_FORMAT(1, 2);
void QorFatalErrorGeneric();
void QorShowWarning(const char *format, ...) QOR_PRINTF_FORMAT(1, 2);
void QorShowEmptyWarning();

// The usual error layouts: class text, message, kind, then the operation's name; file errors
// put the file name between the message and the kind.
void QorReportError(const char *classText, QorMessage message, const char *kind,
                    const char *operation);
void QorReportFileError(const char *classText, QorMessage message, const char *fileName,
                        const char *kind, const char *operation);

// The texts every minimizer and root finder prints under "\n\nCause of exit:" for the causes
// they share: any negative cause, 0 and 1. Null for the causes each solver names itself.
const char *QorSharedExitText(signed char cause);
// The interval test of the one-dimensional searches (cause 2).
extern const char *const qorIntervalTestText;

// Version of the library.
extern const char *const qorProductName;
// The release date of the version text as the int yyyymmdd, set from the program's profile
// at start-up (0 before it).
extern const int qorVersionDate;
extern const int qorVersionMajor;
const char *QorVersionText();
void QorShowVersion();
int QorGetVersionDate();
int QorGetVersionMajor();

// Opening and redirection of the output file.
class QorOutputFileSelector {
 public:
  QorOutputFileSelector();
  ~QorOutputFileSelector() {}
  void Open(const char *fileName);
};
extern QorOutputFileSelector qorOutputFileSelector;

// Exchanges two values in place; the library swaps elements with it.
inline void ExchangeValues(double *a, double *b) {
  double t = *a;
  *a = *b;
  *b = t;
}
inline void ExchangeValues(int *a, int *b) {
  int t = *a;
  *a = *b;
  *b = t;
}

#endif
