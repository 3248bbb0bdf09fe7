"""The screen kept awake while the presentation runs, and let go at its end."""

import unittest

from intro_page import PageTestCase, TimedOut, wait_until
from ending_test import ENDINGS


class WakeLock(PageTestCase):
    def locks(self, page):
        return page.probe("probe.wakeLocks")

    def test_taken_while_the_presentation_runs_and_released_at_its_end(self):
        for name, windowed, end in ENDINGS:
            with self.subTest(name):
                page = self.open_page()
                page.run_frames()
                page.wait_for_dialog()
                self.assertEqual(self.locks(page), [], "no wake lock in the dialog")
                self.start_presentation(page, windowed)
                page.wait_for_canvas()
                taken = wait_until(
                    lambda: [lock for lock in self.locks(page) if lock["state"] == "taken"],
                    "a wake lock taken")
                self.assertEqual([lock["type"] for lock in taken], ["screen"])
                drawn = page.frames_drawn()
                wait_until(lambda: page.frames_drawn() > drawn + 3, "frames drawn")
                self.assertEqual([lock["state"] for lock in self.locks(page)], ["taken"],
                                 "held while the frames go on")
                end(self, page)
                page.wait_for_dialog()
                try:
                    wait_until(lambda: all(lock["state"] == "released"
                                           for lock in self.locks(page)), "the release")
                except TimedOut:
                    pass
                self.assertEqual([lock["state"] for lock in self.locks(page)], ["released"],
                                 "the one wake lock released at the end")

    def test_not_taken_after_exit(self):
        page = self.open_page()
        page.run_frames()
        dialog = page.wait_for_dialog()
        page.button(dialog, self.facts.text("IDC_EXIT")).click()
        wait_until(lambda: not page.elements("div[role=dialog]"), "the dialog gone after Exit")
        self.assertEqual(self.locks(page), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
