// Dialog units: template rectangles are measured in quarters of the dialog
// font's average character width and eighths of its height.
#pragma once

#include <windows.h>

namespace layer {

struct BaseUnits {
    int x = 0, y = 0;
};

// Rounds to nearest as the Windows MulDiv does (halves away from zero).
int mulDiv(int number, int numerator, int denominator);
BaseUnits dialogBaseUnits(HFONT font);
// A template rectangle (x, y, cx, cy) in pixels.
RECT dialogUnitsToPixels(BaseUnits units, int x, int y, int cx, int cy);
// The character height in pixels of a font of `points` at 96 dots per inch.
int pointsToFontHeight(int points);

} // namespace layer
