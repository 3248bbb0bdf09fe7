// The thread's message queue in the browser. The program's own posts come
// first, then the quit request, then what the page's events brought (a close
// asked for, then input), as on Windows. GetMessageA waits for the page's next
// event; PeekMessageA gives the browser one turn when it finds nothing, so a
// loop that polls it never holds the page.
#pragma once

#include <windows.h>

namespace layer {

// The queue holds window handles: a window's messages go with it.
void dropMessagesFor(HWND window);

} // namespace layer
