// Verify.h - the one check for invariants that only a programmer can break.
//
// VERIFY aborts with the failed condition and its place. Outside input must never reach it:
// bad input is answered with a ComError instead.
#pragma once

#include <cstdio>
#include <cstdlib>

#define VERIFY(cond)                                                                          \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "VERIFY(%s) failed at %s:%d\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)
