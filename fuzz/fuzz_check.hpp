#pragma once
// A failed property in a fuzz target: report it and abort, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#define QM_FUZZ_CHECK(cond)                                                               \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);    \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)
