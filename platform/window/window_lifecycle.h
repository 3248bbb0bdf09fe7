// Where other concerns of the layer hear of top-level windows coming and going
// (the power and screen-saver questions put to the window procedure).
#pragma once

#include <windows.h>

// After a top-level window made by CreateWindowExA has been shown.
void topLevelWindowShown(HWND window);
// Before a top-level window is destroyed or hidden.
void topLevelWindowGone(HWND window);
