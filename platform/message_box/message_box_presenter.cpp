#include "message_box/message_box_presenter.h"

#include <errno.h>

#include <cstdio>
#include <string>

namespace layer {

namespace {
MessageBoxPresenter registeredPresenter = nullptr;
} // namespace

void setMessageBoxPresenter(MessageBoxPresenter presenter) {
    registeredPresenter = presenter;
}

std::string messageBoxLine(const char* program, LPCSTR caption, LPCSTR text) {
    std::string line = std::string(program) + ": ";
    if (caption && *caption)
        line += std::string(caption) + ": ";
    line += text ? text : "";
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return line;
}

extern "C" int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (registeredPresenter)
        return registeredPresenter(owner, text, caption, type);
    // Told, as far as a program without a display can tell it: the box's one button.
    std::fprintf(stderr, "%s\n",
                 messageBoxLine(program_invocation_short_name, caption, text).c_str());
    return IDOK;
}

} // namespace layer
