#include "process/out_of_memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace layer {

void reportOutOfMemory(const char* entryPoint) noexcept {
    // Formatted on the stack and written in one piece: stdio may want a
    // buffer it cannot have now.
    char line[160];
    const int length = std::snprintf(line, sizeof line, "intro: out of memory in %s\n", entryPoint);
    if (length > 0 && write(STDERR_FILENO, line, std::strlen(line)) < 0)
        return;
}

} // namespace layer
