// The classic grey scheme that dialogs, buttons and message boxes share.
#pragma once

namespace classic {
constexpr unsigned face = 0xC0C0C0;       // dialog and button face (COLOR_BTNFACE)
constexpr unsigned highlight = 0xFFFFFF;  // outer lit edge
constexpr unsigned light = 0xDFDFDF;      // inner lit edge
constexpr unsigned shadow = 0x808080;     // inner shaded edge, etched lines
constexpr unsigned darkShadow = 0x000000; // outer shaded edge
constexpr unsigned text = 0x000000;
constexpr unsigned window = 0xFFFFFF; // the inside of radio marks
constexpr unsigned signYellow = 0xFFFF00;
} // namespace classic
