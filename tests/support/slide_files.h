// Pictures on disk for tests: BMP files written by the one BMP writer, and the
// five the program looks for, under the names it looks for.
#pragma once

// Slides are written into directories made for them.
#include "temporary_directory.h"

#include "scene/slide_image_files.h"
#include "x11_probe.h"

#include <cstdint>
#include <functional>
#include <string>

namespace testing_support {

struct Colour24 {
    uint8_t r, g, b;
};

// A bottom-up 24-bit file; colourAt(x, yFromTop) for every pixel.
bool writeBmp24(const std::string& path, int width, int height,
                const std::function<Colour24(int, int)>& colourAt);

// Far apart from each other, from black (see-through) and from white (a slide
// without a texture): for tests that only need to tell the slides apart.
extern const Colour24 distinctSlideColours[slideCount];

inline Rgb rgbOf(Colour24 c) {
    return {c.r, c.g, c.b};
}

// The five pictures the program looks for, each one flat colour, in `directory`.
// Slides 0..4 get colours[0..4]; where `present` is false that file is left out.
// 64 x 48 by default: not powers of two, as pictures are. False when a file
// could not be written.
bool writeFlatSlides(const std::string& directory,
                     const Colour24 colours[slideCount] = distinctSlideColours,
                     const bool present[slideCount] = nullptr, int width = 64, int height = 48);

} // namespace testing_support
