// Resources embedded in the executable, found by type and name as FindResource does.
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
