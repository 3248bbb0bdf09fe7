#include "dialog/dialog_state.h"

// Any window's children can be reached by id, as on Windows; only direct children count.
extern "C" HWND WINAPI GetDlgItem(HWND dialog, int id) {
    if (!isLiveWindow(dialog))
        return nullptr;
    for (HWND child : dialog->children)
        if (child->id == id)
            return child;
    return nullptr;
}

extern "C" BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

extern "C" UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessageA(control, BM_GETCHECK, 0, 0)) : 0;
}

// A modeless dialog just disappears; destroying it is its owner's business.
extern "C" BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = dialogStateOf(dialog);
    if (!state)
        return FALSE;
    state->ended = true;
    state->result = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}
