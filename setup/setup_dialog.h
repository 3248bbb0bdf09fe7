// The launch-options dialog shown before anything else opens.
#pragma once

#include "shell/launch_mode.h"

#include <windows.h>

extern LaunchMode launchMode;

LaunchMode runSetupDialog(HINSTANCE module);
INT_PTR CALLBACK setupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
