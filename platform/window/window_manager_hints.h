// The one writer of what the window manager reads from a top-level window: the
// description made from its styles, owner and place, put on its X window.
#pragma once

#include "window/window_record.h"
#include "window/window_style.h"

namespace layer {

// The window's styles, owner and place as the server has the primary monitor
// now. `owner` is the owning top-level's X window, or 0.
WindowDescription describeTopLevel(const HWND__& window, Window owner);

// The type, states and Motif hints of the description on any X window.
void describeXWindow(Window w, const WindowDescription& description);

// Everything of the description, with the title, class, protocols, process
// and icon, on a new top-level window.
void applyWindowDescription(HWND window, const WindowDescription& description);
// For a window the manager has mapped: the states of its description asked
// again as EWMH has a client change a mapped window's, since a manager may
// have taken the property set before mapping for its own (sway under load
// tiled a fullscreen window so).
void askForStates(HWND window, const WindowDescription& description);

// The size hints alone, again after a move.
void applySizeHints(HWND window, const SizeHints& size);
void setWindowTitle(HWND window);

} // namespace layer
