// Reads a whole file into memory.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Files larger than this are refused: no loadable bitmap needs more.
constexpr uint64_t maxBitmapFileBytes = uint64_t{1} << 31;

// Returns a malloc'd copy of a regular file's bytes and its size in *size, or
// null when the file cannot be opened or read, is not a regular file, or is
// larger than maxBytes. An empty file gives null as well. Never waits on a
// FIFO or device: those are refused at once.
uint8_t* readFileBytes(const char* path, uint64_t maxBytes, size_t* size);
