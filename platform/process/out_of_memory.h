// Windows reports memory running out through each function's own failure
// value (a null handle, 0, FALSE); the layer's C++ containers throw
// std::bad_alloc instead. Every entry point that allocates catches it, frees
// what it had made and returns its documented failure, so no exception leaves
// the layer; this is what it says on the way.
#pragma once

namespace layer {

// One line on stderr: `entryPoint` ran out of memory and failed. Allocates nothing.
void reportOutOfMemory(const char* entryPoint) noexcept;

} // namespace layer
