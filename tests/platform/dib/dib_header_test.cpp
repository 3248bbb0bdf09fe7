// The one DIB header reader: which layouts it takes, the fields it reads from
// each, and where it says the masks and the palette sit.
#include "dib/dib_header.h"

#include "bmp_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t bitfields = 3;

std::vector<uint8_t> header(const bmp_writer::DibHeader& fields) {
    std::vector<uint8_t> out;
    bmp_writer::appendDib(out, fields, {});
    return out;
}

bmp_writer::DibHeader fields(uint32_t size, uint16_t bits, uint32_t compression = 0,
                             std::vector<uint32_t> masks = {}) {
    bmp_writer::DibHeader h;
    h.size = size;
    h.width = 300;
    h.height = -200;
    h.bitCount = bits;
    h.compression = compression;
    h.colorsUsed = 7;
    h.masks = std::move(masks);
    return h;
}

TEST(DibHeader, ReadsEachLayoutWindowsReads) {
    const std::vector<uint32_t> rgb = {0xf800, 0x07e0, 0x001f};
    struct Case {
        const char* what;
        bmp_writer::DibHeader written;
        uint32_t masksAt;
        uint32_t paletteAt;
    };
    const Case cases[] = {
        {"info", fields(40, 8), 0, 40},
        {"info, masks behind it", fields(40, 16, bitfields, rgb), 40, 52},
        {"info with RGB masks", fields(52, 16, bitfields, rgb), 40, 52},
        {"info with RGBA masks", fields(56, 32, bitfields, {0xff0000, 0xff00, 0xff, 0}), 40, 56},
        {"V4, no masks", fields(108, 24), 0, 108},
        {"V5 with masks", fields(124, 16, bitfields, rgb), 40, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = header(c.written);
        dib::DibHeader h;
        ASSERT_TRUE(dib::readDibHeader(bytes.data(), bytes.size(), &h));
        EXPECT_EQ(h.size, c.written.size);
        EXPECT_FALSE(h.core);
        EXPECT_EQ(h.width, 300);
        EXPECT_EQ(h.height, -200);
        EXPECT_EQ(h.planes, 1u);
        EXPECT_EQ(h.bitCount, c.written.bitCount);
        EXPECT_EQ(h.compression, c.written.compression);
        EXPECT_EQ(h.colorsUsed, 7u);
        EXPECT_EQ(h.masksAt, c.masksAt);
        EXPECT_EQ(h.paletteAt, c.paletteAt);
    }
}

TEST(DibHeader, CoreLayoutHasSixteenBitSidesAndNoCompression) {
    // 65535 wide: in the core layout the sides are unsigned 16-bit fields.
    bmp_writer::DibHeader written = fields(12, 8);
    written.width = 65535;
    written.height = 2;
    const std::vector<uint8_t> bytes = header(written);
    ASSERT_EQ(bytes.size(), 12u);
    dib::DibHeader h;
    ASSERT_TRUE(dib::readDibHeader(bytes.data(), bytes.size(), &h));
    EXPECT_TRUE(h.core);
    EXPECT_EQ(h.width, 65535);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(h.bitCount, 8u);
    EXPECT_EQ(h.compression, dib::compressionRgb);
    EXPECT_EQ(h.paletteAt, 12u);
}

TEST(DibHeader, RefusesUnknownSizesAndShortData) {
    for (uint32_t size : {0u, 16u, 39u, 41u, 64u, 100u, 128u}) {
        const std::vector<uint8_t> bytes = header(fields(size < 40 ? 40 : size, 24));
        std::vector<uint8_t> patched = bytes;
        patched[0] = static_cast<uint8_t>(size);
        patched.resize(std::max<size_t>(patched.size(), size));
        dib::DibHeader h;
        EXPECT_FALSE(dib::readDibHeader(patched.data(), patched.size(), &h)) << size;
    }
    for (uint32_t size : {12u, 40u, 124u}) {
        const std::vector<uint8_t> bytes = header(fields(size, 24));
        dib::DibHeader h;
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(dib::readDibHeader(bytes.data(), cut, &h)) << size << " cut at " << cut;
    }
}

TEST(DibHeader, StridePadsRowsToFourBytes) {
    struct Case {
        uint64_t width;
        unsigned bits;
        uint64_t stride;
    };
    const Case cases[] = {{1, 1, 4},  {32, 1, 4},      {33, 1, 8},         {7, 4, 4},   {9, 4, 8},
                          {3, 8, 4},  {5, 8, 8},       {1, 24, 4},         {3, 24, 12}, {5, 16, 12},
                          {1, 32, 4}, {800, 24, 2400}, {65535, 32, 262140}};
    for (const Case& c : cases)
        EXPECT_EQ(dib::stride(c.width, c.bits), c.stride) << c.width << " x " << c.bits;
}

} // namespace
