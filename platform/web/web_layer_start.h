// The web layer's start-up, before WinMain: the page's root element and
// event queue, the layer's own window classes, the message box, display
// modes and the wake lock.
#pragma once

namespace layer {

void startWebLayer();

} // namespace layer
