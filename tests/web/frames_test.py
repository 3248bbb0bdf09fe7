"""The windowed presentation's frames as the page shows them, against the desktop's.

The page's clock is stepped (a fixed 1/60 s an animation frame), so the frame
on show after n animation frames is the timeline's frame n, and the rose's
seed, the tick count at the start of the presentation, is the clock the test
set. intro-record draws the same frame from the same seed with the desktop
build; the two may differ by the resampling of two renderers and, on the
rose's rim, by an edge placed a pixel apart.
"""

import unittest

import recorder_frames
from intro_page import RecorderTestCase

# Levels a colour channel may differ by outside the rim: two rasterisers
# filtering the same textures round differently, by up to a few levels.
TOLERANCE = 8

# (seed, frame of the timeline, what it shows)
CASES = [
    (10000, 0, "the first frame: the first picture, no rose yet"),
    (4242, 240, "four seconds in: the first rose half grown over the second picture"),
    (31337, 1290, "the third slide: a rose of parameters drawn at the slide change"),
]


class WindowedFrames(RecorderTestCase):
    def test_frames_match_the_recorders_of_the_same_seed_and_time(self):
        for seed, frame, what in CASES:
            with self.subTest(what, seed=seed, frame=frame):
                page = self.open_page()
                self.start_presentation(page, windowed=True, seed=seed)
                page.wait_for_canvas()
                first, drawn = page.show_frame(frame)
                self.assertEqual(first, 1, "the first frame drawn before the page waits")
                self.assertEqual(drawn, frame + 1, "one frame drawn for each animation frame")
                self.assertEqual(page.canvas_rect()[2:], (800, 600))
                shown = page.screenshot_canvas()
                expected = self.recorder.frame(self.page_dir, seed, frame)
                rim = self.recorder.rim(seed, frame)
                difference = recorder_frames.FrameDifference(shown, expected, rim)
                print("seed %d frame %d: %s, %d over %d" % (
                    seed, frame, difference, difference.pixels_over(TOLERANCE), TOLERANCE))
                if difference.largest > TOLERANCE:
                    self.keep_frames("seed%d-frame%d" % (seed, frame), shown=shown,
                                     expected=expected, rim=rim,
                                     difference=difference.difference)
                self.assertLessEqual(difference.largest, TOLERANCE, str(difference))
                self.assertEqual(page.page_errors(), [])
                if frame:
                    # Another seed's rose is another frame: the comparison sees it.
                    other = recorder_frames.FrameDifference(
                        shown, self.recorder.frame(self.page_dir, seed + 1, frame), rim)
                    self.assertGreater(other.pixels_over(TOLERANCE), 1000,
                                       "seed %d's frame passes for seed %d's" % (seed + 1, seed))


if __name__ == "__main__":
    unittest.main(verbosity=2)
