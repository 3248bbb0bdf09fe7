#include "slide_coverage.h"

#include <algorithm>

namespace testing_support {

SlideCoverage slideCoverage(int width, int height, const std::function<Rgb(int, int)>& pixelAt,
                            const Colour24 colours[slideCount], int tolerance) {
    SlideCoverage seen;
    seen.width = width;
    seen.height = height;
    if (width <= 0 || height <= 0)
        return seen;
    size_t slidePixels = 0;
    seen.cornersAndEdges = true;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            const Rgb pixel = pixelAt(px, py);
            const bool slide = std::any_of(colours, colours + slideCount, [&](const Colour24& c) {
                return colourNear(pixel, rgbOf(c), tolerance);
            });
            slidePixels += slide;
            const bool edge = px == 0 || py == 0 || px + 1 == width || py + 1 == height;
            if (edge && !slide)
                seen.cornersAndEdges = false;
        }
    seen.share = static_cast<double>(slidePixels) / (static_cast<double>(width) * height);
    return seen;
}

std::ostream& operator<<(std::ostream& out, const SlideCoverage& c) {
    return out << c.width << " x " << c.height << ", " << c.share * 100 << " % slide pixels, "
               << (c.cornersAndEdges ? "every" : "not every") << " edge pixel";
}

} // namespace testing_support
