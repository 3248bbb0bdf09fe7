/*
 * Converts text between one byte per Latin-1 character and UTF-8. Going to UTF-8 loses nothing,
 * because each byte value is its own code point. Coming back, each character that has no
 * single-byte form, or is malformed, turns into a question mark.
 */
#include "font/ansi_text.h"

namespace layer {

std::string ansiToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Two bytes cover everything up to 0xFF: 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string utf8ToAnsi(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int length = 1;
        unsigned long code = c;
        if (c >= 0xF0) {
            length = 4;
        } else if (c >= 0xE0) {
            length = 3;
        } else if (c >= 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0x80) {
            code = '?'; // a stray continuation byte
        }
        for (int k = 1; k < length; ++k) {
            const unsigned char next = i + static_cast<size_t>(k) < text.size()
                                           ? static_cast<unsigned char>(text[i + k])
                                           : 0;
            if ((next & 0xC0) != 0x80) {
                // Only the bytes accepted so far are consumed, so the byte that broke the sequence
                // is read again as a new character. This also handles text that ends
                // mid-character.
                length = k;
                code = '?';
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Three- and four-byte forms are consumed whole but yield one question mark.
        if (length > 2)
            code = '?';
        out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
        i += static_cast<size_t>(length);
    }
    return out;
}

} // namespace layer
