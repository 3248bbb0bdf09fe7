// Colours as floats in 0..1 and the small helpers the pictures share.
#pragma once

#include <math.h>

// Components are not clamped by the operators: sums may pass 1, as when resolveCanvas adds samples
// before dividing.
struct Rgb {
    float r, g, b;
};

inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator*(Rgb a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
inline Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}

inline float clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

inline Rgb mix(Rgb a, Rgb b, float t) {
    return a * (1.0f - t) + b * t;
}

// The edges must differ, or the division is by zero. A quarter of the way gives 0.0625 * 2.5 =
// 0.15625.
inline float smoothstep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

inline Rgb hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f};
}

// Piecewise-linear colour ramp through `count` evenly spaced stops.
inline Rgb ramp(const Rgb* stops, int count, float t) {
    t = clamp01(t) * static_cast<float>(count - 1);
    int i = static_cast<int>(t);
    // At t = 1 with four stops, i is 3 and stops[4] would be past the end; using i = 2 with
    // fraction 1 gives the last stop. Needs count of at least 2.
    if (i >= count - 1)
        i = count - 2;
    return mix(stops[i], stops[i + 1], t - static_cast<float>(i));
}

constexpr float pi = 3.14159265358979f;
