/*
 * Decodes a PNG through libpng into tightly packed four-byte pixels, and turns a failed open,
 * setup or decode into false plus a message in *why, which must not be null.
 */
#include "png_reference.h"

#include <png.h>
#include <stdio.h>

bool readPng(const std::string& path, RgbaImage* image, std::string* why) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *why = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        *why = "libpng setup failed";
        return false;
    }
    std::vector<png_bytep> rows;
    // libpng reports errors by a longjmp back to here, so a damaged file ends in this branch. rows
    // is declared above it so that the jump does not skip its destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        *why = "libpng could not read " + path;
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // Plain sample values: no gamma or colour-space handling, 8 bits, RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds opaque alpha only where the file has none; transparency expanded above is kept.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    image->width = png_get_image_width(png, info);
    image->height = png_get_image_height(png, info);
    image->rgba.assign(static_cast<size_t>(image->width) * image->height * 4, 0);
    // Rows follow each other without padding: at width 64, row 2 starts at byte 512.
    rows.resize(image->height);
    for (uint32_t y = 0; y < image->height; ++y)
        rows[y] = image->rgba.data() + static_cast<size_t>(y) * image->width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return true;
}
