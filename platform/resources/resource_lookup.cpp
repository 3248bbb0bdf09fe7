/*
 * Finds a resource by type and name with one pass over the records of a .res image. findResource
 * fetches the embedded bytes through embeddedResourceFile and hands them to findResourceInRes,
 * which reads each record's sizes, then its type and name through readRecordId, and asks matches
 * about both. The results point into the bytes passed in and nothing is copied. No state is kept,
 * so a search starts again at the first record.
 */
#include "resources/resource_lookup.h"

#include "resources/byte_reader.h"

// Names of the bytes the resources build generates; weak here, so programs
// without resources link and find nothing.
extern "C" {
extern const uint8_t introResourceFile[] __attribute__((weak));
extern const size_t introResourceFileSize __attribute__((weak));
}

namespace {

using namespace resources;

// A type or name as the record holds it: an ordinal, or UTF-16 units in place.
struct RecordId {
    bool isOrdinal = false;
    WORD ordinal = 0;
    // Points into the .res bytes, so it lives only as long as they do. count is in 16-bit units
    // and leaves out the terminating zero.
    const uint8_t* units = nullptr;
    size_t count = 0;
};

bool readRecordId(ByteReader& r, RecordId* id) {
    WORD first;
    // Peeks through a copy: a string's first word is already its first character, so r must still
    // stand on it when the string branch begins. The ordinal branch moves r by assigning the copy
    // back.
    ByteReader ahead = r;
    if (!readWord(ahead, &first))
        return false;
    if (first == 0xFFFF) {
        id->isOrdinal = true;
        if (!readWord(ahead, &id->ordinal))
            return false;
        r = ahead;
        return true;
    }
    id->isOrdinal = false;
    id->units = r.data + r.pos;
    id->count = 0;
    for (WORD unit;; ++id->count) {
        if (!readWord(r, &unit))
            return false;
        if (unit == 0)
            return true;
    }
}

unsigned upperAscii(unsigned c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// "#123" names ordinal 123, as FindResource reads it.
bool hashOrdinal(LPCSTR text, WORD* ordinal) {
    if (text[0] != '#' || text[1] == '\0')
        return false;
    unsigned long value = 0;
    for (const char* p = text + 1; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + static_cast<unsigned long>(*p - '0');
        // Tested after each digit, so value cannot grow past 655359 and a long run of digits
        // cannot wrap round. "#65536" fails here and is then compared as an ordinary string.
        if (value > 0xFFFF)
            return false;
    }
    *ordinal = static_cast<WORD>(value);
    return true;
}

bool matches(const RecordId& id, LPCSTR wanted) {
    WORD ordinal = 0;
    // IS_INTRESOURCE has to come first: an ordinal is not a readable address, and hashOrdinal
    // would dereference it.
    if (IS_INTRESOURCE(wanted) || hashOrdinal(wanted, &ordinal)) {
        if (IS_INTRESOURCE(wanted))
            ordinal = LOWORD(wanted);
        return id.isOrdinal && id.ordinal == ordinal;
    }
    if (id.isOrdinal)
        return false;
    size_t i = 0;
    for (; wanted[i] != '\0'; ++i) {
        if (i == id.count)
            return false;
        // Joins two bytes, low byte first, so 0x41 0x00 gives 0x41. A byte of wanted above 127 is
        // compared as the unit of the same value, with no code page conversion.
        const unsigned unit = id.units[2 * i] | id.units[2 * i + 1] << 8;
        if (upperAscii(unit) != upperAscii(static_cast<unsigned char>(wanted[i])))
            return false;
    }
    // The wanted name has ended, so the record's must end too, or "ICO" would match "ICON".
    return i == id.count;
}

} // namespace

bool findResourceInRes(const uint8_t* res, size_t resSize, LPCSTR type, LPCSTR name,
                       const uint8_t** data, size_t* size) {
    // MAKEINTRESOURCE(0) is a null pointer, so it finds nothing.
    if (!res || !type || !name)
        return false;
    size_t start = 0;
    while (start < resSize) {
        ByteReader header = {res, resSize, start};
        DWORD dataSize, headerSize;
        if (!readDword(header, &dataSize) || !readDword(header, &headerSize))
            return false;
        // start is below resSize here, so the subtraction cannot wrap, while start + headerSize
        // might where size_t has 32 bits.
        if (headerSize > resSize - start)
            return false;
        // The type, name and fixed fields must lie inside the header itself.
        header.size = start + headerSize;
        RecordId recordType, recordName;
        if (!readRecordId(header, &recordType) || !readRecordId(header, &recordName))
            return false;
        alignToDword(header);
        if (!header.has(16))
            return false;
        const size_t dataStart = start + headerSize;
        if (dataSize > resSize - dataStart)
            return false;
        if (matches(recordType, type) && matches(recordName, name)) {
            *data = res + dataStart;
            *size = dataSize;
            return true;
        }
        const size_t end = dataStart + dataSize;
        // Rounds up to the next multiple of 4: an end of 45 gives 45 + 3 = 48, and 48 stays 48.
        start = end + (4 - end % 4) % 4;
    }
    return false;
}

bool embeddedResourceFile(const uint8_t** data, size_t* size) {
    // An undefined weak symbol has a null address, so the addresses are tested; reading the size
    // first would dereference null in a program without resources.
    if (!introResourceFile || !&introResourceFileSize)
        return false;
    *data = introResourceFile;
    *size = introResourceFileSize;
    return true;
}

bool findResource(HINSTANCE, LPCSTR type, LPCSTR name, const uint8_t** data, size_t* size) {
    const uint8_t* res;
    size_t resSize;
    return embeddedResourceFile(&res, &resSize) &&
           findResourceInRes(res, resSize, type, name, data, size);
}
