/*
 * Fills a pixel array with one packed colour and leaves the BMP format and the writing to
 * bmp_writer. Slides take their name and colour from the same index, and the first one that fails
 * ends the run, leaving earlier files in place.
 */
#include "flat_bitmaps.h"

#include "bmp_writer.h"

#include <vector>

namespace windows_testing {

// Far apart from each other, from black and from white (an unloaded slide).
const Colour slideColours[slideCount] = {
    {200, 40, 40}, {40, 180, 60}, {50, 60, 200}, {210, 190, 30}, {150, 50, 170},
};

bool writeFlatBitmap(const std::string& path, int width, int height, Colour colour) {
    // Red goes highest: {200, 40, 40} becomes 0xC82828.
    const uint32_t rgb =
        static_cast<uint32_t>(colour.r) << 16 | static_cast<uint32_t>(colour.g) << 8 | colour.b;
    const std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height),
                                       rgb);
    return bmp_writer::writeFile(path, bmp_writer::rgb24File(width, height, pixels));
}

bool writeFlatSlides(const std::string& directory) {
    for (int i = 0; i < slideCount; ++i)
        if (!writeFlatBitmap(directory + "/" + slideImageFiles[i], 64, 48, slideColours[i]))
            return false;
    return true;
}

} // namespace windows_testing
