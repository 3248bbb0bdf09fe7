// Deterministic value noise, so the pictures come out the same every run.
#pragma once

#include <stdint.h>

// A hash of integer coordinates to 0..1.
float hashNoise(int x, int y, uint32_t seed);

// Smoothly interpolated value noise in 0..1.
float valueNoise(float x, float y, uint32_t seed);

// Sum of `octaves` layers of value noise, each twice as fine and half as
// strong; in 0..1.
float fractalNoise(float x, float y, int octaves, uint32_t seed);
