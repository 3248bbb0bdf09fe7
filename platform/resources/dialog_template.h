// A dialog template resource, read into plain records.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A field that is either a 16-bit ordinal or a string. For window classes the
// predefined atoms 0x0080..0x0085 also fill name ("BUTTON", "EDIT", "STATIC",
// "LISTBOX", "SCROLLBAR", "COMBOBOX"); other ordinals leave name empty.
struct SzOrOrd {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::string name; // UTF-8
    // The template's "nothing here" (a single zero word) reads as an empty string.
    bool empty() const { return !isOrdinal && name.empty(); }
};

struct DialogItemTemplate {
    DWORD helpID = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD id = 0;                       // a WORD widened, in the old format
    SzOrOrd windowClass;
    SzOrOrd title;
    WORD extraCount = 0;
    std::vector<uint8_t> extra; // creation data, extraCount bytes
};

struct DialogTemplate {
    bool extended = false; // DLGTEMPLATEEX; false for the old DLGTEMPLATE
    WORD dlgVer = 0;       // 1 when extended, 0 otherwise
    WORD signature = 0;    // 0xFFFF when extended, 0 otherwise
    DWORD helpID = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    WORD cDlgItems = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    SzOrOrd menu;                       // empty: no menu
    SzOrOrd windowClass;                // empty: the default dialog class
    std::string title;                  // UTF-8
    // Present when the style has DS_SETFONT (or DS_SHELLFONT); otherwise zero and
    // empty. The old format carries only pointsize and typeface.
    bool hasFont = false;
    WORD pointsize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::string typeface;                  // UTF-8
    std::vector<DialogItemTemplate> items; // cDlgItems of them, in template order
};

// Reads a template from a resource's bytes. Every read is bounds-checked;
// truncation, a string without its terminator or a count that overruns the
// data makes it return false and leaves *out untouched. The extended format
// is told by its version 1 and signature 0xFFFF; anything else is read as the
// old one. Bytes after the last item are ignored.
bool parseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out);
