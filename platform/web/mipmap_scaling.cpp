#include "web/mipmap_scaling.h"

#include <algorithm>
#include <cmath>

namespace layer {

namespace {

struct Weight {
    int index;
    double weight;
};

// The source pixels under output pixel `at` along one side, and how much of each.
std::vector<Weight> footprint(int at, int from, int to) {
    const double scale = static_cast<double>(from) / to;
    const double start = at * scale;
    const double end = (at + 1) * scale;
    std::vector<Weight> weights;
    for (int i = static_cast<int>(std::floor(start)); i < from && i < end; ++i) {
        const double overlap = std::min<double>(i + 1, end) - std::max<double>(i, start);
        if (overlap > 0)
            weights.push_back({i, overlap});
    }
    return weights;
}

uint8_t roundedByte(double value) {
    return static_cast<uint8_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}

} // namespace

int nearestPowerOfTwo(int value) {
    int power = 1;
    while (power <= value / 2)
        power *= 2;
    // power <= value < 2 * power: the upper one from halfway, one and a half times the lower.
    return 2 * static_cast<long long>(value) >= 3 * static_cast<long long>(power) ? power * 2
                                                                                  : power;
}

std::vector<uint8_t> scaleImageBox(const uint8_t* pixels, int width, int height, int components,
                                   int toWidth, int toHeight) {
    std::vector<uint8_t> out(static_cast<size_t>(toWidth) * toHeight * components);
    const double area =
        (static_cast<double>(width) / toWidth) * (static_cast<double>(height) / toHeight);
    std::vector<std::vector<Weight>> columns(toWidth);
    for (int x = 0; x < toWidth; ++x)
        columns[x] = footprint(x, width, toWidth);
    std::vector<double> sums(components);
    for (int y = 0; y < toHeight; ++y) {
        const std::vector<Weight> rows = footprint(y, height, toHeight);
        for (int x = 0; x < toWidth; ++x) {
            std::fill(sums.begin(), sums.end(), 0.0);
            for (const Weight& row : rows) {
                const uint8_t* line = pixels + static_cast<size_t>(row.index) * width * components;
                for (const Weight& column : columns[x]) {
                    const double weight = row.weight * column.weight;
                    const uint8_t* pixel = line + static_cast<size_t>(column.index) * components;
                    for (int c = 0; c < components; ++c)
                        sums[c] += weight * pixel[c];
                }
            }
            uint8_t* target = &out[(static_cast<size_t>(y) * toWidth + x) * components];
            for (int c = 0; c < components; ++c)
                target[c] = roundedByte(sums[c] / area);
        }
    }
    return out;
}

std::vector<uint8_t> halveImage(const uint8_t* pixels, int width, int height, int components) {
    const int toWidth = std::max(1, width / 2);
    const int toHeight = std::max(1, height / 2);
    const int stepX = width > 1 ? 1 : 0;
    const int stepY = height > 1 ? 1 : 0;
    const int count = (stepX + 1) * (stepY + 1);
    std::vector<uint8_t> out(static_cast<size_t>(toWidth) * toHeight * components);
    for (int y = 0; y < toHeight; ++y) {
        for (int x = 0; x < toWidth; ++x) {
            const int sx = x * (stepX + 1);
            const int sy = y * (stepY + 1);
            for (int c = 0; c < components; ++c) {
                int sum = 0;
                for (int dy = 0; dy <= stepY; ++dy)
                    for (int dx = 0; dx <= stepX; ++dx)
                        sum +=
                            pixels[(static_cast<size_t>(sy + dy) * width + sx + dx) * components +
                                   c];
                out[(static_cast<size_t>(y) * toWidth + x) * components + c] =
                    static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return out;
}

} // namespace layer
