// Small flat-colour pictures under the names the program loads.
#pragma once

#include "scene/slide_image_files.h"

#include <cstdint>
#include <string>

namespace windows_testing {

struct Colour {
    uint8_t r, g, b;
};

// A distinct, clearly non-black colour for each slide.
extern const Colour slideColours[slideCount];

// A bottom-up 24-bit BMP of one colour; false when the file cannot be written.
bool writeFlatBitmap(const std::string& path, int width, int height, Colour colour);

// All five into `directory`, 64 x 48 each (not powers of two, as pictures are).
bool writeFlatSlides(const std::string& directory);

} // namespace windows_testing
