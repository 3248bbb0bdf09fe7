// The decoder against small files built here, with the pixels they must give
// written out by hand (top row first, 0xRRGGBB).
#include "bitmap/bmp_decoder.h"

#include "bmp_writer.h"
#include "decoded_pixels.h"
#include "dib/dib_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bmp_writer::BmpLayout;

// Values of the header's compression field as Windows numbers them. The refusal cases also pass 4,
// 5 and 6 as plain numbers.
constexpr uint32_t rle8 = 1;
constexpr uint32_t rle4 = 2;
constexpr uint32_t bitfields = 3;

// Starting layout of the pictures below. A positive height means the bottom row is stored first, a
// negative one the top row. The pixel bytes are taken as they stand, so a well-formed row brings
// its own padding to a multiple of four: five 8-bit pixels need three more bytes.
BmpLayout bmp(int32_t width, int32_t height, uint16_t bits, std::vector<uint8_t> pixels) {
    BmpLayout layout;
    layout.header.width = width;
    layout.header.height = height;
    layout.header.bitCount = bits;
    layout.pixels = std::move(pixels);
    return layout;
}

// The colour count is given apart from the entries so that the two can disagree. Sixteen entries
// with a count of 0 test the default for 4 bits, and three entries with a count of 256 claim more
// palette than is supplied.
BmpLayout paletted(BmpLayout layout, std::vector<uint32_t> palette, uint32_t colorsUsed) {
    layout.palette = std::move(palette);
    layout.header.colorsUsed = colorsUsed;
    return layout;
}

// Sets only the number, so the pixel bytes must already be in the matching encoding. Wrapped
// around masked, it replaces the bitfields value, which is how the case with compression 6 is
// made.
BmpLayout compressed(BmpLayout layout, uint32_t compression) {
    layout.header.compression = compression;
    return layout;
}

// Masks go in the order red, green, blue, with alpha as an optional fourth. A 40-byte header has
// no room for them and they follow it; from 52 bytes on they are part of the header, so such cases
// state their size here.
BmpLayout masked(BmpLayout layout, std::vector<uint32_t> masks, uint32_t headerSize = 40) {
    layout.header.compression = bitfields;
    layout.header.masks = std::move(masks);
    layout.header.size = headerSize;
    return layout;
}

// Changes nothing but the stated size, so one picture can be tried under several headers with the
// same expected pixels.
BmpLayout withHeader(BmpLayout layout, uint32_t headerSize) {
    layout.header.size = headerSize;
    return layout;
}

// Filler ahead of the pixels catches a decoder that assumes they follow the headers directly and
// does not use the file's pixel offset.
BmpLayout withGap(BmpLayout layout, uint32_t gap) {
    layout.gapBeforePixels = gap;
    return layout;
}

// Repeats one value and does not count upwards: sequence(3, 0x111111) is three equal entries.
std::vector<uint32_t> sequence(uint32_t count, uint32_t fill) {
    return std::vector<uint32_t>(count, fill);
}

const std::vector<uint32_t> rgbPalette = {0xff0000, 0x00ff00, 0x0000ff};
// Entry n is (n + 1) << 20, so an expected pixel reveals its index: 0x300000 is index 2. No entry
// is black, so a zero in the expected pixels means a skipped pixel or an index past these seven
// entries.
const std::vector<uint32_t> rlePalette = {0x100000, 0x200000, 0x300000, 0x400000,
                                          0x500000, 0x600000, 0x700000};
// Entries 0 to 14 are 0x11 * (n + 1) in blue, and entry 15 is green. Nibble 0xa therefore gives
// 0x0000bb, one step above its own digit.
const std::vector<uint32_t> nibblePalette = {
    0x000011, 0x000022, 0x000033, 0x000044, 0x000055, 0x000066, 0x000077, 0x000088,
    0x000099, 0x0000aa, 0x0000bb, 0x0000cc, 0x0000dd, 0x0000ee, 0x0000ff, 0x00ff00};

// 300 entries: only the first 256 can be addressed.
std::vector<uint32_t> oversizePalette() {
    // The marked entries are the two ends of the addressable range. An index that was shifted or
    // cut short would hit the grey filler between them.
    std::vector<uint32_t> palette = sequence(300, 0x777777);
    palette[0] = 0x010203;
    palette[255] = 0xabcdef;
    return palette;
}

// The expected height is positive even where the layout states a negative one for top-down
// storage. topDown must hold width * height values, row by row from the top.
struct GoodCase {
    std::string name;
    BmpLayout layout;
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> topDown;
};

// A 24-bit picture in a header of each layout the table says Windows reads.
std::vector<GoodCase> layoutCases() {
    std::vector<GoodCase> cases;
    // The cases come from the table, so a layout marked as read there is tested without a change
    // here. Each row is one pixel and a pad byte. The bytes 4, 5, 6 are stored last, which makes
    // them the top row, and blue comes first, so they read as 0x060504.
    for (const dib::DibLayout& layout : dib::dibLayouts())
        if (layout.read)
            cases.push_back({"rgb24_header_size_" + std::to_string(layout.size),
                             withHeader(bmp(1, 2, 24, {1, 2, 3, 0, 4, 5, 6, 0}), layout.size),
                             1,
                             2,
                             {0x060504, 0x030201}});
    return cases;
}

// Adds hand-stated pictures to the table-driven ones. In the 1-bit case 0x5f starts with bits 0,
// 1, 0 and is stored second, so the top row is entry 0, 1, 0. Channels narrower than 8 bits are
// widened by repeating their bits: under the masks 0x30, 0x0e and 0x01, the value 0x10 has red 01,
// which becomes 01010101 or 0x55, and 0x02 has green 001, which becomes 00100100 or 0x24. Zero
// padding would give 0x40 and 0x20.
std::vector<GoodCase> goodCases() {
    std::vector<GoodCase> cases = layoutCases();
    // The first RLE8 stream shows the rules together. The pairs 3,1 and 2,2 fill five pixels of
    // the bottom row, and 0,0 ends it. Then 0,3 copies indices 4, 5, 6 and skips a pad byte,
    // leaving the position at column 3. The delta 0,2,1,1 moves one right and one up to column 4
    // of the top row, where 2,3 writes two pixels before 0,1 ends the bitmap. In the first RLE4
    // case, the five-nibble group starts at column 3 of 5, so only 6 and 7 are drawn and the rest
    // is clipped.
    std::vector<GoodCase> stated = {
        // Indexed depths and row padding (0xee fills the padding, unused bits are set).
        {"pal1_bits_msb_first",
         paletted(bmp(3, 2, 1, {0xbf, 0xee, 0xee, 0xee, 0x5f, 0xee, 0xee, 0xee}),
                  {0x102030, 0xa0b0c0}, 2),
         3,
         2,
         {0x102030, 0xa0b0c0, 0x102030, 0xa0b0c0, 0x102030, 0xa0b0c0}},
        {"pal4_high_nibble_first",
         paletted(bmp(3, 1, 4, {0x32, 0x1f, 0xee, 0xee}), {0x111111, 0x222222, 0x333333, 0x444444},
                  4),
         3,
         1,
         {0x444444, 0x333333, 0x222222}},
        {"pal8_top_down_with_padding",
         paletted(bmp(5, -2, 8, {0, 1, 2, 1, 0, 0xee, 0xee, 0xee, 2, 2, 2, 2, 2, 0xee, 0xee, 0xee}),
                  rgbPalette, 3),
         5,
         2,
         {0xff0000, 0x00ff00, 0x0000ff, 0x00ff00, 0xff0000, 0x0000ff, 0x0000ff, 0x0000ff, 0x0000ff,
          0x0000ff}},
        {"rgb24_width3_pads_3",
         bmp(3, 2, 24, {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xee, 0xee, 0xee,
                        10, 11, 12, 13, 14, 15, 16, 17, 18, 0xee, 0xee, 0xee}),
         3,
         2,
         {0x0c0b0a, 0x0f0e0d, 0x121110, 0x030201, 0x060504, 0x090807}},
        {"rgb24_width1_pads_1",
         bmp(1, 2, 24, {1, 2, 3, 0xee, 4, 5, 6, 0xee}),
         1,
         2,
         {0x060504, 0x030201}},
        {"rgb24_width2_pads_2",
         bmp(2, 1, 24, {1, 2, 3, 4, 5, 6, 0xee, 0xee}),
         2,
         1,
         {0x030201, 0x060504}},
        {"rgb24_width4_no_padding",
         bmp(4, 1, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         4,
         1,
         {0x030201, 0x060504, 0x090807, 0x0c0b0a}},
        {"rgb24_last_row_padding_missing",
         bmp(1, 2, 24, {1, 2, 3, 0xee, 4, 5, 6}),
         1,
         2,
         {0x060504, 0x030201}},
        {"rgb24_top_down",
         bmp(2, -2, 24,
             {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0, 0}),
         2,
         2,
         {0x332211, 0x665544, 0x998877, 0xccbbaa}},
        {"rgb24_pixel_offset_after_gap", withGap(bmp(1, 1, 24, {1, 2, 3, 0}), 7), 1, 1, {0x030201}},

        // Palette edge cases.
        {"pal8_index_past_short_palette_is_black",
         paletted(bmp(4, 1, 8, {0, 1, 2, 255}), {0x123456, 0x654321}, 2),
         4,
         1,
         {0x123456, 0x654321, 0x000000, 0x000000}},
        {"pal1_one_entry_palette",
         paletted(bmp(2, 1, 1, {0x40, 0, 0, 0}), {0xffffff}, 1),
         2,
         1,
         {0xffffff, 0x000000}},
        {"pal4_colors_used_0_means_16",
         paletted(bmp(2, 1, 4, {0xf8, 0, 0, 0}),
                  {0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777,
                   0x888888, 0x999999, 0xaaaaaa, 0xbbbbbb, 0xcccccc, 0xdddddd, 0xeeeeee, 0xffffff},
                  0),
         2,
         1,
         {0xffffff, 0x888888}},
        {"pal8_300_entries_first_256_used",
         paletted(bmp(2, 1, 8, {0, 255, 0, 0}), oversizePalette(), 300),
         2,
         1,
         {0x010203, 0xabcdef}},

        // 16 bits: 5-5-5 by default, channels widened by bit replication.
        {"rgb16_555_default",
         bmp(3, 2, 16,
             {0x10, 0x42, 0x00, 0x80, 0xe0, 0x03, 0xee, 0xee, 0xff, 0x7f, 0x00, 0x7c, 0x10, 0x00,
              0xee, 0xee}),
         3,
         2,
         {0xffffff, 0xff0000, 0x000084, 0x848484, 0x000000, 0x00ff00}},
        {"rgb16_565_bitfields",
         masked(bmp(2, 2, 16, {0xff, 0xff, 0xe0, 0x07, 0x20, 0x00, 0x41, 0x08}),
                {0xf800, 0x07e0, 0x001f}),
         2,
         2,
         {0x000400, 0x080808, 0xffffff, 0x00ff00}},
        {"rgb16_231_narrow_channels",
         masked(bmp(4, 1, 16, {0x3f, 0, 0x10, 0, 0x02, 0, 0x01, 0}), {0x30, 0x0e, 0x01}),
         4,
         1,
         {0xffffff, 0x550000, 0x002400, 0x0000ff}},
        {"rgb16_565_masks_then_unused_palette",
         paletted(masked(bmp(1, 1, 16, {0x00, 0xf8, 0, 0}), {0xf800, 0x07e0, 0x001f}),
                  {0x123456, 0x654321}, 2),
         1,
         1,
         {0xff0000}},
        {"rgb16_v5_4444_alpha_ignored",
         masked(bmp(1, 1, 16, {0xc1, 0xf8, 0, 0}), {0x0f00, 0x00f0, 0x000f, 0xf000}, 124),
         1,
         1,
         {0x88cc11}},

        // 32 bits.
        {"rgb32_x_byte_ignored",
         bmp(2, 1, 32, {0x10, 0x20, 0x30, 0xab, 0x40, 0x50, 0x60, 0xcd}),
         2,
         1,
         {0x302010, 0x605040}},
        {"rgb32_bitfields_rgbx_order",
         masked(bmp(1, 1, 32, {0x11, 0x22, 0x33, 0x44}), {0x0000ff, 0x00ff00, 0xff0000}),
         1,
         1,
         {0x112233}},
        {"rgb32_10_10_10_top_8_bits",
         masked(bmp(3, 1, 32, {0xff, 0xff, 0xff, 0x3f, 0, 0, 0, 0x20, 0, 0, 0x08, 0}),
                {0x3ff00000, 0x000ffc00, 0x000003ff}),
         3,
         1,
         {0xffffff, 0x800000, 0x008000}},
        {"rgb32_v4_masks_in_header",
         masked(bmp(1, 1, 32, {1, 2, 3, 4}), {0x0000ff00, 0x00ff0000, 0xff000000, 0}, 108),
         1,
         1,
         {0x020304}},
        {"rgb32_52_byte_header",
         masked(bmp(1, 1, 32, {0, 0x33, 0x22, 0x11}), {0xff000000, 0x00ff0000, 0x0000ff00}, 52),
         1,
         1,
         {0x112233}},
        {"rgb32_56_byte_header_alpha_ignored",
         masked(bmp(1, 1, 32, {0xaa, 0x33, 0x22, 0x11}),
                {0xff000000, 0x00ff0000, 0x0000ff00, 0x000000ff}, 56),
         1,
         1,
         {0x112233}},
        {"pal8_v5_header",
         withHeader(paletted(bmp(1, 1, 8, {1, 0, 0, 0}), rgbPalette, 3), 124),
         1,
         1,
         {0x00ff00}},

        // Core (12-byte) header: 3-byte palette entries, count up to the pixels.
        {"core_pal8_short_palette",
         withHeader(paletted(bmp(3, 1, 8, {1, 0, 2, 0xee}), {0x0a0b0c, 0x0d0e0f}, 0), 12),
         3,
         1,
         {0x0d0e0f, 0x0a0b0c, 0x000000}},
        {"core_rgb24", withHeader(bmp(1, 1, 24, {3, 2, 1, 0}), 12), 1, 1, {0x010203}},

        // RLE8: runs, end of line, absolute mode with an odd count, delta,
        // end of bitmap; skipped pixels black.
        {"rle8_runs_absolute_delta",
         paletted(
             compressed(bmp(6, 3, 8, {3, 1, 2, 2, 0, 0, 0, 3, 4, 5, 6, 0, 0, 2, 1, 1, 2, 3, 0, 1}),
                        rle8),
             rlePalette, 7),
         6,
         3,
         {0, 0, 0, 0, 0x400000, 0x400000,                        // top row
          0x500000, 0x600000, 0x700000, 0, 0, 0,                 //
          0x200000, 0x200000, 0x200000, 0x300000, 0x300000, 0}}, // bottom row
        {"rle8_run_clipped_at_right_edge_not_wrapped",
         paletted(compressed(bmp(3, 2, 8, {5, 1, 0, 0, 1, 2}), rle8), rlePalette, 7),
         3,
         2,
         {0x300000, 0, 0, 0x200000, 0x200000, 0x200000}},
        {"rle8_index_past_palette_is_black",
         paletted(compressed(bmp(2, 2, 8, {1, 9, 1, 1, 0, 1}), rle8), rlePalette, 7),
         2,
         2,
         {0, 0, 0, 0x200000}},
        {"rle8_absolute_cut_by_end_of_data",
         paletted(compressed(bmp(4, 1, 8, {0, 4, 1, 2}), rle8), rlePalette, 7),
         4,
         1,
         {0x200000, 0x300000, 0, 0}},
        {"rle8_delta_past_top_ends_stream",
         paletted(compressed(bmp(2, 2, 8, {0, 2, 0, 5, 1, 1}), rle8), rlePalette, 7),
         2,
         2,
         {0, 0, 0, 0}},
        {"rle8_end_of_line_on_last_row_ends_stream",
         paletted(compressed(bmp(1, 1, 8, {1, 1, 0, 0, 1, 2}), rle8), rlePalette, 7),
         1,
         1,
         {0x200000}},
        {"rle8_delta_across_rows",
         paletted(compressed(bmp(3, 3, 8, {1, 1, 0, 2, 1, 2, 1, 3, 0, 1}), rle8), rlePalette, 7),
         3,
         3,
         {0, 0, 0x400000, 0, 0, 0, 0x200000, 0, 0}},

        // RLE4: nibbles alternate in runs; absolute groups padded to 16 bits.
        {"rle4_runs_and_absolute",
         paletted(
             compressed(
                 bmp(5, 2, 4, {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 5, 0x67, 0x89, 0xa0, 0, 0, 1}),
                 rle4),
             nibblePalette, 16),
         5,
         2,
         {0x000044, 0x000055, 0x000066, 0x000077, 0x000088, 0x000022, 0x000033, 0x000022, 0x000033,
          0x000022}},
        // If the pad byte after the 5-nibble group were not skipped, the
        // next pair would read as end-of-bitmap and leave the last pixel black.
        {"rle4_odd_run_then_odd_absolute_padded",
         paletted(
             compressed(bmp(6, 2, 4, {3, 0xab, 0, 0, 0, 5, 0xcd, 0xef, 0x10, 0, 1, 0x22}), rle4),
             nibblePalette, 16),
         6,
         2,
         {0x0000dd, 0x0000ee, 0x0000ff, 0x00ff00, 0x000022, 0x000033, 0x0000bb, 0x0000cc, 0x0000bb,
          0, 0, 0}},
    };
    // The stated list is copied, since the elements of a braced vector cannot be stolen once they
    // are in it, and the cost is trivial here.
    cases.insert(cases.end(), stated.begin(), stated.end());
    return cases;
}

// Carries no state of its own; each GoodCase becomes a separate test, so one failing picture does
// not hide the others.
class DecodesFixture : public testing::TestWithParam<GoodCase> {};

TEST_P(DecodesFixture, GivesStatedPixels) {
    const GoodCase& c = GetParam();
    const std::vector<uint8_t> file = bmp_writer::bmpFile(c.layout);
    DecodedBitmap image;
    // An assertion, not an expectation: after a refusal there are no pixels to compare, and
    // leaving here also skips the release below.
    ASSERT_TRUE(decodeBmp(file.data(), file.size(), &image));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // A wrong size has already failed the test, and pixel lists for different sizes would add only
    // noise.
    if (image.width == c.width && image.height == c.height) {
        EXPECT_EQ(decodedTopDown(image), c.topDown);
        // The output's fourth byte must be zero even where the file stores something there, such
        // as 0xab in the 32-bit case with an unused byte.
        EXPECT_TRUE(fourthBytesZero(image));
    }
    // A successful decode leaves the pixels with the caller, who has to release them.
    releaseDecodedBitmap(&image);
}

// GoogleTest accepts only letters, digits and underscores here and refuses duplicates, so case
// names must be unique across the stated and the table-driven lists.
std::string goodName(const testing::TestParamInfo<GoodCase>& param) {
    return param.param.name;
}

// GoogleTest finds this through the argument's namespace, so it has to stay beside GoodCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const GoodCase& c, std::ostream* out) {
    *out << c.name;
}

// The prefix becomes part of the full name, for example
// Bmp/DecodesFixture.GivesStatedPixels/pal8_v5_header, which is what a test filter has to match.
INSTANTIATE_TEST_SUITE_P(Bmp, DecodesFixture, testing::ValuesIn(goodCases()), goodName);

// Holds finished file bytes where GoodCase holds a layout, because several cases are damaged after
// the file has been built.
struct BadCase {
    std::string name;
    std::vector<uint8_t> file;
};

// drop must not exceed the file's size, or the unsigned subtraction wraps. Dropping size - 17
// bytes leaves 17, which is the 14-byte file header and three bytes of the next one.
std::vector<uint8_t> truncated(std::vector<uint8_t> file, size_t drop) {
    file.resize(file.size() - drop);
    return file;
}

// Overwrites without growing the file, so at + bytes.size() must stay within it.
std::vector<uint8_t> patched(std::vector<uint8_t> file, size_t at, std::vector<uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        file[at + i] = bytes[i];
    return file;
}

// Lets the stated offset differ from where the pixels lie: 20 points into the info header and 4000
// beyond the end of the file.
BmpLayout withOffset(BmpLayout layout, int64_t offset) {
    layout.pixelOffset = offset;
    return layout;
}

// The format requires exactly one plane, so any other number is grounds for refusal.
BmpLayout withPlanes(BmpLayout layout, uint16_t planes) {
    layout.header.planes = planes;
    return layout;
}

// Holds the same bytes that layoutCases expects to decode, so a refusal of a file made from it
// comes from the one thing that was changed.
const BmpLayout plain24 = bmp(1, 2, 24, {1, 2, 3, 0, 4, 5, 6, 0});

// The same picture in a header of each layout the table says Windows does not read.
std::vector<BadCase> layoutBadCases() {
    std::vector<BadCase> cases;
    // The complement of layoutCases: a table entry gets a case in exactly one of the two suites,
    // and changing its read flag moves it to the other.
    for (const dib::DibLayout& layout : dib::dibLayouts())
        if (!layout.read)
            cases.push_back({"header_size_" + std::to_string(layout.size),
                             bmp_writer::bmpFile(withHeader(plain24, layout.size))});
    return cases;
}

// Most cases differ from a readable file in one respect, so that no other check can explain the
// refusal. pixels_one_byte_short drops two bytes because the first is only the last row's padding,
// which goodCases shows may be missing; the second belongs to a pixel. The cases with a side of
// 65536 keep the other side at 1, so the output would be just 262,144 bytes and its total size is
// not the reason. They use RLE because two stream bytes are enough for any dimensions.
std::vector<BadCase> badCases() {
    std::vector<BadCase> cases = layoutBadCases();
    // Two of the truncated cases have no pixel bytes, so the cut falls on what comes before them:
    // one byte off the end of a 124-byte header, or four bytes that are the last mask. The mask
    // 0x0f0f is refused for its two separate runs of bits, which do not form one channel value.
    std::vector<BadCase> stated = {
        {"empty", {}},
        {"shorter_than_headers",
         truncated(bmp_writer::bmpFile(plain24), bmp_writer::bmpFile(plain24).size() - 17)},
        {"not_bm_magic", patched(bmp_writer::bmpFile(plain24), 0, {'B', 'A'})},
        {"header_cut_by_end_of_file",
         truncated(bmp_writer::bmpFile(withHeader(bmp(1, 1, 24, {}), 124)), 1)},
        {"two_planes", bmp_writer::bmpFile(withPlanes(plain24, 2))},
        {"two_bits_per_pixel",
         bmp_writer::bmpFile(paletted(bmp(1, 1, 2, {0, 0, 0, 0}), rgbPalette, 3))},
        {"zero_bits_per_pixel", bmp_writer::bmpFile(bmp(1, 1, 0, {0, 0, 0, 0}))},
        {"sixty_four_bits_per_pixel",
         bmp_writer::bmpFile(bmp(1, 1, 64, std::vector<uint8_t>(8, 0)))},
        {"core_header_16_bits", bmp_writer::bmpFile(withHeader(bmp(1, 1, 16, {0, 0, 0, 0}), 12))},
        {"width_zero", bmp_writer::bmpFile(bmp(0, 1, 24, {0, 0, 0, 0}))},
        {"width_negative", bmp_writer::bmpFile(bmp(-1, 1, 24, {0, 0, 0, 0}))},
        {"height_zero", bmp_writer::bmpFile(bmp(1, 0, 24, {0, 0, 0, 0}))},
        {"height_most_negative", bmp_writer::bmpFile(bmp(1, INT32_MIN, 24, {0, 0, 0, 0}))},
        {"width_65536",
         bmp_writer::bmpFile(compressed(paletted(bmp(65536, 1, 8, {0, 1}), rgbPalette, 3), rle8))},
        {"height_65536",
         bmp_writer::bmpFile(compressed(paletted(bmp(1, 65536, 8, {0, 1}), rgbPalette, 3), rle8))},
        // 32768 x 16384 x 4 is exactly 2^31 bytes; the stream itself is tiny.
        {"rle_output_of_2_to_31_bytes",
         bmp_writer::bmpFile(
             compressed(paletted(bmp(32768, 16384, 8, {0, 1}), rgbPalette, 3), rle8))},
        {"rle8_on_4_bits",
         bmp_writer::bmpFile(compressed(paletted(bmp(2, 1, 4, {0, 1}), rgbPalette, 3), rle8))},
        {"rle4_on_8_bits",
         bmp_writer::bmpFile(compressed(paletted(bmp(2, 1, 8, {0, 1}), rgbPalette, 3), rle4))},
        {"rle_top_down",
         bmp_writer::bmpFile(compressed(paletted(bmp(2, -2, 8, {0, 1}), rgbPalette, 3), rle8))},
        {"rle_without_stream",
         bmp_writer::bmpFile(compressed(paletted(bmp(2, 2, 8, {}), rgbPalette, 3), rle8))},
        {"bitfields_on_24_bits",
         bmp_writer::bmpFile(masked(bmp(1, 1, 24, {0, 0, 0, 0}), {0xff0000, 0xff00, 0xff}))},
        {"bitfields_on_8_bits",
         bmp_writer::bmpFile(masked(bmp(1, 1, 8, {0, 0, 0, 0}), {0xe0, 0x1c, 0x03}))},
        {"bitfields_mask_with_a_hole",
         bmp_writer::bmpFile(masked(bmp(1, 1, 16, {0, 0, 0, 0}), {0x0f0f, 0x00f0, 0x0000}))},
        {"bitfields_masks_cut_by_end_of_file",
         truncated(bmp_writer::bmpFile(masked(bmp(1, 1, 16, {}), {0xf800, 0x07e0, 0x001f})), 4)},
        {"compression_jpeg", bmp_writer::bmpFile(compressed(bmp(1, 1, 24, {0, 0, 0, 0}), 4))},
        {"compression_png", bmp_writer::bmpFile(compressed(bmp(1, 1, 24, {0, 0, 0, 0}), 5))},
        {"compression_alpha_bitfields",
         bmp_writer::bmpFile(
             compressed(masked(bmp(1, 1, 32, {0, 0, 0, 0}), {0xff0000, 0xff00, 0xff, 0}), 6))},
        {"pixels_one_byte_short", truncated(bmp_writer::bmpFile(plain24), 2)},
        {"palette_cut_by_end_of_file",
         bmp_writer::bmpFile(
             withOffset(paletted(bmp(1, 1, 8, {}), sequence(3, 0x111111), 256), 54))},
        {"pixel_offset_inside_header", bmp_writer::bmpFile(withOffset(plain24, 20))},
        {"pixel_offset_past_end", bmp_writer::bmpFile(withOffset(plain24, 4000))},
    };
    cases.insert(cases.end(), stated.begin(), stated.end());
    return cases;
}

// Takes finished files, so it needs no builder and checks only how the decoder behaves when it
// refuses.
class RefusesFixture : public testing::TestWithParam<BadCase> {};

TEST_P(RefusesFixture, ReturnsFalseAndLeavesNothing) {
    const BadCase& c = GetParam();
    DecodedBitmap image;
    image.width = 7; // must be cleared
    // For the empty case data() may be null with a size of zero, which has to be refused like the
    // rest.
    EXPECT_FALSE(decodeBmp(c.file.data(), c.file.size(), &image));
    // A refused call must leave no pixels behind, which is why this test has nothing to release.
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0u);
    EXPECT_EQ(image.height, 0u);
}

std::string badName(const testing::TestParamInfo<BadCase>& param) {
    return param.param.name;
}

// Serves BadCase as the overload above serves GoodCase; the raw struct would be unreadable in a
// failure report.
void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(Bmp, RefusesFixture, testing::ValuesIn(badCases()), badName);

TEST(BmpDecoder, OutputCapIsInclusiveOfTheExactSize) {
    // 4 x 4 pixels make 64 bytes: a cap of 64 lets them through, 63 does not.
    const std::vector<uint8_t> file =
        bmp_writer::bmpFile(bmp(4, 4, 32, std::vector<uint8_t>(64, 0x40)));
    DecodedBitmap image;
    EXPECT_TRUE(decodeBmp(file.data(), file.size(), &image, 64));
    releaseDecodedBitmap(&image);
    // The image was released before this reuse. The refused call gives it no new pixels, so no
    // second release follows.
    EXPECT_FALSE(decodeBmp(file.data(), file.size(), &image, 63));
}

TEST(BmpDecoder, SixteenBitFiveBitChannelsReplicateBits) {
    // Every 5-bit blue value through a 32 x 1 picture: v -> (v << 3) | (v >> 2).
    const uint8_t expected[32] = {0,   8,   16,  24,  33,  41,  49,  57,  66,  74,  82,
                                  90,  99,  107, 115, 123, 132, 140, 148, 156, 165, 173,
                                  181, 189, 198, 206, 214, 222, 231, 239, 247, 255};
    // Each value is stored low byte first with a zero high byte, which puts v in the lowest five
    // bits, the blue channel of 5-5-5. Thirty-two pixels take 64 bytes, already a multiple of
    // four, so the row has no padding. For v = 4 the result is 32 | 1 = 33, the first value where
    // the repeated bits show.
    std::vector<uint8_t> row;
    for (uint8_t v = 0; v < 32; ++v) {
        row.push_back(v);
        row.push_back(0);
    }
    const std::vector<uint8_t> file = bmp_writer::bmpFile(bmp(32, 1, 16, row));
    DecodedBitmap image;
    ASSERT_TRUE(decodeBmp(file.data(), file.size(), &image));
    // Byte 0 of a decoded pixel is blue, the channel that carries v.
    for (uint32_t x = 0; x < 32; ++x)
        EXPECT_EQ(decodedPixel(image, x, 0)[0], expected[x]) << "value " << x;
    releaseDecodedBitmap(&image);
}

// The stated size of 100 keeps the first call from being refused merely as empty. The second
// passes a file that is otherwise readable, so only the null output pointer can be the cause.
TEST(BmpDecoder, NullDataIsRefused) {
    DecodedBitmap image;
    EXPECT_FALSE(decodeBmp(nullptr, 100, &image));
    const std::vector<uint8_t> file = bmp_writer::bmpFile(plain24);
    EXPECT_FALSE(decodeBmp(file.data(), file.size(), nullptr));
}

} // namespace
