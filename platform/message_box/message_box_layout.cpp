/*
 * Turns a message box's text, caption and sign flag into pixel positions, without creating or
 * drawing a window. The text is cut into paragraphs at newlines, each paragraph is wrapped by
 * measured width, and the resulting lines fix the size of the text block. The rest is stacked from
 * that: sign and text side by side, the button below, the client area around them. The lines must
 * be painted with the font they were measured with, or they may not fit.
 */
#include "message_box/message_box_layout.h"

#include "controls/classic_drawing.h"

#include <algorithm>

namespace layer {

namespace {

constexpr int margin = 12;
constexpr int signTextGap = 12;
constexpr int buttonWidth = 75, buttonHeight = 23;
constexpr int contentButtonGap = 14;
// Room a window manager's caption needs besides the title: its buttons and
// icon, and a bolder face than ours.
constexpr int captionExtra = 100;

int lineWidth(HFONT font, const std::string& line) {
    return measureTextLine(font, line, false).width;
}

// A word joins the current line unless the joined line would measure more than maxWidth. The last
// line is pushed even when empty, so a blank paragraph keeps its height in the box.
void wrapParagraph(HFONT font, const std::string& paragraph, int maxWidth,
                   std::vector<std::string>& lines) {
    std::string current;
    size_t i = 0;
    while (i < paragraph.size()) {
        // For the last word find gives npos; min turns that into the paragraph's end, and wordEnd
        // + 1 then stops the loop.
        const size_t wordEnd = std::min(paragraph.find(' ', i), paragraph.size());
        const std::string word = paragraph.substr(i, wordEnd - i);
        const std::string candidate = current.empty() ? word : current + " " + word;
        if (!current.empty() && lineWidth(font, candidate) > maxWidth) {
            lines.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        i = wordEnd + 1;
    }
    lines.push_back(current);
}

} // namespace

std::vector<std::string> breakLines(HFONT font, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? end : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        wrapParagraph(font, paragraph, maxWidth, lines);
        if (end == std::string::npos)
            break;
        // After a final newline start equals text.size(), where substr still yields an empty
        // string, so a blank last line is added.
        start = end + 1;
    }
    return lines;
}

MessageBoxLayout layOutMessageBox(HFONT font, const std::string& text, const std::string& caption,
                                  bool hasSign, int maxTextWidth) {
    MessageBoxLayout layout;
    layout.hasSign = hasSign;
    layout.lines = breakLines(font, text, maxTextWidth);
    layout.lineHeight = measureTextLine(font, "", false).height;
    int textWidth = 0;
    for (const std::string& line : layout.lines)
        textWidth = std::max(textWidth, lineWidth(font, line));
    const int textHeight = layout.lineHeight * static_cast<int>(layout.lines.size());

    layout.signX = margin;
    layout.signY = margin;
    layout.textX = hasSign ? margin + signSize + signTextGap : margin;
    const int contentHeight = hasSign ? std::max(signSize, textHeight) : textHeight;
    // Text shorter than the sign sits level with its middle.
    layout.textY = margin + (contentHeight - textHeight) / 2;

    const int contentWidth = layout.textX + textWidth + margin;
    // A title 80 pixels wide asks for 80 * 5 / 4 + 100 = 200 pixels.
    const int captionWidth = measureTextLine(font, caption, false).width * 5 / 4 + captionExtra;
    layout.clientWidth = std::max({contentWidth, buttonWidth + 2 * margin, captionWidth});
    // One 16-pixel line without a sign gives a button top of 12 + 16 + 14 = 42 and a client height
    // of 42 + 23 + 12 = 77.
    const int buttonTop = margin + contentHeight + contentButtonGap;
    const int buttonLeft = (layout.clientWidth - buttonWidth) / 2;
    layout.button = {buttonLeft, buttonTop, buttonLeft + buttonWidth, buttonTop + buttonHeight};
    layout.clientHeight = buttonTop + buttonHeight + margin;
    return layout;
}

} // namespace layer
