/*
 * Allocates the sample grid and reduces it to 8-bit pixels. makeCanvas starts with every sample
 * black and transparent; after drawing, resolveCanvas averages each scale x scale block of opaque
 * samples and passes the mean through quantize with a position-dependent dither.
 */
#include "canvas.h"

Canvas makeCanvas(int width, int height, int scale) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.scale = scale;
    const size_t samples = static_cast<size_t>(width * scale) * static_cast<size_t>(height * scale);
    canvas.colour.assign(samples, Rgb{0, 0, 0});
    canvas.opaque.assign(samples, 0);
    return canvas;
}

namespace {

// 4 x 4 ordered dither: breaks up banding in the long sky gradients.
const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

uint8_t quantize(float v, float dither) {
    const float scaled = clamp01(v) * 255.0f + dither;
    // Adding 0.5 before truncating rounds to nearest; the clamp below keeps the byte cast from
    // wrapping.
    const int q = static_cast<int>(scaled + 0.5f);
    return static_cast<uint8_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
}

} // namespace

std::vector<uint8_t> resolveCanvas(const Canvas& canvas) {
    std::vector<uint8_t> pixels(static_cast<size_t>(canvas.width) * canvas.height * 3, 0);
    const int s = canvas.scale;
    const size_t sw = static_cast<size_t>(canvas.width * s);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            Rgb sum{0, 0, 0};
            int count = 0;
            for (int j = 0; j < s; ++j) {
                for (int i = 0; i < s; ++i) {
                    const size_t at =
                        static_cast<size_t>(y * s + j) * sw + static_cast<size_t>(x * s + i);
                    if (canvas.opaque[at]) {
                        sum = sum + canvas.colour[at];
                        ++count;
                    }
                }
            }
            uint8_t* out = &pixels[(static_cast<size_t>(y) * canvas.width + x) * 3];
            // A tie also counts as transparent: at scale 2, two opaque samples give 4 <= 4, so
            // three are needed. Passing this test also guarantees a non-zero count for the
            // division.
            if (count * 2 <= s * s)
                continue; // the key colour: the next picture shows through
            const Rgb c = sum * (1.0f / static_cast<float>(count));
            // Ranges from -0.47 to 0.4675, under half a level, so a mean already on an 8-bit level
            // stays there.
            const float d = bayer[y & 3][x & 3] / 16.0f - 0.47f;
            out[0] = quantize(c.r, d);
            out[1] = quantize(c.g, d);
            out[2] = quantize(c.b, d);
            if (out[0] == 0 && out[1] == 0 && out[2] == 0)
                out[0] = out[1] = out[2] = 1; // dark, but not the key
        }
    }
    return pixels;
}
