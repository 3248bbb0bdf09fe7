// What a dialog made by CreateDialogParamA keeps (its HWND__::classData).
#pragma once

#include "dialog/dialog_units.h"
#include "window/window_record.h"

struct DialogState {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;  // the dialog font, given to every control
    bool ownsFont = false; // made from the template: deleted with the dialog
    BaseUnits units;
    bool ended = false; // EndDialog was called
    INT_PTR result = 0;
    HWND lastFocus = nullptr; // the control that had the focus when the dialog was left
};

constexpr char dialogClassName[] = "Dialog";

// After a dialog is shown it asks for the keyboard, as Windows activates a
// window it shows; posted, so that it comes once the window is mapped.
constexpr UINT activateAfterShowMessage = 0x03F0;

LRESULT CALLBACK dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void registerDialogClass();

// Null for anything that is not a live dialog of ours.
DialogState* dialogStateOf(HWND window);
// The first visible, enabled control with WS_TABSTOP, in creation order.
HWND firstTabStop(HWND dialog);
