// Writes the X screen (or a part of it) to a PNG file:
//   screenshot OUTPUT.png [X Y WIDTH HEIGHT]
// libpng does the encoding; the pixels come straight from the server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    // argc counts the program name, so 6 means a complete rectangle; a partial one is refused.
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [X Y WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        std::fprintf(stderr, "screenshot: cannot open the X display\n");
        return 1;
    }
    XWindowAttributes root;
    XGetWindowAttributes(x, DefaultRootWindow(x), &root);
    int left = 0, top = 0, width = root.width, height = root.height;
    if (argc == 6) {
        left = std::atoi(argv[2]);
        top = std::atoi(argv[3]);
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
    }
    // The rectangle must lie within the screen, or the server answers BadMatch, which Xlib's
    // default handler reports by ending the program.
    XImage* image = XGetImage(x, DefaultRootWindow(x), left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "screenshot: cannot read the screen\n");
        return 1;
    }
    // Rows are packed with no padding; widening to size_t first keeps the product out of int range
    // limits.
    std::vector<png_byte> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            unsigned long p = XGetPixel(image, px, py);
            // With width 100, pixel (2,1) starts at byte (100 + 2) * 3 = 306.
            png_byte* out = &rgb[(static_cast<size_t>(py) * static_cast<size_t>(width) +
                                  static_cast<size_t>(px)) *
                                 3];
            // Relies on red, green and blue sitting in bits 16-23, 8-15 and 0-7: 0x336699 becomes
            // 0x33, 0x66, 0x99.
            out[0] = static_cast<png_byte>((p >> 16) & 0xff);
            out[1] = static_cast<png_byte>((p >> 8) & 0xff);
            out[2] = static_cast<png_byte>(p & 0xff);
        }
    // The pixels are already copied into rgb, so the X side can be released before encoding.
    XDestroyImage(image);
    XCloseDisplay(x);

    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB;
    // The second 0 is the row stride, which tells libpng to assume tightly packed rows, as rgb
    // has.
    if (!png_image_write_to_file(&png, argv[1], 0, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "screenshot: cannot write %s: %s\n", argv[1], png.message);
        return 1;
    }
    return 0;
}
