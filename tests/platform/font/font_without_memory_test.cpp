// CreateFontA when fontconfig has no memory for the pattern it starts from:
// no font, and no crash inside the font library. This binary links with
// --wrap=FcPatternCreate, so the layer's calls come here.
#include <gtest/gtest.h>

#include "layer_test_session.h"

#include <fontconfig/fontconfig.h>

namespace {

bool patternsFail = false;

} // namespace

extern "C" FcPattern* __real_FcPatternCreate(void);

extern "C" FcPattern* __wrap_FcPatternCreate(void) {
    return patternsFail ? nullptr : __real_FcPatternCreate();
}

namespace {

HFONT sansSerif() {
    return CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                       "MS Sans Serif");
}

TEST(FontWithoutMemory, NoPatternMeansNoFontAndTheNextCallWorks) {
    ASSERT_TRUE(layer_test::startSession());
    patternsFail = true;
    EXPECT_EQ(sansSerif(), nullptr);
    patternsFail = false;
    HFONT font = sansSerif();
    EXPECT_NE(font, nullptr);
    DeleteObject(font);
}

} // namespace
