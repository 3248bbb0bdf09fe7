// The layer's windows under Xvfb with a two-second screen-saver timeout: the
// saver starts only when the active window lets it, asked at the timeout.
// GoogleTest before X11, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "saver_probe.h"
#include "test_windows.h"

namespace power_testing {
namespace {

using namespace std::chrono_literals;

const int timeoutSeconds = 2;
const long timeoutMs = timeoutSeconds * 1000;

class ScreenSaverWatch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(layer_test::startSession()) << "Xvfb did not start";
        probe = layer_test::probe();
        ASSERT_NE(probe, nullptr);
        setIdleProbe(probe);
        original = saverSettings(probe);
        setSaverTimeout(probe, timeoutSeconds);
        simulateInput(probe);
    }
    void TearDown() override {
        forgetTestWindows();
        XSetScreenSaver(probe, original.timeout, original.interval, original.preferBlanking,
                        original.allowExposures);
        simulateInput(probe);
    }

    // Pumps until the idle time has run past the timeout by `beyondMs`,
    // noting whether the saver came on meanwhile.
    bool saverCameOnWhileIdle(long beyondMs) {
        bool cameOn = false;
        const bool idleLongEnough = layer_test::pumpUntil(
            [&] {
                cameOn = cameOn || saverOn(probe);
                return idleMilliseconds(probe) >= timeoutMs + beyondMs;
            },
            20s);
        EXPECT_TRUE(idleLongEnough) << "the idle time did not grow";
        return cameOn;
    }

    Display* probe = nullptr;
    SaverSettings original;
};

TEST_F(ScreenSaverWatch, SaverStartsWithoutOurWindow) {
    // The server's own timer works here, so its absence below is the layer's doing.
    EXPECT_TRUE(layer_test::pumpUntil([&] { return saverOn(probe); }, 15s));
}

TEST_F(ScreenSaverWatch, RefusingWindowIsAskedOncePerIdlePeriodAndSaverStaysOff) {
    HWND window = showTestWindow(Answers{});
    ASSERT_EQ(heardScreenSave(window).size(), 1u) << "asked for its answer as it is shown";
    EXPECT_LT(heardScreenSave(window)[0].idleMs, timeoutMs);

    EXPECT_FALSE(saverCameOnWhileIdle(1500));
    std::vector<Heard> asked = heardScreenSave(window);
    ASSERT_EQ(asked.size(), 2u) << "asked once more when the idle time ran out";
    EXPECT_GE(asked[1].idleMs, timeoutMs);
    EXPECT_LT(asked[1].idleMs, 2 * timeoutMs);
    EXPECT_TRUE(heardMonitorPower().empty()) << "Xvfb has no DPMS to ask about";

    // Input starts a new idle period, which asks again at its timeout.
    simulateInput(probe);
    EXPECT_FALSE(saverCameOnWhileIdle(1000));
    asked = heardScreenSave(window);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_GE(asked[2].idleMs, timeoutMs);
}

TEST_F(ScreenSaverWatch, WindowPassingToDefaultHandlingLetsSaverStartAtTimeout) {
    Answers answers;
    answers.screenSave = {true};
    HWND window = showTestWindow(answers);
    // The question at show time only learns the answer.
    ASSERT_EQ(heardScreenSave(window).size(), 1u);
    EXPECT_FALSE(saverOn(probe));

    EXPECT_TRUE(layer_test::pumpUntil([&] { return saverOn(probe); }, 15s));
    const std::vector<Heard> asked = heardScreenSave(window);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_GE(asked[1].idleMs, timeoutMs);

    // Starting the saver is no input: the idle period goes on and asks no more.
    EXPECT_TRUE(
        layer_test::pumpUntil([&] { return idleMilliseconds(probe) >= 2 * timeoutMs + 500; }, 15s));
    EXPECT_EQ(heardScreenSave(window).size(), 2u);
    EXPECT_TRUE(saverOn(probe));
}

TEST_F(ScreenSaverWatch, MostRecentlyShownWindowAnswers) {
    Answers allows;
    allows.screenSave = {true};
    HWND refusing = showTestWindow(Answers{});
    HWND allowing = showTestWindow(allows);
    EXPECT_TRUE(layer_test::pumpUntil([&] { return saverOn(probe); }, 15s));
    EXPECT_EQ(heardScreenSave(allowing).size(), 2u);
    EXPECT_EQ(heardScreenSave(refusing).size(), 1u) << "only asked as it was shown";

    // With the allowing one gone, the refusing one is active again.
    DestroyWindow(allowing);
    simulateInput(probe);
    EXPECT_FALSE(saverCameOnWhileIdle(1000));
    EXPECT_EQ(heardScreenSave(refusing).size(), 2u);
}

TEST_F(ScreenSaverWatch, AfterWindowGoesSettingsAreAsBeforeAndSaverStartsAgain) {
    for (const Leaving& leaving : leavings) {
        SCOPED_TRACE(leaving.name);
        const SaverSettings before = saverSettings(probe);
        HWND window = showTestWindow(Answers{});
        EXPECT_FALSE(saverCameOnWhileIdle(500));
        leaving.leave(window);
        EXPECT_EQ(saverSettings(probe), before) << describe(saverSettings(probe));
        simulateInput(probe);
        EXPECT_TRUE(layer_test::pumpUntil([&] { return saverOn(probe); }, 15s));
        forgetTestWindows();
        simulateInput(probe);
    }
}

TEST_F(ScreenSaverWatch, WindowDestroyedWhileAnsweringLeavesNothingHeld) {
    Answers answers;
    answers.destroyWhenAskedToSave = true;
    HWND window = showTestWindow(answers);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(heardPowerBroadcast(window).empty()) << "a window gone is asked no more";
    EXPECT_TRUE(layer_test::pumpUntil([&] { return saverOn(probe); }, 15s));
}

} // namespace
} // namespace power_testing
