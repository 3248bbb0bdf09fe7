// LoadIconA: the group directory (RT_GROUP_ICON) picks the image that suits a
// 32 x 32 icon best, RT_ICON holds it.
#include "resources/byte_reader.h"
#include "resources/icon_image.h"
#include "resources/resource_lookup.h"

#include <map>
#include <memory>
#include <string>

namespace {

constexpr int wantedSide = 32; // SM_CXICON and SM_CYICON

struct GroupEntry {
    int width = 0, height = 0; // 0 in the directory stands for 256
    WORD bitCount = 0;
    WORD id = 0;
};

// The entry nearest to 32 x 32; among equals the one with the most colours.
bool chooseImage(const uint8_t* data, size_t size, GroupEntry* chosen) {
    ByteReader r = {data, size, 0};
    WORD reserved, type, count;
    if (!readWord(r, &reserved) || !readWord(r, &type) || !readWord(r, &count) || type != 1)
        return false;
    bool found = false;
    int bestDistance = 0;
    for (WORD i = 0; i < count; ++i) {
        BYTE width, height, colours, unused;
        WORD planes;
        DWORD bytes;
        GroupEntry entry;
        if (!readByte(r, &width) || !readByte(r, &height) || !readByte(r, &colours) ||
            !readByte(r, &unused) || !readWord(r, &planes) || !readWord(r, &entry.bitCount) ||
            !readDword(r, &bytes) || !readWord(r, &entry.id))
            return false;
        entry.width = width ? width : 256;
        entry.height = height ? height : 256;
        const int dx = entry.width - wantedSide, dy = entry.height - wantedSide;
        const int distance = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
        if (!found || distance < bestDistance ||
            (distance == bestDistance && entry.bitCount > chosen->bitCount)) {
            *chosen = entry;
            bestDistance = distance;
            found = true;
        }
    }
    return found;
}

// Icons are shared, as LoadIcon's are: one record per name, kept for the process.
std::string cacheKey(LPCSTR name) {
    return IS_INTRESOURCE(name) ? "#" + std::to_string(LOWORD(name)) : std::string(name);
}

std::map<std::string, std::unique_ptr<HICON__>>& loadedIcons() {
    static std::map<std::string, std::unique_ptr<HICON__>> icons;
    return icons;
}

} // namespace

extern "C" HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    // A null module asks for the system's predefined icons, which this layer has none of.
    if (!instance || !name)
        return nullptr;
    const std::string key = cacheKey(name);
    auto& icons = loadedIcons();
    auto known = icons.find(key);
    if (known != icons.end())
        return known->second.get();

    const uint8_t* data;
    size_t size;
    GroupEntry entry;
    if (!findResource(instance, RT_GROUP_ICON, name, &data, &size) ||
        !chooseImage(data, size, &entry) ||
        !findResource(instance, RT_ICON, MAKEINTRESOURCE(entry.id), &data, &size))
        return nullptr;
    auto icon = std::make_unique<HICON__>();
    if (!decodeIconImage(data, size, icon.get()))
        return nullptr;
    return (icons[key] = std::move(icon)).get();
}
