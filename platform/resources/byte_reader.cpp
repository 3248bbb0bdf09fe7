/*
 * Reads little-endian values through a cursor over bytes it does not own, checking the remaining
 * length first, and converts UTF-16 strings to UTF-8. The wider integer reads are built on
 * readWord. A failed read returns false and, except in readUtf16String, leaves the position where
 * it was.
 */
#include "resources/byte_reader.h"

namespace resources {

bool readByte(ByteReader& r, BYTE* value) {
    if (!r.has(1))
        return false;
    *value = r.data[r.pos++];
    return true;
}

bool readWord(ByteReader& r, WORD* value) {
    if (!r.has(2))
        return false;
    *value = static_cast<WORD>(r.data[r.pos] | r.data[r.pos + 1] << 8);
    r.pos += 2;
    return true;
}

bool readDword(ByteReader& r, DWORD* value) {
    WORD low, high;
    // Checking all four bytes first keeps a short read from consuming the low word alone.
    if (!r.has(4) || !readWord(r, &low) || !readWord(r, &high))
        return false;
    *value = static_cast<DWORD>(low) | static_cast<DWORD>(high) << 16;
    return true;
}

bool readShort(ByteReader& r, short* value) {
    WORD word;
    if (!readWord(r, &word))
        return false;
    *value = static_cast<short>(word);
    return true;
}

bool readBytes(ByteReader& r, size_t count, const uint8_t** bytes) {
    if (!r.has(count))
        return false;
    *bytes = r.data + r.pos;
    r.pos += count;
    return true;
}

void alignToDword(ByteReader& r) {
    // Position 5 moves to 8 and 8 stays; the result may pass the end, where has() then fails.
    if (r.pos <= r.size)
        r.pos += (4 - r.pos % 4) % 4;
}

void appendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = 0xFFFD;
    auto put = [&out](uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        // U+00E9 becomes C3 A9.
        put(0xC0 | codePoint >> 6);
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | codePoint >> 12);
        put(0x80 | (codePoint >> 6 & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | codePoint >> 18);
        put(0x80 | (codePoint >> 12 & 0x3F));
        put(0x80 | (codePoint >> 6 & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

bool readUtf16String(ByteReader& r, std::string* utf8) {
    std::string text;
    for (;;) {
        WORD unit;
        if (!readWord(r, &unit))
            return false;
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate pairs only with the low one right after it.
            WORD low = 0;
            // Reading ahead on a copy leaves a unit that is not a low surrogate to be decoded on
            // its own next.
            ByteReader ahead = r;
            if (readWord(ahead, &low) && low >= 0xDC00 && low <= 0xDFFF) {
                r = ahead;
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                appendUtf8(text, 0x10000 + ((unit - 0xD800u) << 10) + (low - 0xDC00u));
                continue;
            }
        }
        appendUtf8(text, unit);
    }
    *utf8 = std::move(text);
    return true;
}

} // namespace resources
