// Where the parts of a message box go, from its text, font and sign.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace layer {

struct MessageBoxLayout {
    int clientWidth = 0, clientHeight = 0;
    bool hasSign = false;
    int signX = 0, signY = 0;
    std::vector<std::string> lines; // the text, broken at newlines and to fit
    int textX = 0, textY = 0, lineHeight = 0;
    RECT button = {0, 0, 0, 0};
};

// Long lines are wrapped at word boundaries to at most `maxTextWidth` pixels.
MessageBoxLayout layOutMessageBox(HFONT font, const std::string& text, const std::string& caption,
                                  bool hasSign, int maxTextWidth);
// Breaks text into lines: at "\n" (a "\r" before it is dropped), then between
// words where a line would be wider than maxWidth; a single word wider than
// that keeps a line of its own.
std::vector<std::string> breakLines(HFONT font, const std::string& text, int maxWidth);

} // namespace layer
