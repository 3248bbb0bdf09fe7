// The .res file the build compiled from resources/intro.rc, when the program
// links it (through the intro_resources target); absent otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

// Names of the bytes the resources build generates; weak here, so programs
// without resources link and find nothing.
extern "C" {
extern const uint8_t introResourceFile[] __attribute__((weak));
extern const size_t introResourceFileSize __attribute__((weak));
}

bool embeddedResourceFile(const uint8_t** data, size_t* size);
