// WGL over GLX: rendering contexts and the one current on the thread.
#pragma once

#include "window/window_lifecycle.h"

namespace layer {

// A window destroyed while its device context is current takes the current
// context along, as on Windows: the thread has no current context or DC then.
// So does one whose X window another client destroyed. The layer's start-up
// subscribes it.
WindowListener currentContextListener();

} // namespace layer
