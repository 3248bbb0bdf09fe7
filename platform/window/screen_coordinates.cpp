/*
 * Shifts points by the primary monitor's corner: with primary.x at 1920, Windows x 10 is root x
 * 1930.
 */
#include "window/screen_coordinates.h"

namespace layer {

POINT toXRoot(const PrimaryScreen& primary, POINT windows) {
    return {windows.x + primary.x, windows.y + primary.y};
}

POINT fromXRoot(const PrimaryScreen& primary, POINT root) {
    return {root.x - primary.x, root.y - primary.y};
}

} // namespace layer
