// A window of the layer's made for a test: its procedure keeps every message
// it gets, in order, and its owner destroys it. Windows of one look (background,
// icon, cursor) share a class, registered the first time it is asked for.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace testing_support {

struct ReceivedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the procedure answers itself; nullopt leaves the message to DefWindowProcA.
using MessageAnswer = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

struct TestWindowOptions {
    DWORD style = WS_POPUP;
    DWORD exStyle = 0;
    const char* caption = "Test window";
    int x = 10, y = 10, width = 300, height = 200;
    HWND parent = nullptr;
    int id = 0; // a child's control id
    // The class's.
    HBRUSH background = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    MessageAnswer answer;

    TestWindowOptions& withStyle(DWORD windowStyle, DWORD extendedStyle = 0) {
        style = windowStyle;
        exStyle = extendedStyle;
        return *this;
    }
    TestWindowOptions& withCaption(const char* text) {
        caption = text;
        return *this;
    }
    TestWindowOptions& at(int left, int top, int w, int h) {
        x = left;
        y = top;
        width = w;
        height = h;
        return *this;
    }
    TestWindowOptions& childOf(HWND window, int controlId = 0) {
        parent = window;
        id = controlId;
        return *this;
    }
    TestWindowOptions& withBackground(HBRUSH brush) {
        background = brush;
        return *this;
    }
    TestWindowOptions& withIcon(HICON classIcon) {
        icon = classIcon;
        return *this;
    }
    TestWindowOptions& withCursor(HCURSOR classCursor) {
        cursor = classCursor;
        return *this;
    }
    TestWindowOptions& answering(MessageAnswer answers) {
        answer = std::move(answers);
        return *this;
    }
};

// An answer of 0 to one message, which DefWindowProcA would otherwise act on
// (WM_CLOSE kept from destroying, WM_COMMAND taken as handled).
MessageAnswer answerZeroTo(UINT message);

class TestWindow {
  public:
    explicit TestWindow(const TestWindowOptions& options = {});
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Null when creation failed or once the window is gone, however it went.
    HWND handle() const { return window; }
    // The class the window was made of; 0 where it could not be registered.
    WORD windowClass() const { return atom; }

    const std::vector<ReceivedMessage>& messages() const { return received; }
    std::vector<ReceivedMessage> messages(UINT message) const;
    size_t count(UINT message) const;
    void forgetMessages() { received.clear(); }

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window = nullptr;
    WORD atom = 0;
    MessageAnswer answer;
    std::vector<ReceivedMessage> received;
};

} // namespace testing_support
