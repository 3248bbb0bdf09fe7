// Building resource bytes by hand for tests: little-endian words, UTF-16
// strings, .res records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

void putWord(Bytes& out, unsigned value);
void putDword(Bytes& out, unsigned long value);
// UTF-16 code units, then the zero terminator.
void putUnits(Bytes& out, const std::u16string& text);
void padToDword(Bytes& out);

// A .res record naming type and name by ordinal, or by string when non-empty.
struct ResRecord {
    unsigned typeOrdinal = 0;
    std::u16string typeName;
    unsigned nameOrdinal = 0;
    std::u16string name;
    Bytes data;
};
Bytes resFile(const std::vector<ResRecord>& records);

// The whole .res the build embedded (empty if the program has none).
Bytes embeddedRes();
