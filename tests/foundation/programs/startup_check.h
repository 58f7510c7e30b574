// A tiny checker for the start-up programs, which run without the test framework.
#ifndef ORVANUM_TESTS_STARTUP_CHECK_H
#define ORVANUM_TESTS_STARTUP_CHECK_H

#include <cstdio>

static int startupFailures = 0;

#define STARTUP_CHECK(condition)                                           \
  do {                                                                     \
    if (!(condition)) {                                                    \
      std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      ++startupFailures;                                                   \
    }                                                                      \
  } while (0)

#endif
