// The table of DIB layouts and the one header reader: which layouts there are
// and which it takes, the fields it reads from each, what their compression
// values mean, and where it says the masks and the palette sit.
#include "dib/dib_header.h"

#include "bmp_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Writes DIB headers from chosen fields with bmp_writer, reads them back with readDibHeader and
// compares the result with a list of layouts kept here by hand. fields() supplies recognisable
// values, header() turns them into bytes, and knownMeaning() gives the encoding a compression
// value should have in a layout. One test walks the program's own layout table in step with the
// list, so both must hold the same entries in the same order. The rest cover reading, refusals and
// the row stride.
std::vector<uint8_t> header(const bmp_writer::DibHeader& fields) {
    std::vector<uint8_t> out;
    bmp_writer::appendDib(out, fields, {});
    return out;
}

// Width, height and colour count all differ, so a field read from the wrong offset shows. The
// negative height also checks that the sign survives.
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

using dib::Encoding;
using dib::MaskPlace;

// The layouts there are, as documented, and what each compression value means
// in each: the table the reader, the decoder's tests and the fuzzer's
// dictionary work from must say the same.
struct KnownLayout {
    // Also the first field of the header, by which a layout is recognised, so no two rows may
    // share it.
    uint32_t size;
    const char* name;
    // Whether readDibHeader accepts the layout. Those it refuses are still in the table.
    bool read;
    bool core;
    MaskPlace masks;
    std::vector<Encoding> compressions; // by value from 0
};

// The position is the compression value: 0 is rgb, 3 is bitfields, 6 is alphaBitfields.
const std::vector<Encoding> infoCompressions = {
    Encoding::rgb,  Encoding::rle8, Encoding::rle4,          Encoding::bitfields,
    Encoding::jpeg, Encoding::png,  Encoding::alphaBitfields};
// Values 3 and 4 mean huffman1d and rle24 here, where the list above has bitfields and jpeg. A
// value therefore has no meaning without its layout.
const std::vector<Encoding> os2Compressions = {Encoding::rgb, Encoding::rle8, Encoding::rle4,
                                               Encoding::huffman1d, Encoding::rle24};

const KnownLayout knownLayouts[] = {
    {12, "core (OS/2 1.x)", true, true, MaskPlace::none, {Encoding::rgb}},
    {16, "OS/2 2.x, short", false, false, MaskPlace::none, {Encoding::rgb}},
    {40, "info", true, false, MaskPlace::behindHeader, infoCompressions},
    {52, "info with RGB masks", true, false, MaskPlace::insideHeader, infoCompressions},
    {56, "info with RGBA masks", true, false, MaskPlace::insideHeader, infoCompressions},
    {64, "OS/2 2.x", false, false, MaskPlace::none, os2Compressions},
    {108, "V4", true, false, MaskPlace::insideHeader, infoCompressions},
    {124, "V5", true, false, MaskPlace::insideHeader, infoCompressions},
};

// A value past the end of the list is unknown. The core layout lists one entry, so 0 gives rgb and
// 1 already gives unknown.
Encoding knownMeaning(const KnownLayout& layout, uint32_t compression) {
    return compression < layout.compressions.size() ? layout.compressions[compression]
                                                    : Encoding::unknown;
}

TEST(DibLayouts, TheTableHoldsEachKnownLayoutWithWhatItsCompressionsMean) {
    // Must stop the test on a difference, because the loop moves layout forward once per known row
    // without checking for the table's end.
    ASSERT_EQ(dib::dibLayouts().count, std::size(knownLayouts));
    const dib::DibLayout* layout = dib::dibLayouts().begin();
    for (const KnownLayout& known : knownLayouts) {
        SCOPED_TRACE(known.name);
        EXPECT_EQ(layout->size, known.size);
        EXPECT_STREQ(layout->name, known.name);
        EXPECT_EQ(layout->read, known.read);
        EXPECT_EQ(layout->core, known.core);
        EXPECT_EQ(layout->masks, known.masks);
        for (uint32_t value = 0; value <= dib::compressionValues; ++value)
            EXPECT_EQ(dib::encodingOf(*layout, value), knownMeaning(known, value)) << value;
        // Compares addresses: the lookup has to return the table's own entry.
        EXPECT_EQ(dib::findDibLayout(known.size), layout);
        ++layout;
    }
}

TEST(DibHeader, ReadsEachLayoutWindowsReads) {
    const std::vector<uint32_t> rgb = {0xf800, 0x07e0, 0x001f};
    for (const KnownLayout& known : knownLayouts) {
        if (!known.read || known.core)
            continue;
        for (uint32_t compression = 0; compression <= known.compressions.size(); ++compression) {
            SCOPED_TRACE(std::string(known.name) + ", compression " + std::to_string(compression));
            const Encoding meaning = knownMeaning(known, compression);
            const bool masks = meaning == Encoding::bitfields;
            const std::vector<uint8_t> bytes =
                header(fields(known.size, 16, compression, masks ? rgb : std::vector<uint32_t>{}));
            dib::DibHeader h;
            const bool read = dib::readDibHeader(bytes.data(), bytes.size(), &h);
            EXPECT_TRUE(read);
            if (!read)
                continue;
            EXPECT_EQ(h.layout, dib::findDibLayout(known.size));
            EXPECT_EQ(h.size, known.size);
            EXPECT_FALSE(h.core);
            EXPECT_EQ(h.width, 300);
            EXPECT_EQ(h.height, -200);
            EXPECT_EQ(h.planes, 1u);
            EXPECT_EQ(h.bitCount, 16u);
            EXPECT_EQ(h.compression, compression);
            EXPECT_EQ(h.encoding, meaning);
            EXPECT_EQ(h.colorsUsed, 7u);
            // The masks at byte 40 either way; behind the header, they move the palette.
            EXPECT_EQ(h.masksAt, masks ? 40u : 0u);
            const bool behind = masks && known.masks == MaskPlace::behindHeader;
            EXPECT_EQ(h.paletteAt, known.size + (behind ? 12u : 0u));
        }
    }
}

TEST(DibHeader, CoreLayoutHasSixteenBitSidesAndNoCompression) {
    // 65535 wide: in the core layout the sides are unsigned 16-bit fields.
    bmp_writer::DibHeader written = fields(12, 8);
    // Read as a signed 16-bit number, this width would come out as -1.
    written.width = 65535;
    written.height = 2;
    const std::vector<uint8_t> bytes = header(written);
    // Four bytes of size and four 16-bit fields make up the whole header.
    ASSERT_EQ(bytes.size(), 12u);
    dib::DibHeader h;
    ASSERT_TRUE(dib::readDibHeader(bytes.data(), bytes.size(), &h));
    EXPECT_TRUE(h.core);
    EXPECT_EQ(h.width, 65535);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(h.bitCount, 8u);
    // The header stores no compression, so the reader has to fill in the plain RGB value itself.
    EXPECT_EQ(h.compression, dib::compressionRgb);
    EXPECT_EQ(h.encoding, Encoding::rgb);
    EXPECT_EQ(h.paletteAt, 12u);
}

TEST(DibHeader, RefusesSizesOfNoLayoutWindowsReadsAndShortData) {
    for (uint32_t size = 0; size < 256; ++size) {
        const auto known = std::find_if(std::begin(knownLayouts), std::end(knownLayouts),
                                        [size](const KnownLayout& k) { return k.size == size; });
        // Sizes 16 and 64 are in the list but not read, so they stay in this loop and must be
        // refused like unlisted ones.
        if (known != std::end(knownLayouts) && known->read)
            continue;
        std::vector<uint8_t> bytes = header(fields(40, 24));
        // Patching the low byte is enough: each size tried is below 256, and the upper bytes of
        // the little-endian 40 are already zero.
        bytes[0] = static_cast<uint8_t>(size);
        // Pads the data to the claimed size, so that a refusal is due to the size and not to
        // missing bytes. For 200, the 40 bytes grow to 200.
        bytes.resize(std::max<size_t>(bytes.size(), size));
        dib::DibHeader h;
        EXPECT_FALSE(dib::readDibHeader(bytes.data(), bytes.size(), &h)) << size;
    }
    for (const KnownLayout& known : knownLayouts) {
        if (!known.read)
            continue;
        const std::vector<uint8_t> bytes = header(fields(known.size, 24));
        dib::DibHeader h;
        // Tries each length from empty to one byte short of the full header.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(dib::readDibHeader(bytes.data(), cut, &h))
                << known.name << " cut at " << cut;
    }
}

// A row's bits are rounded up to a multiple of 32. For example, 33 pixels of 1 bit take 64 bits or
// 8 bytes, and 3 pixels of 24 bits are 72 bits, which become 96 or 12 bytes.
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
