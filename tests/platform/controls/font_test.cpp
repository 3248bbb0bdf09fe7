// CreateFontA over fontconfig and Xft: which face, what size, weight and
// slant come out, and that DeleteObject frees the font.
#include <gtest/gtest.h>

#include "layer_test_session.h"

#include "font/font_object.h"

#include <fontconfig/fontconfig.h>

// The layer's internals under test.
using namespace layer;

namespace {

// Makes fonts with CreateFontA and checks what came out by reading the layer's own font object:
// its family, its height figures and the fontconfig pattern of the opened face. makeFont varies
// only the arguments under test, and patternDouble and patternInteger read the pattern back. The
// fixture starts the session before each test, and each test deletes the fonts it made.
HFONT makeFont(int height, int weight, BOOL italic, DWORD family, const char* face) {
    return CreateFontA(height, 0, 0, 0, weight, italic, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, family, face);
}

// Asks fontconfig itself for the expected name, since the face behind a generic family differs
// between machines. family[0] takes the first name only, because a font can carry several.
std::string systemChoiceFor(const char* family) {
    std::string output;
    testing_support::runCommand({"fc-match", "-f", "%{family[0]}", family},
                                std::chrono::seconds(10), &output);
    return output;
}

// Index 0 is the first value of the property. If the pattern lacks it, value is not written and 0
// comes back.
double patternDouble(HFONT font, const char* property) {
    double value = 0;
    FcPatternGetDouble(font->face->pattern, property, 0, &value);
    return value;
}

// As above, a missing property gives 0, which is also FC_SLANT_ROMAN.
int patternInteger(HFONT font, const char* property) {
    int value = 0;
    FcPatternGetInteger(font->face->pattern, property, 0, &value);
    return value;
}

class FontTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(layer_test::startSession()); }
};

TEST_F(FontTest, FacesResolveToInstalledLookAlikes) {
    struct Case {
        const char* face;
        DWORD family;
        std::string expected;
    };
    const Case cases[] = {
        {"Arial", FF_SWISS, "Liberation Sans"},
        // Unknown here: the system's plain sans-serif face stands in.
        {"MS Sans Serif", FF_SWISS, systemChoiceFor("sans-serif")},
        {"No Such Face", FF_ROMAN, systemChoiceFor("serif")},
    };
    for (const Case& c : cases) {
        HFONT font = makeFont(-10, FW_NORMAL, FALSE, c.family, c.face);
        EXPECT_NE(font, nullptr) << c.face;
        if (!font)
            continue;
        EXPECT_EQ(font->family, c.expected) << c.face;
        DeleteObject(font);
    }
}

// At -20 the em is exactly 20 pixels and the line comes out taller. At 20 the whole line, ascent
// plus descent, has to fit, so the pixel size ends below 20.
TEST_F(FontTest, NegativeHeightIsTheCharacterHeightPositiveTheCell) {
    HFONT character = makeFont(-20, FW_NORMAL, FALSE, FF_SWISS, "Arial");
    HFONT cell = makeFont(20, FW_NORMAL, FALSE, FF_SWISS, "Arial");
    ASSERT_TRUE(character && cell);
    EXPECT_DOUBLE_EQ(patternDouble(character, FC_PIXEL_SIZE), 20.0);
    EXPECT_GT(character->height, 20) << "a cell is taller than the characters";
    EXPECT_NEAR(cell->height, 20, 1);
    EXPECT_LT(patternDouble(cell, FC_PIXEL_SIZE), 20.0);
    EXPECT_EQ(cell->height, cell->ascent + cell->descent);
    DeleteObject(character);
    DeleteObject(cell);
}

TEST_F(FontTest, WeightAndItalicAreAskedFor) {
    HFONT regular = makeFont(-12, FW_NORMAL, FALSE, FF_SWISS, "Arial");
    HFONT bold = makeFont(-12, FW_BOLD, FALSE, FF_SWISS, "Arial");
    HFONT italic = makeFont(-12, FW_NORMAL, TRUE, FF_SWISS, "Arial");
    ASSERT_TRUE(regular && bold && italic);
    EXPECT_EQ(patternInteger(regular, FC_WEIGHT), FC_WEIGHT_REGULAR);
    EXPECT_EQ(patternInteger(bold, FC_WEIGHT), FC_WEIGHT_BOLD);
    EXPECT_EQ(patternInteger(regular, FC_SLANT), FC_SLANT_ROMAN);
    // Italic and oblique faces both satisfy the request, so only upright is ruled out.
    EXPECT_NE(patternInteger(italic, FC_SLANT), FC_SLANT_ROMAN);
    EXPECT_GT(bold->averageCharWidth, 0);
    EXPECT_GE(bold->averageCharWidth, regular->averageCharWidth);
    for (HFONT f : {regular, bold, italic})
        DeleteObject(f);
}

TEST_F(FontTest, DeleteObjectFreesTheFont) {
    HFONT font = makeFont(-10, FW_NORMAL, FALSE, FF_SWISS, "MS Sans Serif");
    ASSERT_TRUE(isLiveFont(font));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(isLiveFont(font));
    // The dead handle is not an error here: usableFont answers with the default GUI font instead.
    EXPECT_EQ(usableFont(font), defaultGuiFont());
}

} // namespace
