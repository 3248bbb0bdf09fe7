// The rest of what the program asks of the system in the page: the screen's
// size (the layer's root element, or the display mode's while one is set),
// the frame sizes the layer draws, icons, cursors and the desktop window.
#pragma once
