#include "dialog/dialog.h"

#include "controls/classic_drawing.h"
#include "font/ansi_text.h"
#include "font/font_object.h"
#include "process/out_of_memory.h"
#include "resources/resource_lookup.h"
#include "window/frame_metrics.h"
#include "x11/x11_connection.h"

#include <cstdint>
#include <memory>
#include <new>

namespace layer {

namespace {

HFONT makeDialogFont(const DialogTemplate& t, bool* owned) {
    *owned = false;
    if (t.hasFont) {
        HFONT font =
            CreateFontA(pointsToFontHeight(t.pointsize), 0, 0, 0, t.weight, t.italic ? TRUE : FALSE,
                        FALSE, FALSE, t.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, t.typeface.c_str());
        if (font) {
            *owned = true;
            return font;
        }
    }
    return defaultGuiFont();
}

// Template positions are those of the outer frame; the size is the client's.
RECT outerRect(const DialogTemplate& t, DWORD style, DWORD exStyle, BaseUnits units) {
    const RECT client = dialogUnitsToPixels(units, t.x, t.y, t.cx, t.cy);
    const FrameInsets insets = frameInsets(style, exStyle, frameMetrics());
    const int width = client.right - client.left + insets.left + insets.right;
    const int height = client.bottom - client.top + insets.top + insets.bottom;
    int x = client.left, y = client.top;
    if ((t.style & DS_CENTER) && !(style & WS_CHILD)) {
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    return {x, y, x + width, y + height};
}

bool createControls(HINSTANCE module, HWND dialog, const DialogTemplate& t,
                    const DialogState& state) {
    for (const DialogItemTemplate& item : t.items) {
        const std::string className = item.windowClass.name;
        const std::string title = item.title.isOrdinal ? "" : utf8ToAnsi(item.title.name);
        const RECT r = dialogUnitsToPixels(state.units, item.x, item.y, item.cx, item.cy);
        HWND control = CreateWindowExA(
            item.exStyle, className.c_str(), title.c_str(), item.style | WS_CHILD, r.left, r.top,
            r.right - r.left, r.bottom - r.top, dialog,
            reinterpret_cast<HMENU>(static_cast<intptr_t>(static_cast<WORD>(item.id))), module,
            nullptr);
        // A control that cannot be made fails the whole dialog, as on Windows.
        if (!control)
            return false;
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    }
    return true;
}

// The dialog, its controls and WM_INITDIALOG; *made is the dialog once it
// exists. Throws std::bad_alloc when memory runs out.
HWND buildDialog(HINSTANCE module, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                 HWND* made) {
    const std::string title = utf8ToAnsi(t.title);
    auto state = std::make_unique<DialogState>();
    state->proc = proc;
    state->font = makeDialogFont(t, &state->ownsFont);
    state->units = dialogBaseUnits(state->font);

    const DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
    DWORD exStyle = t.exStyle;
    if (t.style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    const RECT outer = outerRect(t, style, exStyle, state->units);
    // The dialog takes its state at WM_CREATE and frees it at WM_NCDESTROY. A
    // dialog is made hidden and its WM_CREATE answers 0, so once it has the
    // state its creation cannot fail any more: a null here means it never had it.
    HWND dialog = CreateWindowExA(exStyle, dialogClassName, title.c_str(), style, outer.left,
                                  outer.top, outer.right - outer.left, outer.bottom - outer.top,
                                  parent, nullptr, module, state.get());
    if (!dialog) {
        if (state->ownsFont)
            DeleteObject(state->font);
        return nullptr;
    }
    *made = dialog;
    const DialogState& kept = *state.release();
    // The procedure hears of its font before the controls exist.
    if (t.hasFont && proc)
        proc(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(kept.font), FALSE);
    if (!isLiveWindow(dialog) || !createControls(module, dialog, t, kept)) {
        DestroyWindow(dialog);
        return nullptr;
    }

    HWND first = firstTabStop(dialog);
    const INT_PTR setFocus =
        proc ? proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) : TRUE;
    if (!isLiveWindow(dialog))
        return nullptr;
    if (setFocus && isLiveWindow(first))
        SetFocus(first);
    if (t.style & WS_VISIBLE)
        ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

} // namespace

HWND createDialogFromTemplate(HINSTANCE module, const DialogTemplate& t, HWND parent, DLGPROC proc,
                              LPARAM param) {
    HWND dialog = nullptr;
    try {
        return buildDialog(module, t, parent, proc, param, &dialog);
    } catch (const std::bad_alloc&) {
        // Destroying it frees its state, its font and its controls.
        reportOutOfMemory("CreateDialogParamA");
        DestroyWindow(dialog);
        return nullptr;
    }
}

extern "C" HWND WINAPI CreateDialogParamA(HINSTANCE module, LPCSTR templateName, HWND parent,
                                          DLGPROC proc, LPARAM param) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!findResource(module, RT_DIALOG, templateName, &data, &size))
        return nullptr;
    DialogTemplate dialogTemplate;
    try {
        if (!parseDialogTemplate(data, size, &dialogTemplate))
            return nullptr;
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("CreateDialogParamA");
        return nullptr;
    }
    return createDialogFromTemplate(module, dialogTemplate, parent, proc, param);
}

namespace {

bool isControlOf(HWND dialog, HWND window) {
    return window && window != dialog && isDescendant(dialog, window);
}

// Coming back to the dialog puts the focus where it was when the dialog was left.
void activate(HWND window, DialogState& state, WPARAM wParam) {
    HWND focus = GetFocus();
    if (LOWORD(wParam) == WA_INACTIVE) {
        if (isControlOf(window, focus))
            state.lastFocus = focus;
        return;
    }
    if (state.ended)
        return;
    if (isControlOf(window, focus)) {
        state.lastFocus = focus;
        return;
    }
    if (isLiveWindow(state.lastFocus) && isControlOf(window, state.lastFocus)) {
        SetFocus(state.lastFocus);
    } else if (HWND first = firstTabStop(window)) {
        SetFocus(first);
    } else {
        SetFocus(window);
    }
}

// What follows a dialog procedure that left a message to the system.
LRESULT defaultProcessing(HWND window, DialogState& state, UINT message, WPARAM wParam,
                          LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        return 0;
    case WM_COMMAND:
        return 0;
    case WM_ACTIVATE:
        activate(window, state, wParam);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam && !window->parent)
            PostMessageA(window, activateAfterShowMessage, 0, 0);
        return 0;
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

DialogState* dialogStateOf(HWND window) {
    return static_cast<DialogState*>(classDataOf(window, dialogWindowProc));
}

HWND firstTabStop(HWND dialog) {
    for (HWND control : dialog->children)
        if ((control->style & WS_TABSTOP) && (control->style & WS_VISIBLE) &&
            !(control->style & WS_DISABLED))
            return control;
    return nullptr;
}

LRESULT CALLBACK dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        window->classData = reinterpret_cast<DialogState*>(lParam);
        // The server fills newly exposed parts grey before the dialog repaints them.
        XSetWindowBackground(x11Display(), window->xwindow, pixelForRgb(classic::face));
    }
    auto* state = static_cast<DialogState*>(window->classData);
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    if (message == activateAfterShowMessage) {
        if (window->visible && !state->ended)
            SetForegroundWindow(window);
        return 0;
    }
    // The dialog procedure is attached once the window exists, as on Windows: its
    // first messages are WM_SETFONT and WM_INITDIALOG, never WM_CREATE.
    const bool forProcedure = state->proc && message != WM_CREATE;
    const INT_PTR answer = forProcedure ? state->proc(window, message, wParam, lParam) : FALSE;
    if (message == WM_NCDESTROY) {
        if (state->ownsFont)
            DeleteObject(state->font);
        delete state;
        window->classData = nullptr;
        return 0;
    }
    // The procedure may have destroyed its dialog.
    if (!isLiveWindow(window) || window->classData != state)
        return answer;
    if (answer)
        return answer;
    return defaultProcessing(window, *state, message, wParam, lParam);
}

void registerDialogClass() {
    // The dialog face is the light grey stock brush; DefWindowProcA erases with it.
    registerInternalClass(dialogClassName, dialogWindowProc,
                          static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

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

} // namespace layer
