// The presentation's swap control on Linux, seen at the GLX calls. This test
// program defines glXGetProcAddressARB, glXSwapBuffers and the two GLX
// extension strings itself, so the layer linked into it calls these, which
// record what is asked and hand on to libGL's; they can also hide GLX swap
// control, as a GLX without it would.
#include <gtest/gtest.h>

#include "slide_files.h"
#include "scene/transition_renderer.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/presentation_window.h"
#include "x_server.h"

#include <windows.h>

#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool hideSwapControl = false;

struct IntervalRequest {
    std::string function;
    GLXDrawable drawable; // 0 where the function takes none
    int interval;
};
std::vector<IntervalRequest> requests;

// On the pacer's counter, for each frame: its start (framePacer.lastFrameCount)
// and the ends of its drawing and of its swap. The frame loop is asked to end
// after quitAfterFrames.
struct FrameTimes {
    int64_t start, drawn, swapped;
};
std::vector<FrameTimes> frames;
size_t quitAfterFrames = 0;

int64_t counterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

template <typename F> F libGl(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__GLXextFuncPtr realProcAddress(const char* name) {
    static auto real = libGl<__GLXextFuncPtr (*)(const GLubyte*)>("glXGetProcAddressARB");
    return real(reinterpret_cast<const GLubyte*>(name));
}

// The list without its swap-control names while they are hidden. Kept for
// good: GLX's strings live as long as the connection.
const char* filtered(const char* list, std::string& keep) {
    if (!hideSwapControl || !list)
        return list;
    std::istringstream names(list);
    std::string name;
    keep.clear();
    while (names >> name)
        if (name.find("_swap_control") == std::string::npos)
            keep += (keep.empty() ? "" : " ") + name;
    return keep.c_str();
}

void recordSwapIntervalExt(Display* x, GLXDrawable drawable, int interval) {
    requests.push_back({"glXSwapIntervalEXT", drawable, interval});
    reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(realProcAddress("glXSwapIntervalEXT"))(
        x, drawable, interval);
}

int recordSwapIntervalMesa(unsigned interval) {
    requests.push_back({"glXSwapIntervalMESA", 0, static_cast<int>(interval)});
    return reinterpret_cast<int (*)(unsigned)>(realProcAddress("glXSwapIntervalMESA"))(interval);
}

int recordSwapIntervalSgi(int interval) {
    requests.push_back({"glXSwapIntervalSGI", 0, interval});
    return reinterpret_cast<int (*)(int)>(realProcAddress("glXSwapIntervalSGI"))(interval);
}

} // namespace

extern "C" __GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
    const char* n = reinterpret_cast<const char*>(name);
    if (std::strcmp(n, "glXSwapIntervalEXT") == 0)
        return reinterpret_cast<__GLXextFuncPtr>(recordSwapIntervalExt);
    if (std::strcmp(n, "glXSwapIntervalMESA") == 0)
        return reinterpret_cast<__GLXextFuncPtr>(recordSwapIntervalMesa);
    if (std::strcmp(n, "glXSwapIntervalSGI") == 0)
        return reinterpret_cast<__GLXextFuncPtr>(recordSwapIntervalSgi);
    return realProcAddress(n);
}

extern "C" const char* glXQueryExtensionsString(Display* x, int screen) {
    static auto real = libGl<const char* (*)(Display*, int)>("glXQueryExtensionsString");
    static std::string keep;
    return filtered(real(x, screen), keep);
}

extern "C" const char* glXGetClientString(Display* x, int name) {
    static auto real = libGl<const char* (*)(Display*, int)>("glXGetClientString");
    static std::string keep;
    const char* answer = real(x, name);
    return name == GLX_EXTENSIONS ? filtered(answer, keep) : answer;
}

extern "C" void glXSwapBuffers(Display* x, GLXDrawable drawable) {
    static auto real = libGl<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    // The renderer draws at the swap; finished first, the swap is presentation alone.
    glFinish();
    const int64_t drawn = counterNow();
    real(x, drawable);
    frames.push_back({framePacer.lastFrameCount, drawn, counterNow()});
    if (frames.size() == quitAfterFrames)
        PostQuitMessage(0);
}

namespace {

class SwapControl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(testing_support::processXServer().display.empty()) << "Xvfb did not start";
        requests.clear();
    }
    void TearDown() override { hideSwapControl = false; }

    // The program's own window and context, as it makes them.
    HDC open() { return openPresentationWindow(GetModuleHandleA(nullptr), Windowed); }

    static bool extensionsNameWglSwapControl() {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        return extensions && std::strstr(extensions, "WGL_EXT_swap_control");
    }
};

TEST_F(SwapControl, OfferedByGlxTheProgramAsksForIntervalOneOnItsWindow) {
    HDC deviceContext = open();
    ASSERT_NE(deviceContext, nullptr);
    EXPECT_TRUE(extensionsNameWglSwapControl());
    ASSERT_EQ(requests.size(), 1u);
    // Mesa offers all three; the layer takes the one that names the drawable.
    EXPECT_EQ(requests[0].function, "glXSwapIntervalEXT");
    EXPECT_EQ(requests[0].drawable, glXGetCurrentDrawable());
    EXPECT_EQ(requests[0].interval, 1);
}

TEST_F(SwapControl, HiddenFromGlxNothingIsAsked) {
    hideSwapControl = true;
    HDC deviceContext = open();
    ASSERT_NE(deviceContext, nullptr);
    EXPECT_FALSE(extensionsNameWglSwapControl());
    EXPECT_TRUE(requests.empty());
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Xvfb ignores the interval, so the pacing of the frame loop alone sets the
// rate, measured on the pacer's own counter: no frame starts sooner than a
// sixtieth of a second after the one before; the swap returns without waiting
// for a retrace; and each frame starts once it is due, or once the frame
// before is swapped where that took longer (a machine too busy to draw at 60).
TEST_F(SwapControl, FramesStillComeSixtyASecondWhereTheServerIgnoresTheInterval) {
    const std::string pictures = testing_support::makeTemporaryDirectory();
    const testing_support::Colour24 colours[5] = {
        {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {200, 40, 200}};
    testing_support::writeFlatSlides(pictures, colours);
    ASSERT_EQ(chdir(pictures.c_str()), 0);

    HDC deviceContext = open();
    ASSERT_NE(deviceContext, nullptr);
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].interval, 1);
    initScene(deviceContext);
    frameClockStart();
    framePacerStart();
    frames.clear();
    quitAfterFrames = 61;
    runFrameLoop(deviceContext);
    releaseScene();
    ASSERT_EQ(frames.size(), quitAfterFrames);

    const double frameInterval = framePacer.frameInterval;
    std::vector<double> intervals, swaps, waits;
    for (size_t i = 1; i < frames.size(); ++i) {
        const FrameTimes& before = frames[i - 1];
        intervals.push_back(static_cast<double>(frames[i].start - before.start));
        swaps.push_back(static_cast<double>(before.swapped - before.drawn));
        const double ready = std::max(static_cast<double>(before.start) + frameInterval,
                                      static_cast<double>(before.swapped));
        waits.push_back(static_cast<double>(frames[i].start) - ready);
    }
    EXPECT_GE(*std::min_element(intervals.begin(), intervals.end()), frameInterval);
    // Medians, in counter ticks, so that a moment's preemption of this
    // process on a shared machine does not count.
    EXPECT_LT(median(swaps), frameInterval / 4) << "the swap waits";
    EXPECT_LT(median(waits), frameInterval / 10) << "frames start late";
}

} // namespace
