#include "bitmap/bmp_channel.h"

uint8_t replicateBits(uint32_t value, unsigned bits) {
    if (bits == 0)
        return 0;
    // Lay copies of the value from the top bit down; the last copy is cut off.
    uint32_t out = 0;
    int shift = 8 - static_cast<int>(bits);
    out |= value << shift;
    while (shift > 0) {
        shift -= static_cast<int>(bits);
        out |= shift >= 0 ? value << shift : value >> -shift;
    }
    return static_cast<uint8_t>(out & 0xffu);
}

bool makeBmpChannel(uint32_t mask, BmpChannel* channel) {
    *channel = BmpChannel{};
    if (mask == 0)
        return true;
    unsigned shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const uint64_t run = mask >> shift;
    if ((run & (run + 1)) != 0)
        return false;
    unsigned bits = 0;
    while (bits < 32 && ((run >> bits) & 1u))
        ++bits;
    channel->mask = mask;
    channel->shift = shift;
    channel->bits = bits;
    // Masks wider than 8 bits are read by their top 8 bits.
    const unsigned tableBits = bits > 8 ? 8 : bits;
    for (uint32_t v = 0; v < (1u << tableBits); ++v)
        channel->expand[v] = replicateBits(v, tableBits);
    return true;
}
