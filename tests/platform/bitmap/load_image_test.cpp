// LoadImageA and GetDIBits on real files, called the way the program calls
// them: header query, then a pixel query that keeps what the header said.
#include "bmp_writer.h"
#include "dib/dib_header.h"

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

// Gives each test its own directory and removes it afterwards. Files made through file() are
// recorded for removal; a test that creates an entry in another way has to add it to files_
// itself.
class TempDir : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/bitmap-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The files go first, since rmdir refuses a directory that still has entries.
        for (const std::string& path : files_)
            unlink(path.c_str());
        rmdir(dir_.c_str());
    }
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir_ + "/" + name;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return a path. The path is recorded even after a failed write, so a partly written file
        // is still removed.
        EXPECT_TRUE(bmp_writer::writeFile(path, bytes));
        files_.push_back(path);
        return path;
    }

    std::string dir_;
    std::vector<std::string> files_;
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
    // The sizes are taken from the table itself, so a layout added there is tested here without a
    // change to this test.
    std::vector<uint32_t> sizes;
    for (const dib::DibLayout& layout : dib::dibLayouts())
        sizes.push_back(layout.size);
    // Sizes of no layout, between and beyond the table's.
    for (uint32_t size : {41u, 44u, 100u, 128u, 200u}) {
        ASSERT_EQ(dib::findDibLayout(size), nullptr) << size;
        sizes.push_back(size);
    }
    for (uint32_t size : sizes) {
        SCOPED_TRACE(size);
        const dib::DibLayout* layout = dib::findDibLayout(size);
        // The null check comes first because the sizes of no layout have no entry to read;
        // masksInside relies on taken for the same reason.
        const bool taken = layout && layout->read && !layout->core;
        const bool masksInside = taken && layout->masks == dib::MaskPlace::insideHeader;
        // Room for the largest header; what the query does not write stays untouched.
        std::vector<DWORD> room(64, untouched);
        auto* info = reinterpret_cast<BITMAPINFO*>(room.data());
        info->bmiHeader = {size, 0, 0, 0, 0, BI_RGB, 0, 0, 0, 0, 0};
        // An accepted header query returns the bitmap's height, 2, although no rows were asked
        // for.
        EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 0, nullptr, info, DIB_RGB_COLORS), taken ? 2 : 0);
        EXPECT_EQ(info->bmiHeader.biWidth, taken ? 3 : 0);
        // Index 10, the first DWORD after the 40 bytes of BITMAPINFOHEADER. A longer header that
        // holds its masks has them here, while behind a plain 40-byte header this memory is
        // outside and must stay untouched.
        const DWORD* masks = room.data() + sizeof(BITMAPINFOHEADER) / sizeof(DWORD);
        EXPECT_EQ(masks[0], masksInside ? 0x00ff0000u : untouched);
        EXPECT_EQ(masks[2], masksInside ? 0x000000ffu : untouched);

        // The whole header is set again, since the first query may have changed it. With BI_RGB
        // the same sizes must be taken or refused for pixels as well.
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
    // A row is 9 bytes of colour and 3 of padding, so dropping 5 bytes cuts into the last pixel
    // and not just the padding.
    truncated.resize(truncated.size() - 5);
    // 70000 x 1, 24 bits, with all its bytes present: refused for its width alone.
    BmpLayout wide;
    wide.header.width = 70000;
    wide.header.height = 1;
    wide.header.bitCount = 24;
    // 70000 * 3 = 210000 is a multiple of 4, so the single row needs no padding.
    wide.pixels.assign(70000 * 3, 0x40);
    // Opened waiting for a writer, a FIFO would hang the load for good.
    const std::string fifo = dir_ + "/fifo.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Made by mkfifo and not by file(), so it is recorded by hand; otherwise rmdir would fail in
    // TearDown.
    files_.push_back(fifo);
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

// A picture whose pixels need more memory than the process may have fails to
// load, as an unreadable file does, and the next picture loads: in a child
// whose address space is limited.
TEST_F(LoadImage, PictureNeedingMoreMemoryThanThereIsGivesNull) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit leaves";
#endif
    // RLE8, 30000 x 17000: a few bytes on disk, 2 GB of 32-bit pixels once decoded.
    BmpLayout huge;
    huge.header.width = 30000;
    huge.header.height = 17000;
    huge.header.bitCount = 8;
    huge.header.compression = BI_RLE8;
    // Declares a one-entry palette to match the one below; 0 would mean the full 256 entries for 8
    // bits.
    huge.header.colorsUsed = 1;
    huge.palette = {0x000000};
    huge.pixels = {0, 1}; // end of bitmap
    const std::string hugePath = file("huge.bmp", bmp_writer::bmpFile(huge));
    const std::string smallPath = file("small.bmp", bmp_writer::rgb24File(3, 2, sample));
    // The limit is set in a child so that it ends with that process and does not starve the tests
    // that follow. Both files are written before the fork, while memory is still unrestricted.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 1 GiB of address space, below the 30000 * 17000 * 4 = 2,040,000,000 bytes the pixels
        // need but with room for the small picture.
        const struct rlimit limit = {rlim_t{1} << 30, rlim_t{1} << 30};
        // The exit code is the child's whole report, and 3 keeps a limit that could not be set
        // apart from a wrong load result. _exit also keeps the child out of TearDown, which would
        // delete the parent's files, and out of the remaining tests.
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(3);
        if (loadFile(hugePath))
            _exit(1);
        HBITMAP small = loadFile(smallPath);
        // Loaded after the failure, to show that the failed allocation leaves the loader usable.
        _exit(small && DeleteObject(small) ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checked before the exit status, which has a meaning only after a normal exit. An allocation
    // failure that escaped and aborted the child would show up here as a signal.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the huge one loaded; 2: the small one did not";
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
    // The order fixes the indices compared at the end: 0 is the plain file, 1 the RLE one, 2 the
    // top-down one.
    for (HBITMAP bitmap : {plain, rle, topDown}) {
        int result = 0;
        HeaderWithMasks info = headerQuery(bitmap, &result);
        // The dimensions are asserted, not just expected, because the buffer below is sized for
        // exactly 127 x 64 pixels.
        ASSERT_EQ(info.header.biWidth, 127);
        ASSERT_EQ(info.header.biHeight, 64);
        info.header.biBitCount = 32;
        std::vector<uint8_t> pixels(127 * 64 * 4);
        EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 64, pixels.data(),
                            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
                  64);
        all.push_back(pixels);
        DeleteObject(bitmap);
    }
    // Compared inside EXPECT_TRUE, so a mismatch reports one line and not the contents of two
    // 32512-byte buffers.
    EXPECT_TRUE(all[0] == all[1]);
    EXPECT_TRUE(all[0] == all[2]);
}

} // namespace
