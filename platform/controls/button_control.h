// The predefined button class: push buttons, check boxes, radio buttons and
// group boxes, drawn in the classic look.
#pragma once

#include "window/window_record.h"

namespace layer {

constexpr char buttonClassName[] = "BUTTON";

LRESULT CALLBACK buttonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool isButton(HWND window);
// The predefined BUTTON class, there from the layer's start as on Windows.
void registerButtonClass();

} // namespace layer
