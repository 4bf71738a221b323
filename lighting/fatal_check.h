// A check that stays on in every build: a failure prints the broken condition
// with its source and line and ends the process.
#pragma once

[[noreturn]] void fatal_check_failed(const char* condition, const char* source, int line);

#define FATAL_CHECK(cond, source, line) \
  ((cond) ? (void)0 : fatal_check_failed(#cond, source, line))
