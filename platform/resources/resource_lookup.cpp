#include "resources/resource_lookup.h"

#include "resources/embedded_resources.h"
#include "resources/res_file.h"

bool findResource(HINSTANCE, LPCSTR type, LPCSTR name, const uint8_t** data, size_t* size) {
    const uint8_t* res;
    size_t resSize;
    return embeddedResourceFile(&res, &resSize) &&
           findResourceInRes(res, resSize, type, name, data, size);
}
