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
    if (!extensionListNames(list, name))
        joined += std::string(" ") + name;
    return joined;
}

} // namespace layer
