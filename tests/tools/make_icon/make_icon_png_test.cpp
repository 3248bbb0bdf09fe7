// The PNG icons for desktop themes: at 32 pixels the .ico's own picture, and at
// larger sizes the same drawing made at that size, with smooth edges, rather
// than the 32 pixels scaled up.
#include "child_process.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using testing_support::readFile;
using testing_support::runCommand;

constexpr int icoSide = 32;

struct Rgba {
    uint8_t r, g, b, a;
};

// The committed one-image, 16-colour .ico, read by its fixed layout: the
// directory, a 40-byte DIB header, 16 palette entries (blue, green, red, 0),
// the 4-bit colour rows and the 1-bit mask rows, both bottom-up.
std::vector<Rgba> readIco(const std::string& path) {
    const std::string bytes = readFile(path);
    const size_t dib = 6 + 16, palette = dib + 40, colours = palette + 16 * 4;
    const size_t mask = colours + icoSide * icoSide / 2;
    EXPECT_EQ(bytes.size(), mask + icoSide * 4);
    std::vector<Rgba> pixels(icoSide * icoSide);
    if (bytes.size() != mask + icoSide * 4)
        return pixels;
    auto byte = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
    for (int row = 0; row < icoSide; ++row)
        for (int col = 0; col < icoSide; ++col) {
            const size_t stored = static_cast<size_t>(icoSide - 1 - row);
            const uint8_t pair = byte(colours + stored * icoSide / 2 + col / 2);
            const unsigned index = col % 2 ? pair & 0xF : pair >> 4;
            const bool transparent = byte(mask + stored * 4 + col / 8) & (0x80 >> col % 8);
            const size_t entry = palette + index * 4;
            pixels[row * icoSide + col] =
                transparent ? Rgba{0, 0, 0, 0}
                            : Rgba{byte(entry + 2), byte(entry + 1), byte(entry), 255};
        }
    return pixels;
}

struct Png {
    int width = 0, height = 0;
    std::vector<Rgba> pixels; // rows top-down
};

Png readPng(const std::string& path) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    Png png;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return png;
    }
    image.format = PNG_FORMAT_RGBA;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    png.pixels.resize(static_cast<size_t>(png.width) * static_cast<size_t>(png.height));
    if (!png_image_finish_read(&image, nullptr, png.pixels.data(), 0, nullptr))
        ADD_FAILURE() << path << ": " << image.message;
    return png;
}

class MakeIconPng : public ::testing::Test {
  protected:
    void SetUp() override { folder = testing_support::makeTemporaryDirectory("make-icon-test"); }
    void TearDown() override { testing_support::removeDirectory(folder); }
    // The icon drawn at SIZE, as make_icon writes it.
    Png draw(int size) {
        const std::string path = folder + "/icon-" + std::to_string(size) + ".png";
        std::string output;
        EXPECT_EQ(runCommand({MAKE_ICON_PATH, path, std::to_string(size)}, std::chrono::seconds(20),
                             &output),
                  0)
            << output;
        return readPng(path);
    }
    std::string folder;
};

TEST_F(MakeIconPng, AtThirtyTwoPixelsIsTheIcosPicture) {
    const std::vector<Rgba> ico = readIco(INTRO_ICO_PATH);
    const Png png = draw(icoSide);
    ASSERT_EQ(png.width, icoSide);
    ASSERT_EQ(png.height, icoSide);
    int opaque = 0;
    for (int i = 0; i < icoSide * icoSide; ++i) {
        const Rgba want = ico[i], got = png.pixels[i];
        opaque += want.a == 255;
        ASSERT_EQ(got.a, want.a) << "pixel " << i % icoSide << ", " << i / icoSide;
        if (want.a) {
            ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
                << "pixel " << i % icoSide << ", " << i / icoSide;
        }
    }
    // A rose, not an empty or filled square.
    EXPECT_GT(opaque, icoSide * icoSide / 4);
    EXPECT_LT(opaque, icoSide * icoSide * 3 / 4);
}

// Larger sizes: the same shape where the .ico is clearly inside or outside it
// (the point at the middle of each .ico pixel agrees with that pixel's
// coverage), and edges partly covered, which no scaling of the 32 pixels'
// all-or-nothing mask gives.
TEST_F(MakeIconPng, LargerSizesAreTheSameDrawingWithSmoothEdges) {
    const std::vector<Rgba> ico = readIco(INTRO_ICO_PATH);
    for (int size : {48, 128, 256}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const Png png = draw(size);
        EXPECT_EQ(png.width, size);
        EXPECT_EQ(png.height, size);
        // The pixels are looked up as a square of this size.
        if (png.width != size || png.height != size)
            continue;
        int agreeing = 0, partial = 0;
        for (int row = 0; row < icoSide; ++row)
            for (int col = 0; col < icoSide; ++col) {
                const int x = (2 * col + 1) * size / (2 * icoSide);
                const int y = (2 * row + 1) * size / (2 * icoSide);
                const bool inside = png.pixels[y * size + x].a >= 128;
                agreeing += inside == (ico[row * icoSide + col].a == 255);
            }
        for (const Rgba& pixel : png.pixels)
            partial += pixel.a > 0 && pixel.a < 255;
        EXPECT_GE(agreeing, icoSide * icoSide * 95 / 100) << agreeing;
        // The rose's outline is some hundreds of .ico pixels long; each
        // crossing of it leaves a partly covered pixel at least.
        EXPECT_GE(partial, size) << partial;
    }
}

} // namespace
