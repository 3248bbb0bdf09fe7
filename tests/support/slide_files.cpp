/*
 * Builds each picture in memory as packed pixels, top row first, and hands it to bmp_writer. The
 * slide set is one flat picture per name in slideImageFiles, skipping those marked absent.
 */
#include "slide_files.h"

#include "bmp_writer.h"

#include <cstdlib>
#include <vector>

namespace testing_support {

const Colour24 distinctSlideColours[slideCount] = {
    {200, 40, 40}, {40, 180, 60}, {50, 60, 200}, {210, 190, 30}, {150, 50, 170},
};

bool writeBmp24(const std::string& path, int width, int height,
                const std::function<Colour24(int, int)>& colourAt) {
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Colour24 c = colourAt(x, y);
            // Packed as 0xRRGGBB: {200, 40, 40} becomes 0xC82828.
            pixels.push_back(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
                             c.b);
        }
    return bmp_writer::writeFile(path, bmp_writer::rgb24File(width, height, pixels));
}

bool writeFlatSlides(const std::string& directory, const Colour24 colours[slideCount],
                     const bool present[slideCount], int width, int height) {
    bool written = true;
    for (int i = 0; i < slideCount; ++i) {
        if (present && !present[i])
            continue;
        const Colour24 c = colours[i];
        // The write stands left of && so that it still runs after an earlier failure: one failed
        // slide makes the result false, but the later ones are still attempted.
        written = writeBmp24(directory + "/" + slideImageFiles[i], width, height,
                             [c](int, int) { return c; }) &&
                  written;
    }
    return written;
}

} // namespace testing_support
