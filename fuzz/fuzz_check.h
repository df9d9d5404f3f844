// What a fuzz target reports as a finding besides a crash or a sanitizer report: a broken
// promise of the code under test. The message names the promise; abort() is a crash for
// libFuzzer (which then saves the input) and a failure for the replay main.
#pragma once
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                              \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)
