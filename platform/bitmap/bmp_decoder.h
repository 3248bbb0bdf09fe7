// Turns the bytes of a BMP file into a DecodedBitmap. A pure function over a
// byte span: no files, no GDI objects, no global state.
#pragma once

#include "bitmap/decoded_bitmap.h"

#include <stddef.h>
#include <stdint.h>

// Windows' own limits: a 32-bit bitmap must stay under 2^31 bytes and each side
// at most 65535 pixels.
constexpr uint64_t bmpMaxPixelBytes = (uint64_t{1} << 31) - 1;
constexpr uint32_t bmpMaxSide = 65535;

// Decodes a whole BMP file. On success fills *out (which the caller releases)
// and returns true; on any malformed, truncated, unsupported or oversized input
// returns false and leaves *out empty. maxPixelBytes lowers the output cap (the
// fuzzer uses it to stay inside its memory budget); it never raises it.
bool decodeBmp(const uint8_t* data, size_t size, DecodedBitmap* out,
               uint64_t maxPixelBytes = bmpMaxPixelBytes);
