/*
 * Prints the failed condition with its source and line to stderr, flushes it, then aborts.
 */
#include "fatal_check.h"

#include <cstdio>
#include <cstdlib>

void fatal_check_failed(const char* condition, const char* source, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, source, line);
  std::fflush(stderr);
  std::abort();
}
