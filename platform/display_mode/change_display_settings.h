// What the layer's start-up wires to the message queue for the display mode.
#pragma once

// A guard that ended while the mode is changed (killed, say) would leave the
// mode to outlive the program: another takes its place, holding the same saved
// layout. Nothing to do while the mode is as it was.
void replaceEndedGuard();
