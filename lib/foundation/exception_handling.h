// The exception a user's function may throw to stop a solver. The library never throws it;
// a solver catches it in its run, records that it was stopped and throws it on.
#ifndef ORVANUM_FOUNDATION_EXCEPTION_HANDLING_H
#define ORVANUM_FOUNDATION_EXCEPTION_HANDLING_H

#include "foundation/messages.h"

class QorExceptionHandling {};

// Runs a solver's search. When the user's function throws QorExceptionHandling, the warning
// "QorExceptionHandling" is written, *qorStop becomes 1 (the solver refuses later runs) and
// the exception goes on to the caller.
template <class Search>
auto QorRunStoppable(char *qorStop, Search search) -> decltype(search()) {
  try {
    return search();
  } catch (QorExceptionHandling &) {
    QorShowWarning("QorExceptionHandling");
    *qorStop = 1;
    throw;
  }
}

#endif
