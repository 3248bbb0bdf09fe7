// MessageBoxA in the page: a modal box over everything, with the caption,
// the text and one OK button, that the program waits on.
#pragma once

namespace layer {

// Registers the box as MessageBoxA's presenter.
void startMessageBoxes();

} // namespace layer
