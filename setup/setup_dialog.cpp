/*
 * Runs the launch dialog as a modeless window on its own message loop and returns the chosen mode.
 * The dialog procedure records each choice in launchMode while the loop dispatches messages. Run,
 * Exit and closing the window all post the quit message that ends the loop. The loop consumes that
 * message, so it does not also end the frame loop that runs later on the same thread.
 */
#include "setup/setup_dialog.h"

#include "resources/resource_ids.h"
#include "setup/setup_layout.h"

// This value stands when Run is clicked without a mode being chosen, so it must agree with the
// radio button checked at the start.
LaunchMode launchMode = Fullscreen;

namespace {

void placeControls(HWND dialog) {
    // A negative height asks for characters 10 pixels high, not for a line cell of that height.
    HFONT font =
        CreateFontA(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "MS Sans Serif");
    for (const ControlPlacement& placement : setupControlPlacements) {
        HWND control = GetDlgItem(dialog, placement.id);
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        MoveWindow(control, placement.x, placement.y, placement.width, placement.height, TRUE);
    }
}

void endSetupDialog(HWND dialog) {
    EndDialog(dialog, 0);
    PostQuitMessage(0);
}

} // namespace

INT_PTR CALLBACK setupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetFocus(dialog);
        placeControls(dialog);
        break;
    case WM_COMMAND:
        // The whole wParam: BN_CLICKED (0) in the high word, the id in the low.
        if (wParam == IDC_RUN) {
            endSetupDialog(dialog);
        } else if (wParam == IDC_EXIT) {
            launchMode = Quit;
            endSetupDialog(dialog);
        } else if (wParam == IDC_MODE_FULLSCREEN) {
            launchMode = Fullscreen;
        } else if (wParam == IDC_MODE_WINDOWED) {
            launchMode = Windowed;
        }
        break;
    case WM_CLOSE:
        launchMode = Quit;
        endSetupDialog(dialog);
        break;
    default:
        break;
    }
    // FALSE leaves default handling to the dialog manager; after WM_INITDIALOG it also keeps the
    // focus set above.
    return FALSE;
}

LaunchMode runSetupDialog(HINSTANCE module) {
    HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCE(IDD_SETUP), GetDesktopWindow(),
                                     setupDialogProc, 0);
    if (!dialog)
        return Quit; // nothing would ever post the quit message that ends the loop below
    ShowWindow(dialog, SW_HIDE);
    // The layout gives the client size, so frame and caption are added: with 3-pixel frames 248
    // becomes 254, and on a 1024-pixel screen x is 385.
    const int width = setupDialogWidth + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int height =
        setupDialogHeight + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    MoveWindow(dialog, x, y, width, height, TRUE);
    ShowWindow(dialog, SW_SHOW);
    CheckDlgButton(dialog, IDC_MODE_FULLSCREEN, BST_CHECKED);

    // No IsDialogMessage: Tab, arrows, Enter and Escape have no dialog meaning here.
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DestroyWindow(dialog);
    return launchMode;
}
