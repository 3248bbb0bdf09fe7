// Times loading five 800 x 600 and five 1920 x 1080 24-bit BMPs the way the
// program does: the bytes alone (the floor), the decoder alone on bytes in
// memory, LoadImageA + GetDIBits, and gluBuild2DMipmaps in a GLX context
// (skipped without DISPLAY). Prints figures only.
#include "bitmap/bmp_decoder.h"
#include "bmp_writer.h"

#include <windows.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// makePicture gets the seeds 0 to 4 from this count, and printRow divides by it to get the time
// for one picture. The word "five" in the printed texts is literal and doesn't follow it.
constexpr int picturesPerSet = 5;
// An odd count gives the median a true middle element: with 5 rounds it is sorted[2], the third
// smallest.
constexpr int rounds = 5;

// The monotonic clock doesn't jump when the system time is set, so differences are reliable. A
// single value means nothing by itself.
double nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A bottom-up 24-bit BI_RGB picture with some structure in it, so nothing
// about it is uniform.
std::vector<uint8_t> makePicture(int width, int height, int seed) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    // Both sizes used here need no padding (2400 and 5760 bytes).
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    bmp_writer::BmpLayout layout;
    layout.header.width = width;
    layout.header.height = height;
    layout.header.bitCount = 24;
    layout.pixels.assign(stride * static_cast<size_t>(height), 0);
    // Each seed starts the sequence at a different value. The unsigned arithmetic wraps, so the
    // same seed yields the same picture on each run.
    uint32_t noise = 0x9e3779b9u * static_cast<uint32_t>(seed + 1);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = layout.pixels.data() + stride * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // Bytes go in the BMP order blue, green, red. Blue climbs from 0 to 254 across the
            // row: at width 800, x = 799 gives 203745 / 800 = 254.
            row[x * 3] = static_cast<uint8_t>((x * 255) / width);
            row[x * 3 + 1] = static_cast<uint8_t>((y * 255) / height);
            // The shift keeps the top four bits of the noise, 0 to 15, so it disturbs only the low
            // half of the red byte and the x ^ y pattern remains visible.
            row[x * 3 + 2] = static_cast<uint8_t>(((x ^ y) + seed * 40) ^ (noise >> 28));
        }
    }
    return bmp_writer::bmpFile(layout);
}

// Fills the caller's buffer without growing it, so the buffer must already be as large as the
// biggest file. The result is 0 both for a file that can't be opened and for an empty one.
size_t readBytes(const std::string& path, std::vector<uint8_t>* buffer) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    size_t got = 0;
    ssize_t n = 0;
    // Once the buffer is full the requested count is 0, read returns 0, and the loop ends just as
    // it does at the end of the file.
    while ((n = read(fd, buffer->data() + got, buffer->size() - got)) > 0)
        got += static_cast<size_t>(n);
    close(fd);
    return got;
}

// One object is reused for all pictures of a size, so after the first load the resize finds enough
// capacity and doesn't allocate again.
struct Loaded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The program's sequence: load, header query, 32-bit pixel query, delete.
bool loadLikeTheProgram(const std::string& path, Loaded* out) {
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap)
        return false;
    // A 32-bit BI_BITFIELDS query writes three masks directly behind the 40-byte header. Without
    // this room they would overwrite whatever follows on the stack.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info;
    // With biBitCount at 0 and no pixel pointer, the first GetDIBits call is a header query and
    // copies no pixels.
    memset(&info, 0, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    GetDIBits(nullptr, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    out->width = info.header.biWidth;
    out->height = info.header.biHeight;
    out->pixels.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 4);
    // Fixes the output at four bytes per pixel, which needs no row padding, so width * height * 4
    // is the exact buffer size. The positive height from the query asks for bottom-up rows.
    info.header.biBitCount = 32;
    const int lines =
        GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(out->height), out->pixels.data(),
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    return lines == out->height;
}

// The members start out null so that closeGl can tell how far openGl got and release just that
// much.
struct GlContext {
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
};

// A pbuffer context: nothing is shown, any X server with GLX will do.
bool openGl(GlContext* gl, std::string* why) {
    // On failure openGl returns at once and leaves what it has opened in *gl. The caller must run
    // closeGl whatever the result.
    if (!getenv("DISPLAY")) {
        *why = "DISPLAY is not set";
        return false;
    }
    gl->display = XOpenDisplay(nullptr);
    if (!gl->display) {
        *why = "cannot open the display";
        return false;
    }
    const int attributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_PBUFFER_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_ALPHA_SIZE,
                              8,
                              None};
    int count = 0;
    GLXFBConfig* configs =
        glXChooseFBConfig(gl->display, DefaultScreen(gl->display), attributes, &count);
    if (!configs || count == 0) {
        *why = "no pbuffer framebuffer config";
        return false;
    }
    // The surface can be tiny because nothing is drawn to it; the context only needs a drawable to
    // become current.
    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    gl->pbuffer = glXCreatePbuffer(gl->display, configs[0], pbufferAttributes);
    gl->context = glXCreateNewContext(gl->display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    // This frees the array after its last use and before the results are checked, so the failure
    // path needs no second XFree.
    XFree(configs);
    if (!gl->pbuffer || !gl->context ||
        !glXMakeContextCurrent(gl->display, gl->pbuffer, gl->pbuffer, gl->context)) {
        *why = "cannot make a GLX context current";
        return false;
    }
    return true;
}

// The context is released first, because GLX puts off destroying one that is still current. The
// display closes last, since the other calls need it.
void closeGl(GlContext* gl) {
    if (!gl->display)
        return;
    glXMakeContextCurrent(gl->display, None, None, nullptr);
    if (gl->context)
        glXDestroyContext(gl->display, gl->context);
    if (gl->pbuffer)
        glXDestroyPbuffer(gl->display, gl->pbuffer);
    XCloseDisplay(gl->display);
}

double buildMipmaps(const Loaded& picture) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows of 4-byte pixels are multiples of 4 at any width, so this alignment adds no padding and
    // matches the buffer from loadLikeTheProgram.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const double start = nowMs();
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, picture.width, picture.height, GL_BGRA_EXT,
                      GL_UNSIGNED_BYTE, picture.pixels.data());
    // GL may queue work and return early. Waiting for it here makes the elapsed time cover the
    // upload itself.
    glFinish();
    const double elapsed = nowMs() - start;
    glDeleteTextures(1, &texture);
    return elapsed;
}

// Both methods need at least one total. Sorting a copy keeps totals in the order of the rounds.
struct Figure {
    std::vector<double> totals; // one per round, for the whole set of five
    double median() const {
        std::vector<double> sorted = totals;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double best() const { return *std::min_element(totals.begin(), totals.end()); }
};

void printRow(const char* what, const Figure& figure) {
    printf("    %-34s %8.1f ms for five  (%6.1f ms each; best round %.1f ms)\n", what,
           figure.median(), figure.median() / picturesPerSet, figure.best());
}

} // namespace

int main() {
    // In $TMPDIR where it is set: bench/run-benchmarks.sh gives a directory of its own.
    const char* temporary = getenv("TMPDIR");
    std::string pattern =
        std::string(temporary && *temporary ? temporary : "/tmp") + "/bench-bitmap-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        return 1;
    }
    const std::string dir = pattern;

    GlContext gl;
    std::string glWhy;
    const bool haveGl = openGl(&gl, &glWhy);

    struct Set {
        int width, height;
    };
    const Set sets[] = {{800, 600}, {1920, 1080}};
    printf("Loading five 24-bit BMPs per size, median of %d rounds (files in the page cache)\n",
           rounds);
    for (const Set& set : sets) {
        std::vector<std::string> paths;
        size_t largest = 0;
        for (int i = 0; i < picturesPerSet; ++i) {
            const std::vector<uint8_t> bytes = makePicture(set.width, set.height, i);
            const std::string path =
                dir + "/" + std::to_string(set.width) + "x" + std::to_string(i) + ".bmp";
            if (!bmp_writer::writeFile(path, bytes)) {
                fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            largest = std::max(largest, bytes.size());
            paths.push_back(path);
        }
        Figure reading, decoder, decoding, mipmaps;
        std::vector<uint8_t> buffer(largest);
        Loaded picture;
        for (int round = 0; round < rounds; ++round) {
            double readMs = 0, decodeMs = 0, mipmapMs = 0;
            for (const std::string& path : paths) {
                double start = nowMs();
                if (readBytes(path, &buffer) == 0)
                    return 1;
                readMs += nowMs() - start;
                start = nowMs();
                if (!loadLikeTheProgram(path, &picture)) {
                    fprintf(stderr, "cannot load %s\n", path.c_str());
                    return 1;
                }
                decodeMs += nowMs() - start;
                if (haveGl)
                    mipmapMs += buildMipmaps(picture);
            }
            reading.totals.push_back(readMs);
            decoding.totals.push_back(decodeMs);
            mipmaps.totals.push_back(mipmapMs);
        }
        // The decoder alone, on bytes already in memory, in rounds of its own
        // so that the program's figures above stay comparable with earlier runs.
        for (int round = 0; round < rounds; ++round) {
            double decoderMs = 0;
            for (const std::string& path : paths) {
                const size_t size = readBytes(path, &buffer);
                const double start = nowMs();
                DecodedBitmap image;
                if (size == 0 || !decodeBmp(buffer.data(), size, &image)) {
                    fprintf(stderr, "cannot decode %s\n", path.c_str());
                    return 1;
                }
                decoderMs += nowMs() - start;
                releaseDecodedBitmap(&image);
            }
            decoder.totals.push_back(decoderMs);
        }
        printf("  %d x %d (%zu bytes a file):\n", set.width, set.height, largest);
        printRow("read bytes (floor)", reading);
        printRow("decode (LoadImageA + GetDIBits)", decoding);
        if (haveGl)
            printRow("gluBuild2DMipmaps", mipmaps);
        printRow("decodeBmp alone, bytes in memory", decoder);
        for (const std::string& path : paths)
            unlink(path.c_str());
    }
    if (haveGl)
        printf("GL: %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
               reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    else
        printf("gluBuild2DMipmaps figures skipped: %s\n", glWhy.c_str());
    closeGl(&gl);
    rmdir(dir.c_str());
    return 0;
}
