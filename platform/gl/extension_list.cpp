#include "gl/extension_list.h"

#include <cstring>

namespace layer {

bool extensionListNames(const char* list, const char* name) {
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

std::string extensionListWith(const char* list, const char* name) {
    std::string joined = list ? list : "";
    if (extensionListNames(list, name))
        return joined;
    // One space between names, whether or not the driver ended its list with one.
    if (!joined.empty() && joined.back() != ' ')
        joined += ' ';
    return joined + name;
}

} // namespace layer
