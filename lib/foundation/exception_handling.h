// The exception a user's function may throw to stop a solver. The library never throws it;
// a solver catches it in its run, records that it was stopped and throws it on.
#ifndef ORVANUM_FOUNDATION_EXCEPTION_HANDLING_H
#define ORVANUM_FOUNDATION_EXCEPTION_HANDLING_H

class QorExceptionHandling {};

#endif
