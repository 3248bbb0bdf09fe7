// A display mode set by the program must not outlive it, however it ends; on X11
// a mode change outlives its client. So the layer starts this same executable
// again as a guard that holds the layout to put back and restores it once
// the program is gone.
#pragma once

// -1 when argv does not ask for the guard; otherwise runs the guard to its end
// and returns its exit code. main() calls it before anything else.
int runDisplayModeGuardIfAsked(int argc, char** argv);
