// LoadImageA and GetDIBits on real files, called the way the program calls
// them: header query, then a pixel query that keeps what the header said.
#include "bitmap/bmp_decoder.h"
#include "bmp_writer.h"
#include "child_process.h"
#include "dib/dib_header.h"
#include "temporary_directory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using bmp_writer::BmpLayout;

// The program's layout: room for three masks behind the header.
struct HeaderWithMasks {
    // The masks must follow the 40-byte header with no gap, because GetDIBits receives this struct
    // cast to BITMAPINFO* and a BI_BITFIELDS query writes them right there.
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

// Sentinel for memory a call must leave alone. It is neither zero nor one of the three colour
// masks, so both a clear and a mask write show up.
constexpr DWORD untouched = 0xdeadbeef;

class TempDir : public testing::Test {
  protected:
    void SetUp() override { dir_ = testing_support::makeTemporaryDirectory("bitmap"); }
    void TearDown() override { testing_support::removeDirectory(dir_); }
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir_ + "/" + name;
        EXPECT_TRUE(bmp_writer::writeFile(path, bytes));
        return path;
    }

    std::string dir_;
};

// Loads at the picture's own size (0, 0). The caller owns the handle and releases it with
// DeleteObject; a failed load gives null.
HBITMAP loadFile(const std::string& path) {
    return static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

// First half of the program's sequence. A null pixel pointer together with a bit count of 0 asks
// GetDIBits to describe the bitmap instead of copying rows. The filled header is returned so that
// a test can pass it on to the pixel query, and the masks start as sentinels to show whether the
// call reached past the header.
HeaderWithMasks headerQuery(HBITMAP bitmap, int* result) {
    HeaderWithMasks info;
    memset(&info, 0, sizeof info);
    // Has to be set before the call: the size tells GetDIBits which header layout it was given.
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.masks[0] = info.masks[1] = info.masks[2] = untouched;
    *result = GetDIBits(nullptr, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS);
    return info;
}

// 3 x 2, top row first.
const std::vector<uint32_t> sample = {0x102030, 0x405060, 0x708090, 0xa0b0c0, 0xd0e0f0, 0x010203};

using LoadImage = TempDir;

TEST_F(LoadImage, HeaderQueryReportsTheDisplayFormat) {
    HBITMAP bitmap = loadFile(file("sample.bmp", bmp_writer::rgb24File(3, 2, sample)));
    ASSERT_NE(bitmap, nullptr);
    int result = 0;
    const HeaderWithMasks info = headerQuery(bitmap, &result);
    EXPECT_NE(result, 0);
    EXPECT_EQ(info.header.biSize, 40u);
    EXPECT_EQ(info.header.biWidth, 3);
    EXPECT_EQ(info.header.biHeight, 2);
    EXPECT_EQ(info.header.biPlanes, 1);
    EXPECT_EQ(info.header.biBitCount, 32);
    // The value matters beyond this test: a pixel query that reuses this header keeps BI_BITFIELDS
    // and therefore gets masks written behind it.
    EXPECT_EQ(info.header.biCompression, static_cast<DWORD>(BI_BITFIELDS));
    EXPECT_EQ(info.header.biSizeImage, 3u * 2u * 4u);
    // A 40-byte header may have nothing behind it: the query stays inside it.
    EXPECT_EQ(info.masks[0], untouched);
    EXPECT_EQ(info.masks[2], untouched);
    EXPECT_EQ(DeleteObject(bitmap), TRUE);
}

// Second half of the sequence: the header from the query goes back in with its compression
// unchanged, so the call fills the three masks as well as the pixels.
TEST_F(LoadImage, PixelQueryKeepingBitfieldsWritesMasksAndBottomUpBgrRows) {
    HBITMAP bitmap = loadFile(file("sample.bmp", bmp_writer::rgb24File(3, 2, sample)));
    ASSERT_NE(bitmap, nullptr);
    int result = 0;
    HeaderWithMasks info = headerQuery(bitmap, &result);
    info.header.biBitCount = 32;
    // 24 bytes of pixels plus 4 guard bytes, which must still be 0xcc after the call.
    std::vector<uint8_t> pixels(3 * 2 * 4 + 4, 0xcc);
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS),
              2);
    EXPECT_EQ(info.masks[0], 0x00ff0000u);
    EXPECT_EQ(info.masks[1], 0x0000ff00u);
    EXPECT_EQ(info.masks[2], 0x000000ffu);
    // Each 0xRRGGBB sample is stored blue first with a zero fourth byte: 0xa0b0c0, the left pixel
    // of the bottom row, becomes c0 b0 a0 00.
    const std::vector<uint8_t> expected = {
        0xc0, 0xb0, 0xa0, 0,   0xf0, 0xe0, 0xd0, 0, 0x03, 0x02, 0x01, 0, // bottom row
        0x30, 0x20, 0x10, 0,   0x60, 0x50, 0x40, 0, 0x90, 0x80, 0x70, 0, // top row
        0xcc, 0xcc, 0xcc, 0xcc};                                         // not written
    EXPECT_EQ(pixels, expected);
    DeleteObject(bitmap);
}

TEST_F(LoadImage, RgbAnd24BitQueriesGiveTheSamePixels) {
    HBITMAP bitmap = loadFile(file("sample.bmp", bmp_writer::rgb24File(3, 2, sample)));
    ASSERT_NE(bitmap, nullptr);
    HeaderWithMasks info;
    memset(&info, 0, sizeof info);
    // Filled in by hand, without a header query, so the compression is BI_RGB and no mask may be
    // written.
    info.header = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    info.masks[0] = untouched;
    std::vector<uint8_t> pixels(3 * 2 * 4, 0xcc);
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS),
              2);
    EXPECT_EQ(info.masks[0], untouched) << "BI_RGB has no masks";
    EXPECT_EQ(pixels[0], 0xc0);
    // Second stored row (12), third pixel (8), red byte (2): the top row's last sample is
    // 0x708090, hence 0x70.
    EXPECT_EQ(pixels[12 + 8 + 2], 0x70);

    info.header.biBitCount = 24;
    std::vector<uint8_t> rows(12 * 2, 0xcc); // 9 bytes a row, padded to 12
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, rows.data(), reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS),
              2);
    // The three padding bytes of each row are expected as 0 although the buffer began as 0xcc, so
    // padding is written too and not skipped.
    const std::vector<uint8_t> expected = {0xc0, 0xb0, 0xa0, 0xf0, 0xe0, 0xd0, 0x03, 0x02,
                                           0x01, 0,    0,    0,    0x30, 0x20, 0x10, 0x60,
                                           0x50, 0x40, 0x90, 0x80, 0x70, 0,    0,    0};
    EXPECT_EQ(rows, expected);
    DeleteObject(bitmap);
}

TEST_F(LoadImage, ScanLineRangesCopyOnlyTheRowsAsked) {
    // 1 x 4: rows from the bottom are 0x11, 0x22, 0x33, 0x44 in blue.
    HBITMAP bitmap = loadFile(
        file("column.bmp", bmp_writer::rgb24File(1, 4, {0x000044, 0x000033, 0x000022, 0x000011})));
    ASSERT_NE(bitmap, nullptr);
    // One query and its outcome; copied is the expected return value, which counts the rows
    // delivered and not the rows asked for.
    struct Range {
        UINT start, lines;
        int copied;
        std::vector<uint8_t> blues; // first byte of each 4-byte pixel, then sentinels
    };
    // A range is clipped to the four rows: start 2 with 100 lines leaves 2, and start 4 leaves
    // none. With both values at 0xffffffff a 32-bit sum would wrap to 0xfffffffe, so the pair
    // checks that a huge start still copies nothing. Zero lines with a real buffer returns 0,
    // unlike the header query with its null buffer.
    const Range ranges[] = {
        {0, 4, 4, {0x11, 0x22, 0x33, 0x44, 0xcc}},
        {1, 2, 2, {0x22, 0x33, 0xcc, 0xcc, 0xcc}},
        {3, 1, 1, {0x44, 0xcc, 0xcc, 0xcc, 0xcc}},
        {2, 100, 2, {0x33, 0x44, 0xcc, 0xcc, 0xcc}},
        {4, 1, 0, {0xcc, 0xcc, 0xcc, 0xcc, 0xcc}},
        {0xffffffffu, 0xffffffffu, 0, {0xcc, 0xcc, 0xcc, 0xcc, 0xcc}},
        {0, 0, 0, {0xcc, 0xcc, 0xcc, 0xcc, 0xcc}},
    };
    for (const Range& r : ranges) {
        // Built anew for each range, so nothing an earlier call wrote into the header carries
        // over.
        BITMAPINFOHEADER header = {sizeof header, 1, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        // Room for five pixels against four rows, so the last one stays a sentinel. Rows land at
        // the start of the buffer whatever the start line: start 1 puts 0x22 in the first pixel.
        std::vector<uint8_t> pixels(5 * 4, 0xcc);
        EXPECT_EQ(GetDIBits(nullptr, bitmap, r.start, r.lines, pixels.data(),
                            reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS),
                  r.copied)
            << "start " << r.start << " lines " << r.lines;
        std::vector<uint8_t> blues;
        for (size_t i = 0; i < 5; ++i)
            blues.push_back(pixels[i * 4]);
        EXPECT_EQ(blues, r.blues) << "start " << r.start << " lines " << r.lines;
    }
    DeleteObject(bitmap);
}

TEST_F(LoadImage, NegativeHeightQueryGivesTopRowFirst) {
    HBITMAP bitmap = loadFile(file("sample.bmp", bmp_writer::rgb24File(3, 2, sample)));
    ASSERT_NE(bitmap, nullptr);
    // A negative height in the caller's header asks for the top row first. The buffer then opens
    // with the blue of 0x102030, and the bottom row, starting with the blue of 0xa0b0c0, follows
    // at byte 12.
    BITMAPINFOHEADER header = {sizeof header, 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> pixels(3 * 2 * 4, 0xcc);
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, pixels.data(),
                        reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS),
              2);
    EXPECT_EQ(pixels[0], 0x30);
    EXPECT_EQ(pixels[12], 0xc0);
    DeleteObject(bitmap);
}

TEST_F(LoadImage, TopDownFileLoadsUpright) {
    // Same picture stored top-down: the rows reach the program bottom-up as before.
    BmpLayout layout;
    layout.header.width = 1;
    // In the file, too, a negative height means the top row is stored first. Each row is one
    // 3-byte pixel padded to 4.
    layout.header.height = -2;
    layout.header.bitCount = 24;
    layout.pixels = {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0};
    HBITMAP bitmap = loadFile(file("topdown.bmp", bmp_writer::bmpFile(layout)));
    ASSERT_NE(bitmap, nullptr);
    int result = 0;
    HeaderWithMasks info = headerQuery(bitmap, &result);
    // The height comes back positive: the file's row order is not kept once the bitmap is loaded.
    EXPECT_EQ(info.header.biHeight, 2);
    info.header.biBitCount = 32;
    uint8_t pixels[8] = {};
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, pixels, reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS),
              2);
    const uint8_t expected[8] = {0x04, 0x05, 0x06, 0, 0x01, 0x02, 0x03, 0};
    EXPECT_EQ(memcmp(pixels, expected, 8), 0);
    DeleteObject(bitmap);
}

// The caller's header is read by the table of layouts, as a BMP file's is:
// each layout Windows reads but the core one is answered, its masks written
// where it holds them; the core layout, one Windows does not read and a size
// of no layout are refused.
TEST_F(LoadImage, GetDIBitsTakesTheHeadersOfTheLayoutsWindowsReads) {
    HBITMAP bitmap = loadFile(file("sample.bmp", bmp_writer::rgb24File(3, 2, sample)));
    ASSERT_NE(bitmap, nullptr);
    std::vector<uint32_t> sizes;
    for (const dib::DibLayout& layout : dib::dibLayouts())
        sizes.push_back(layout.size);
    // Sizes of no layout, between and beyond the table's.
    for (uint32_t size : {41u, 44u, 100u, 128u, 200u}) {
        EXPECT_EQ(dib::findDibLayout(size), nullptr) << size;
        sizes.push_back(size);
    }
    for (uint32_t size : sizes) {
        SCOPED_TRACE(size);
        const dib::DibLayout* layout = dib::findDibLayout(size);
        const bool taken = layout && layout->read && !layout->core;
        const bool masksInside = taken && layout->masks == dib::MaskPlace::insideHeader;
        // Room for the largest header; what the query does not write stays untouched.
        std::vector<DWORD> room(64, untouched);
        auto* info = reinterpret_cast<BITMAPINFO*>(room.data());
        info->bmiHeader = {size, 0, 0, 0, 0, BI_RGB, 0, 0, 0, 0, 0};
        EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 0, nullptr, info, DIB_RGB_COLORS), taken ? 2 : 0);
        EXPECT_EQ(info->bmiHeader.biWidth, taken ? 3 : 0);
        const DWORD* masks = room.data() + sizeof(BITMAPINFOHEADER) / sizeof(DWORD);
        EXPECT_EQ(masks[0], masksInside ? 0x00ff0000u : untouched);
        EXPECT_EQ(masks[2], masksInside ? 0x000000ffu : untouched);

        info->bmiHeader = {size, 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<uint8_t> pixels(3 * 2 * 4, 0xcc);
        EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, pixels.data(), info, DIB_RGB_COLORS),
                  taken ? 2 : 0);
        EXPECT_EQ(pixels[0], taken ? 0xc0 : 0xcc);
    }
    DeleteObject(bitmap);
}

TEST_F(LoadImage, GetDIBitsRefusesBadArguments) {
    HBITMAP bitmap = loadFile(file("sample.bmp", bmp_writer::rgb24File(3, 2, sample)));
    ASSERT_NE(bitmap, nullptr);
    struct Bad {
        const char* what;
        BITMAPINFOHEADER header;
        UINT usage;
    };
    // Variations on a query that would succeed: 40 bytes, 3 x 2, 32 bits, BI_RGB, DIB_RGB_COLORS.
    // Keep the other fields valid when adding a case, or the refusal may come from something other
    // than what its label says.
    const Bad cases[] = {
        {"16 bits", {40, 3, 2, 1, 16, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
        {"8 bits", {40, 3, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
        {"24 bits with masks", {40, 3, 2, 1, 24, BI_BITFIELDS, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
        {"32 bits RLE", {40, 3, 2, 1, 32, BI_RLE8, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
        {"zero width", {40, 0, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
        {"zero height", {40, 3, 0, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
        {"core-sized header", {12, 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
        {"palette usage", {40, 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, 1},
    };
    for (const Bad& c : cases) {
        HeaderWithMasks info;
        memset(&info, 0, sizeof info);
        info.header = c.header;
        // Larger than the 24 bytes a 3 x 2 query at 32 bits fills, and checked afterwards: a
        // refused call must not have begun writing pixels.
        std::vector<uint8_t> pixels(64, 0xcc);
        EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, pixels.data(),
                            reinterpret_cast<BITMAPINFO*>(&info), c.usage),
                  0)
            << c.what;
        EXPECT_EQ(pixels[0], 0xcc) << c.what;
    }
    // The null arguments are tried one at a time, each beside an otherwise usable bitmap or
    // header.
    HeaderWithMasks info;
    memset(&info, 0, sizeof info);
    info.header.biSize = 40;
    EXPECT_EQ(GetDIBits(nullptr, nullptr, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS),
              0);
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 0, nullptr, nullptr, DIB_RGB_COLORS), 0);
    DeleteObject(bitmap);
}

TEST_F(LoadImage, UnreadableFilesGiveNull) {
    std::vector<uint8_t> truncated = bmp_writer::rgb24File(3, 2, sample);
    truncated.resize(truncated.size() - 5);
    // 70000 x 1, 24 bits, with all its bytes present: refused for its width alone.
    BmpLayout wide;
    wide.header.width = 70000;
    wide.header.height = 1;
    wide.header.bitCount = 24;
    wide.pixels.assign(70000 * 3, 0x40);
    // Opened waiting for a writer, a FIFO would hang the load for good.
    const std::string fifo = dir_ + "/fifo.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"missing", dir_ + "/missing.bmp"},
        {"directory", dir_},
        {"fifo", fifo},
        {"empty", file("empty.bmp", {})},
        {"truncated", file("truncated.bmp", truncated)},
        {"70000 x 1", file("wide.bmp", bmp_writer::bmpFile(wide))},
        {"not a bmp", file("text.bmp", {'h', 'e', 'l', 'l', 'o', '\n'})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadFile(c.path), nullptr) << c.what;
}

TEST_F(LoadImage, RefusesWhatItDoesNotOffer) {
    const std::string path = file("sample.bmp", bmp_writer::rgb24File(3, 2, sample));
    HINSTANCE module = GetModuleHandleA(nullptr);
    EXPECT_EQ(LoadImageA(module, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    // Without LR_LOADFROMFILE the name refers to a resource of the module, not to a path.
    EXPECT_EQ(LoadImageA(module, path.c_str(), IMAGE_BITMAP, 0, 0, 0), nullptr);
    // Twice the picture's 3 x 2 size: loading it would need scaling, which is refused.
    EXPECT_EQ(LoadImageA(module, path.c_str(), IMAGE_BITMAP, 6, 4, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(module, nullptr, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // The flag the program may add for a DIB section changes nothing here.
    HANDLE bitmap =
        LoadImageA(module, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    EXPECT_NE(bitmap, nullptr);
    DeleteObject(bitmap);
}

// RLE8 pictures of a side of 16384: 1 GiB of 32-bit pixels from a few bytes.
constexpr int32_t hugeSide = 16384;

// Pixels as the program receives them, 0x00RRGGBB, at column x of the row y
// counted from the bottom.
using PixelRule = uint32_t (*)(uint32_t x, uint32_t y);

// Runs of 255 pixels (the last of each row 64) over four colours, each row
// shifted by one colour from the row below.
const std::vector<uint32_t> runColours = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};

uint32_t runPattern(uint32_t x, uint32_t y) {
    return runColours[(x / 255 + y) % 4];
}

uint32_t allBlack(uint32_t, uint32_t) {
    return 0;
}

std::vector<uint8_t> runPatternFile() {
    BmpLayout layout;
    layout.header.width = hugeSide;
    layout.header.height = hugeSide;
    layout.header.bitCount = 8;
    layout.header.compression = BI_RLE8;
    layout.header.colorsUsed = 4;
    layout.palette = runColours;
    for (int32_t y = 0; y < hugeSide; ++y) {
        for (int32_t x = 0, run = 0; x < hugeSide; x += 255, ++run) {
            layout.pixels.push_back(static_cast<uint8_t>(hugeSide - x < 255 ? hugeSide - x : 255));
            layout.pixels.push_back(static_cast<uint8_t>((run + y) % 4));
        }
        layout.pixels.insert(layout.pixels.end(), {0, 0}); // end of line
    }
    layout.pixels.insert(layout.pixels.end(), {0, 1}); // end of bitmap
    return bmp_writer::bmpFile(layout);
}

// An RLE8 file of one palette entry and nothing but the end of bitmap.
std::vector<uint8_t> emptyRleFile(int32_t width, int32_t height) {
    BmpLayout layout;
    layout.header.width = width;
    layout.header.height = height;
    layout.header.bitCount = 8;
    layout.header.compression = BI_RLE8;
    layout.header.colorsUsed = 2;
    layout.palette = {0xffffff, 0x000000};
    layout.pixels = {0, 1};
    return bmp_writer::bmpFile(layout);
}

// What the child of an address-space case tells by its exit code.
enum LimitedOutcome {
    loadedRight = 0,
    refused = 1,        // no bitmap, or no memory for the program's buffer
    wrongPixels = 2,    // loaded, but not the picture written
    smallNotLoaded = 3, // the small picture after it did not load
    noLimit = 4,        // setrlimit failed
};

// The program's sequence (load, header query, its own buffer, pixel query) on
// one picture, then a small one; the exit code says how it went.
[[noreturn]] void loadUnderLimit(rlim_t limit, const std::string& path, PixelRule expected,
                                 const std::string& smallPath) {
    const struct rlimit addressSpace = {limit, limit};
    if (setrlimit(RLIMIT_AS, &addressSpace) != 0)
        _exit(noLimit);
    int outcome = refused;
    if (HBITMAP bitmap = loadFile(path)) {
        int result = 0;
        HeaderWithMasks info = headerQuery(bitmap, &result);
        const uint32_t width = static_cast<uint32_t>(info.header.biWidth);
        const uint32_t height = static_cast<uint32_t>(info.header.biHeight);
        auto* pixels = static_cast<uint8_t*>(malloc(size_t{width} * height * 4));
        info.header.biBitCount = 32;
        if (pixels &&
            GetDIBits(nullptr, bitmap, 0, height, pixels, reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS) == static_cast<int>(height)) {
            outcome = loadedRight;
            const uint8_t* pixel = pixels;
            for (uint32_t y = 0; y < height && outcome == loadedRight; ++y)
                for (uint32_t x = 0; x < width; ++x, pixel += 4)
                    if (static_cast<uint32_t>(pixel[0] | pixel[1] << 8 | pixel[2] << 16 |
                                              pixel[3] << 24) != expected(x, y)) {
                        outcome = wrongPixels;
                        break;
                    }
        }
        free(pixels);
        DeleteObject(bitmap);
    }
    HBITMAP small = loadFile(smallPath);
    if (!small || !DeleteObject(small))
        _exit(smallNotLoaded);
    _exit(outcome);
}

// Pictures a few bytes long that declare a large size, under a fixed
// address-space limit that one copy of their pixels fits and two do not: the
// program's buffer is the one copy, so those of 1 GiB load with their pixels
// right, and one of 2 GB fails as an unreadable file does (the program then
// shows its message), leaving the process able to load the next.
TEST_F(LoadImage, LargePicturesLoadWhereTheProgramsBufferFits) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit leaves";
#endif
    const rlim_t limit = rlim_t{3} << 29; // 1.5 GiB
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        PixelRule expected;
        LimitedOutcome outcome;
    };
    const Case cases[] = {
        {"16384 x 16384 in 64 bytes", emptyRleFile(hugeSide, hugeSide), allBlack, loadedRight},
        {"16384 x 16384 in runs", runPatternFile(), runPattern, loadedRight},
        {"30000 x 17000 in 64 bytes", emptyRleFile(30000, 17000), allBlack, refused},
    };
    const std::string smallPath = file("small.bmp", bmp_writer::rgb24File(3, 2, sample));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case whose child could not start or end stops; the next one runs.
        [&] {
            if (c.bytes.size() < 100) {
                EXPECT_EQ(c.bytes.size(), 64u);
            }
            const std::string path = file("huge.bmp", c.bytes);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0)
                loadUnderLimit(limit, path, c.expected, smallPath);
            testing_support::ChildProcess child{pid};
            const std::optional<int> status =
                testing_support::waitForExit(child, std::chrono::seconds(60));
            if (!status)
                testing_support::stopProcess(child);
            ASSERT_TRUE(status.has_value()) << "the child did not end within a minute";
            EXPECT_EQ(*status, c.outcome)
                << "0: loaded right; 1: refused; 2: wrong pixels; 3: the small one did not load; "
                   "4: no limit; above 128: a signal";
        }();
    }
}

// GetDIBits decodes an RLE picture straight into the caller's rows, whatever
// part and shape of DIB it asks for, as it does a plain one: each DIB written
// here from the picture's pixels as Windows places them (the picture at the
// DIB's top-left corner, black around it).
TEST_F(LoadImage, AnyPartOfTheDibComesOutAsWrittenForRleAndPlainFiles) {
    // 3 x 2, top row first, as RLE8 (bottom row first in the stream) and 24-bit.
    BmpLayout rle;
    rle.header.width = 3;
    rle.header.height = 2;
    rle.header.bitCount = 8;
    rle.header.compression = BI_RLE8;
    rle.header.colorsUsed = 6;
    rle.palette = sample;
    rle.pixels = {0, 3, 3, 4, 5, 0, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1};
    const std::vector<std::string> paths = {file("rle.bmp", bmp_writer::bmpFile(rle)),
                                            file("plain.bmp", bmp_writer::rgb24File(3, 2, sample))};
    struct Shape {
        int32_t width, height; // of the DIB; negative height: top-down
        WORD bits;
        UINT start, lines;
    };
    const Shape shapes[] = {
        {3, 2, 32, 0, 2},  {3, 2, 24, 0, 2}, {3, -2, 32, 0, 2}, {3, 2, 32, 1, 1},
        {3, -2, 24, 1, 5}, {2, 2, 32, 0, 2}, {5, 3, 32, 0, 3},  {5, -3, 24, 0, 3},
        {5, 3, 24, 2, 1},  {1, 4, 32, 1, 3}, {3, 1, 32, 0, 1},  {4, -1, 24, 0, 1},
    };
    for (const std::string& path : paths) {
        HBITMAP bitmap = loadFile(path);
        EXPECT_NE(bitmap, nullptr) << path;
        if (!bitmap)
            continue;
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(path + ": " + std::to_string(shape.width) + " x " +
                         std::to_string(shape.height) + " x " + std::to_string(shape.bits) +
                         ", from " + std::to_string(shape.start));
            const bool topDown = shape.height < 0;
            const uint32_t rows = static_cast<uint32_t>(topDown ? -shape.height : shape.height);
            const size_t bytes = shape.bits / 8u;
            const size_t stride = (shape.width * bytes + 3) / 4 * 4;
            const uint32_t copied = shape.start >= rows                ? 0
                                    : shape.lines < rows - shape.start ? shape.lines
                                                                       : rows - shape.start;
            std::vector<uint8_t> expected(stride * (copied + 1), 0xcc);
            for (uint32_t i = 0; i < copied; ++i) {
                const uint32_t scan = shape.start + i;
                const uint32_t fromTop = topDown ? scan : rows - 1 - scan;
                uint8_t* row = expected.data() + stride * i;
                memset(row, 0, stride);
                for (uint32_t x = 0; x < static_cast<uint32_t>(shape.width); ++x) {
                    const uint32_t rgb = fromTop < 2 && x < 3 ? sample[fromTop * 3 + x] : 0;
                    row[x * bytes] = static_cast<uint8_t>(rgb);
                    row[x * bytes + 1] = static_cast<uint8_t>(rgb >> 8);
                    row[x * bytes + 2] = static_cast<uint8_t>(rgb >> 16);
                }
            }
            BITMAPINFOHEADER header = {
                sizeof header, shape.width, shape.height, 1, shape.bits, BI_RGB, 0, 0, 0, 0, 0};
            std::vector<uint8_t> pixels(expected.size(), 0xcc);
            EXPECT_EQ(GetDIBits(nullptr, bitmap, shape.start, shape.lines, pixels.data(),
                                reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS),
                      static_cast<int>(copied));
            EXPECT_EQ(pixels, expected);
        }
        DeleteObject(bitmap);
    }
}

// Files holding more than their picture: bytes past the last row, a gap
// before the rows, an RLE stream far longer than its pixels. They load with
// the pixels written, as tidy ones do.
TEST_F(LoadImage, FilesLongerThanTheirPictureLoadTheirPixels) {
    BmpLayout trailing;
    trailing.header.width = 3;
    trailing.header.height = 2;
    trailing.header.bitCount = 24;
    // Bottom row first, each padded to 12 bytes; then bytes no row holds.
    trailing.pixels = {0xc0, 0xb0, 0xa0, 0xf0, 0xe0, 0xd0, 0x03, 0x02, 0x01, 0, 0, 0,
                       0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0};
    trailing.pixels.resize(trailing.pixels.size() + 5000, 0x77);
    BmpLayout gap = trailing;
    gap.pixels.resize(24);
    gap.gapBeforePixels = 5000;
    // RLE8: thousands of moves of nothing, then the picture as in the test above.
    BmpLayout longStream;
    longStream.header.width = 3;
    longStream.header.height = 2;
    longStream.header.bitCount = 8;
    longStream.header.compression = BI_RLE8;
    longStream.header.colorsUsed = 6;
    longStream.palette = sample;
    for (int i = 0; i < 3000; ++i)
        longStream.pixels.insert(longStream.pixels.end(), {0, 2, 0, 0});
    longStream.pixels.insert(longStream.pixels.end(),
                             {0, 3, 3, 4, 5, 0, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1});
    const std::vector<uint8_t> expected = {
        0xc0, 0xb0, 0xa0, 0, 0xf0, 0xe0, 0xd0, 0, 0x03, 0x02, 0x01, 0, // bottom row
        0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0, 0x90, 0x80, 0x70, 0, // top row
    };
    for (const BmpLayout* layout : {&trailing, &gap, &longStream}) {
        const std::vector<uint8_t> bytes = bmp_writer::bmpFile(*layout);
        SCOPED_TRACE(bytes.size());
        HBITMAP bitmap = loadFile(file("long.bmp", bytes));
        EXPECT_NE(bitmap, nullptr);
        if (!bitmap)
            continue;
        int result = 0;
        HeaderWithMasks info = headerQuery(bitmap, &result);
        EXPECT_EQ(info.header.biWidth, 3);
        EXPECT_EQ(info.header.biHeight, 2);
        info.header.biBitCount = 32;
        std::vector<uint8_t> pixels(expected.size(), 0xcc);
        EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, pixels.data(),
                            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
                  2);
        EXPECT_EQ(pixels, expected);
        DeleteObject(bitmap);
    }
}

// Bytes written out in hex, two digits a byte.
std::vector<uint8_t> fromHex(const char* hex) {
    std::vector<uint8_t> bytes;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
    return bytes;
}

// A file whose header states the pixels start at `offset`, whatever follows.
std::vector<uint8_t> offsetFile(BmpLayout layout, int64_t offset) {
    layout.pixelOffset = offset;
    return bmp_writer::bmpFile(layout);
}

// Files whose pixel offset lands inside the palette, the headers or the masks,
// or past the end. What the decoder decodes, LoadImageA loads and GetDIBits
// gives the same; what it refuses, LoadImageA refuses.
TEST_F(LoadImage, PixelOffsetsInsideTheHeadersLoadAsTheDecoderReadsThem) {
    BmpLayout oneBit; // 3 x 1, two entries at bytes 54 to 61
    oneBit.header.width = 3;
    oneBit.header.height = 1;
    oneBit.header.bitCount = 1;
    oneBit.palette = {0x102030, 0xa0b0c0};
    BmpLayout fourBit; // 4 x 2, sixteen entries 0x000000, 0x111111, ... at 54 to 117
    fourBit.header.width = 4;
    fourBit.header.height = 2;
    fourBit.header.bitCount = 4;
    fourBit.header.colorsUsed = 16;
    for (uint32_t i = 0; i < 16; ++i)
        fourBit.palette.push_back(0x111111 * i);
    BmpLayout rle = oneBit; // 3 x 1 RLE8; entry 0's bytes 03 01 00 00 are a run of 3 of entry 1
    rle.header.bitCount = 8;
    rle.header.compression = BI_RLE8;
    rle.header.colorsUsed = 2;
    rle.palette = {0x000103, 0x0000ff};
    BmpLayout masked; // 16-bit BI_BITFIELDS: masks at 54 to 65
    masked.header.width = 1;
    masked.header.height = 1;
    masked.header.bitCount = 16;
    masked.header.compression = BI_BITFIELDS;
    masked.header.masks = {0x7c00, 0x03e0, 0x001f};
    masked.pixels = {0xff, 0x7f, 0, 0};
    struct Case {
        const char* name;
        int32_t width;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> bottomUp; // 0xRRGGBB, bottom row first; empty: refused
    };
    const Case cases[] = {
        // Found by the fuzzer: the row is the byte at 58, 0xff here (entry 1
        // three times) and 0x00 in the next (entry 0; 256 colours used, read
        // as two).
        {"1-bit at 58, entry 1",
         3,
         fromHex("424d3a040000000000003a0000002800000003000000010000000100010000000000000400001300"
                 "37000000280000000000000000005b65ffffffffffffffffffffffffffffffffff0000000000"),
         {0xffffff, 0xffffff, 0xffffff}},
        {"1-bit at 58, entry 0",
         3,
         fromHex("424d3a040000000000003a000000280000000300000001000000010001000000000000040000130b"
                 "a90000edf50400010000000000000000000000000000"),
         {0, 0, 0}},
        // The row is entry 0's blue byte, 0x30: pixels 0, 0, 1.
        {"1-bit at the palette's start", 3, offsetFile(oneBit, 54), {0x102030, 0x102030, 0xa0b0c0}},
        // Rows at entry 3 (0x33 0x33: pixels 3) and entry 4 (0x44 0x44), stride 4.
        {"4-bit at entry 3",
         4,
         offsetFile(fourBit, 66),
         {0x333333, 0x333333, 0x333333, 0x333333, 0x444444, 0x444444, 0x444444, 0x444444}},
        {"RLE8 at the palette's start", 3, offsetFile(rle, 54), {0x0000ff, 0x0000ff, 0x0000ff}},
        {"1-bit inside the info header", 3, offsetFile(oneBit, 50), {}},
        {"16-bit inside the masks", 1, offsetFile(masked, 62), {}},
        {"1-bit at the file's end", 3, offsetFile(oneBit, 62), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> expected;
        for (uint32_t rgb : c.bottomUp)
            expected.insert(expected.end(),
                            {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                             static_cast<uint8_t>(rgb >> 16), 0});
        DecodedBitmap decoded;
        const bool decodes = decodeBmp(c.bytes.data(), c.bytes.size(), &decoded);
        EXPECT_EQ(decodes, !expected.empty());
        if (decodes) {
            EXPECT_EQ(std::vector<uint8_t>(decoded.pixels, decoded.pixels + expected.size()),
                      expected);
        }
        releaseDecodedBitmap(&decoded);
        HBITMAP bitmap = loadFile(file("offset.bmp", c.bytes));
        if (expected.empty()) {
            EXPECT_EQ(bitmap, nullptr);
            DeleteObject(bitmap);
            continue;
        }
        EXPECT_NE(bitmap, nullptr);
        if (!bitmap)
            continue;
        int result = 0;
        HeaderWithMasks info = headerQuery(bitmap, &result);
        const int rows = static_cast<int>(c.bottomUp.size()) / c.width;
        EXPECT_EQ(result, rows);
        EXPECT_EQ(info.header.biWidth, c.width);
        info.header.biBitCount = 32;
        std::vector<uint8_t> pixels(expected.size(), 0xcc);
        EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, rows, pixels.data(),
                            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
                  rows);
        EXPECT_EQ(pixels, expected);
        DeleteObject(bitmap);
    }
}

TEST_F(LoadImage, SuiteFileLoadsThroughTheRealFunctions) {
    // The RLE-compressed standard picture equals the plain one, pixel for pixel.
    const std::string dir = INTRO_BMPSUITE_DIR;
    HBITMAP plain = loadFile(dir + "/g/pal8.bmp");
    HBITMAP rle = loadFile(dir + "/g/pal8rle.bmp");
    HBITMAP topDown = loadFile(dir + "/g/pal8topdown.bmp");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(rle, nullptr);
    ASSERT_NE(topDown, nullptr);
    std::vector<std::vector<uint8_t>> all;
    for (const auto& [name, bitmap] : {std::pair<const char*, HBITMAP>{"pal8", plain},
                                       {"pal8rle", rle},
                                       {"pal8topdown", topDown}}) {
        SCOPED_TRACE(name);
        int result = 0;
        HeaderWithMasks info = headerQuery(bitmap, &result);
        EXPECT_EQ(info.header.biWidth, 127);
        EXPECT_EQ(info.header.biHeight, 64);
        // The pixels are read into a buffer of this size only.
        if (info.header.biWidth == 127 && info.header.biHeight == 64) {
            info.header.biBitCount = 32;
            std::vector<uint8_t> pixels(127 * 64 * 4);
            EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 64, pixels.data(),
                                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
                      64);
            all.push_back(pixels);
        }
        DeleteObject(bitmap);
    }
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0] == all[1]);
    EXPECT_TRUE(all[0] == all[2]);
}

} // namespace
