// The real presentation on a private X server with five flat-colour pictures:
// the slides come round in order every ten seconds, and within each slide the
// share of the window showing the next picture grows with the rose.
#include <gtest/gtest.h>

#include "slide_files.h"
#include "child_process.h"
#include "resources/window_names.h"
#include "x11_probe.h"
#include "x_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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
    bool inMiddle[5]; // whether the slide shows near the window's centre
};

// Where a new rose first shows: it grows from the centre. The last pixels of
// the slide on top, at the corners, can show again for seconds as the rose's
// petals turn past them, so a slide showing again there is no new rose.
constexpr int middleRadius = 80;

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
                if (slide < 0) {
                    ++counted;
                    continue;
                }
                sample.shares[slide] += 1;
                const int dx = px - image.width / 2;
                const int dy = py - image.height / 2;
                if (dx * dx + dy * dy <= middleRadius * middleRadius)
                    sample.inMiddle[slide] = true;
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
                std::printf("%6.2f (grab %.2f) corner %d  %.3f %.3f %.3f %.3f %.3f  middle "
                            "%d%d%d%d%d\n",
                            s.seconds, s.grabTime, s.corner, s.shares[0], s.shares[1], s.shares[2],
                            s.shares[3], s.shares[4], s.inMiddle[0], s.inMiddle[1], s.inMiddle[2],
                            s.inMiddle[3], s.inMiddle[4]);
        }
    } printSamplesOnFailure{samples};
    // A new rose opens onto the next slide as each slide begins: the next
    // slide's colour appears in the middle. The colours must appear in slide
    // order.
    std::vector<int> order;
    std::vector<double> firstSeen;
    std::vector<double> lastUnseen; // the grab before: the change began after it
    // A colour that was gone from the middle for a while and shows there again.
    // Gone means seen absent: on a loaded machine two samples can lie more than
    // two seconds apart, and a colour present in both has not begun again.
    double lastPresent[5] = {-100, -100, -100, -100, -100};
    bool seenAbsent[5] = {};
    bool first = true;
    double previousSample = -100;
    double firstDrawn = NAN; // the first grab showing any slide
    for (const Sample& s : samples) {
        const double sampleBefore = previousSample;
        previousSample = s.seconds;
        bool any = false;
        for (int c = 0; c < 5; ++c)
            any = any || s.shares[c] > 0;
        if (!any)
            continue;
        if (std::isnan(firstDrawn))
            firstDrawn = s.seconds;
        for (int c = 0; c < 5; ++c) {
            if (!s.inMiddle[c]) {
                seenAbsent[c] = true;
                continue;
            }
            if (!first && seenAbsent[c] && s.seconds - lastPresent[c] > 2.0) {
                order.push_back(c);
                firstSeen.push_back(s.seconds);
                // The show's first rose can grow while the first frames are on
                // their way (their textures made, under load slowly), so the
                // grab before it does not bound when it began.
                lastUnseen.push_back(sampleBefore > firstDrawn ? sampleBefore : NAN);
            }
            lastPresent[c] = s.seconds;
            seenAbsent[c] = false;
        }
        first = false;
    }
    ASSERT_GE(order.size(), 5u) << "fewer slide changes than expected in 56 s";
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(order[i], (order[i - 1] + 1) % 5) << "change " << i;

    // The rose's size is the time since its slide began, so the radius of the
    // disc with the next slide's share grows in a straight line from zero.
    // Each change is timed by that line, fitted robustly (the median of the
    // slopes between samples, then of the start times they give): a loaded
    // machine delays single frames and grabs, which would throw a time read
    // off one sample, but not the line through a few seconds of them.
    const double pixelsPerUnit = 300.0 / std::tan(22.5 * M_PI / 180.0) / 10.0;
    auto discRadius = [&](double share) {
        return std::sqrt(share * 800 * 600 / M_PI) / pixelsPerUnit;
    };
    std::vector<double> began(order.size(), NAN);
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE("slide " + std::to_string(order[i]) + " beneath, first seen at " +
                     std::to_string(firstSeen[i]) + " s");
        const int next = order[i];
        // Until its tips may reach the window's edges, and only quick grabs.
        std::vector<std::pair<double, double>> growth; // seconds, disc radius
        double previous = -1;
        for (const Sample& s : samples) {
            const double t = s.seconds - firstSeen[i];
            if (t < 0 || t > 2.5 || s.grabTime >= 0.3)
                continue;
            const double share = s.shares[next];
            EXPECT_GE(share, previous - 0.01) << "the opening shrank at " << t << " s";
            previous = share;
            growth.push_back({s.seconds, discRadius(share)});
        }
        EXPECT_GT(previous, 0.05) << "the rose did not open onto the slide";
        if (growth.size() < 5)
            continue; // too few quick grabs of this change to fit
        std::vector<double> slopes;
        for (size_t a = 0; a < growth.size(); ++a)
            for (size_t b = a + 1; b < growth.size(); ++b)
                if (growth[b].first - growth[a].first >= 0.5)
                    slopes.push_back((growth[b].second - growth[a].second) /
                                     (growth[b].first - growth[a].first));
        if (slopes.empty())
            continue;
        std::nth_element(slopes.begin(), slopes.begin() + slopes.size() / 2, slopes.end());
        const double rate = slopes[slopes.size() / 2];
        // Within what a rose of 0.6 to 1.4 units times the slide's seconds
        // covers, stretched at most from the square capture onto the 4:3 window.
        EXPECT_GT(rate, 0.6) << "the rose grew too slowly";
        EXPECT_LT(rate, 1.4 * std::sqrt(800.0 / 600.0)) << "the rose grew too fast";
        if (rate <= 0)
            continue;
        std::vector<double> starts;
        for (const auto& point : growth)
            starts.push_back(point.first - point.second / rate);
        std::nth_element(starts.begin(), starts.begin() + starts.size() / 2, starts.end());
        began[i] = starts[starts.size() / 2];
        // It grew from a point, after the last grab without its colour and
        // before the first with it, but for a frame's delay either way.
        if (!std::isnan(lastUnseen[i])) {
            EXPECT_GT(began[i], lastUnseen[i] - 0.35) << "the rose did not start from a point";
        }
        EXPECT_LT(began[i], firstSeen[i] + 0.3) << "the rose did not start from a point";
    }
    int timedChanges = 0;
    for (size_t i = 0; i < began.size(); ++i) {
        timedChanges += std::isnan(began[i]) ? 0 : 1;
        if (i > 0 && !std::isnan(began[i]) && !std::isnan(began[i - 1])) {
            EXPECT_NEAR(began[i] - began[i - 1], 10.0, 1.0) << "change " << i;
        }
    }
    EXPECT_GE(timedChanges, 4) << "too few slide changes grabbed quickly enough to time";
}

} // namespace
