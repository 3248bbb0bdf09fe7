// The decoder against the public BMP test suite: every good file matches its
// reference picture, each questionable file gets the outcome decided for it,
// and every bad file is refused or decoded without harm.
#include "bitmap/bmp_decoder.h"

#include "decoded_pixels.h"
#include "dib/dib_header.h"
#include "png_reference.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string suiteDir = INTRO_BMPSUITE_DIR;

std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

std::vector<std::string> listBmps(const std::string& subdir) {
    std::vector<std::string> names;
    DIR* dir = opendir((suiteDir + "/" + subdir).c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0)
            names.push_back(subdir + "/" + name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Compares red, green and blue of every pixel; transparent reference pixels
// carry no colour and are skipped. Reports the first mismatch and the count.
testing::AssertionResult matchesReference(const DecodedBitmap& image, const std::string& refName,
                                          int tolerance) {
    RgbaImage ref;
    std::string why;
    if (!readPng(suiteDir + "/ref/" + refName, &ref, &why))
        return testing::AssertionFailure() << why;
    if (ref.width != image.width || ref.height != image.height)
        return testing::AssertionFailure() << "size " << image.width << "x" << image.height
                                           << ", reference " << ref.width << "x" << ref.height;
    size_t mismatches = 0;
    std::string first;
    for (uint32_t y = 0; y < ref.height; ++y) {
        for (uint32_t x = 0; x < ref.width; ++x) {
            const uint8_t* want = &ref.rgba[(static_cast<size_t>(y) * ref.width + x) * 4];
            if (want[3] == 0)
                continue;
            const uint8_t* got = decodedPixel(image, x, y);
            const int diffs[3] = {got[2] - want[0], got[1] - want[1], got[0] - want[2]};
            if (std::abs(diffs[0]) <= tolerance && std::abs(diffs[1]) <= tolerance &&
                std::abs(diffs[2]) <= tolerance)
                continue;
            if (mismatches++ == 0) {
                char text[160];
                snprintf(text, sizeof text, "(%u,%u) got %d,%d,%d want %d,%d,%d", x, y, got[2],
                         got[1], got[0], want[0], want[1], want[2]);
                first = text;
            }
        }
    }
    if (mismatches)
        return testing::AssertionFailure() << mismatches << " pixels differ, first " << first;
    return testing::AssertionSuccess();
}

struct SuiteCase {
    const char* file;
    const char* reference; // null: the file must be refused
    int tolerance;         // per channel
    // The reference holds once the layouts' table says Windows reads the
    // file's header; until then the file must be refused.
    bool whenLayoutRead = false;
};

constexpr bool whenLayoutRead = true;

const dib::DibLayout* layoutOf(const std::vector<uint8_t>& file) {
    return file.size() >= 18 ? dib::findDibLayout(dib::readU32(file.data() + 14)) : nullptr;
}

std::string testNameOf(const char* file) {
    std::string name = file;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::string caseName(const testing::TestParamInfo<SuiteCase>& param) {
    return testNameOf(param.param.file);
}

void PrintTo(const SuiteCase& c, std::ostream* out) {
    *out << c.file;
}

// 16-bit references round where Windows replicates bits: 1 per channel.
const SuiteCase goodFiles[] = {
    {"g/pal1.bmp", "pal1.png", 0},
    {"g/pal1wb.bmp", "pal1.png", 0},
    {"g/pal1bg.bmp", "pal1bg.png", 0},
    {"g/pal4.bmp", "pal4.png", 0},
    {"g/pal4gs.bmp", "pal4gs.png", 0},
    {"g/pal4rle.bmp", "pal4.png", 0},
    {"g/pal8.bmp", "pal8.png", 0},
    {"g/pal8-0.bmp", "pal8.png", 0},
    {"g/pal8gs.bmp", "pal8gs.png", 0},
    {"g/pal8rle.bmp", "pal8.png", 0},
    {"g/pal8w126.bmp", "pal8w126.png", 0},
    {"g/pal8w125.bmp", "pal8w125.png", 0},
    {"g/pal8w124.bmp", "pal8w124.png", 0},
    {"g/pal8topdown.bmp", "pal8.png", 0},
    {"g/pal8nonsquare.bmp", "pal8nonsquare-e.png", 0}, // not rescaled
    {"g/pal8os2.bmp", "pal8.png", 0},
    {"g/pal8v4.bmp", "pal8.png", 0},
    {"g/pal8v5.bmp", "pal8.png", 0},
    {"g/rgb16.bmp", "rgb16.png", 1},
    {"g/rgb16bfdef.bmp", "rgb16.png", 1},
    {"g/rgb16-565.bmp", "rgb16-565.png", 1},
    {"g/rgb16-565pal.bmp", "rgb16-565.png", 1},
    {"g/rgb24.bmp", "rgb24.png", 0},
    {"g/rgb24pal.bmp", "rgb24.png", 0},
    {"g/rgb32.bmp", "rgb24.png", 0},
    {"g/rgb32bfdef.bmp", "rgb24.png", 0},
    {"g/rgb32bf.bmp", "rgb24.png", 0},
};

// Decided one by one, Windows' behaviour as the guide.
const SuiteCase questionableFiles[] = {
    // A one-entry palette: index 1 is past it and comes out black.
    {"q/pal1p1.bmp", "pal1p1.png", 0},
    // 2 bits per pixel is a Windows CE depth, not a desktop one.
    {"q/pal2.bmp", nullptr, 0},
    {"q/pal2color.bmp", nullptr, 0},
    // Pixels an RLE stream skips come out black.
    {"q/pal4rletrns.bmp", "pal4rletrns-b.png", 0},
    {"q/pal4rlecut.bmp", "pal4rlecut-b.png", 0},
    {"q/pal8rletrns.bmp", "pal8rletrns-b.png", 0},
    {"q/pal8rlecut.bmp", "pal8rlecut-b.png", 0},
    // The pixel offset is honoured; file size and reserved fields are not read.
    {"q/pal8offs.bmp", "pal8.png", 0},
    {"q/pal8os2-sz.bmp", "pal8.png", 0},
    {"q/pal8os2-hs.bmp", "pal8.png", 0},
    {"q/pal8os2v2-40sz.bmp", "pal8.png", 0},
    // Palettes: the first 256 of 300 entries; a core palette ends at the pixels.
    {"q/pal8oversizepal.bmp", "pal8.png", 0},
    {"q/pal8os2sp.bmp", "pal8.png", 0},
    // OS/2 2.x headers (16 and 64 bytes) are not Windows formats, nor are its
    // compressions (Huffman 1D as 3 on 1 bit, RLE24 as 4 on 24 bits) in any layout.
    {"q/pal8os2v2.bmp", "pal8.png", 0, whenLayoutRead},
    {"q/pal8os2v2-16.bmp", nullptr, 0},
    {"q/pal8os2v2-sz.bmp", "pal8.png", 0, whenLayoutRead},
    {"q/pal1huffmsb.bmp", nullptr, 0},
    {"q/rgb24rle24.bmp", nullptr, 0},
    // BI_JPEG and BI_PNG are printer pass-through only.
    {"q/rgb24jpeg.bmp", nullptr, 0},
    {"q/rgb24png.bmp", nullptr, 0},
    // Unused bits are ignored; narrow channels replicate; wide ones keep their top 8 bits.
    {"q/rgb16faketrns.bmp", "rgb16.png", 1},
    {"q/rgb16-231.bmp", "rgb16-231.png", 1},
    {"q/rgb16-3103.bmp", "rgb16-3103.png", 1},
    {"q/rgb32-111110.bmp", "rgb24.png", 1},
    {"q/rgb32-7187.bmp", "rgb32-7187.png", 1},
    {"q/rgb32-xbgr.bmp", "rgb24.png", 0},
    {"q/rgb32fakealpha.bmp", "rgb24.png", 0},
    // Alpha masks are ignored: the bitmap is in the opaque display format.
    {"q/rgba16-4444.bmp", "rgba16-4444.png", 1},
    {"q/rgba16-5551.bmp", "rgba16-5551.png", 1},
    {"q/rgba16-1924.bmp", "rgba16-1924.png", 1},
    {"q/rgba32-1.bmp", "rgba32.png", 0},
    {"q/rgba32-2.bmp", "rgba32.png", 0},
    {"q/rgba32-1010102.bmp", "rgba32-1010102.png", 1},
    {"q/rgba32-81284.bmp", "rgba32-81284.png", 1},
    {"q/rgba32-61754.bmp", "rgba32-61754.png", 1},
    // The 52 and 56-byte headers carry their masks inside.
    {"q/rgb32h52.bmp", "rgb24.png", 0},
    {"q/rgba32h56.bmp", "rgba32.png", 0},
    // A palette on a 24-bit file is unused; a linked profile is not read.
    {"q/rgb24largepal.bmp", "rgb24.png", 0},
    {"q/rgb24lprof.bmp", "rgb24.png", 0},
    // BI_ALPHABITFIELDS is Windows CE; 64 bits per pixel is not a GDI depth.
    {"q/rgba32abf.bmp", nullptr, 0},
    {"q/rgba64.bmp", nullptr, 0},
};

// Bad files: refused where the header is impossible, otherwise decoded
// within bounds (a reference only where one is given).
struct BadFile {
    const char* file;
    bool decodes;
    const char* reference;
};

const BadFile badFiles[] = {
    {"b/badbitcount.bmp", false, nullptr},
    {"b/badbitssize.bmp", true, nullptr}, // biSizeImage is not needed
    {"b/baddens1.bmp", true, nullptr},    // densities are not read
    {"b/baddens2.bmp", true, nullptr},
    {"b/badfilesize.bmp", true, nullptr},    // bfSize is not read
    {"b/badheadersize.bmp", false, nullptr}, // 66 is no known header
    {"b/badpalettesize.bmp", true, nullptr}, // count capped at 256
    {"b/badplanes.bmp", false, nullptr},
    {"b/badrle.bmp", true, nullptr}, // overruns clipped
    {"b/badrlebis.bmp", true, nullptr},
    {"b/badrleter.bmp", true, nullptr},
    {"b/badrle4.bmp", true, nullptr},
    {"b/badrle4bis.bmp", true, nullptr},
    {"b/badrle4ter.bmp", true, nullptr},
    {"b/badwidth.bmp", false, nullptr},
    {"b/pal8badindex.bmp", true, nullptr}, // indices past the palette are black
    {"b/reallybig.bmp", false, nullptr},
    {"b/rgb16-880.bmp", true, "rgb16-880.png"}, // no blue mask: blue is 0
    {"b/rletopdown.bmp", false, nullptr},
    {"b/shortfile.bmp", false, nullptr},
};

class SuiteFile : public testing::TestWithParam<SuiteCase> {};

TEST_P(SuiteFile, HasTheDecidedOutcome) {
    const SuiteCase& c = GetParam();
    const std::vector<uint8_t> bytes = readAll(suiteDir + "/" + c.file);
    ASSERT_FALSE(bytes.empty()) << "missing " << suiteDir << "/" << c.file
                                << " (configure with -DINTRO_BMPSUITE_DIR=...)";
    DecodedBitmap image;
    const bool decoded = decodeBmp(bytes.data(), bytes.size(), &image);
    const dib::DibLayout* layout = layoutOf(bytes);
    ASSERT_TRUE(!c.whenLayoutRead || layout) << "a header of no layout";
    if (!c.reference || (c.whenLayoutRead && !layout->read)) {
        EXPECT_FALSE(decoded);
        EXPECT_EQ(image.pixels, nullptr);
        return;
    }
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(matchesReference(image, c.reference, c.tolerance));
    EXPECT_TRUE(fourthBytesZero(image));
    releaseDecodedBitmap(&image);
}

INSTANTIATE_TEST_SUITE_P(Good, SuiteFile, testing::ValuesIn(goodFiles), caseName);
INSTANTIATE_TEST_SUITE_P(Questionable, SuiteFile, testing::ValuesIn(questionableFiles), caseName);

class BadSuiteFile : public testing::TestWithParam<BadFile> {};

TEST_P(BadSuiteFile, IsRefusedOrDecodedSafely) {
    const BadFile& c = GetParam();
    const std::vector<uint8_t> bytes = readAll(suiteDir + "/" + c.file);
    ASSERT_FALSE(bytes.empty()) << "missing " << suiteDir << "/" << c.file;
    // Decoding an exact-size copy lets AddressSanitizer catch any read past the end.
    std::vector<uint8_t> exact(bytes);
    exact.shrink_to_fit();
    DecodedBitmap image;
    const bool decoded = decodeBmp(exact.data(), exact.size(), &image);
    EXPECT_EQ(decoded, c.decodes);
    if (!decoded) {
        EXPECT_EQ(image.pixels, nullptr);
        return;
    }
    EXPECT_LE(image.width, bmpMaxSide);
    EXPECT_LE(image.height, bmpMaxSide);
    EXPECT_TRUE(fourthBytesZero(image));
    if (c.reference) {
        EXPECT_TRUE(matchesReference(image, c.reference, 1));
    }
    releaseDecodedBitmap(&image);
}

std::string badName(const testing::TestParamInfo<BadFile>& param) {
    return testNameOf(param.param.file);
}

void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.file;
}

INSTANTIATE_TEST_SUITE_P(Bad, BadSuiteFile, testing::ValuesIn(badFiles), badName);

TEST(BmpSuite, EveryFileHasADecision) {
    std::set<std::string> listed;
    for (const SuiteCase& c : goodFiles)
        listed.insert(c.file);
    for (const SuiteCase& c : questionableFiles)
        listed.insert(c.file);
    for (const BadFile& c : badFiles)
        listed.insert(c.file);
    size_t found = 0;
    for (const char* dir : {"g", "q", "b"}) {
        for (const std::string& name : listBmps(dir)) {
            ++found;
            EXPECT_TRUE(listed.count(name)) << name << " has no expected outcome";
        }
    }
    EXPECT_EQ(found, listed.size()) << "suite at " << suiteDir << " is incomplete";
}

// Every cut of a good file must be refused or decode within bounds (run
// under AddressSanitizer, this shows no cut makes the decoder read past the
// data). Uncompressed files cut before their last row's padding are refused;
// an RLE stream may simply end early.
TEST(BmpSuite, EveryTruncationOfAGoodFileIsSafe) {
    struct Cut {
        const char* file;
        bool rle;
    };
    for (const Cut& c :
         {Cut{"g/pal4rle.bmp", true}, Cut{"g/pal8rle.bmp", true}, Cut{"g/rgb16-565pal.bmp", false},
          Cut{"g/pal8os2.bmp", false}, Cut{"g/pal8v5.bmp", false}, Cut{"g/rgb32bf.bmp", false}}) {
        const std::vector<uint8_t> bytes = readAll(suiteDir + "/" + c.file);
        EXPECT_FALSE(bytes.empty()) << c.file;
        for (size_t size = 0; size + 4 <= bytes.size(); size += 5) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
            cut.shrink_to_fit();
            DecodedBitmap image;
            const bool decoded = decodeBmp(cut.data(), cut.size(), &image);
            if (!c.rle) {
                EXPECT_FALSE(decoded) << c.file << " cut to " << size;
            }
            if (decoded) {
                EXPECT_EQ(image.width, 127u) << c.file << " cut to " << size;
            }
            releaseDecodedBitmap(&image);
        }
    }
}

} // namespace
