// WGL over GLX: rendering contexts and the one current on the thread.
#pragma once

namespace layer {

// A window destroyed while its device context is current takes the current
// context along, as on Windows: the thread has no current context or DC then.
void startCurrentContextWatch();

} // namespace layer
