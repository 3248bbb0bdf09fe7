// Between DefWindowProcA and the screen-saver watch: reaching the default
// handling of SC_SCREENSAVE is what lets the screen saver start.
#pragma once

// Called by DefWindowProcA for SC_SCREENSAVE. Starts the screen saver, except
// while the layer only asks a window that is being shown whether it would let
// the saver start: then it just notes the answer.
void screenSaverRequestedByDefaultHandling();
