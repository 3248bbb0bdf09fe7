// What a button keeps between messages (its HWND__::classData).
#pragma once

#include "window/window_record.h"

struct ButtonState {
    HFONT font = nullptr; // as set by WM_SETFONT; null draws with the default font
    UINT check = BST_UNCHECKED;
    bool pushed = false;   // drawn pressed (BST_PUSHED)
    bool focused = false;  // has the keyboard focus (BST_FOCUS)
    bool tracking = false; // the left button went down on it and is still held
    bool spaceDown = false;
};

inline ButtonState* buttonStateOf(HWND window) {
    return static_cast<ButtonState*>(window->classData);
}

inline UINT buttonType(HWND window) {
    return window->style & BS_TYPEMASK;
}

// Kinds of button by the way they draw and behave.
inline bool isRadioType(UINT type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
inline bool isCheckBoxType(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}
inline bool isPushType(UINT type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void paintButton(HWND window, const ButtonState& state);
