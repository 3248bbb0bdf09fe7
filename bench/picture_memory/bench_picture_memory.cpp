// Prints the memory one picture costs on its way to a texture: the peak
// resident set and the peak address space above what the process held before,
// for the load alone (LoadImageA, the header query, the program's buffer,
// GetDIBits, DeleteObject) and for the program's whole slide load with its
// mipmaps (loadSlideTexture in a GLX pbuffer context; skipped without
// DISPLAY). Each case runs in a fresh process of its own, so no case inherits
// another's heap. Prints figures only.
//
//   bench_picture_memory              all cases
//   bench_picture_memory --case load|scene FILE   one case, in this process
#include "bmp_writer.h"
#include "scene/scene_state.h"
#include "scene/slide_images.h"

#include <windows.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

// The slide loader's textures land here; the transition renderer that owns it
// in the program is not part of this benchmark.
SceneState sceneState;

namespace {

double nowSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A field of /proc/self/status in kB, or -1.
long statusKb(const char* field) {
    FILE* status = fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = strlen(field);
    while (fgets(line, sizeof line, status))
        if (strncmp(line, field, length) == 0 && line[length] == ':')
            value = strtol(line + length + 1, nullptr, 10);
    fclose(status);
    return value;
}

// Starts the resident high-water mark again from what is resident now.
void resetResidentPeak() {
    const int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return;
    if (write(fd, "5", 1) != 1)
        perror("clear_refs");
    close(fd);
}

// The program's sequence without the texture, as the scene runs it.
bool loadAlone(const char* path) {
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap)
        return false;
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info;
    memset(&info, 0, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    GetDIBits(nullptr, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    const size_t bytes =
        static_cast<size_t>(info.header.biWidth) * static_cast<size_t>(info.header.biHeight) * 4;
    auto* pixels = static_cast<uint8_t*>(malloc(bytes));
    bool loaded = false;
    if (pixels) {
        info.header.biBitCount = 32;
        loaded =
            GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(info.header.biHeight), pixels,
                      reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == info.header.biHeight;
    }
    DeleteObject(bitmap);
    free(pixels);
    return loaded;
}

// A pbuffer context: nothing is shown, any X server with GLX will do.
bool makeGlCurrent() {
    Display* display = getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!display)
        return false;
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
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (!configs || count == 0)
        return false;
    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    const GLXPbuffer pbuffer = glXCreatePbuffer(display, configs[0], pbufferAttributes);
    const GLXContext context =
        glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(configs);
    return pbuffer && context && glXMakeContextCurrent(display, pbuffer, pbuffer, context);
}

// One case in this process: prints "ok|failed seconds residentKb addressKb".
int runCase(const std::string& what, const char* path) {
    const bool scene = what == "scene";
    if (scene && !makeGlCurrent()) {
        printf("nogl\n");
        return 0;
    }
    const long sizeBefore = statusKb("VmSize");
    resetResidentPeak();
    const long residentBefore = statusKb("VmRSS");
    const double start = nowSeconds();
    const bool loaded = scene ? loadSlideTexture(nullptr, path, 0) == 1 : loadAlone(path);
    if (scene)
        glFinish();
    const double seconds = nowSeconds() - start;
    printf("%s %.2f %ld %ld\n", loaded ? "ok" : "failed", seconds,
           statusKb("VmHWM") - residentBefore, statusKb("VmPeak") - sizeBefore);
    return 0;
}

// Runs one case in a child process and returns the line it printed.
std::string runChild(const std::string& self, const std::string& what, const std::string& path) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "";
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(self.c_str(), self.c_str(), "--case", what.c_str(), path.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string out;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "crashed";
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

void printFigure(const char* picture, const char* what, const std::string& line) {
    char state[16] = {};
    double seconds = 0;
    long resident = 0, address = 0;
    if (sscanf(line.c_str(), "%15s %lf %ld %ld", state, &seconds, &resident, &address) != 4) {
        printf("  %-38s %-16s %s\n", picture, what, line.c_str());
        return;
    }
    printf("  %-38s %-16s %-6s %8.2f s  peak resident %8.1f MiB  peak address space %8.1f MiB\n",
           picture, what, state, seconds, static_cast<double>(resident) / 1024.0,
           static_cast<double>(address) / 1024.0);
}

// 800 x 600, 24 bits, some structure in it.
std::vector<uint8_t> ordinaryPicture() {
    constexpr int width = 800, height = 600;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>((x * 255 / width) << 16 | (y * 255 / height) << 8 | (x ^ y));
    return bmp_writer::rgb24File(width, height, pixels);
}

// 64 bytes: RLE8 declaring 16384 x 16384, two palette entries, end of bitmap.
std::vector<uint8_t> tinyHugePicture() {
    bmp_writer::BmpLayout layout;
    layout.header.width = 16384;
    layout.header.height = 16384;
    layout.header.bitCount = 8;
    layout.header.compression = BI_RLE8;
    layout.header.colorsUsed = 2;
    layout.palette = {0xffffff, 0x000000};
    layout.pixels = {0, 1};
    return bmp_writer::bmpFile(layout);
}

// 16384 x 16384 RLE8 in runs of 255 pixels over four palette colours, every
// pixel painted: about 2 MB that decode to 1 GiB of written pixels.
std::vector<uint8_t> paintedHugePicture() {
    constexpr int side = 16384;
    bmp_writer::BmpLayout layout;
    layout.header.width = side;
    layout.header.height = side;
    layout.header.bitCount = 8;
    layout.header.compression = BI_RLE8;
    layout.header.colorsUsed = 4;
    layout.palette = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
    for (int y = 0; y < side; ++y) {
        for (int x = 0, run = 0; x < side; x += 255, ++run) {
            layout.pixels.push_back(static_cast<uint8_t>(side - x < 255 ? side - x : 255));
            layout.pixels.push_back(static_cast<uint8_t>((run + y) % 4));
        }
        layout.pixels.insert(layout.pixels.end(), {0, 0}); // end of line
    }
    layout.pixels.insert(layout.pixels.end(), {0, 1}); // end of bitmap
    return bmp_writer::bmpFile(layout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--case") == 0)
        return runCase(argv[2], argv[3]);
    if (argc != 1) {
        fprintf(stderr, "usage: %s [--case load|scene FILE]\n", argv[0]);
        return 2;
    }
    char self[PATH_MAX];
    const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength <= 0)
        return 1;
    self[selfLength] = '\0';
    // In $TMPDIR where it is set: bench/run-benchmarks.sh gives a directory of its own.
    const char* temporary = getenv("TMPDIR");
    std::string pattern =
        std::string(temporary && *temporary ? temporary : "/tmp") + "/bench-picture-memory-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        return 1;
    }
    const std::string dir = pattern;
    struct Picture {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Picture pictures[] = {
        {"800 x 600, 24 bits", ordinaryPicture()},
        {"16384 x 16384, RLE8", tinyHugePicture()},
        {"16384 x 16384, RLE8, painted", paintedHugePicture()},
    };
    printf("Memory one picture costs, above what the process held before (each case in a "
           "process of its own)\n");
    for (const Picture& picture : pictures) {
        const std::string path = dir + "/picture.bmp";
        if (!bmp_writer::writeFile(path, picture.bytes)) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        const std::string name =
            std::string(picture.name) + " (" + std::to_string(picture.bytes.size()) + " B)";
        printFigure(name.c_str(), "load", runChild(self, "load", path));
        const std::string scene = runChild(self, "scene", path);
        if (scene == "nogl")
            printf("  %-38s %-16s skipped: no GLX display\n", name.c_str(), "load + mipmaps");
        else
            printFigure(name.c_str(), "load + mipmaps", scene);
        unlink(path.c_str());
    }
    rmdir(dir.c_str());
    return 0;
}
