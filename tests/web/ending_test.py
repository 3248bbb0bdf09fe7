"""The ways a presentation ends on the page, each bringing a fresh dialog back."""

import unittest

from selenium.webdriver.common.by import By

from intro_page import PageTestCase, wait_until


def press_escape(test, page):
    page.press_escape(page.canvas())


def click_close(test, page):
    closes = page.shown("button[aria-label=Close]")
    test.assertEqual(len(closes), 1, "one close button above the windowed picture")
    _, canvas_top, _, _ = page.canvas_rect()
    test.assertLessEqual(closes[0].rect["y"] + closes[0].rect["height"], canvas_top)
    # In the title bar with the close button: the window's caption.
    caption = test.facts.defines["PRESENTATION_CAPTION"]
    test.assertEqual(page.driver.find_element(By.TAG_NAME, "body").text.count(caption), 1)
    closes[0].click()


def leave_fullscreen(test, page):
    page.driver.execute_script("document.exitFullscreen();")


# (name, windowed, how the user ends it)
ENDINGS = [
    ("Escape, windowed", True, press_escape),
    ("the close button", True, click_close),
    ("Escape, fullscreen", False, press_escape),
    ("leaving fullscreen", False, leave_fullscreen),
]


class EndingThePresentation(PageTestCase):
    def test_each_ending_brings_a_fresh_dialog_back(self):
        for name, windowed, end in ENDINGS:
            with self.subTest(name):
                page = self.open_page()
                page.run_frames()
                self.start_presentation(page, windowed)
                page.wait_for_canvas()
                if not windowed:
                    wait_until(page.fullscreen_element, "the presentation fullscreen")
                drawn = page.frames_drawn()
                wait_until(lambda: page.frames_drawn() > drawn + 3, "frames drawn")
                self.assertIsNone(page.dialog(), "no dialog while the presentation runs")
                end(self, page)
                dialog = page.wait_for_dialog()
                self.assertIsNone(page.canvas(), "the canvas gone with the presentation")
                self.assertIsNone(page.fullscreen_element())
                # A fresh instance: the program's own preselection, not the last run's mode.
                radio, _ = page.radio(dialog, self.facts.text("IDC_MODE_FULLSCREEN"))
                self.assertTrue(radio.is_selected(), "fullscreen checked in the new dialog")
                drawn = page.frames_drawn()
                self.assertEqual(page.page_errors(), [])
                # And it runs again.
                self.start_presentation(page, True)
                page.wait_for_canvas()
                wait_until(lambda: page.frames_drawn() > drawn + 3, "frames of a second run")

    def test_other_keys_leave_the_presentation_running(self):
        page = self.open_page()
        page.run_frames()
        self.start_presentation(page, True)
        canvas = page.wait_for_canvas()
        for key in ("q", " ", "\n"):
            canvas.send_keys(key)
        drawn = page.frames_drawn()
        wait_until(lambda: page.frames_drawn() > drawn + 10, "frames after other keys")
        self.assertIsNotNone(page.canvas())
        self.assertIsNone(page.dialog())


if __name__ == "__main__":
    unittest.main(verbosity=2)
