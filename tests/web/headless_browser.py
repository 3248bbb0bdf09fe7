"""Debian's Chromium, headless, driven through Debian's chromedriver with Selenium.

One browser serves a whole test file. Its profile and home are a temporary
directory of the test's; the driver and the browser run in a process group of
their own, killed when the browser is stopped and, by the temporary
directories' watcher, when the test process dies first.
"""

import base64
import io
import os
import signal
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

import temporary_directories

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# The viewport holds the dialog and the windowed 800 x 600 picture with its
# title bar; the screen, which fullscreen fills, is wider than 4 : 3, so that
# keeping the picture's aspect shows.
WINDOW_SIZE = (1280, 1000)
SCREEN_SIZE = (1600, 1000)

# Every wait of a test is bounded by this, unless it says otherwise.
WAIT_SECONDS = 30
# A script of the tests' that keeps its own bound (releasing frames) may run this long.
SCRIPT_SECONDS = 280


def _arguments(profile):
    arguments = [
        "--headless=new",
        "--use-angle=swiftshader",
        "--enable-unsafe-swiftshader",
        "--window-size=%d,%d" % WINDOW_SIZE,
        "--screen-info={%dx%d}" % SCREEN_SIZE,
        "--force-device-scale-factor=1",
        "--user-data-dir=" + profile,
        # Nothing but the test's own server is ever reached: no host name resolves.
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
        "--disable-component-update",
        "--disable-background-networking",
        "--no-default-browser-check",
        "--no-first-run",
    ]
    if os.geteuid() == 0:
        # Chromium's sandbox refuses to run as root.
        arguments.append("--no-sandbox")
    return arguments


class HeadlessBrowser:
    def __init__(self):
        self.profile = temporary_directories.make_temporary_directory("chromium")
        self._group = None
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in _arguments(self.profile):
            options.add_argument(argument)
        # The browser writes its crash database and caches under its home.
        environment = dict(os.environ, HOME=self.profile,
                           XDG_CONFIG_HOME=os.path.join(self.profile, "config"),
                           XDG_CACHE_HOME=os.path.join(self.profile, "cache"))
        service = Service(executable_path=CHROMEDRIVER, env=environment,
                          popen_kw={"start_new_session": True})
        try:
            self.driver = webdriver.Chrome(service=service, options=options)
        except Exception:
            temporary_directories.remove_directory(self.profile)
            raise
        self._service = service
        self._group = service.process.pid
        temporary_directories.kill_group_when_gone(self._group)
        self.driver.set_page_load_timeout(WAIT_SECONDS)
        # Above every bound the scripts keep themselves, so theirs is what fails.
        self.driver.set_script_timeout(SCRIPT_SECONDS)

    def stop(self, failed=False):
        try:
            self.driver.quit()
        except Exception:
            pass
        if self._group is not None:
            # What quit left (a renderer, the zygote) goes with the group.
            try:
                os.killpg(self._group, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self._service.process.wait(timeout=WAIT_SECONDS)
            deadline = time.monotonic() + WAIT_SECONDS
            while time.monotonic() < deadline and _group_alive(self._group):
                time.sleep(0.05)
            temporary_directories.group_stopped(self._group)
            self._group = None
        temporary_directories.remove_directory(self.profile, failed)

    def cdp(self, command, parameters=None):
        return self.driver.execute_cdp_cmd(command, parameters or {})

    def screenshot(self, rect=None):
        """What the page shows, as an RGB picture; `rect` (x, y, width, height) in CSS pixels."""
        parameters = {"format": "png"}
        if rect is not None:
            x, y, width, height = rect
            parameters["clip"] = {"x": x, "y": y, "width": width, "height": height, "scale": 1}
        data = self.cdp("Page.captureScreenshot", parameters)["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")


def _group_alive(group):
    try:
        os.killpg(group, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True
