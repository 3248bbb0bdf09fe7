/*
 * Turns the bytes of a dialog template into one record, from either of two layouts. The first two
 * words decide the layout, the cursor goes back to the start, and a header reader, then an item
 * reader for each control, consume the fields in stored order. Both item layouts share the tail of
 * class, title and creation data. The record is built in a local and moved out only after the last
 * item has been read.
 */
#include "resources/dialog_template.h"

#include "resources/byte_reader.h"

namespace {

using namespace resources;

constexpr WORD extendedSignature = 0xFFFF;
constexpr DWORD setFont = 0x40; // DS_SETFONT, also part of DS_SHELLFONT

// 0x0000 (nothing), 0xFFFF then an ordinal, or a zero-terminated UTF-16 string.
bool readSzOrOrd(ByteReader& r, SzOrOrd* value) {
    // Looks at the first word through a copy: when it belongs to a string, readUtf16String must
    // read it again from r.
    ByteReader ahead = r;
    WORD first;
    if (!readWord(ahead, &first))
        return false;
    *value = SzOrOrd();
    if (first == 0xFFFF) {
        if (!readWord(ahead, &value->ordinal))
            return false;
        value->isOrdinal = true;
        r = ahead;
        return true;
    }
    return readUtf16String(r, &value->name);
}

// The window classes that templates name by atom.
void namePredefinedClass(SzOrOrd* windowClass) {
    static const char* const names[] = {"BUTTON",  "EDIT",      "STATIC",
                                        "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    // Ordinal 0x0082 picks index 2, STATIC; the bounds keep the index within the six names.
    if (windowClass->isOrdinal && windowClass->ordinal >= 0x0080 && windowClass->ordinal <= 0x0085)
        windowClass->name = names[windowClass->ordinal - 0x0080];
}

bool readClass(ByteReader& r, SzOrOrd* windowClass) {
    if (!readSzOrOrd(r, windowClass))
        return false;
    namePredefinedClass(windowClass);
    return true;
}

bool readItemTail(ByteReader& r, DialogItemTemplate* item) {
    const uint8_t* extra;
    // The operands run left to right, so extraCount is filled before readBytes takes it as its
    // length.
    if (!readClass(r, &item->windowClass) || !readSzOrOrd(r, &item->title) ||
        !readWord(r, &item->extraCount) || !readBytes(r, item->extraCount, &extra))
        return false;
    // readBytes only points into the resource, so the copy lets the item outlive those bytes.
    item->extra.assign(extra, extra + item->extraCount);
    return true;
}

bool readRect(ByteReader& r, short* x, short* y, short* cx, short* cy) {
    return readShort(r, x) && readShort(r, y) && readShort(r, cx) && readShort(r, cy);
}

bool readExtendedItem(ByteReader& r, DialogItemTemplate* item) {
    return readDword(r, &item->helpID) && readDword(r, &item->exStyle) &&
           readDword(r, &item->style) && readRect(r, &item->x, &item->y, &item->cx, &item->cy) &&
           readDword(r, &item->id) && readItemTail(r, item);
}

bool readOldItem(ByteReader& r, DialogItemTemplate* item) {
    WORD id;
    // Here style comes before exStyle, the reverse of the extended layout, and there is no helpID.
    if (!readDword(r, &item->style) || !readDword(r, &item->exStyle) ||
        !readRect(r, &item->x, &item->y, &item->cx, &item->cy) || !readWord(r, &id))
        return false;
    item->id = id;
    return readItemTail(r, item);
}

bool readExtendedHeader(ByteReader& r, DialogTemplate* t) {
    if (!readWord(r, &t->dlgVer) || !readWord(r, &t->signature) || !readDword(r, &t->helpID) ||
        !readDword(r, &t->exStyle) || !readDword(r, &t->style) || !readWord(r, &t->cDlgItems) ||
        !readRect(r, &t->x, &t->y, &t->cx, &t->cy) || !readSzOrOrd(r, &t->menu) ||
        !readClass(r, &t->windowClass) || !readUtf16String(r, &t->title))
        return false;
    t->hasFont = (t->style & setFont) != 0;
    // Without the style bit the data holds no font fields; reading them anyway would consume the
    // first item's bytes.
    return !t->hasFont ||
           (readWord(r, &t->pointsize) && readWord(r, &t->weight) && readByte(r, &t->italic) &&
            readByte(r, &t->charset) && readUtf16String(r, &t->typeface));
}

bool readOldHeader(ByteReader& r, DialogTemplate* t) {
    if (!readDword(r, &t->style) || !readDword(r, &t->exStyle) || !readWord(r, &t->cDlgItems) ||
        !readRect(r, &t->x, &t->y, &t->cx, &t->cy) || !readSzOrOrd(r, &t->menu) ||
        !readClass(r, &t->windowClass) || !readUtf16String(r, &t->title))
        return false;
    t->hasFont = (t->style & setFont) != 0;
    return !t->hasFont || (readWord(r, &t->pointsize) && readUtf16String(r, &t->typeface));
}

} // namespace

bool parseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out) {
    if (!data || !out)
        return false;
    ByteReader r = {data, size, 0};
    WORD first[2];
    if (!readWord(r, &first[0]) || !readWord(r, &first[1]))
        return false;
    r.pos = 0;

    DialogTemplate t;
    t.extended = first[1] == extendedSignature;
    // With the signature 0xFFFF, a version other than 1 is rejected and not tried as the old
    // layout.
    if (t.extended ? (first[0] != 1 || !readExtendedHeader(r, &t)) : !readOldHeader(r, &t))
        return false;
    // Each item takes at least 18 bytes; a count beyond that cannot be real.
    if (t.cDlgItems > size / 18)
        return false;
    // The count is at most size / 18 here, so 100 bytes of data allow no more than 5 records.
    t.items.resize(t.cDlgItems);
    for (DialogItemTemplate& item : t.items) {
        // Padding is skipped before each item, the first included, because the header and the item
        // tails can end at any offset.
        alignToDword(r);
        if (!(t.extended ? readExtendedItem(r, &item) : readOldItem(r, &item)))
            return false;
    }
    *out = std::move(t);
    return true;
}
