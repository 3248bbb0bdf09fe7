// Fills a DecodedBitmap's pixels from a checked BmpFormat. Each writes
// width * height * 4 bytes of blue, green, red, 0, bottom row first.
#pragma once

#include "bitmap/bmp_format.h"

#include <stddef.h>
#include <stdint.h>

// Uncompressed rows: parseBmpFormat has made sure the file holds them all.
void decodeBmpRows(const uint8_t* data, const BmpFormat& format, uint8_t* pixels);

// BI_RLE8 and BI_RLE4 streams, from format.pixelOffset to the end of the data.
// The pixels must start out black: what the stream skips stays so. Runs past
// the right edge are clipped; the stream ends at end-of-bitmap, at a move past
// the top row, or where the data runs out.
void decodeBmpRle(const uint8_t* data, size_t size, const BmpFormat& format, uint8_t* pixels);
