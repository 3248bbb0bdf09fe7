// The Windows build compiles the same script with windres: what the program
// reads from it (dialog template, icon directory, icon image) must be the
// same bytes as llvm-rc's, which the Linux build embeds.
#include "resource_bytes.h"

#include "resources/resource_lookup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

Bytes readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes resource(const Bytes& res, LPCSTR type, WORD id) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!findResourceInRes(res.data(), res.size(), type, MAKEINTRESOURCE(id), &data, &size))
        return {};
    return Bytes(data, data + size);
}

TEST(RcCompilers, WindresAndLlvmRcAgreeOnEveryResourceTheProgramReads) {
    const Bytes windres = readFile(WINDRES_RES);
    const Bytes llvm = embeddedRes();
    ASSERT_FALSE(windres.empty());
    ASSERT_FALSE(llvm.empty());
    const std::pair<LPCSTR, WORD> used[] = {{RT_DIALOG, 1000}, {RT_GROUP_ICON, 1}, {RT_ICON, 1}};
    for (const auto& [type, id] : used) {
        SCOPED_TRACE(id);
        const Bytes fromLlvm = resource(llvm, type, id);
        EXPECT_FALSE(fromLlvm.empty());
        EXPECT_EQ(resource(windres, type, id), fromLlvm);
    }
}

} // namespace
