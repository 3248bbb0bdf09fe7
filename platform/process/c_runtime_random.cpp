// The program's random generator gives 0..32767 inclusive, as the Windows C
// runtime's does; glibc's rand reaches 2^31 - 1. These definitions in the
// executable take the place of the C library's, with the same linear
// congruential recurrence as that runtime, so a seed gives the same
// sequence on both builds.
#include <stdlib.h>

// glibc declares its C functions noexcept for C++, musl (the web build's C
// library) does not; a definition must say what the declaration says.
#ifdef __GLIBC__
#define C_LIBRARY_NOEXCEPT noexcept
#else
#define C_LIBRARY_NOEXCEPT
#endif

namespace {
unsigned int randomState = 1;
}

extern "C" void srand(unsigned int seed) C_LIBRARY_NOEXCEPT {
    randomState = seed;
}

extern "C" int rand(void) C_LIBRARY_NOEXCEPT {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7fff);
}
