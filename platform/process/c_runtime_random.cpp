// The program's random generator gives 0..32767 inclusive, as the Windows C
// runtime's does; glibc's rand reaches 2^31 - 1. These definitions in the
// executable take the place of the C library's, with the same linear
// congruential recurrence as that runtime, so a seed gives the same
// sequence on both builds.
#include <stdlib.h>

namespace {
unsigned int randomState = 1;
}

extern "C" void srand(unsigned int seed) noexcept {
    randomState = seed;
}

extern "C" int rand(void) noexcept {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7fff);
}
