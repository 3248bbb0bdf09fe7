"""Run with "800x600x32": the page fullscreen, the picture scaled to fill it at 4 : 3.

The browser's screen is wider than 4 : 3 (headless_browser.SCREEN_SIZE), so
the picture fills its height and leaves black at the sides.
"""

import unittest

from PIL import Image

import recorder_frames
from intro_page import RecorderTestCase, wait_until

SEED = 777
FRAME = 180
# Both pictures box-filtered to one pixel for each 8 x 8 of the recorder's:
# what is left of resampling by another scale is a few levels.
COARSE = (100, 75)
COARSE_TOLERANCE = 16
# Around the picture, black: no level above this.
BLACK = 8


class Fullscreen(RecorderTestCase):
    def test_the_picture_fills_the_screen_at_its_aspect_until_fullscreen_ends(self):
        page = self.open_page()
        dialog = page.wait_for_dialog()
        radio, _ = page.radio(dialog, self.facts.text("IDC_MODE_FULLSCREEN"))
        self.assertTrue(radio.is_selected())
        self.start_presentation(page, windowed=False, seed=SEED)
        wait_until(page.fullscreen_element, "the presentation fullscreen")
        page.wait_for_canvas()
        first, drawn = page.show_frame(FRAME)
        self.assertEqual(drawn, FRAME + 1)

        # Where the picture lies, however the page scales it: the largest 4 : 3
        # rectangle of the screen, in its middle.
        width, height = page.driver.execute_script("return [innerWidth, innerHeight];")
        self.assertGreater(width / height, 4 / 3, "a screen wider than the picture")
        shown_height = height
        shown_width = height * 4 / 3
        x, y = (width - shown_width) / 2, 0
        print("viewport %d x %d, the picture %.1f x %.1f at %.1f" % (
            width, height, shown_width, shown_height, x))

        screen = page.browser.screenshot()
        self.assertEqual(screen.size, (width, height))
        # Short of the picture's edge by two pixels, which resampling may blur.
        left = screen.crop((0, 0, int(x) - 2, height))
        right = screen.crop((int(x + shown_width) + 2, 0, width, height))
        for side, margin in (("left", left), ("right", right)):
            self.assertLessEqual(max(high for _, high in margin.getextrema()), BLACK,
                                 "black at the %s of the picture" % side)

        picture = screen.crop((round(x), round(y), round(x + shown_width),
                               round(y + shown_height)))
        expected = self.recorder.frame(self.page_dir, SEED, FRAME)
        # The rim widened by the scale: the coarse pixels it touches are left out.
        rim = self.recorder.rim(SEED, FRAME, radius=8).resize(COARSE, Image.BOX)
        rim = rim.point(lambda level: 255 if level else 0)
        difference = recorder_frames.FrameDifference(picture.resize(COARSE, Image.BOX),
                                                     expected.resize(COARSE, Image.BOX), rim)
        print("coarse %s" % difference)
        if difference.largest > COARSE_TOLERANCE:
            self.keep_frames("fullscreen", screen=screen, expected=expected)
        self.assertLessEqual(difference.largest, COARSE_TOLERANCE, str(difference))

        # The program takes the end between two frames, as the browser gives them.
        page.run_frames()
        page.driver.execute_script("document.exitFullscreen();")
        page.wait_for_dialog()
        self.assertIsNone(page.fullscreen_element())
        self.assertIsNone(page.canvas())


if __name__ == "__main__":
    unittest.main(verbosity=2)
