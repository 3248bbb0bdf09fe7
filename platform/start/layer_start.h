// The layer's start-up: where its concerns are wired together, once, before
// the program's first call (main does it; tests that use the layer do too).
#pragma once

namespace layer {

void startLayer();

} // namespace layer
