"""A picture the page cannot load: the program's message once, then white slides.

The page is served with one of the slides' files missing or broken. The
desktop build, shown the same folder, draws white from that slide on (the
loading stops at the first failure); intro-record's frame of it is what the
page must show once the message is closed.
"""

import unittest

import recorder_frames
from frames_test import TOLERANCE
from intro_page import RecorderTestCase, wait_until

SEED = 2024
# Five seconds into the first slide: the rose half open onto the second.
FRAME = 300

# (what, slide whose file is at fault, the bytes served for it or None for none)
CASES = [
    ("the second picture missing", 1, None),
    ("the first picture not a bitmap", 0, b"This is no bitmap, only text.\n" * 40),
    ("the second picture cut short", 1, b"BM\x36\x00\x01"),
]


class MissingPictures(RecorderTestCase):
    def test_the_message_once_then_white_where_the_picture_would_show(self):
        for what, slide, served in CASES:
            with self.subTest(what):
                name = self.facts.slide_files[slide]
                if served is None:
                    page = self.open_page(missing=[name])
                else:
                    page = self.open_page(replaced={name: served})
                self.start_presentation(page, windowed=True, seed=SEED)

                box = wait_until(page.message_box, "the message box")
                self.assertEqual(box.get_attribute("aria-label"), self.facts.message_caption)
                self.assertEqual(box.text.count(self.facts.message_text), 1, box.text)
                self.assertIsNone(page.dialog())
                # The program waits in its message box: no frame yet.
                self.assertEqual(page.frames_drawn(), 0)
                page.button(box, "OK").click()
                wait_until(lambda: page.message_box() is None, "the message box closed")

                page.wait_for_canvas()
                first, drawn = page.show_frame(FRAME)
                self.assertEqual(drawn, FRAME + 1)
                shown = page.screenshot_canvas()
                self.assertEqual(page.probe("probe.alerts"), 1, "the message shown once")

                pictures = self.scratch_pictures(leave_out=[name] if served is None else [],
                                                 replace={} if served is None else {name: served})
                expected = self.recorder.frame(pictures, SEED, FRAME)
                # The test looks where the failed picture would show: white there.
                self.assertGreater(recorder_frames.white_share(expected), 0.2)
                rim = self.recorder.rim(SEED, FRAME)
                difference = recorder_frames.FrameDifference(shown, expected, rim)
                print("%s: %s" % (what, difference))
                if difference.largest > TOLERANCE:
                    self.keep_frames("slide%d" % slide, shown=shown, expected=expected, rim=rim,
                                     difference=difference.difference)
                self.assertLessEqual(difference.largest, TOLERANCE, str(difference))

    def scratch_pictures(self, leave_out, replace):
        folder = self.scratch_directory("web-pictures")
        recorder_frames.copy_pictures(self.page_dir, folder, self.facts.slide_files, leave_out,
                                      replace)
        return folder


if __name__ == "__main__":
    unittest.main(verbosity=2)
