// The template reader on templates made by hand and on damaged copies of the
// real one: what it accepts it reads right, and anything cut short or
// overrunning fails without reading outside the bytes (run under ASan).
#include "resource_bytes.h"

#include "resources/dialog_template.h"
#include "resources/resource_lookup.h"

#include <gtest/gtest.h>

namespace {

Bytes realTemplate() {
    const uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_TRUE(findResource(nullptr, RT_DIALOG, MAKEINTRESOURCE(1000), &data, &size));
    return Bytes(data, data + size);
}

bool parse(const Bytes& bytes, DialogTemplate* out) {
    // An exact-size heap copy, so a read one past the end is caught.
    Bytes copy(bytes.begin(), bytes.end());
    return parseDialogTemplate(copy.data(), copy.size(), out);
}

// Offsets in an extended header, and in the real template's first item.
constexpr size_t countOffset = 16;
constexpr size_t firstItemOffset = 72;
constexpr size_t itemExtraCountFromEnd = 2; // of the last item, which ends the template

struct ItemSpec {
    std::u16string className; // empty: atom 0x0080
    unsigned classAtom = 0x0080;
    std::u16string title;
    Bytes extra;
};

// An extended template with DS_SETFONT unless told otherwise.
Bytes extendedTemplate(const std::u16string& title, const std::vector<ItemSpec>& items,
                       unsigned long style = 0x00C800C8) {
    Bytes out;
    putWord(out, 1);
    putWord(out, 0xFFFF);
    putDword(out, 7);    // help id
    putDword(out, 0x80); // extended style
    putDword(out, style);
    putWord(out, static_cast<unsigned>(items.size()));
    for (unsigned v : {1u, 2u, 100u, 50u})
        putWord(out, v);
    putWord(out, 0); // no menu
    putWord(out, 0); // default class
    putUnits(out, title);
    if (style & 0x40) {
        putWord(out, 9);
        putWord(out, 700);
        out.push_back(1);
        out.push_back(2);
        putUnits(out, u"Face");
    }
    for (const ItemSpec& item : items) {
        padToDword(out);
        putDword(out, 3);          // help id
        putDword(out, 0x200);      // extended style
        putDword(out, 0x50000000); // style
        for (unsigned v : {5u, 6u, 70u, 12u})
            putWord(out, v);
        putDword(out, 0x12345);
        if (item.className.empty()) {
            putWord(out, 0xFFFF);
            putWord(out, item.classAtom);
        } else {
            putUnits(out, item.className);
        }
        putUnits(out, item.title);
        putWord(out, static_cast<unsigned>(item.extra.size()));
        out.insert(out.end(), item.extra.begin(), item.extra.end());
    }
    return out;
}

TEST(DialogTemplateTruncation, EveryShorterCopyOfTheRealTemplateFails) {
    const Bytes full = realTemplate();
    ASSERT_GT(full.size(), firstItemOffset);
    DialogTemplate parsed;
    ASSERT_TRUE(parse(full, &parsed));
    for (size_t size = 0; size < full.size(); ++size) {
        Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(parse(cut, &parsed)) << "accepted " << size << " of " << full.size();
    }
}

TEST(DialogTemplateTruncation, FailureLeavesTheOutputAlone) {
    Bytes cut = realTemplate();
    cut.resize(cut.size() - 1);
    DialogTemplate parsed;
    parsed.title = "untouched";
    EXPECT_FALSE(parse(cut, &parsed));
    EXPECT_EQ(parsed.title, "untouched");
    EXPECT_TRUE(parsed.items.empty());
}

struct CountCase {
    const char* what;
    unsigned count;
    bool accepted;
    size_t itemsRead;
};

TEST(DialogTemplateCounts, ItemCountIsHonouredOrRefused) {
    const CountCase cases[] = {
        {"fewer items than present", 4, true, 4},
        {"none", 0, true, 0},
        {"one more than present", 6, false, 0},
        {"the largest count", 0xFFFF, false, 0},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = realTemplate();
        bytes[countOffset] = static_cast<uint8_t>(c.count);
        bytes[countOffset + 1] = static_cast<uint8_t>(c.count >> 8);
        DialogTemplate parsed;
        const bool accepted = parse(bytes, &parsed);
        EXPECT_EQ(accepted, c.accepted);
        if (c.accepted && accepted) {
            EXPECT_EQ(parsed.items.size(), c.itemsRead);
            EXPECT_EQ(parsed.cDlgItems, c.count);
        }
    }
}

TEST(DialogTemplateCounts, ExtraCountBeyondTheDataFails) {
    for (unsigned extra : {1u, 2u, 0x8000u, 0xFFFFu}) {
        Bytes bytes = realTemplate();
        const size_t at = bytes.size() - itemExtraCountFromEnd;
        bytes[at] = static_cast<uint8_t>(extra);
        bytes[at + 1] = static_cast<uint8_t>(extra >> 8);
        DialogTemplate parsed;
        EXPECT_FALSE(parse(bytes, &parsed)) << extra;
    }
}

TEST(DialogTemplateStrings, UnterminatedStringsFail) {
    // The title runs to the end: whole code units, then half a unit more.
    Bytes bytes = extendedTemplate(u"Title", {}, 0);
    bytes.resize(bytes.size() - 2);
    DialogTemplate parsed;
    EXPECT_FALSE(parse(bytes, &parsed));
    bytes.push_back('x');
    EXPECT_FALSE(parse(bytes, &parsed));
    // The same for a control's title, at the very end of the data.
    Bytes item = extendedTemplate(u"T", {{u"", 0x80, u"OK", {}}}, 0);
    item.resize(item.size() - 4); // drop the terminator and the extra count
    EXPECT_FALSE(parse(item, &parsed));
    // A class name with 0xFFFF but no ordinal after it.
    Bytes ordinal = extendedTemplate(u"", {}, 0);
    ordinal.resize(26 + 4); // fixed fields, no menu, then a lone 0xFFFF for the class
    ordinal[28] = 0xFF;
    ordinal[29] = 0xFF;
    EXPECT_FALSE(parse(ordinal, &parsed));
}

TEST(DialogTemplateStrings, Utf16BecomesUtf8) {
    const std::u16string title = u"R\u00e9glage \u20ac \U0001F339";
    Bytes bytes = extendedTemplate(title + u'\xDC00' + u"!", {}, 0); // a lone low surrogate
    DialogTemplate parsed;
    ASSERT_TRUE(parse(bytes, &parsed));
    EXPECT_EQ(parsed.title, "R\xC3\xA9glage \xE2\x82\xAC \xF0\x9F\x8C\xB9\xEF\xBF\xBD!");
    // A high surrogate with no low one after it.
    ASSERT_TRUE(parse(extendedTemplate(std::u16string(u"a") + u'\xD83C' + u"b", {}, 0), &parsed));
    EXPECT_EQ(parsed.title, "a\xEF\xBF\xBD"
                            "b");
}

TEST(DialogTemplateItems, FieldsAlignmentAndExtraBytes) {
    // Odd-length titles put each next item two bytes off a DWORD boundary.
    Bytes bytes = extendedTemplate(
        u"Dlg",
        {{u"", 0x80, u"A", {}}, {u"My Class", 0, u"Longer", {9, 8, 7}}, {u"", 0x82, u"", {}}});
    DialogTemplate t;
    ASSERT_TRUE(parse(bytes, &t));
    EXPECT_EQ(t.helpID, 7u);
    EXPECT_EQ(t.exStyle, 0x80u);
    EXPECT_EQ(t.x, 1);
    EXPECT_EQ(t.y, 2);
    EXPECT_EQ(t.cx, 100);
    EXPECT_EQ(t.cy, 50);
    EXPECT_EQ(t.title, "Dlg");
    EXPECT_EQ(t.pointsize, 9);
    EXPECT_EQ(t.weight, 700);
    EXPECT_EQ(t.italic, 1);
    EXPECT_EQ(t.charset, 2);
    EXPECT_EQ(t.typeface, "Face");
    ASSERT_EQ(t.items.size(), 3u);
    for (const DialogItemTemplate& item : t.items) {
        EXPECT_EQ(item.helpID, 3u);
        EXPECT_EQ(item.exStyle, 0x200u);
        EXPECT_EQ(item.style, 0x50000000u);
        EXPECT_EQ(item.x, 5);
        EXPECT_EQ(item.cy, 12);
        EXPECT_EQ(item.id, 0x12345u); // a full DWORD in the extended format
    }
    EXPECT_EQ(t.items[0].title.name, "A");
    EXPECT_FALSE(t.items[1].windowClass.isOrdinal);
    EXPECT_EQ(t.items[1].windowClass.name, "My Class");
    EXPECT_EQ(t.items[1].extraCount, 3);
    EXPECT_EQ(t.items[1].extra, (Bytes{9, 8, 7}));
    EXPECT_EQ(t.items[2].windowClass.name, "STATIC");
    EXPECT_TRUE(t.items[2].title.empty());
}

TEST(DialogTemplateItems, PredefinedClassAtomsHaveNames) {
    const std::pair<unsigned, const char*> atoms[] = {
        {0x80, "BUTTON"},    {0x81, "EDIT"},     {0x82, "STATIC"}, {0x83, "LISTBOX"},
        {0x84, "SCROLLBAR"}, {0x85, "COMBOBOX"}, {0x86, ""},       {0x7F, ""},
    };
    for (const auto& [atom, name] : atoms) {
        SCOPED_TRACE("atom " + std::to_string(atom));
        DialogTemplate t;
        const bool parsed = parse(extendedTemplate(u"", {{u"", atom, u"x", {}}}), &t);
        EXPECT_TRUE(parsed);
        if (!parsed)
            continue;
        EXPECT_TRUE(t.items[0].windowClass.isOrdinal);
        EXPECT_EQ(t.items[0].windowClass.ordinal, atom);
        EXPECT_EQ(t.items[0].windowClass.name, name) << std::hex << atom;
    }
}

TEST(DialogTemplateItems, OrdinalTitleAndMenu) {
    Bytes bytes = extendedTemplate(u"", {{u"", 0x82, u"", {}}}, 0);
    // Menu and item title as ordinals: rebuild the tail by hand.
    Bytes t(bytes.begin(), bytes.begin() + 26);
    putWord(t, 0xFFFF);
    putWord(t, 42); // menu 42
    putUnits(t, u"DlgClass");
    putUnits(t, u"");
    padToDword(t);
    putDword(t, 0);
    putDword(t, 0);
    putDword(t, 0x50000003);
    for (unsigned v : {0u, 0u, 10u, 10u})
        putWord(t, v);
    putDword(t, 5);
    putWord(t, 0xFFFF);
    putWord(t, 0x82);
    putWord(t, 0xFFFF);
    putWord(t, 101); // an icon resource as the static's title
    putWord(t, 0);
    DialogTemplate parsed;
    ASSERT_TRUE(parse(t, &parsed));
    EXPECT_TRUE(parsed.menu.isOrdinal);
    EXPECT_EQ(parsed.menu.ordinal, 42);
    EXPECT_EQ(parsed.windowClass.name, "DlgClass");
    EXPECT_FALSE(parsed.hasFont);
    ASSERT_EQ(parsed.items.size(), 1u);
    EXPECT_TRUE(parsed.items[0].title.isOrdinal);
    EXPECT_EQ(parsed.items[0].title.ordinal, 101);
}

TEST(DialogTemplateFormats, OldFormatIsRead) {
    Bytes t;
    putDword(t, 0x80C80040); // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT
    putDword(t, 0x00000001);
    putWord(t, 2);
    for (unsigned v : {10u, 20u, 160u, 90u})
        putWord(t, v);
    putWord(t, 0);
    putWord(t, 0);
    putUnits(t, u"Old");
    putWord(t, 8);
    putUnits(t, u"MS Shell Dlg");
    for (unsigned id : {1u, 2u}) {
        padToDword(t);
        putDword(t, 0x50010000 | id);
        putDword(t, 0);
        for (unsigned v : {4u, 4u + 20 * id, 50u, 14u})
            putWord(t, v);
        putWord(t, id);
        putWord(t, 0xFFFF);
        putWord(t, 0x80);
        putUnits(t, id == 1 ? u"OK" : u"Cancel");
        putWord(t, 0);
    }
    DialogTemplate parsed;
    ASSERT_TRUE(parse(t, &parsed));
    EXPECT_FALSE(parsed.extended);
    EXPECT_EQ(parsed.style, 0x80C80040u);
    EXPECT_EQ(parsed.exStyle, 1u);
    EXPECT_EQ(parsed.cx, 160);
    EXPECT_EQ(parsed.title, "Old");
    EXPECT_TRUE(parsed.hasFont);
    EXPECT_EQ(parsed.pointsize, 8);
    EXPECT_EQ(parsed.weight, 0);
    EXPECT_EQ(parsed.typeface, "MS Shell Dlg");
    ASSERT_EQ(parsed.items.size(), 2u);
    EXPECT_EQ(parsed.items[1].id, 2u);
    EXPECT_EQ(parsed.items[1].y, 44);
    EXPECT_EQ(parsed.items[1].style, 0x50010002u);
    EXPECT_EQ(parsed.items[1].title.name, "Cancel");
    EXPECT_EQ(parsed.items[1].windowClass.name, "BUTTON");
    for (size_t size = 0; size < t.size(); ++size)
        EXPECT_FALSE(
            parse(Bytes(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(size)), &parsed))
            << size;
}

TEST(DialogTemplateFormats, UnknownExtendedVersionIsRefused) {
    Bytes bytes = realTemplate();
    bytes[0] = 2;
    DialogTemplate parsed;
    EXPECT_FALSE(parse(bytes, &parsed));
    EXPECT_FALSE(parseDialogTemplate(nullptr, 0, &parsed));
}

} // namespace
