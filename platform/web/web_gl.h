// Pixel formats, WGL and SwapBuffers over WebGL 1 with Emscripten's
// fixed-function emulation. A window's GL context draws into a canvas the
// size of its client area, id "presentation", made with the context.
// SwapBuffers hands the frame to the browser and waits for its next
// animation frame, so the program draws at most at the display's rate.
#pragma once
