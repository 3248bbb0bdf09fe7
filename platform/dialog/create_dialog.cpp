/*
 * Builds a dialog window and its controls from a template resource. CreateDialogParamA finds and
 * parses the resource; createDialogFromTemplate then works in a fixed order: font, base units,
 * hidden window, controls, WM_INITDIALOG, focus and finally showing. The dialog procedure runs in
 * between and may destroy the window, so its life is checked again before it is used further.
 */
#include "dialog/dialog_create.h"

#include "dialog/dialog_state.h"
#include "font/ansi_text.h"
#include "font/font_object.h"
#include "resources/resource_lookup.h"
#include "window/window_style.h"

#include <cstdint>

namespace {

// Sets owned only for a font created here, which must later be deleted; the default font used as a
// fallback must not be.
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
    // A client area of 200 by 100 with insets of 3 left, right and bottom and 22 on top gives 206
    // by 125.
    const FrameInsets insets = windowStyleTraits(style, exStyle).insets;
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
        // For a child window the menu parameter carries its id. It is cut to 16 bits, so -1
        // arrives as 65535.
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

} // namespace

HWND createDialogFromTemplate(HINSTANCE module, const DialogTemplate& t, HWND parent, DLGPROC proc,
                              LPARAM param) {
    auto* state = new DialogState;
    state->proc = proc;
    state->font = makeDialogFont(t, &state->ownsFont);
    // Template units scale with the font, so the font has to be chosen before anything is
    // measured.
    state->units = dialogBaseUnits(state->font);

    // Visibility is held back so that the dialog does not appear before its controls exist and
    // WM_INITDIALOG has run.
    const DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
    DWORD exStyle = t.exStyle;
    if (t.style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    // Needs the final extended style, since the frame insets depend on it.
    const RECT outer = outerRect(t, style, exStyle, state->units);
    const std::string title = utf8ToAnsi(t.title);
    HWND dialog = CreateWindowExA(exStyle, dialogClassName, title.c_str(), style, outer.left,
                                  outer.top, outer.right - outer.left, outer.bottom - outer.top,
                                  parent, nullptr, module, state);
    if (!dialog) {
        if (state->ownsFont)
            DeleteObject(state->font);
        delete state;
        return nullptr;
    }
    // The procedure hears of its font before the controls exist.
    if (t.hasFont && proc)
        proc(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    // Once the window holds the state, its window procedure frees both state and owned font at
    // WM_NCDESTROY, so nothing is deleted here.
    if (!isLiveWindow(dialog) || !createControls(module, dialog, t, *state)) {
        DestroyWindow(dialog);
        return nullptr;
    }

    HWND first = firstTabStop(dialog);
    // A nonzero answer asks for the default focus; FALSE means the procedure has placed it itself.
    const INT_PTR setFocus =
        proc ? proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) : TRUE;
    if (!isLiveWindow(dialog))
        return nullptr;
    // WM_INITDIALOG may have destroyed this control even though the dialog lives on.
    if (setFocus && isLiveWindow(first))
        SetFocus(first);
    if (t.style & WS_VISIBLE)
        ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

extern "C" HWND WINAPI CreateDialogParamA(HINSTANCE module, LPCSTR templateName, HWND parent,
                                          DLGPROC proc, LPARAM param) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!findResource(module, RT_DIALOG, templateName, &data, &size))
        return nullptr;
    DialogTemplate dialogTemplate;
    if (!parseDialogTemplate(data, size, &dialogTemplate))
        return nullptr;
    return createDialogFromTemplate(module, dialogTemplate, parent, proc, param);
}
