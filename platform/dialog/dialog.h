// Dialogs made by CreateDialogParamA: their window class, the state each
// keeps (its HWND__::classData), and creation from a template.
#pragma once

#include "dialog/dialog_units.h"
#include "resources/dialog_template.h"
#include "window/window_record.h"

#include <windows.h>

namespace layer {

// What a dialog keeps.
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

// What CreateDialogParamA does once it has the template.
HWND createDialogFromTemplate(HINSTANCE module, const DialogTemplate& dialogTemplate, HWND parent,
                              DLGPROC proc, LPARAM param);

} // namespace layer
