// A program whose own global object reports a fatal error in the default mode: the message
// goes to standard error and the program ends with exit code 1 before the library opens
// its output file.
#include "orvanum.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

struct EarlyFatal {
  EarlyFatal() { QorFatalError("%s", "early fatal error"); }
};
EarlyFatal earlyFatal;

int main() { return 0; }
