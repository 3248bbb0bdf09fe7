/*
 * Serialises resource records into the little-endian layout of a .res file, and copies out the one
 * embedded in the program. The helpers append to a vector the caller owns, dwords and strings
 * being built from words. resFile assembles each header in a buffer of its own, because the
 * header's length is written before it.
 */
#include "resource_bytes.h"

#include "resources/resource_lookup.h"

void putWord(Bytes& out, unsigned value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putDword(Bytes& out, unsigned long value) {
    putWord(out, static_cast<unsigned>(value & 0xFFFF));
    putWord(out, static_cast<unsigned>(value >> 16));
}

void putUnits(Bytes& out, const std::u16string& text) {
    for (char16_t unit : text)
        putWord(out, unit);
    putWord(out, 0);
}

void padToDword(Bytes& out) {
    while (out.size() % 4)
        out.push_back(0);
}

namespace {
// An empty name selects the ordinal form, so ordinal 5 gives the bytes FF FF 05 00. An ordinal
// above 0xFFFF loses its upper bits in putWord.
void putId(Bytes& out, unsigned ordinal, const std::u16string& name) {
    if (name.empty()) {
        putWord(out, 0xFFFF);
        putWord(out, ordinal);
    } else {
        putUnits(out, name);
    }
}
} // namespace

Bytes resFile(const std::vector<ResRecord>& records) {
    Bytes out;
    for (const ResRecord& record : records) {
        Bytes header;
        putId(header, record.typeOrdinal, record.typeName);
        putId(header, record.nameOrdinal, record.name);
        // The 8 counts the two size dwords that go in front of this buffer. An ordinal type with
        // the name "AB" takes 4 + 6 bytes, 18 with the sizes, so two zero bytes follow.
        while ((header.size() + 8) % 4)
            header.push_back(0);
        putDword(header, 0);     // data version
        putWord(header, 0x1030); // memory flags
        putWord(header, 0x0409); // language
        putDword(header, 0);     // version
        putDword(header, 0);     // characteristics
        // The size excludes the padding that is added after the data.
        putDword(out, record.data.size());
        putDword(out, header.size() + 8);
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), record.data.begin(), record.data.end());
        padToDword(out);
    }
    return out;
}

Bytes embeddedRes() {
    const uint8_t* data;
    size_t size;
    if (!embeddedResourceFile(&data, &size))
        return {};
    return Bytes(data, data + size);
}
