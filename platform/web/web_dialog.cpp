#include "web/web_dialog.h"

#include "resources/dialog_template.h"
#include "resources/resource_lookup.h"
#include "web/web_font.h"
#include "web/web_window.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

namespace layer {

namespace {

const char dialogClassName[] = "#32770";
const char buttonClassName[] = "BUTTON";

EM_JS(void, webSetElementFont, (int id, const char* cssPointer), {
    var record = Module.introLayer.windows[id];
    if (record)
        record.outer.style.font = UTF8ToString(cssPointer);
});

EM_JS(void, webSetElementCheck, (int id, int checked), {
    var record = Module.introLayer.windows[id];
    if (record && record.input)
        record.input.checked = checked != 0;
});

// What a dialog keeps beside its window record.
struct DialogState {
    HWND window;
    INT_PTR result;
};

// Dialog units to pixels with the base units of an 8-point dialog font at
// 96 dpi (6 x 13): a quarter of the average width, an eighth of the height.
int horizontalPixels(int units) {
    return units * 6 / 4;
}
int verticalPixels(int units) {
    return units * 13 / 8;
}

UINT buttonType(HWND button) {
    return button->style & BS_TYPEMASK;
}

bool isAutoRadio(HWND control) {
    return control->className == buttonClassName && buttonType(control) == BS_AUTORADIOBUTTON;
}

void setCheck(HWND button, UINT state) {
    button->checkState = state;
    webSetElementCheck(button->id, state == BST_CHECKED);
}

// Windows' group: from the control with WS_GROUP at or before this one to the
// next control with WS_GROUP; without any, all of the parent's controls.
void uncheckOthersInGroup(HWND button) {
    if (!button->parent)
        return;
    const std::vector<HWND>& siblings = button->parent->children;
    size_t at = 0;
    while (at < siblings.size() && siblings[at] != button)
        ++at;
    size_t first = at;
    while (first > 0 && !(siblings[first]->style & WS_GROUP))
        --first;
    for (size_t i = first; i < siblings.size(); ++i) {
        if (i > first && (siblings[i]->style & WS_GROUP))
            break;
        if (siblings[i] != button && isAutoRadio(siblings[i]))
            setCheck(siblings[i], BST_UNCHECKED);
    }
}

void click(HWND button) {
    switch (buttonType(button)) {
    case BS_AUTORADIOBUTTON:
        setCheck(button, BST_CHECKED);
        uncheckOthersInGroup(button);
        break;
    case BS_AUTOCHECKBOX:
        setCheck(button, button->checkState == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    default:
        // The browser ticked the input itself; the state stays the program's.
        setCheck(button, button->checkState);
        break;
    }
    if (button->parent && buttonType(button) != BS_GROUPBOX)
        SendMessageA(button->parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(button->controlId), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
}

LRESULT CALLBACK buttonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case BM_CLICK:
        click(button);
        return 0;
    case BM_GETCHECK:
        return button->checkState;
    case BM_SETCHECK:
        setCheck(button, static_cast<UINT>(wParam));
        return 0;
    case WM_SETFONT: {
        HFONT font = reinterpret_cast<HFONT>(wParam);
        if (isLivePageFont(font)) {
            button->font = font;
            webSetElementFont(button->id, font->cssFont.c_str());
        }
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(button->font);
    case WM_SETTEXT:
        setWindowText(button, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    default:
        return DefWindowProcA(button, message, wParam, lParam);
    }
}

// The default dialog procedure, after the program's has returned FALSE.
LRESULT defaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // The dialog stays; its procedure hears of it as Cancel.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_SETTEXT:
        setWindowText(dialog, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    default:
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

LRESULT CALLBACK pageDialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE || message == WM_CREATE)
        return message == WM_NCCREATE ? TRUE : 0;
    if (dialog->dialogProc && dialog->dialogProc(dialog, message, wParam, lParam))
        return TRUE;
    if (!isLivePageWindow(dialog))
        return 0;
    return defaultDialogHandling(dialog, message, wParam, lParam);
}

WindowElementKind controlKind(const DialogItemTemplate& item) {
    if (item.windowClass.name != buttonClassName)
        return WindowElementKind::Plain;
    switch (item.style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        return WindowElementKind::PushButton;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return WindowElementKind::RadioButton;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        return WindowElementKind::CheckBox;
    case BS_GROUPBOX:
        return WindowElementKind::GroupBox;
    default:
        return WindowElementKind::PushButton;
    }
}

HWND createControl(HWND dialog, const DialogItemTemplate& item) {
    WNDPROC proc = item.windowClass.name.empty() ? nullptr : classProcedure(item.windowClass.name);
    if (!proc) {
        std::fprintf(stderr, "CreateDialogParamA: a control of a class the layer lacks\n");
        return nullptr;
    }
    return createWindowRecord(item.windowClass.name, proc, item.exStyle, item.style | WS_CHILD,
                              item.title.isOrdinal ? std::string() : item.title.name,
                              horizontalPixels(item.x), verticalPixels(item.y),
                              horizontalPixels(item.cx), verticalPixels(item.cy), dialog,
                              static_cast<int>(item.id & 0xFFFF), controlKind(item), nullptr);
}

} // namespace

void registerDialogClasses() {
    registerLayerClass(dialogClassName, pageDialogWindowProc);
    registerLayerClass(buttonClassName, buttonProc);
}

extern "C" HWND WINAPI CreateDialogParamA(HINSTANCE module, LPCSTR templateName, HWND,
                                          DLGPROC dialogProc, LPARAM initParam) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    DialogTemplate dialogTemplate;
    if (!findResource(module, RT_DIALOG, templateName, &data, &size) ||
        !parseDialogTemplate(data, size, &dialogTemplate)) {
        std::fprintf(stderr, "CreateDialogParamA: no readable dialog template by that name\n");
        return nullptr;
    }
    const DWORD style = dialogTemplate.style & ~WS_CHILD;
    const int captionPixels = (style & WS_CAPTION) == WS_CAPTION ? captionHeight : 0;
    HWND dialog = createWindowRecord(
        dialogClassName, pageDialogWindowProc, dialogTemplate.exStyle, style & ~WS_VISIBLE,
        dialogTemplate.title, horizontalPixels(dialogTemplate.x), verticalPixels(dialogTemplate.y),
        horizontalPixels(dialogTemplate.cx) + 2 * dialogFrameSize,
        verticalPixels(dialogTemplate.cy) + 2 * dialogFrameSize + captionPixels, nullptr, 0,
        WindowElementKind::Dialog, nullptr);
    if (!dialog)
        return nullptr;
    if (dialogTemplate.hasFont) {
        // Points at 96 dpi.
        const int pixels = -static_cast<int>((dialogTemplate.pointsize * 96 + 36) / 72);
        const std::string css =
            cssFontFor(pixels, dialogTemplate.weight, dialogTemplate.italic != 0, FF_SWISS,
                       dialogTemplate.typeface.c_str());
        webSetElementFont(dialog->id, css.c_str());
    }
    for (const DialogItemTemplate& item : dialogTemplate.items) {
        if (!createControl(dialog, item)) {
            DestroyWindow(dialog);
            return nullptr;
        }
    }
    dialog->dialogProc = dialogProc;
    SendMessageA(dialog, WM_INITDIALOG, 0, initParam);
    if (isLivePageWindow(dialog) && (dialogTemplate.style & WS_VISIBLE))
        ShowWindow(dialog, SW_SHOW);
    return isLivePageWindow(dialog) ? dialog : nullptr;
}

extern "C" BOOL WINAPI EndDialog(HWND dialog, INT_PTR) {
    if (!isLivePageWindow(dialog) || dialog->className != dialogClassName)
        return FALSE;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

extern "C" HWND WINAPI GetDlgItem(HWND dialog, int id) {
    if (!isLivePageWindow(dialog))
        return nullptr;
    for (HWND child : dialog->children)
        if (child->controlId == id)
            return child;
    return nullptr;
}

extern "C" BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND button = GetDlgItem(dialog, id);
    if (!button)
        return FALSE;
    SendMessageA(button, BM_SETCHECK, check, 0);
    return TRUE;
}

extern "C" UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    return button ? static_cast<UINT>(SendMessageA(button, BM_GETCHECK, 0, 0)) : 0;
}

} // namespace layer
