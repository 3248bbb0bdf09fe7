// How much of a picture of the screen shows the slides, for judging whether
// the presentation covers an output: with flat-coloured slides, a pixel within
// a tolerance of one of their colours is a slide pixel (scaling blends
// neighbouring pixels where the rose edge runs).
#pragma once

#include "slide_files.h"

#include <functional>
#include <ostream>

namespace testing_support {

struct SlideCoverage {
    int width = 0, height = 0;
    double share = 0;             // of all pixels, those that are slide pixels
    bool cornersAndEdges = false; // every pixel of the outermost rows and columns
};

// `pixelAt(x, y)`, top row first, for every pixel of a width x height picture.
SlideCoverage slideCoverage(int width, int height, const std::function<Rgb(int, int)>& pixelAt,
                            const Colour24 colours[slideCount], int tolerance = 24);

std::ostream& operator<<(std::ostream& out, const SlideCoverage& coverage);

} // namespace testing_support
