#!/usr/bin/python3
"""Figures of the web build's page in headless Chromium, for the README and notes.

  bench/web-page-bench.py PAGE_DIR [SECONDS]

PAGE_DIR is the web build's page folder (build/web/page, or the INTRO_WEB_PAGE_DIR
of a Linux build's web sub-build). Prints the pictures' load time from the
page's own resource timings, the frames per second paced by the browser's
animation frames with its real clock (and the script time a frame), and the
frames per second drawing flat out: each animation frame given as soon as the
program asks, the clock stepped a sixtieth of a second a frame so the
program's own pacing lets every one through. SwiftShader draws here, on the CPU.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))

import headless_browser  # noqa: E402
import temporary_directories  # noqa: E402
from intro_page import IntroPage, wait_until  # noqa: E402
from page_server import PageServer  # noqa: E402


def frames_per_second(times):
    return (len(times) - 1) / ((times[-1] - times[0]) / 1000) if len(times) > 1 else 0.0


def start_windowed(page):
    dialog = page.wait_for_dialog()
    labels = [label for label in dialog.find_elements("tag name", "label")
              if label.text == "Windowed"]
    labels[0].click()
    page.button(dialog, "Run").click()
    page.wait_for_canvas()


def metric(browser, name):
    for entry in browser.cdp("Performance.getMetrics")["metrics"]:
        if entry["name"] == name:
            return entry["value"]
    return 0.0


def measure(page_dir, seconds):
    server = PageServer(page_dir)
    try:
        browser = headless_browser.HeadlessBrowser()
        try:
            page = IntroPage(browser, server)
            page.open(real_clock=True)
            loads = page.driver.execute_script(
                "return performance.getEntriesByType('resource')"
                ".filter((e) => e.name.endsWith('.bmp'))"
                ".map((e) => [e.name.split('/').pop(), e.startTime, e.responseEnd,"
                " e.encodedBodySize]);")
            span = max(end for _, _, end, _ in loads) - min(start for _, start, _, _ in loads)
            print("pictures: %d fetched, %.1f MB, in %.1f ms (each %s ms)" % (
                len(loads), sum(size for *_, size in loads) / 1e6, span,
                ", ".join("%.1f" % (end - start) for _, start, end, _ in loads)))
            start_windowed(page)
            wait_until(lambda: page.frames_drawn() > 30, "frames drawn")
            browser.cdp("Performance.enable")
            script_before, drawn_before = metric(browser, "ScriptDuration"), page.frames_drawn()
            time.sleep(seconds)
            script = metric(browser, "ScriptDuration") - script_before
            drawn = page.frames_drawn() - drawn_before
            times = page.probe("probe.copyTimes")[-drawn:]
            print("paced: %.1f frames per second over %d frames, %.2f ms of script a frame" % (
                frames_per_second(times), drawn, 1000 * script / max(drawn, 1)))
        finally:
            browser.stop()

        browser = headless_browser.HeadlessBrowser()
        try:
            page = IntroPage(browser, server)
            page.open()
            start_windowed(page)
            wait_until(page.held_frames, "the first animation frame asked for")
            page.driver.execute_script("window.__introTestProbe.runFlatOut();")
            drawn_before = page.frames_drawn()
            time.sleep(seconds)
            drawn = page.frames_drawn() - drawn_before
            times = page.probe("probe.copyTimes")[-drawn:]
            print("flat out: %.1f frames per second over %d frames" % (
                frames_per_second(times), drawn))
        finally:
            browser.stop()
    finally:
        server.stop()
        temporary_directories.finish()


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    measure(sys.argv[1], float(sys.argv[2]) if len(sys.argv) == 3 else 5.0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
