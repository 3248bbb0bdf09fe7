"""The intro's page in the headless browser, seen and worked as a user would.

The tests find the dialog, the presentation and the message box by the roles
and elements the page gives them (a dialog, an alert dialog, the canvas
"presentation"), and drive the clock through the instruments installed before
the page's scripts (page_instruments.js).
"""

import os
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import headless_browser
import program_facts
import recorder_frames
import temporary_directories
from page_server import PageServer

PAGE = "intro.html"
_INSTRUMENTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_instruments.js")
PROBE = "window.__introTestProbe"


def setting(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError("%s is not set: the tests are run by ctest (tests/web/CMakeLists.txt)"
                           % name)
    return value


class TimedOut(AssertionError):
    pass


def wait_until(condition, what, seconds=headless_browser.WAIT_SECONDS, pause=0.02):
    """condition()'s first true value within `seconds`; fails naming `what` otherwise."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimedOut("%s: not within %g s" % (what, seconds))
        time.sleep(pause)


class IntroPage:
    def __init__(self, browser, server):
        self.browser = browser
        self.driver = browser.driver
        self.server = server

    def open(self, real_clock=False):
        """Loads the page with fresh instruments and waits for its dialog;
        `real_clock` leaves the browser's clock and frames as they are."""
        # Once for the browser: the instruments apply to every page loaded after.
        if not getattr(self.browser, "instrumented", False):
            with open(_INSTRUMENTS, encoding="utf-8") as instruments:
                source = instruments.read()
            if real_clock:
                source = "window.__introTestOptions = {realClock: true};\n" + source
            self.browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": source})
            self.browser.instrumented = True
        self.browser.cdp("Browser.grantPermissions",
                         {"origin": self.server.address.rstrip("/"),
                          "permissions": ["wakeLockScreen"]})
        self.driver.get(self.server.url(PAGE))
        return self.wait_for_dialog()

    # What the page shows.

    def elements(self, selector):
        return self.driver.find_elements(By.CSS_SELECTOR, selector)

    def shown(self, selector):
        return [element for element in self.elements(selector) if element.is_displayed()]

    def dialog(self):
        shown = self.shown("div[role=dialog]")
        return shown[0] if len(shown) == 1 else None

    def wait_for_dialog(self, seconds=headless_browser.WAIT_SECONDS):
        return wait_until(self.dialog, "the setup dialog shown", seconds)

    def canvas(self):
        shown = self.shown("canvas#presentation")
        return shown[0] if shown else None

    def wait_for_canvas(self):
        return wait_until(self.canvas, "the presentation's canvas shown")

    def message_box(self):
        shown = self.shown("div[role=alertdialog]")
        return shown[0] if shown else None

    def button(self, container, text):
        buttons = [button for button in container.find_elements(By.TAG_NAME, "button")
                   if button.text == text]
        if len(buttons) != 1:
            raise AssertionError("%d buttons %r in %s" % (len(buttons), text,
                                                         container.get_attribute("outerHTML")))
        return buttons[0]

    def radio(self, dialog, text):
        """The radio button whose label says `text`, and its label."""
        for label in dialog.find_elements(By.TAG_NAME, "label"):
            if label.text != text:
                continue
            target = label.get_attribute("for")
            if target:
                radio = dialog.find_element(By.ID, target)
            else:
                radio = label.find_element(By.CSS_SELECTOR, "input[type=radio]")
            return radio, label
        raise AssertionError("no label %r in %s" % (text, dialog.get_attribute("outerHTML")))

    # The instruments.

    def probe(self, expression):
        """`expression` of the instruments, which it calls `probe`."""
        return self.driver.execute_script("const probe = %s; return %s;" % (PROBE, expression))

    def set_clock(self, milliseconds):
        self.driver.execute_script(PROBE + ".now = arguments[0];", milliseconds)

    def held_frames(self):
        return self.probe("probe.held.length")

    def frames_drawn(self):
        return self.probe("probe.copies")

    def release_frames(self, count, seconds=None):
        """Releases `count` animation frames, each once the page asked for it, and
        returns once it asked for the next: the last frame drawn is on show."""
        if seconds is None:
            # SwiftShader draws a frame in a few milliseconds; a tenth of a
            # second each is for a machine busy with the rest of the suite.
            seconds = headless_browser.WAIT_SECONDS + 0.1 * count
        released = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "%s.releaseFrames(arguments[0], arguments[1]).then(done, () => done(-1));" % PROBE,
            count, seconds * 1000)
        if released != count or not self.held_frames():
            raise TimedOut("%d of %d animation frames released, the page %s for the next "
                           "within %g s" % (released, count,
                                            "asked" if self.held_frames() else "did not ask",
                                            seconds))

    def show_frame(self, frame):
        """With the frames held since Run: releases them until the timeline's
        frame `frame` is on show. Returns the frames drawn before the first
        release and after the last."""
        wait_until(self.held_frames, "the presentation asking for its first animation frame")
        first = self.frames_drawn()
        self.release_frames(frame)
        return first, self.frames_drawn()

    def run_frames(self):
        self.driver.execute_script(PROBE + ".run();")

    def hold_frames(self):
        self.driver.execute_script(PROBE + ".hold();")

    def page_errors(self):
        return self.probe("probe.errors")

    def press_escape(self, element):
        element.send_keys(Keys.ESCAPE)

    def canvas_rect(self):
        rect = self.driver.execute_script(
            "const r = document.getElementById('presentation').getBoundingClientRect();"
            "return [r.x, r.y, r.width, r.height];")
        return tuple(rect)

    def screenshot_canvas(self):
        return self.browser.screenshot(self.canvas_rect())

    def fullscreen_element(self):
        return self.driver.execute_script(
            "const e = document.fullscreenElement; return e ? e.outerHTML.slice(0, 200) : null;")


class PageTestCase(unittest.TestCase):
    """One browser for the test file; each test has the page served anew."""

    @classmethod
    def setUpClass(cls):
        cls.page_dir = setting("INTRO_WEB_PAGE_DIR")
        cls.facts = program_facts.ProgramFacts(setting("INTRO_SOURCE_DIR"))
        cls.browser = headless_browser.HeadlessBrowser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.stop()
        temporary_directories.finish()

    def setUp(self):
        self.servers = []
        self.scratch = []

    def tearDown(self):
        for server in self.servers:
            server.stop()
        for folder in self.scratch:
            temporary_directories.remove_directory(folder)

    def scratch_directory(self, purpose):
        """A folder of the test's, removed at its end."""
        folder = temporary_directories.make_temporary_directory(purpose)
        self.scratch.append(folder)
        return folder

    def keep_frames(self, name, **frames):
        """Where INTRO_TEST_KEEP_TEMP=1, the frames of a failed comparison kept to look at."""
        if not temporary_directories.keeping_failed():
            return
        folder = temporary_directories.make_temporary_directory("web-frames")
        recorder_frames.save_frames(folder, name, **frames)
        temporary_directories.remove_directory(folder, failed=True)

    def open_page(self, missing=(), replaced=None):
        server = PageServer(self.page_dir, missing, replaced)
        self.servers.append(server)
        page = IntroPage(self.browser, server)
        page.open()
        return page

    def start_presentation(self, page, windowed, seed=None):
        """Run from the dialog, "Windowed" chosen or not; the clock set for `seed` if given."""
        dialog = page.wait_for_dialog()
        if windowed:
            radio, label = page.radio(dialog, self.facts.text("IDC_MODE_WINDOWED"))
            label.click()
        if seed is not None:
            # A quarter millisecond in: the few microseconds of calls before the
            # program reads the tick count do not carry it to the next one.
            page.set_clock(seed + 0.25)
        page.button(dialog, self.facts.text("IDC_RUN")).click()


class RecorderTestCase(PageTestCase):
    """A page test whose frames are held against intro-record's (cls.recorder)."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.recorder = recorder_frames.RecorderReference(setting("INTRO_RECORD"),
                                                         cls.facts.slide_files)

    @classmethod
    def tearDownClass(cls):
        cls.recorder.close()
        super().tearDownClass()
