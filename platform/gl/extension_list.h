// Extension strings as GL and GLX give them: names separated by spaces. Pure,
// so the joining can be tested against the strings of any driver.
#pragma once

#include <string>

namespace layer {

// Whether `name` is one of the list's names, not just part of one; false for null.
bool extensionListNames(const char* list, const char* name);

// The list with `name` added where it does not name it yet. Throws
// std::bad_alloc without memory for the longer string.
std::string extensionListWith(const char* list, const char* name);

} // namespace layer
