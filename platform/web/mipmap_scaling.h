// The image arithmetic of GLU's mipmaps, as its documentation gives it: a
// picture whose sides are not powers of two is scaled to the nearest powers
// of two with a box filter, and each smaller level is the one above halved,
// each texel the mean of the two or four it covers. Pure: 8-bit components,
// rows packed without padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace layer {

// The power of two nearest to `value` (ties go up); 1 for values below 2.
int nearestPowerOfTwo(int value);

// Scales `width` x `height` pixels of `components` bytes each to `toWidth` x
// `toHeight`: each output component is the mean of the source over the
// rectangle the output pixel covers, each source pixel weighted by the part
// of it inside, rounded to nearest.
std::vector<uint8_t> scaleImageBox(const uint8_t* pixels, int width, int height, int components,
                                   int toWidth, int toHeight);

// The next mipmap level: max(1, width / 2) x max(1, height / 2), each
// component the rounded mean of the 2 x 2 (or 2 x 1 where a side is 1) it covers.
std::vector<uint8_t> halveImage(const uint8_t* pixels, int width, int height, int components);

} // namespace layer
