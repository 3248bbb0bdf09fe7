// The thread's message queue in the browser. The program's own posts come
// first, then the quit request, then what the page's events brought (a close
// asked for, then input), as on Windows. GetMessageA waits for the page's next
// event; PeekMessageA gives the browser one turn when it finds nothing, so a
// loop that polls it never holds the page.
#pragma once

#include <windows.h>

namespace layer {

// Once, at the layer's start: the queue holds window handles, so it hears of
// every window's end and drops its messages.
void startMessages();

} // namespace layer
