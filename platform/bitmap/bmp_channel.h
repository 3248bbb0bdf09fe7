// Channel masks of 16 and 32-bit pixels.
#pragma once

#include "bitmap/bmp_format.h"

#include <stdint.h>

// Sets up *channel for a mask; false when the mask's bits are not contiguous.
// A zero mask is valid and gives a channel that always reads 0.
bool makeBmpChannel(uint32_t mask, BmpChannel* channel);

// Widens a value of `bits` bits (1 to 8) to 8 bits by repeating its bit
// pattern, so all ones stays 255 and zero stays 0.
uint8_t replicateBits(uint32_t value, unsigned bits);

inline uint8_t readBmpChannel(const BmpChannel& channel, uint32_t pixel) {
    uint32_t value = (pixel & channel.mask) >> channel.shift;
    if (channel.bits > 8)
        value >>= channel.bits - 8;
    return channel.expand[value & 0xffu];
}
