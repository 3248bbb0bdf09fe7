// Resources embedded in the executable, found by type and name as FindResource
// does: the .res file the build compiled from resources/intro.rc, walked record
// by record.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// type and name are MAKEINTRESOURCE ordinals or strings; strings compare
// case-insensitively (ASCII). There is one module, the executable, so any
// module handle (null included) names it. The first resource of that type
// and name wins, whatever its language. On success *data points into the
// embedded bytes (valid for the life of the process) and *size is their
// length; on failure both are left untouched.
bool findResource(HINSTANCE module, LPCSTR type, LPCSTR name, const uint8_t** data, size_t* size);

// The same search in any .res bytes: a sequence of DWORD-aligned records, each
// a header (sizes, type, name, language and so on) followed by its data. Stops
// at the first malformed record: a header shorter than its fields, or a header
// or data that runs past the end.
bool findResourceInRes(const uint8_t* res, size_t resSize, LPCSTR type, LPCSTR name,
                       const uint8_t** data, size_t* size);

// The embedded .res itself, when the program links it (through the
// intro_resources target); false otherwise.
bool embeddedResourceFile(const uint8_t** data, size_t* size);
