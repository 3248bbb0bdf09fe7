// Pictures on disk for tests: BMP files written by the one BMP writer, and the
// five the program looks for, under the names it looks for.
#pragma once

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

// The five pictures the program looks for, each one flat colour, in `directory`.
// Slides 0..4 get colours[0..4]; a null name skips that file.
void writeFlatSlides(const std::string& directory, const Colour24 colours[5],
                     const bool present[5] = nullptr, int width = 64, int height = 48);

std::string makeTemporaryDirectory();

} // namespace testing_support
