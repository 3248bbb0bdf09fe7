// Bounds-checked little-endian reading of resource bytes, shared by the readers
// of .res files, dialog templates and icons.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace resources {

struct ByteReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0; // may pass size after an alignment; every read checks

    bool has(size_t count) const { return pos <= size && size - pos >= count; }
};

bool readByte(ByteReader& r, BYTE* value);
bool readWord(ByteReader& r, WORD* value);
bool readDword(ByteReader& r, DWORD* value);
bool readShort(ByteReader& r, short* value);
bool readBytes(ByteReader& r, size_t count, const uint8_t** bytes);
// Moves to the next multiple of four from the start of the data.
void alignToDword(ByteReader& r);

// A zero-terminated UTF-16 string, converted to UTF-8; fails without a terminator.
bool readUtf16String(ByteReader& r, std::string* utf8);

// Adds one code point; unpaired surrogates come in as U+FFFD.
void appendUtf8(std::string& out, uint32_t codePoint);

} // namespace resources
