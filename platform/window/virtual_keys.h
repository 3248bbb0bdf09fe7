// X key symbols to Windows virtual-key codes.
#pragma once

#include <X11/X.h>

namespace layer {

// 0 for keys the layer does not map.
unsigned int virtualKeyFromKeysym(KeySym keysym);

} // namespace layer
