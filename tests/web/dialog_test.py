"""The setup dialog as the page shows it: its caption, its choices and "Exit"."""

import unittest

from selenium.webdriver.common.by import By

from intro_page import PageTestCase, wait_until


def inside(rect, box):
    return (box["x"] <= rect["x"] and rect["x"] + rect["width"] <= box["x"] + box["width"] and
            box["y"] <= rect["y"] and rect["y"] + rect["height"] <= box["y"] + box["height"])


class SetupDialog(PageTestCase):
    def test_shows_the_caption_the_video_modes_and_both_buttons(self):
        page = self.open_page()
        dialog = page.wait_for_dialog()
        caption = self.facts.dialog_caption
        self.assertEqual(dialog.get_attribute("aria-label"), caption)
        self.assertEqual(dialog.text.count(caption), 1,
                         "the caption once in the dialog's title: %r" % dialog.text)

        group = dialog.find_elements(By.TAG_NAME, "fieldset")
        self.assertEqual(len(group), 1, "one group box")
        legend = group[0].find_element(By.TAG_NAME, "legend")
        self.assertEqual(legend.text, self.facts.text("IDC_VIDEO_MODE"))

        # The program checks the fullscreen mode before the user sees the dialog.
        for control_id, checked in (("IDC_MODE_FULLSCREEN", True), ("IDC_MODE_WINDOWED", False)):
            with self.subTest(control_id):
                radio, label = page.radio(dialog, self.facts.text(control_id))
                self.assertEqual(radio.get_attribute("type"), "radio")
                self.assertTrue(radio.is_displayed() or label.is_displayed())
                self.assertEqual(radio.is_selected(), checked)
                self.assertTrue(inside(label.rect, group[0].rect),
                                "the mode's radio button lies in the group box: %s in %s"
                                % (label.rect, group[0].rect))
        self.assertEqual(len(dialog.find_elements(By.CSS_SELECTOR, "input[type=radio]")), 2)

        for control_id in ("IDC_RUN", "IDC_EXIT"):
            with self.subTest(control_id):
                self.assertTrue(page.button(dialog, self.facts.text(control_id)).is_displayed())
        # Beside the caption's close box, which ends the dialog as "Exit" does.
        pushed = [button.text for button in dialog.find_elements(By.TAG_NAME, "button")
                  if button.get_attribute("aria-label") != "Close"]
        self.assertEqual(sorted(pushed), sorted([self.facts.text("IDC_RUN"),
                                                 self.facts.text("IDC_EXIT")]))

    def test_the_mode_clicked_last_is_the_one_checked(self):
        page = self.open_page()
        dialog = page.wait_for_dialog()
        fullscreen, fullscreen_label = page.radio(dialog, self.facts.text("IDC_MODE_FULLSCREEN"))
        windowed, windowed_label = page.radio(dialog, self.facts.text("IDC_MODE_WINDOWED"))
        windowed_label.click()
        self.assertEqual((fullscreen.is_selected(), windowed.is_selected()), (False, True))
        fullscreen_label.click()
        self.assertEqual((fullscreen.is_selected(), windowed.is_selected()), (True, False))

    def test_exit_and_the_close_box_leave_neither_dialog_nor_canvas_and_a_way_back(self):
        ways = [
            ("Exit", lambda page, dialog: page.button(dialog, self.facts.text("IDC_EXIT"))),
            ("the caption's close box",
             lambda page, dialog: dialog.find_element(By.CSS_SELECTOR,
                                                      "button[aria-label=Close]")),
        ]
        for name, control in ways:
            with self.subTest(name):
                page = self.open_page()
                page.run_frames()
                dialog = page.wait_for_dialog()
                control(page, dialog).click()
                wait_until(lambda: not page.elements("div[role=dialog]"),
                           "the dialog gone after %s" % name)
                self.assertEqual(page.elements("canvas"), [], "no canvas after %s" % name)
                self.assertIsNone(page.fullscreen_element())
                again = wait_until(lambda: page.shown("button, a[href]"),
                                   "a control to start the intro again")
                self.assertEqual(len(again), 1, [element.text for element in again])
                again[0].click()
                dialog = page.wait_for_dialog()
                radio, _ = page.radio(dialog, self.facts.text("IDC_MODE_FULLSCREEN"))
                self.assertTrue(radio.is_selected(), "a fresh dialog, fullscreen checked again")


if __name__ == "__main__":
    unittest.main(verbosity=2)
