// The window the presentation draws in, its display mode and GL context.
#pragma once

#include "shell/launch_mode.h"

#include <windows.h>

HDC openPresentationWindow(HINSTANCE module, LaunchMode launchMode);
int requestFullscreenMode(int width, int height);
LRESULT CALLBACK presentationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void closePresentation(LaunchMode launchMode);
