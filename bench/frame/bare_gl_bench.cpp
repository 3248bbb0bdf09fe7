// The same frame pattern straight on GLX, with no layer in between: a 512 x 512
// capture of the current slide with the rose cut in, the copy into a texture,
// the next slide and the capture as two 800 x 600 quads; paced by polling the
// clock to 60 frames a second, with swap interval 1 asked for as the program
// asks for it. Prints the figures with and without the rose.
//   bare_gl_bench [SECONDS_PER_VARIANT]
#include "frame_statistics.h"
#include "swap_interval.h"

#include <GL/glu.h>
#include <GL/glx.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// openWindow sets the display and the window, and the functions below use them without checking.
// It must succeed before any texture is made.
Display* x = nullptr;
Window window = 0;
// frame draws slides[0] into the capture and slides[1] as the background behind it.
GLuint slides[2] = {0, 0};
GLuint capture = 0;

// The program asks for 32 depth bits; BARE_DEPTH changes it, to compare.
int depthBits() {
    // Text that isn't a number becomes 0, which asks for no minimum depth.
    const char* bits = std::getenv("BARE_DEPTH");
    return bits ? std::atoi(bits) : 32;
}

bool glxNames(const char* extension) {
    const char* server = glXQueryExtensionsString(x, DefaultScreen(x));
    const char* client = glXGetClientString(x, GLX_EXTENSIONS);
    return (server && std::strstr(server, extension)) || (client && std::strstr(client, extension));
}

// The layer's wglSwapIntervalEXT in short: the EXT control where GLX has it,
// else MESA's.
void askForSwapInterval(int interval) {
    if (glxNames("GLX_EXT_swap_control")) {
        auto set = reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        // A null entry point falls through to the MESA control instead of giving up.
        if (set) {
            set(x, window, interval);
            return;
        }
    }
    // This control takes no drawable and acts on the current context, so openWindow makes the
    // context current before asking.
    if (glxNames("GLX_MESA_swap_control")) {
        auto set = reinterpret_cast<int (*)(unsigned)>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (set)
            set(static_cast<unsigned>(interval));
    }
}

bool openWindow() {
    x = XOpenDisplay(nullptr);
    if (!x)
        return false;
    // The alpha bits are essential: the rose and the key cells write alpha 0 to the framebuffer,
    // and the copy into the capture has to read it back.
    int attributes[] = {GLX_X_RENDERABLE,
                        True,
                        GLX_DRAWABLE_TYPE,
                        GLX_WINDOW_BIT,
                        GLX_RENDER_TYPE,
                        GLX_RGBA_BIT,
                        GLX_DOUBLEBUFFER,
                        True,
                        GLX_RED_SIZE,
                        8,
                        GLX_GREEN_SIZE,
                        8,
                        GLX_BLUE_SIZE,
                        8,
                        GLX_ALPHA_SIZE,
                        8,
                        GLX_DEPTH_SIZE,
                        depthBits(),
                        None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(x, DefaultScreen(x), attributes, &count);
    if (!configs || count == 0)
        return false;
    XVisualInfo* visual = glXGetVisualFromFBConfig(x, configs[0]);
    XSetWindowAttributes wa = {};
    // The chosen visual may differ from the root window's. The window then needs a colormap made
    // for that visual, or X refuses to create it.
    wa.colormap = XCreateColormap(x, DefaultRootWindow(x), visual->visual, AllocNone);
    window = XCreateWindow(x, DefaultRootWindow(x), 0, 0, 800, 600, 0, visual->depth, InputOutput,
                           visual->visual, CWColormap, &wa);
    XMapWindow(x, window);
    GLXContext context = glXCreateNewContext(x, configs[0], GLX_RGBA_TYPE, nullptr, True);
    glXMakeCurrent(x, window, context);
    askForSwapInterval(1);
    XFree(visual);
    XFree(configs);
    return true;
}

GLuint makeSlide(unsigned seed) {
    const int w = 800, h = 600;
    std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        // Cells of 50 x 50 pixels become transparent black when column + row + seed divides by 3.
        // With seed 3 the first cell is one (3 % 3 = 0); with seed 5 it is the second (6 % 3 = 0),
        // so the two slides differ.
        const bool key = ((i % w) / 50 + (i / w) / 50 + static_cast<int>(seed)) % 3 == 0;
        pixels[static_cast<size_t>(i) * 4 + 0] = key ? 0 : static_cast<unsigned char>(i * seed);
        pixels[static_cast<size_t>(i) * 4 + 1] = key ? 0 : static_cast<unsigned char>(i >> 3);
        pixels[static_cast<size_t>(i) * 4 + 2] = key ? 0 : 200;
        pixels[static_cast<size_t>(i) * 4 + 3] = key ? 0 : 255;
    }
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    return texture;
}

// White leaves the texture's colours unchanged. It must be set each time, because rose leaves the
// current colour at zero, which would make the quad black and transparent.
void quad() {
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 600);
    glTexCoord2f(0, 1);
    glVertex2f(0, 0);
    glTexCoord2f(1, 1);
    glVertex2f(800, 0);
    glTexCoord2f(1, 0);
    glVertex2f(800, 600);
    glEnd();
}

// The coordinates stay 800 x 600 whatever the viewport, so the same quad also fills the 512 x 512
// capture. The model-view matrix is not touched and must be the identity.
void flat(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 800, 600, 0);
}

// Needs blending off, so that the zero colour replaces the slide's pixels, alpha included, and
// leaves a hole in the capture. From about s = 9.87 the smallest radius, 0.7 * s, reaches past the
// corners and the whole slide is cut away.
void rose(float s) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 800.0 / 600.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, 0);
    glTranslatef(0, 0, -10);
    glScalef(s, s, s);
    glRotatef(30 * s, 0, 0, 1);
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 1080; ++i) {
        // p / 180 is i degrees in radians, so 1080 steps make three turns. With 7.3 waves a turn
        // the outline doesn't close after one, and the turns overlap at different phases.
        const double p = i * 3.1415927;
        const float r = 1.0f + 0.3f * static_cast<float>(std::sin(7.3 * p / 180));
        glVertex2f(0, 0);
        glVertex2f(r * static_cast<float>(std::cos(p / 180)),
                   r * static_cast<float>(std::sin(p / 180)));
    }
    glEnd();
    glLoadIdentity(); // the model-view again, as the program leaves it
    glEnable(GL_TEXTURE_2D);
}

void frame(float t, bool withRose) {
    flat(512, 512);
    glEnable(GL_TEXTURE_2D);
    // The previous frame left blending on. Off, the slide's alpha reaches the framebuffer as it
    // is, and the quad overwrites everything in the viewport without a clear.
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, slides[0]);
    quad();
    if (withRose)
        rose(t);
    // The copy goes to the bound texture, so without this bind it would overwrite slides[0].
    glBindTexture(GL_TEXTURE_2D, capture);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 512, 512, 0);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    flat(800, 600);
    glBindTexture(GL_TEXTURE_2D, slides[1]);
    quad();
    glBindTexture(GL_TEXTURE_2D, capture);
    // Where the capture's alpha is 0 the next slide shows through; where it is 255 the capture
    // covers it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    quad();
}

void run(double seconds, bool withRose) {
    FrameStatistics statistics;
    const double start = wallSeconds();
    double last = 0;
    while (wallSeconds() < start + seconds) {
        const double now = wallSeconds();
        // The first frame starts at once. Later ones count from the actual start of the one
        // before, so a late frame delays those after it and is not made up.
        if (last != 0 && now < last + 1.0 / 60.0)
            continue; // poll, as the program does
        last = wallSeconds();
        statistics.frameStart.push_back(last);
        // Taken after the wait, so the CPU time burnt by polling stays out of the figure.
        const double cpu = processCpuSeconds();
        // The rose's size restarts every ten seconds: 12.5 s into the run gives 2.5.
        frame(static_cast<float>(std::fmod(last - start, 10.0)), withRose);
        glXSwapBuffers(x, window);
        statistics.drawCpu.push_back(processCpuSeconds() - cpu);
        // Events are read and dropped so that the queue can't grow during the run.
        while (XPending(x)) {
            XEvent event;
            XNextEvent(x, &event);
        }
    }
    statistics.print(withRose ? "bare GLX (rose drawn)" : "bare GLX (no rose)",
                     currentSwapInterval());
}

} // namespace

int main(int argc, char** argv) {
    // An argument that isn't a number gives 0 seconds; run then draws nothing and the statistics
    // report too few frames.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 12.0;
    if (!openWindow()) {
        std::fprintf(stderr, "bare_gl_bench: no X display or no GLX config with alpha\n");
        return 1;
    }
    slides[0] = makeSlide(3);
    slides[1] = makeSlide(5);
    glGenTextures(1, &capture);
    glBindTexture(GL_TEXTURE_2D, capture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The copy fills level 0 only. The default minifying filter expects mipmaps, and without them
    // the capture would not be textured at all.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    run(seconds, false);
    run(seconds, true);
    return 0;
}
