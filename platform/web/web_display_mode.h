// Display modes in the browser: CDS_FULLSCREEN puts the layer's root element
// (the page's screen) in fullscreen through the Fullscreen API, where the
// presentation's 800 x 600 picture is scaled to the screen keeping its
// aspect, black around; the screen then measures the mode's size, as after a
// mode change on Windows. ChangeDisplaySettingsA(nullptr, 0) leaves it.
// Leaving fullscreen by the browser's own means (Escape, its controls) asks
// the program's top-level windows to close.
#pragma once

namespace layer {

// Once, at the layer's start.
void startDisplayModes();

// The mode's size while one is set; false when none is.
bool displayModeSize(int* width, int* height);

} // namespace layer
