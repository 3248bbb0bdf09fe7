// A supersampled drawing surface: each sample has a colour and a flag that
// says whether anything opaque was drawn there. Unpainted samples stay the
// key colour (pure black) when the canvas is resolved to pixels.
#pragma once

#include "colour.h"

#include <stdint.h>
#include <vector>

struct Canvas {
    int width = 0;  // in output pixels
    int height = 0; // in output pixels
    int scale = 1;  // samples per pixel along each side
    std::vector<Rgb> colour;
    std::vector<uint8_t> opaque;
};

Canvas makeCanvas(int width, int height, int scale);

// Calls f(x, y, colour, opaque) for every sample whose centre lies inside the
// box (output-pixel units; clipped to the canvas). x and y are that centre.
template <class F> void forEachSample(Canvas& canvas, float x0, float y0, float x1, float y1, F f) {
    const float s = static_cast<float>(canvas.scale);
    const int sw = canvas.width * canvas.scale;
    const int sh = canvas.height * canvas.scale;
    int i0 = static_cast<int>(x0 * s - 0.5f);
    int j0 = static_cast<int>(y0 * s - 0.5f);
    int i1 = static_cast<int>(x1 * s + 0.5f) + 1;
    int j1 = static_cast<int>(y1 * s + 0.5f) + 1;
    i0 = i0 < 0 ? 0 : i0;
    j0 = j0 < 0 ? 0 : j0;
    i1 = i1 > sw ? sw : i1;
    j1 = j1 > sh ? sh : j1;
    for (int j = j0; j < j1; ++j) {
        const float y = (static_cast<float>(j) + 0.5f) / s;
        for (int i = i0; i < i1; ++i) {
            const float x = (static_cast<float>(i) + 0.5f) / s;
            const size_t at =
                static_cast<size_t>(j) * static_cast<size_t>(sw) + static_cast<size_t>(i);
            f(x, y, canvas.colour[at], canvas.opaque[at]);
        }
    }
}

template <class F> void forEachSample(Canvas& canvas, F f) {
    forEachSample(canvas, 0.0f, 0.0f, static_cast<float>(canvas.width),
                  static_cast<float>(canvas.height), f);
}

// Opaque paint with coverage-free alpha: over an opaque sample it blends,
// over a transparent one it simply sets (a translucent stroke over the key
// colour must not darken towards black).
inline void paint(Rgb& colour, uint8_t& opaque, Rgb with, float alpha = 1.0f) {
    colour = opaque ? mix(colour, with, alpha) : with;
    opaque = 1;
}

// Output pixels, top row first, 3 bytes each (red, green, blue). A pixel is
// the key colour when most of its samples are transparent; otherwise it is
// the mean of its opaque samples, dithered to 8 bits and never pure black.
std::vector<uint8_t> resolveCanvas(const Canvas& canvas);
