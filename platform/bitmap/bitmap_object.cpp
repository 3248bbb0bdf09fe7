#include "bitmap/bitmap_object.h"

#include <stdlib.h>

namespace {

void destroyBitmapObject(void* object) {
    auto* bitmap = static_cast<HBITMAP__*>(object);
    releaseDecodedBitmap(&bitmap->image);
    free(bitmap);
}

} // namespace

HBITMAP createBitmapObject(DecodedBitmap* image) {
    auto* bitmap = static_cast<HBITMAP__*>(malloc(sizeof(HBITMAP__)));
    if (!bitmap) {
        releaseDecodedBitmap(image);
        return nullptr;
    }
    bitmap->header.destroy = destroyBitmapObject;
    bitmap->image = *image;
    *image = DecodedBitmap{};
    return bitmap;
}
