// What a fuzz target does when a promise of the code under it breaks: says
// which one on stderr and traps, which libFuzzer reports as a finding with the
// input that caused it.
#pragma once

#include <stdio.h>

inline void fuzzCheck(bool condition, const char* promise) {
    if (condition)
        return;
    fprintf(stderr, "broken promise: %s\n", promise);
    __builtin_trap();
}
