// The setup dialog as the program makes it from its template, in this
// process under Xvfb: where each control sits in the client area, read from
// the X server, and the fonts the dialog and its controls draw with. The
// numbers are written out here, not taken from the program's layout table.
#include <gtest/gtest.h>

#include "layer_test_session.h"

#include "font/font_object.h"
#include "resources/resource_ids.h"
#include "setup/setup_dialog.h"
#include "setup/setup_layout.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <fontconfig/fontconfig.h>

#include <string>

namespace {

struct ControlFacts {
    int id;
    const char* name;
    int x, y, width, height; // client pixels of the dialog
};

// Nominal client 248 x 160; widths and heights are that size less a margin.
const ControlFacts controlFacts[] = {
    {IDC_RUN, "Run", 8, 128, 108, 30},
    {IDC_EXIT, "Exit", 133, 128, 108, 30},
    {IDC_VIDEO_MODE, "Video Mode", 8, 10, 233, 110},
    {IDC_MODE_FULLSCREEN, "800x600x32", 80, 40, 108, 30},
    {IDC_MODE_WINDOWED, "Windowed", 80, 70, 108, 30},
};

// Every control is given one font: "MS Sans Serif", 10 pixels to the em.
constexpr char controlFace[] = "MS Sans Serif";
constexpr double controlPixelSize = 10.0;
// The template's own font, the dialog's: "Arial", 8 points at 96 dots per inch, rounded.
constexpr char dialogFace[] = "Arial";
constexpr double dialogPixelSize = 11.0;

// The family fontconfig picks for a face name, sans-serif where it has none.
std::string familyFontconfigGives(const char* face) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string family;
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        family = reinterpret_cast<const char*>(name);
    if (match)
        FcPatternDestroy(match);
    return family;
}

struct FontSeen {
    std::string family;
    double pixelSize = 0;
};

FontSeen fontOf(HWND window) {
    FontSeen seen;
    auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    if (!font || !font->face)
        return seen;
    FcChar8* name = nullptr;
    if (FcPatternGetString(font->face->pattern, FC_FAMILY, 0, &name) == FcResultMatch)
        seen.family = reinterpret_cast<const char*>(name);
    FcPatternGetDouble(font->face->pattern, FC_PIXEL_SIZE, 0, &seen.pixelSize);
    return seen;
}

class SetupControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(layer_test::startSession());
        dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDD_SETUP),
                                    GetDesktopWindow(), setupDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        if (dialog)
            DestroyWindow(dialog);
    }
    HWND dialog = nullptr;
};

TEST_F(SetupControlsTest, EachControlSitsWhereTheLayoutSays) {
    const Window client = layer_test::xWindowOf(dialog);
    for (const ControlFacts& facts : controlFacts) {
        SCOPED_TRACE(facts.name);
        const ControlPlacement placement = setupControlPlacement(facts.id);
        EXPECT_EQ(placement.x, facts.x);
        EXPECT_EQ(placement.y, facts.y);
        EXPECT_EQ(placement.width, facts.width);
        EXPECT_EQ(placement.height, facts.height);

        // A control not found, or not on the server, stops its own checks.
        [&] {
            HWND control = GetDlgItem(dialog, facts.id);
            ASSERT_NE(control, nullptr);
            const Window shown = layer_test::xWindowOf(control);
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            ASSERT_TRUE(XQueryTree(layer_test::probe(), shown, &root, &parent, &children, &count));
            if (children)
                XFree(children);
            EXPECT_EQ(parent, client) << "a child of the dialog's client area";
            int x = 0, y = 0;
            unsigned width = 0, height = 0, border = 0, depth = 0;
            ASSERT_TRUE(XGetGeometry(layer_test::probe(), shown, &root, &x, &y, &width, &height,
                                     &border, &depth));
            EXPECT_EQ(x, facts.x);
            EXPECT_EQ(y, facts.y);
            EXPECT_EQ(static_cast<int>(width), facts.width);
            EXPECT_EQ(static_cast<int>(height), facts.height);
        }();
    }
}

TEST_F(SetupControlsTest, ControlsDrawInTheirFontTheDialogInTheTemplates) {
    const std::string controlFamily = familyFontconfigGives(controlFace);
    const std::string dialogFamily = familyFontconfigGives(dialogFace);
    // Otherwise a wrong face could not show here.
    ASSERT_NE(controlFamily, dialogFamily);
    for (const ControlFacts& facts : controlFacts) {
        SCOPED_TRACE(facts.name);
        const FontSeen seen = fontOf(GetDlgItem(dialog, facts.id));
        EXPECT_EQ(seen.family, controlFamily);
        EXPECT_EQ(seen.pixelSize, controlPixelSize);
    }
    const FontSeen seen = fontOf(dialog);
    EXPECT_EQ(seen.family, dialogFamily);
    EXPECT_EQ(seen.pixelSize, dialogPixelSize);
}

} // namespace
