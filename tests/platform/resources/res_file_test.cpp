// Finding resources in .res bytes: by ordinal, by name in any case, and
// nothing (but no stray read) in damaged files.
#include "resource_bytes.h"

#include "resources/resource_lookup.h"

#include <gtest/gtest.h>

namespace {

struct Found {
    bool found = false;
    Bytes data;
};

Found lookUp(const Bytes& res, LPCSTR type, LPCSTR name) {
    Bytes copy(res.begin(), res.end()); // exact size, so ASan sees any overread
    const uint8_t* data = nullptr;
    size_t size = 0;
    Found result;
    result.found = findResourceInRes(copy.data(), copy.size(), type, name, &data, &size);
    if (result.found) {
        EXPECT_GE(data, copy.data());
        EXPECT_LE(data + size, copy.data() + copy.size());
        result.data.assign(data, data + size);
    }
    return result;
}

Bytes sampleRes() {
    return resFile({
        {0, u"", 0, u"", {}}, // the empty record compilers put first
        {5, u"", 1000, u"", {1, 2, 3}},
        {0, u"PNG", 0, u"ROSE", {4, 5, 6, 7, 8}},
        {3, u"", 1, u"", {9}},
        {5, u"", 0, u"SETUP", {10, 11}},
        {5, u"", 1000, u"", {99}}, // a second language of the same dialog
    });
}

struct LookupCase {
    const char* what;
    LPCSTR type;
    LPCSTR name;
    Bytes expected; // empty: not found
};

TEST(ResFile, FindsByOrdinalAndByNameInAnyCase) {
    const Bytes res = sampleRes();
    const LookupCase cases[] = {
        {"ordinal type and name, first of two", RT_DIALOG, MAKEINTRESOURCE(1000), {1, 2, 3}},
        {"ordinal icon", RT_ICON, MAKEINTRESOURCE(1), {9}},
        {"string type and name", "PNG", "ROSE", {4, 5, 6, 7, 8}},
        {"names compare without case", "png", "Rose", {4, 5, 6, 7, 8}},
        {"ordinal type, string name", RT_DIALOG, "setup", {10, 11}},
        {"#number is an ordinal", "#5", "#1000", {1, 2, 3}},
        {"a name is not a prefix", "PNG", "ROS", {}},
        {"nor longer", "PNG", "ROSES", {}},
        {"string never matches an ordinal", "5", MAKEINTRESOURCE(1000), {}},
        {"ordinal never matches a string", RT_DIALOG, MAKEINTRESOURCE(0), {}},
        {"# with junk is a plain name", "#5x", "#1000", {}},
        {"missing id", RT_ICON, MAKEINTRESOURCE(2), {}},
        {"missing type", RT_GROUP_ICON, MAKEINTRESOURCE(1), {}},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Found found = lookUp(res, c.type, c.name);
        EXPECT_EQ(found.found, !c.expected.empty());
        EXPECT_EQ(found.data, c.expected);
    }
}

void setDword(Bytes& bytes, size_t at, unsigned long value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(ResFile, DamagedHeadersStopTheWalk) {
    // Record 1 (the dialog) starts at 32: 32-byte empty record first.
    const size_t dialog = 32;
    struct Damage {
        const char* what;
        size_t at;
        unsigned long value;
    };
    const Damage damages[] = {
        {"data size past the end", dialog, 0xFFFFFFF0},
        {"data size to the very top", dialog, 0xFFFFFFFF},
        {"header size past the end", dialog + 4, 0x7FFFFFFF},
        {"header shorter than its fields", dialog + 4, 12},
        {"header too small for the type", dialog + 4, 9},
        {"header size zero", dialog + 4, 0},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        Bytes res = sampleRes();
        setDword(res, d.at, d.value);
        EXPECT_FALSE(lookUp(res, RT_DIALOG, MAKEINTRESOURCE(1000)).found);
        EXPECT_FALSE(lookUp(res, "PNG", "ROSE").found); // later records are out of reach
    }
}

TEST(ResFile, NamesMustEndInsideTheirHeader) {
    // The header says 24 bytes: the type "PNG" and the name's four units, whose
    // terminator (and the fixed fields) then lie beyond it, in the file still.
    Bytes res = resFile({{0, u"PNG", 0, u"ROSE", {0, 0, 0, 0}}});
    ASSERT_TRUE(lookUp(res, "PNG", "ROSE").found);
    setDword(res, 4, 24);
    EXPECT_FALSE(lookUp(res, "PNG", "ROSE").found);
}

TEST(ResFile, EveryTruncationOfTheEmbeddedFileIsSafe) {
    const Bytes full = embeddedRes();
    ASSERT_FALSE(full.empty());
    const Found whole = lookUp(full, RT_DIALOG, MAKEINTRESOURCE(1000));
    ASSERT_TRUE(whole.found);
    for (size_t size = 0; size < full.size(); ++size) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        // Found only when the whole record still fits, and then unchanged.
        const Found found = lookUp(cut, RT_DIALOG, MAKEINTRESOURCE(1000));
        if (found.found) {
            EXPECT_EQ(found.data, whole.data) << size;
        }
        lookUp(cut, RT_GROUP_ICON, MAKEINTRESOURCE(1));
        lookUp(cut, "NOSUCH", "NAME");
    }
}

TEST(ResFile, EmbeddedFileHoldsTheIconAndTheDialog) {
    const uint8_t* data;
    size_t size;
    EXPECT_TRUE(findResource(nullptr, RT_DIALOG, MAKEINTRESOURCE(1000), &data, &size));
    EXPECT_TRUE(
        findResource(GetModuleHandleA(nullptr), RT_GROUP_ICON, MAKEINTRESOURCE(1), &data, &size));
    EXPECT_EQ(size, 20u); // one directory entry
    EXPECT_TRUE(findResource(nullptr, RT_ICON, MAKEINTRESOURCE(1), &data, &size));
    EXPECT_FALSE(findResource(nullptr, RT_DIALOG, MAKEINTRESOURCE(1001), &data, &size));
}

} // namespace
