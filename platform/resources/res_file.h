// Walking a compiled resource file (.res): a sequence of DWORD-aligned records,
// each a header (sizes, type, name, language and so on) followed by its data.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Finds the first record of the type and name in the .res bytes; type and
// name as for findResource. Stops at the first malformed record: a header
// shorter than its fields, or a header or data that runs past the end.
bool findResourceInRes(const uint8_t* res, size_t resSize, LPCSTR type, LPCSTR name,
                       const uint8_t** data, size_t* size);
