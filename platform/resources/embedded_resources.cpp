/*
 * Hands out the linked resource bytes and their size, after testing both weak symbols for a null
 * address.
 */
#include "resources/embedded_resources.h"

bool embeddedResourceFile(const uint8_t** data, size_t* size) {
    if (!introResourceFile || !&introResourceFileSize)
        return false;
    *data = introResourceFile;
    *size = introResourceFileSize;
    return true;
}
