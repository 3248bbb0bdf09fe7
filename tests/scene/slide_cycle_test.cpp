// The real presentation on a private X server with five flat-colour pictures:
// the slides come round in order every ten seconds, and within each slide the
// share of the window showing the next picture grows with the rose.
#include <gtest/gtest.h>

#include "slide_files.h"
#include "child_process.h"
#include "resources/window_names.h"
#include "x11_probe.h"
#include "x_server.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const Colour24 colours[5] = {
    {220, 30, 30}, {30, 220, 30}, {30, 30, 220}, {220, 220, 30}, {30, 220, 220}};

// Which slide colour a pixel is, or -1.
int slideOf(Rgb p) {
    for (int i = 0; i < 5; ++i)
        if (colourNear(p, {colours[i].r, colours[i].g, colours[i].b}, 12))
            return i;
    return -1;
}

struct Sample {
    double seconds;   // the middle of the screen grab
    double grabTime;  // how long the grab took: under load, long
    int corner;       // the slide at the window's corners: the current one
    double shares[5]; // share of the window showing each slide
};

TEST(SlideCycle, SlidesComeRoundInOrderAndTheRoseOpensOntoTheNext) {
    XServer server = startXvfb(1024, 768);
    ASSERT_FALSE(server.display.empty());
    Display* x = openDisplay(server.display);
    std::string directory = makeTemporaryDirectory();
    writeFlatSlides(directory, colours);
    SpawnOptions options;
    options.workingDirectory = directory;
    options.environment = {"DISPLAY=" + server.display, "RUNNER_MODE=windowed"};
    ChildProcess program = spawnProcess({RUNNER_PATH}, options);
    auto window = findWindow(x, PRESENTATION_CAPTION, 20s);
    ASSERT_TRUE(window.has_value());
    const ScreenRect client = windowRectOnScreen(x, *window);

    std::vector<Sample> samples;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 56s) {
        const auto grabStart = std::chrono::steady_clock::now();
        Image image = grabScreen(x, client);
        const auto grabEnd = std::chrono::steady_clock::now();
        Sample sample = {};
        sample.grabTime = std::chrono::duration<double>(grabEnd - grabStart).count();
        sample.seconds =
            std::chrono::duration<double>(grabStart - start).count() + sample.grabTime / 2;
        sample.corner = slideOf(image.at(1, 1));
        int counted = 0;
        for (int py = 0; py < image.height; py += 6)
            for (int px = 0; px < image.width; px += 6) {
                const int slide = slideOf(image.at(px, py));
                if (slide >= 0)
                    sample.shares[slide] += 1;
                ++counted;
            }
        for (double& share : sample.shares)
            share /= counted;
        samples.push_back(sample);
        struct timespec pause = {0, 250 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    pressKey(server.display, *window, "Escape");
    auto code = waitForExit(program, 20s);
    stopProcess(program);
    XCloseDisplay(x);
    stopXServer(server);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);

    // The samples are the evidence of a failure (a timing one above all), so
    // they are printed with it, however the checks below end.
    struct PrintSamplesOnFailure {
        const std::vector<Sample>& samples;
        ~PrintSamplesOnFailure() {
            if (!::testing::Test::HasFailure() && !std::getenv("SLIDE_CYCLE_DUMP"))
                return;
            for (const Sample& s : samples)
                std::printf("%6.2f (grab %.2f) corner %d  %.3f %.3f %.3f %.3f %.3f\n", s.seconds,
                            s.grabTime, s.corner, s.shares[0], s.shares[1], s.shares[2],
                            s.shares[3], s.shares[4]);
        }
    } printSamplesOnFailure{samples};
    // A new rose opens onto the next slide as each slide begins: the next
    // slide's colour appears in the middle. The colours must appear in slide
    // order, about ten seconds apart.
    std::vector<int> order;
    std::vector<double> began;
    // Whether a change's time is known as closely as the sampling means it to
    // be: the sample before it was taken a moment earlier and quickly. On a
    // loaded machine some are not, and only those are left out of the timing.
    std::vector<bool> timed;
    // A colour that was gone for a while and shows again; brief flickers at the
    // last uncovered pixels do not count. Gone means seen absent: on a loaded
    // machine two samples can lie more than two seconds apart, and a colour
    // present in both has not begun again.
    double lastPresent[5] = {-100, -100, -100, -100, -100};
    bool seenAbsent[5] = {};
    bool first = true;
    double previousSample = -100;
    for (const Sample& s : samples) {
        const bool precise = s.seconds - previousSample < 0.6 && s.grabTime < 0.3;
        previousSample = s.seconds;
        bool any = false;
        for (int c = 0; c < 5; ++c)
            any = any || s.shares[c] > 0;
        if (!any)
            continue;
        for (int c = 0; c < 5; ++c) {
            if (s.shares[c] <= 0) {
                seenAbsent[c] = true;
                continue;
            }
            if (!first && seenAbsent[c] && s.seconds - lastPresent[c] > 2.0) {
                order.push_back(c);
                began.push_back(s.seconds);
                timed.push_back(precise);
            }
            lastPresent[c] = s.seconds;
            seenAbsent[c] = false;
        }
        first = false;
    }
    ASSERT_GE(order.size(), 5u) << "fewer slide changes than expected in 56 s";
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(order[i], (order[i - 1] + 1) % 5) << "change " << i;
    int timedChanges = 0;
    for (size_t i = 0; i < began.size(); ++i)
        timedChanges += timed[i] ? 1 : 0;
    ASSERT_GE(timedChanges, 4) << "too few slide changes sampled closely enough to time";
    for (size_t i = 1; i < began.size(); ++i) {
        if (timed[i] && timed[i - 1]) {
            EXPECT_NEAR(began[i] - began[i - 1], 10.0, 1.5) << "change " << i;
        }
    }

    // Within a slide the next picture's share grows from almost nothing,
    // within what a rose of 0.6 to 1.4 units (times the slide's seconds)
    // covers, until it reaches the window's edges.
    const double pixelsPerUnit = 300.0 / std::tan(22.5 * M_PI / 180.0) / 10.0;
    for (size_t i = 0; i < began.size(); ++i) {
        if (!timed[i])
            continue;
        const int next = order[i];
        double previous = -1;
        for (const Sample& s : samples) {
            const double t = s.seconds - began[i];
            if (t < 0 || t > 2.8 || s.grabTime >= 0.3)
                continue;
            const double share = s.shares[next];
            const double lowest = M_PI * std::pow(0.6 * t * pixelsPerUnit, 2) / (800 * 600);
            const double highest =
                M_PI * std::pow(1.4 * (t + 0.5) * pixelsPerUnit, 2) / (800 * 600);
            EXPECT_GE(share, 0.8 * lowest) << "slide " << next << " beneath, at " << t << " s";
            EXPECT_LE(share, 1.2 * highest + 0.01)
                << "slide " << next << " beneath, at " << t << " s";
            EXPECT_GE(share, previous - 0.01) << "slide " << next << " beneath, at " << t << " s";
            previous = share;
        }
        EXPECT_GT(previous, 0.05) << "the rose did not open onto slide " << next;
    }
}

} // namespace
