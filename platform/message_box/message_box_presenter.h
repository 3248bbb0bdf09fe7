// MessageBoxA's one entry, which needs no display: the window system registers
// its box at the layer's start (start/layer_start.cpp); a program without one
// (intro-record) has the text said as one line on stderr instead.
#pragma once

#include <windows.h>

#include <string>

namespace layer {

using MessageBoxPresenter = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Null takes the registered box back: the line on stderr again.
void setMessageBoxPresenter(MessageBoxPresenter presenter);

// "PROGRAM: CAPTION: TEXT", the text's line breaks as spaces so it stays one line.
std::string messageBoxLine(const char* program, LPCSTR caption, LPCSTR text);

} // namespace layer
