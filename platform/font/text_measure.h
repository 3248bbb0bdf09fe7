// Widths of text in a font, for layout.
#pragma once

#include <windows.h>

#include <string>

// The advance width in pixels of `text` (UTF-8) drawn in `font`.
int textWidth(HFONT font, const std::string& text);
