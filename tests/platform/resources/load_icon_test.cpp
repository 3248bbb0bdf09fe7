// The application icon as LoadIconA reads it, the choice among an icon's
// images, and the icon image decoder on hand-made and damaged images.
#include "resource_bytes.h"

#include "resources/icon_image.h"
#include "resources/resource_lookup.h"
#include "window/icon_record.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace {

// Colours of the rose, as ARGB.
constexpr uint32_t transparent = 0;
constexpr uint32_t heartDot = 0xFFE68214;   // orange
constexpr uint32_t heart = 0xFFFFD72D;      // yellow
constexpr uint32_t outline = 0xFF5A0A14;    // dark red
constexpr uint32_t petalLight = 0xFFD2233C; // red
constexpr uint32_t petalDark = 0xFF961428;  // crimson
constexpr uint32_t innerPetal = 0xFFF57896; // pink
constexpr uint32_t innerOutline = 0xFFB43250;
constexpr uint32_t leaf = 0xFF3CA046;     // green
constexpr uint32_t leafEdge = 0xFF145A23; // dark green

// SetUp runs before each test and its ASSERTs end a test before its body when the icon is missing
// or not 32 by 32. The bodies can therefore use icon and at() without checks of their own.
class AppIcon : public ::testing::Test {
  protected:
    void SetUp() override {
        icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(1));
        ASSERT_NE(icon, nullptr);
        ASSERT_EQ(icon->width, 32);
        ASSERT_EQ(icon->height, 32);
        ASSERT_EQ(icon->argb.size(), 32u * 32u);
    }
    // Pixels lie row after row from the top left, so (16, 1) is element 1 * 32 + 16 = 48. Nothing
    // checks the range here: x and y must both be within 0 to 31.
    uint32_t at(int x, int y) const { return icon->argb[static_cast<size_t>(y * 32 + x)]; }
    HICON icon = nullptr;
};

TEST_F(AppIcon, IsTheRoseOnATransparentGround) {
    EXPECT_EQ(icon->cursorShape, -1);
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {4, 4}})
        EXPECT_EQ(at(x, y), transparent) << x << "," << y;
    EXPECT_EQ(at(15, 15), heartDot);
    EXPECT_EQ(at(16, 16), heartDot);
    EXPECT_EQ(at(16, 13), heart);
    // Rows are stored bottom-up: the petal must come out above the heart.
    EXPECT_EQ(at(16, 1), outline); // the tip of the upper petal
    // Rows 6 and 25 are each other's images in an upside-down copy (31 - 25 = 6), and they expect
    // different colours, so a flipped icon fails here. The mirror test compares only left with
    // right and would not notice.
    EXPECT_EQ(at(16, 6), petalDark);
    EXPECT_EQ(at(16, 25), leaf); // a leaf points down between two petals
}

TEST_F(AppIcon, IsMirrorSymmetric) {
    // Catches a nibble or bit order mistake, which would shift columns unevenly.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(at(x, y), at(31 - x, y)) << x << "," << y;
}

TEST_F(AppIcon, UsesOnlyTheRosesColoursAndWholeAlpha) {
    const std::set<uint32_t> design = {transparent, heartDot,   heart,        outline, petalLight,
                                       petalDark,   innerPetal, innerOutline, leaf,    leafEdge};
    // The loop prints each stray colour in hex; the set comparison after it also fails when a
    // design colour is absent. Since the design holds only 0 and colours with alpha 0xFF, a
    // half-transparent pixel fails, and so does a transparent one with colour bits left in it.
    std::set<uint32_t> seen(icon->argb.begin(), icon->argb.end());
    for (uint32_t colour : seen)
        EXPECT_TRUE(design.count(colour)) << std::hex << colour;
    EXPECT_EQ(seen, design); // and every one of them shows
}

TEST(LoadIcon, SharedHandleAndMissingIcons) {
    HINSTANCE module = GetModuleHandleA(nullptr);
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(1)), LoadIconA(module, MAKEINTRESOURCE(1)));
    // The string "#1" means ordinal 1, so it must lead to the very same handle and not merely to
    // an equal icon.
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(1)), LoadIconA(module, "#1"));
    EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(2)), nullptr);
    EXPECT_EQ(LoadIconA(module, "NOSUCHICON"), nullptr);
}

// Returns a copy of the icon's resource bytes, which tests can damage without touching the
// resource itself.
Bytes appIconImage() {
    const uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_TRUE(findResource(nullptr, RT_ICON, MAKEINTRESOURCE(1), &data, &size));
    return Bytes(data, data + size);
}

// Decodes from a copy of exactly the given size, so that a read past the end leaves the allocation
// and ASan can report it.
bool decode(const Bytes& bytes, IconImage* icon) {
    Bytes copy(bytes.begin(), bytes.end());
    return decodeIconImage(copy.data(), copy.size(), icon);
}

// Writes the low width bytes of value, lowest first: 300 over four bytes becomes 2C 01 00 00. The
// bytes must already reach to at + width, as nothing grows them.
void setAt(Bytes& bytes, size_t at, unsigned long value, int width) {
    for (int i = 0; i < width; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(IconImage, DamagedHeadersAreRefused) {
    struct Damage {
        const char* what;
        size_t at;
        unsigned long value;
        int width;
    };
    // Offsets are those of the 40-byte bitmap header: width at 4, doubled height at 8, planes at
    // 12, bits at 14, compression at 16, palette count at 32. The large values are negative
    // numbers in 32 bits: 0xFFFFFFE0 is -32 and 0xFFFFFFC0 is -64.
    const Damage damages[] = {
        {"core header", 0, 12, 4},
        {"header past the end", 0, 100000, 4},
        {"no width", 4, 0, 4},
        {"too wide", 4, 300, 4},
        {"negative width", 4, 0xFFFFFFE0, 4},
        {"height not doubled", 8, 63, 4},
        {"top-down", 8, 0xFFFFFFC0, 4},
        {"two planes", 12, 2, 2},
        {"16 bits", 14, 16, 2},
        {"run-length", 16, 2, 4},
        {"palette too large", 32, 17, 4},
        {"PNG signature", 0, 0x474E5089, 4},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // A fresh copy for each case, so that the one damaged field is the only reason for a
        // refusal.
        Bytes image = appIconImage();
        setAt(image, d.at, d.value, d.width);
        IconImage icon;
        EXPECT_FALSE(decode(image, &icon));
    }
}

TEST(IconImage, EveryTruncationIsRefused) {
    const Bytes image = appIconImage();
    IconImage icon;
    // The whole image must decode first, or the refusals below would prove nothing.
    ASSERT_TRUE(decode(image, &icon));
    for (size_t size = 0; size < image.size(); ++size)
        EXPECT_FALSE(
            decode(Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size)), &icon))
            << size;
}

// A hand-made image: header, palette, colour rows and mask rows, bottom-up.
Bytes image(int width, int height, int bits, const Bytes& palette, const Bytes& colours,
            const Bytes& mask) {
    Bytes out;
    putDword(out, 40);
    putDword(out, static_cast<unsigned long>(width));
    // An icon's header counts the colour rows and the mask rows together, hence twice the height.
    putDword(out, static_cast<unsigned long>(2 * height));
    putWord(out, 1);
    putWord(out, static_cast<unsigned>(bits));
    // The remaining 24 header bytes. They include the palette count at offset 32, where zero means
    // a full palette for the depth; a test with a shorter palette must set it afterwards.
    for (int i = 0; i < 6; ++i)
        putDword(out, 0);
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), colours.begin(), colours.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

TEST(IconImage, OtherDepthsDecode) {
    // 1 bit, 3 x 2: palette blue and white; the bottom row is stored first.
    const Bytes palette = {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    // The first stored row, 010, is the bottom one: blue, white, blue. The second, 101, is the
    // top: white, blue, white. The mask's 001 clears only the bottom row's last pixel.
    const Bytes colours = {0b01000000, 0, 0, 0, 0b10100000, 0, 0, 0};
    const Bytes mask = {0b00100000, 0, 0, 0, 0, 0, 0, 0};
    IconImage icon;
    ASSERT_TRUE(decode(image(3, 2, 1, palette, colours, mask), &icon));
    EXPECT_EQ(icon.width, 3);
    EXPECT_EQ(icon.height, 2);
    EXPECT_EQ(icon.argb, (std::vector<uint32_t>{0xFFFFFFFF, 0xFF0000FF, 0xFFFFFFFF, //
                                                0xFF0000FF, 0xFFFFFFFF, 0}));

    // 32 bits with alpha: the alpha wins over the mask.
    const Bytes bgra = {0x10, 0x20, 0x30, 0x80, 0x40, 0x50, 0x60, 0x00};
    // Both pixels are masked out, yet the first keeps its alpha of 0x80. The second has alpha 0
    // and comes out as plain 0, without its colour.
    const Bytes fullMask = {0xC0, 0, 0, 0};
    ASSERT_TRUE(decode(image(2, 1, 32, {}, bgra, fullMask), &icon));
    EXPECT_EQ(icon.argb, (std::vector<uint32_t>{0x80302010, 0}));

    // 24 bits without alpha: the mask decides; rows padded to four bytes.
    const Bytes bgr = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0};
    ASSERT_TRUE(decode(image(2, 1, 24, {}, bgr, {0x40, 0, 0, 0}), &icon));
    EXPECT_EQ(icon.argb, (std::vector<uint32_t>{0xFF030201, 0}));
}

TEST(IconImage, IndexBeyondAShortPaletteIsBlack) {
    // 4 bits with two palette entries; index 5 is outside it.
    Bytes bytes = image(2, 1, 4, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0}, {0x15, 0, 0, 0}, {0, 0, 0, 0});
    // Sets the palette count to 2; left at zero it would promise 16 entries. The high nibble of
    // 0x15 is the left pixel: index 1 is green, and index 5 gives opaque black.
    setAt(bytes, 32, 2, 4);
    IconImage icon;
    ASSERT_TRUE(decode(bytes, &icon));
    EXPECT_EQ(icon.argb, (std::vector<uint32_t>{0xFF00FF00, 0xFF000000}));
}

// A group directory: one 14-byte entry per image.
Bytes groupDirectory(const std::vector<std::array<unsigned, 4>>& entries) {
    Bytes out;
    putWord(out, 0); // reserved
    putWord(out, 1); // icons
    putWord(out, static_cast<unsigned>(entries.size()));
    for (const auto& [side, bits, id, unused] : entries) {
        out.push_back(static_cast<uint8_t>(side)); // 0 stands for 256
        out.push_back(static_cast<uint8_t>(side));
        out.push_back(0);
        out.push_back(0);
        putWord(out, 1);
        putWord(out, bits);
        putDword(out, 0);
        putWord(out, id);
    }
    return out;
}

TEST(IconGroup, ChoosesTheNearestSizeThenTheMostColours) {
    struct Case {
        const char* what;
        std::vector<std::array<unsigned, 4>> entries; // side, bits, id, unused
        WORD chosen;
    };
    const Case cases[] = {
        {"exact size wins over more colours", {{16, 32, 1, 0}, {32, 4, 2, 0}, {48, 32, 3, 0}}, 2},
        {"among equals the most colours", {{32, 4, 1, 0}, {32, 8, 2, 0}, {32, 1, 3, 0}}, 2},
        {"the first of equal entries", {{32, 8, 7, 0}, {32, 8, 8, 0}}, 7},
        {"nearest when none fits", {{16, 8, 1, 0}, {64, 8, 2, 0}, {40, 4, 3, 0}}, 3},
        {"0 is 256, farther than 128", {{0, 32, 1, 0}, {128, 4, 2, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes directory = groupDirectory(c.entries);
        WORD id = 0;
        EXPECT_TRUE(chooseIconImage(directory.data(), directory.size(), 32, &id));
        EXPECT_EQ(id, c.chosen);
    }
}

TEST(IconGroup, DamagedDirectoriesAreRefused) {
    const Bytes good = groupDirectory({{32, 4, 1, 0}, {16, 4, 2, 0}});
    WORD id = 0;
    // The directory is 6 + 2 * 14 = 34 bytes. At 20 bytes the first entry is whole and fits
    // exactly, but the count still says two, so it is refused too.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(chooseIconImage(good.data(), size, 32, &id)) << size;
    Bytes cursor = good;
    cursor[2] = 2; // a cursor directory
    EXPECT_FALSE(chooseIconImage(cursor.data(), cursor.size(), 32, &id));
    // Well formed but with a count of zero, so there is no image to choose.
    const Bytes empty = groupDirectory({});
    EXPECT_FALSE(chooseIconImage(empty.data(), empty.size(), 32, &id));
}

} // namespace
