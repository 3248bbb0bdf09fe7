/*
 * Converts template units and point sizes to pixels, with every division going through one
 * rounding helper.
 */
#include "dialog/dialog_units.h"

#include "font/font_object.h"

#include <cstdint>
#include <cstdlib>

namespace layer {

int mulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(number) * numerator;
    // Half the divisor is added to the magnitude and the sign put back last: -5 * 1 / 2 gives (5 +
    // 1) / 2 = 3, so -3.
    const int64_t half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

BaseUnits dialogBaseUnits(HFONT font) {
    font = usableFont(font);
    if (!font)
        return {8, 16}; // the system font's, should no font open at all
    return {font->averageCharWidth, font->height};
}

RECT dialogUnitsToPixels(BaseUnits units, int x, int y, int cx, int cy) {
    const int left = mulDiv(x, units.x, 4);
    const int top = mulDiv(y, units.y, 8);
    // Width is rounded apart from position, so equal controls stay equal in size wherever they
    // stand.
    return {left, top, left + mulDiv(cx, units.x, 4), top + mulDiv(cy, units.y, 8)};
}

int pointsToFontHeight(int points) {
    // Negative asks for character height, not cell height: 8 points give -11.
    return -mulDiv(points, 96, 72);
}

} // namespace layer
