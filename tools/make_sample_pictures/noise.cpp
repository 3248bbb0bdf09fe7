/*
 * Derives noise purely from coordinates and a seed, with no stored state. fractalNoise sums
 * octaves of valueNoise, which blends hashNoise values from the four surrounding lattice corners.
 */
#include "noise.h"

#include <math.h>

float hashNoise(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff);
}

float valueNoise(float x, float y, uint32_t seed) {
    // Floor, not a plain cast, keeps cells continuous below zero: -0.25 falls in cell -1 with
    // fraction 0.75.
    const float fx = floorf(x);
    const float fy = floorf(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    float tx = x - fx;
    float ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = hashNoise(ix, iy, seed);
    const float b = hashNoise(ix + 1, iy, seed);
    const float c = hashNoise(ix, iy + 1, seed);
    const float d = hashNoise(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fractalNoise(float x, float y, int octaves, uint32_t seed) {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u) * weight;
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        weight *= 0.5f;
    }
    // Dividing by the weights used keeps the range: three octaves total 0.875. At least one octave
    // is needed, or this is 0 / 0.
    return sum / total;
}
