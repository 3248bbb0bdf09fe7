// The setup dialog's template as the build compiled and embedded it, read back.
#include "resources/dialog_template.h"
#include "resources/resource_lookup.h"

#include <gtest/gtest.h>

namespace {

// Looks the dialog up and parses it anew for each test. gtest's ASSERT macros need a function
// returning void, so a failed step here is recorded while the caller still gets a template to
// compare.
DialogTemplate setupTemplate() {
    const uint8_t* data = nullptr;
    size_t size = 0;
    DialogTemplate parsed;
    EXPECT_TRUE(
        findResource(GetModuleHandleA(nullptr), RT_DIALOG, MAKEINTRESOURCE(1000), &data, &size));
    EXPECT_TRUE(parseDialogTemplate(data, size, &parsed));
    return parsed;
}

TEST(SetupTemplate, HeaderIsTheExtendedToolWindowDialog) {
    const DialogTemplate t = setupTemplate();
    EXPECT_TRUE(t.extended);
    // Version 1 with signature 0xFFFF is what marks a DLGTEMPLATEEX; a plain DLGTEMPLATE starts
    // with its style instead.
    EXPECT_EQ(t.dlgVer, 1);
    EXPECT_EQ(t.signature, 0xFFFF);
    EXPECT_EQ(t.helpID, 0u);
    EXPECT_EQ(t.exStyle, 0x00000080u);
    // Exactly these bits: no WS_VISIBLE, no WS_POPUP a compiler might add.
    EXPECT_EQ(t.style, 0x00C800C8u);
    EXPECT_EQ(t.cDlgItems, 5);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    // Template sizes and positions are in dialog units, which scale with the font, not in pixels.
    EXPECT_EQ(t.cx, 212);
    EXPECT_EQ(t.cy, 150);
    EXPECT_TRUE(t.menu.empty());
    EXPECT_TRUE(t.windowClass.empty());
    // Written out rather than taken from the header the script uses: here it is checked.
    EXPECT_EQ(t.title, "Intro Setup");
    EXPECT_TRUE(t.hasFont);
    EXPECT_EQ(t.pointsize, 8);
    EXPECT_EQ(t.weight, 400);
    EXPECT_EQ(t.italic, 0);
    EXPECT_EQ(t.charset, 0);
    EXPECT_EQ(t.typeface, "Arial");
}

struct ExpectedControl {
    DWORD id;
    const char* text;
    DWORD style;
    short x, y, cx, cy;
};

// Order matters, as entry i is compared with the template's item i. The "Video Mode" rectangle
// runs from (4, 3) to (138, 57) and so encloses the two entries after it.
const ExpectedControl expectedControls[] = {
    {1001, "Run", 0x50010000, 4, 64, 58, 15},
    {1002, "Exit", 0x50010000, 80, 64, 58, 15},
    {1003, "Video Mode", 0x50000007, 4, 3, 134, 54},
    {1004, "800x600x32", 0x50010009, 44, 22, 58, 9},
    {1005, "Windowed", 0x50010009, 44, 36, 58, 9},
};

TEST(SetupTemplate, ControlsAreTheFiveButtonsInOrder) {
    const DialogTemplate t = setupTemplate();
    // Stops the test here on a wrong count, since the loop indexes five items.
    ASSERT_EQ(t.items.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(expectedControls[i].text);
        const DialogItemTemplate& item = t.items[i];
        const ExpectedControl& want = expectedControls[i];
        EXPECT_EQ(item.id, want.id);
        EXPECT_FALSE(item.title.isOrdinal);
        EXPECT_EQ(item.title.name, want.text);
        EXPECT_EQ(item.style, want.style);
        // Already implied by the style match, as no expected style contains this bit.
        EXPECT_EQ(item.style & WS_GROUP, 0u);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.helpID, 0u);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_TRUE(item.windowClass.isOrdinal);
        // The template holds the class as a predefined ordinal, and the parser is expected to
        // supply the matching name as well.
        EXPECT_EQ(item.windowClass.ordinal, 0x0080);
        EXPECT_EQ(item.windowClass.name, "BUTTON");
        EXPECT_EQ(item.extraCount, 0);
        EXPECT_TRUE(item.extra.empty());
    }
}

} // namespace
