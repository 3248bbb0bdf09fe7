// The Mandelbrot set: points that never escape are left as the key colour;
// the rest are coloured by a smooth escape count through a cyclic palette,
// brighter close to the set.
#include "pictures.h"

#include <math.h>

namespace {

constexpr int maxIterations = 1200;
constexpr double centreX = -0.62;
constexpr double centreY = 0.0;
constexpr double viewHeight = 2.35;

// Inside the main cardioid or the period-2 bulb: no need to iterate.
bool inMainBodies(double cx, double cy) {
    const double qx = cx - 0.25;
    const double q = qx * qx + cy * cy;
    if (q * (q + qx) <= 0.25 * cy * cy)
        return true;
    const double bx = cx + 1.0;
    return bx * bx + cy * cy <= 0.0625;
}

// A smooth escape count, or a negative value for points in the set.
double escapeCount(double cx, double cy) {
    if (inMainBodies(cx, cy))
        return -1.0;
    double x = 0.0, y = 0.0;
    for (int i = 0; i < maxIterations; ++i) {
        const double x2 = x * x;
        const double y2 = y * y;
        if (x2 + y2 > 256.0)
            return i + 1.0 - log2(log(x2 + y2) * 0.5 / log(2.0));
        y = 2.0 * x * y + cy;
        x = x2 - y2 + cx;
    }
    return -1.0;
}

Rgb colourFor(double count) {
    static const Rgb palette[] = {hex(0x0a1450), hex(0x1846a0), hex(0x2fa0e0),
                                  hex(0xb0f0ff), hex(0xfff4d0), hex(0xffb838),
                                  hex(0xe0582a), hex(0x7a1848), hex(0x0a1450)};
    // Bands by the logarithm of the count: as wide far out as close in.
    const double l = log2(count < 1.0 ? 1.0 : count);
    const float t = static_cast<float>(fmod(l * 0.6 + 0.55, 1.0));
    const Rgb c = ramp(palette, 9, t);
    // The far field is dim; light gathers towards the set.
    const float glow = clamp01(static_cast<float>(l / 6.5));
    return c * (0.3f + 0.7f * glow) + hex(0x02040c);
}

} // namespace

void drawOstrapel(Canvas& canvas) {
    const double scale = viewHeight / canvas.height;
    const double halfW = canvas.width * 0.5;
    const double halfH = canvas.height * 0.5;
    forEachSample(canvas, [&](float x, float y, Rgb& colour, uint8_t& opaque) {
        const double cx = centreX + (x - halfW) * scale;
        const double cy = centreY + (y - halfH) * scale;
        const double count = escapeCount(cx, cy);
        if (count < 0.0)
            return; // in the set: the key colour
        // A soft vignette darkens the corners.
        const float dx = static_cast<float>((x - halfW) / halfW);
        const float dy = static_cast<float>((y - halfH) / halfH);
        const float vignette = 1.0f - 0.35f * clamp01((dx * dx + dy * dy) * 0.5f);
        paint(colour, opaque, colourFor(count) * vignette);
    });
}
