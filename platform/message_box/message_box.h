// The message box's own window: sign and text painted on the grey face, an
// OK button as its one child.
#pragma once

#include "message_box/message_box_layout.h"
#include "window/window_record.h"

namespace layer {

constexpr char messageBoxClassName[] = "MessageBox";

enum class MessageSign { NoSign, Exclamation, Error, Information };

struct MessageBoxState {
    MessageBoxLayout layout;
    MessageSign sign = MessageSign::NoSign;
    HFONT font = nullptr;
    HWND button = nullptr;
    bool done = false;
    int result = 0;
};

void registerMessageBoxClass();
// Ends the box's loop with `result` and takes the box off the screen.
void finishMessageBox(HWND box, int result);
MessageBoxState* messageBoxStateOf(HWND window);
// MessageBoxA on the display, registered with the display-free entry at the
// layer's start.
int showMessageBoxWindow(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

} // namespace layer
