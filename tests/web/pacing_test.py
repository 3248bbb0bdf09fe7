"""The page's frames on displays of 120 Hz and 144 Hz, against the desktop's.

The instruments put the page's clock on a display's refresh grid: a frame the
page asks for comes at the display's next refresh, and between refreshes the
clock moves on only as the page reads it. The program draws when a 1/60 s
interval is due and takes its scene time from the clock, so on any display the
frame on show was drawn within one interval of the last refresh, at a scene
time the test reads off its own clock (the instruments note the clock at each
frame's capture), and shows intro-record's frame of the same seed at that
time; the slides change at 10 s of that time, not after a number of refreshes.
"""

import math
import unittest

import headless_browser
import recorder_frames
from frames_test import TOLERANCE
from intro_page import PROBE, RecorderTestCase, TimedOut, wait_until

TIMELINE_INTERVAL = 1000 / recorder_frames.TIMELINE_RATE  # ms
# How far a frame's scene time may lie from the recorder's nearest frame, in
# ms: the program marks each frame's start a few microseconds of polling after
# it fell due, and the next falls due one interval after that mark, so the
# frames run late by that much more at each: under 1 ms at 10 s here. The
# frames test's 60 Hz frames are late in the same way.
NEAREST_BOUND = 2.0
SLIDE_SECONDS = 10

# (display rate, seed, seconds of the display's refreshes to run through, what)
FRAME_CASES = [
    (120, 4242, 4.0, "four seconds in at 120 Hz: the first rose half grown"),
    (144, 31337, 2.5, "two and a half seconds in at 144 Hz: the first rose opening"),
]
# The slide change, stepped through one drawn frame at a time on each display.
CHANGE_SEED = 777
CHANGE_RATES = [60, 144]
# From three frames before the change to three after.
CHANGE_FRAMES = range(SLIDE_SECONDS * recorder_frames.TIMELINE_RATE - 3,
                      SLIDE_SECONDS * recorder_frames.TIMELINE_RATE + 4)


class Display:
    """The page on a display of `rate` Hz, its refresh 0 at the seed's millisecond."""

    def __init__(self, test, rate, seed):
        self.rate = rate
        self.refresh = 1000 / rate
        self.origin = seed
        self.page = test.open_page()
        self.page.driver.execute_script(
            PROBE + ".step = arguments[0]; " + PROBE + ".vsyncOrigin = arguments[1];",
            self.refresh, seed)
        test.start_presentation(self.page, windowed=True, seed=seed)
        self.page.wait_for_canvas()
        wait_until(self.page.held_frames, "the presentation asking for its first animation frame")
        test.assertEqual(self.page.frames_drawn(), 1, "the first frame drawn before the page waits")
        self.first_frame = self.page.probe("probe.copyClocks[0]")

    def refreshes(self):
        return self.page.probe("probe.vsync")

    def run_to_refresh(self, refresh):
        """Releases frames until the display's refresh `refresh` has come and
        the page asks for the next frame: its last frame drawn is on show.
        Returns the refresh that came last, which a page polling its clock
        through several may leave past `refresh`."""
        frames = max(refresh - self.refreshes(), 1) * recorder_frames.TIMELINE_RATE / self.rate
        # A display faster than the timeline leaves the page to poll the clock
        # through the rest of each interval, tens of milliseconds of the
        # browser's a frame.
        seconds = headless_browser.WAIT_SECONDS + 0.25 * frames
        released = self.page.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; const probe = %s;"
            "probe.releaseFramesWhile(() => probe.vsync < arguments[0], arguments[1])"
            ".then(done, () => done(-1));" % PROBE, refresh, seconds * 1000)
        if released < 0 or self.refreshes() < refresh or not self.page.held_frames():
            raise TimedOut("the display at refresh %d of %d, the page %s for the next frame "
                           "within %g s" % (self.refreshes(), refresh, "asked" if
                                            self.page.held_frames() else "did not ask", seconds))
        return self.refreshes()

    def shown_frame(self):
        """The frame on show: when it was drawn, ms into the presentation by the
        test's clock, and its picture."""
        drawn = self.page.probe("probe.copyClocks[probe.copyClocks.length - 1]")
        return drawn - self.first_frame, self.page.screenshot_canvas()

    def refresh_time(self, refresh):
        """Refresh `refresh`, ms into the presentation."""
        return self.origin + refresh * self.refresh - self.first_frame


class FasterDisplays(RecorderTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.recorded_frames = {}

    def nearest_timeline_frame(self, drawn):
        frame = round(drawn / TIMELINE_INTERVAL)
        self.assertLessEqual(abs(drawn - frame * TIMELINE_INTERVAL), NEAREST_BOUND,
                             "drawn %.3f ms in, between the timeline's frames" % drawn)
        return frame

    def assert_paced(self, display, refresh, drawn):
        """On show after `refresh`: drawn once due at or after that refresh,
        within one interval of it."""
        since = drawn - display.refresh_time(refresh)
        self.assertGreaterEqual(since, -NEAREST_BOUND,
                                "drawn %.3f ms before refresh %d at %d Hz" % (-since, refresh,
                                                                               display.rate))
        self.assertLessEqual(since, TIMELINE_INTERVAL + NEAREST_BOUND,
                             "drawn %.3f ms after refresh %d at %d Hz" % (since, refresh,
                                                                           display.rate))

    def recorded(self, seed, frame):
        """The recorder's frame and rim mask, each drawn once for every display."""
        key = (seed, frame)
        if key not in self.recorded_frames:
            self.recorded_frames[key] = (self.recorder.frame(self.page_dir, seed, frame),
                                         self.recorder.rim(seed, frame))
        return self.recorded_frames[key]

    def assert_shows(self, shown, seed, frame, name):
        expected, rim = self.recorded(seed, frame)
        difference = recorder_frames.FrameDifference(shown, expected, rim)
        print("%s: recorder's frame %d: %s, %d over %d" % (
            name, frame, difference, difference.pixels_over(TOLERANCE), TOLERANCE))
        if difference.largest > TOLERANCE:
            self.keep_frames(name, shown=shown, expected=expected, rim=rim,
                             difference=difference.difference)
        self.assertLessEqual(difference.largest, TOLERANCE, str(difference))

    def test_frames_match_the_recorders_at_the_clocks_time(self):
        for rate, seed, seconds, what in FRAME_CASES:
            with self.subTest(what, rate=rate, seed=seed):
                display = Display(self, rate, seed)
                refresh = round(seconds * rate)
                refresh = display.run_to_refresh(refresh)
                drawn, shown = display.shown_frame()
                self.assert_paced(display, refresh, drawn)
                frame = self.nearest_timeline_frame(drawn)
                # A page polling through refreshes may have passed the one
                # asked for; the frame on show is the first due after the last.
                self.assertEqual(frame, math.ceil(display.refresh_time(refresh) /
                                                  TIMELINE_INTERVAL - 1e-6))
                self.assert_shows(shown, seed, frame, "%d Hz seed %d at %.3f ms" % (
                    rate, seed, drawn))
                self.assertEqual(display.page.page_errors(), [])

    def test_the_slide_changes_at_ten_seconds_on_any_display(self):
        changes = {}
        for rate in CHANGE_RATES:
            with self.subTest(rate=rate):
                changes[rate] = self.slide_change(rate)
        if len(changes) == len(CHANGE_RATES):
            times = sorted(changes.values())
            self.assertLessEqual(times[-1] - times[0], TIMELINE_INTERVAL,
                                 "the slide changed at %s ms by display rate" % changes)

    def slide_change(self, rate):
        """Steps the page of `rate` Hz through the first slide change; the
        scene time in ms of the first frame of the second slide."""
        display = Display(self, rate, CHANGE_SEED)
        last_of_first = SLIDE_SECONDS * recorder_frames.TIMELINE_RATE
        # The first slide's last picture, the same for some frames before.
        first_slide, first_slide_rim = self.recorded(CHANGE_SEED, last_of_first)
        before = (CHANGE_FRAMES[0] - 0.5) * TIMELINE_INTERVAL
        display.run_to_refresh(int(before / display.refresh))
        change = None
        previous = None
        for _ in CHANGE_FRAMES:
            refresh = display.run_to_refresh(display.refreshes() + 1)
            drawn, shown = display.shown_frame()
            self.assert_paced(display, refresh, drawn)
            if previous is not None:
                self.assertGreaterEqual(drawn - previous, TIMELINE_INTERVAL,
                                        "two frames within an interval at %d Hz" % rate)
            previous = drawn
            frame = self.nearest_timeline_frame(drawn)
            self.assert_shows(shown, CHANGE_SEED, frame,
                              "%d Hz seed %d at %.3f ms" % (rate, CHANGE_SEED, drawn))
            first = recorder_frames.FrameDifference(shown, first_slide, first_slide_rim)
            if change is None and first.largest > TOLERANCE:
                change = drawn, refresh
        self.assertIsNotNone(change, "no slide change at %d Hz by %.3f ms" % (rate, previous))
        print("%d Hz: the second slide from %.3f ms, after refresh %d" % (rate, *change))
        # The first frame due after 10 s of the clock, whatever the refreshes.
        self.assertGreater(change[0], SLIDE_SECONDS * 1000 - NEAREST_BOUND)
        self.assertLessEqual(change[0], SLIDE_SECONDS * 1000 + TIMELINE_INTERVAL + NEAREST_BOUND)
        self.assertEqual(display.page.page_errors(), [])
        return change[0]


if __name__ == "__main__":
    unittest.main(verbosity=2)
