// The one module of the process, and the work the layer must do when the
// process ends through ExitProcess or main's return.
#pragma once

namespace layer {

void addExitHook(void (*hook)());
void runExitHooks();

} // namespace layer
