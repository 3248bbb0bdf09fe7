#include "window/window_icon.h"

#include "process/out_of_memory.h"
#include "resources/icon_image.h"
#include "resources/resource_lookup.h"
#include "window/icon_record.h"
#include "x11/x11_connection.h"

#include <X11/Xatom.h>

#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace layer {

namespace {

constexpr int wantedSide = 32; // SM_CXICON and SM_CYICON

// Icons are shared, as LoadIcon's are: one record per name, kept for the process.
std::string cacheKey(LPCSTR name) {
    return IS_INTRESOURCE(name) ? "#" + std::to_string(LOWORD(name)) : std::string(name);
}

std::map<std::string, std::unique_ptr<HICON__>>& loadedIcons() {
    static std::map<std::string, std::unique_ptr<HICON__>> icons;
    return icons;
}

// The group directory picks the image that suits a 32 x 32 icon best, RT_ICON holds it.
HICON loadIcon(HINSTANCE instance, LPCSTR name) {
    const std::string key = cacheKey(name);
    auto& icons = loadedIcons();
    auto known = icons.find(key);
    if (known != icons.end())
        return known->second.get();

    const uint8_t* data;
    size_t size;
    WORD imageId = 0;
    IconImage image;
    if (!findResource(instance, RT_GROUP_ICON, name, &data, &size) ||
        !chooseIconImage(data, size, wantedSide, &imageId) ||
        !findResource(instance, RT_ICON, MAKEINTRESOURCE(imageId), &data, &size) ||
        !decodeIconImage(data, size, &image))
        return nullptr;
    auto icon = std::make_unique<HICON__>();
    icon->width = image.width;
    icon->height = image.height;
    icon->argb = std::move(image.argb);
    return (icons[key] = std::move(icon)).get();
}

} // namespace

extern "C" HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    // A null module asks for the system's predefined icons, which this layer has none of.
    if (!instance || !name)
        return nullptr;
    try {
        return loadIcon(instance, name);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("LoadIconA");
        return nullptr;
    }
}

void setWindowIcon(Window xwindow, HICON icon) {
    if (!icon || icon->width <= 0 || icon->height <= 0 ||
        icon->argb.size() != static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height))
        return;
    // Format 32 properties travel as longs on the client side, whatever their width.
    std::vector<unsigned long> cardinals;
    cardinals.reserve(2 + icon->argb.size());
    cardinals.push_back(static_cast<unsigned long>(icon->width));
    cardinals.push_back(static_cast<unsigned long>(icon->height));
    cardinals.insert(cardinals.end(), icon->argb.begin(), icon->argb.end());
    XChangeProperty(x11Display(), xwindow, x11().atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(cardinals.data()),
                    static_cast<int>(cardinals.size()));
}

} // namespace layer
