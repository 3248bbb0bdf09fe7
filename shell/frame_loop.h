// The fixed-rate frame loop: one message per pass, a frame only when the queue
// is empty and a frame is due. Returns once WM_QUIT has been taken.
#pragma once

#include <windows.h>

void runFrameLoop(HDC deviceContext);
