"""What the program shows, read from its own sources, so the tests keep no copy.

The dialog's caption and controls from resources/intro.rc (the caption's macro
from resources/window_names.h), the picture files from
scene/slide_image_files.h, the message box from the scene's one MessageBoxA.
"""

import os
import re


class ProgramFacts:
    def __init__(self, source_dir):
        self._source = source_dir
        names = self._read("resources/window_names.h")
        self.defines = dict(re.findall(r'^#define\s+(\w+)\s+"([^"]*)"', names, re.M))
        template = self._read("resources/intro.rc")
        caption = re.search(r"^CAPTION\s+(\w+)", template, re.M)
        if not caption or caption.group(1) not in self.defines:
            raise ValueError("resources/intro.rc: no CAPTION naming a macro of window_names.h")
        self.dialog_caption = self.defines[caption.group(1)]
        # control id -> (statement, text)
        self.controls = {
            control_id: (statement, text)
            for statement, text, control_id in re.findall(
                r'^\s*(PUSHBUTTON|GROUPBOX|AUTORADIOBUTTON)\s+"([^"]*)"\s*,\s*(\w+)', template,
                re.M)
        }
        if len(self.controls) != 5:
            raise ValueError("resources/intro.rc: %d controls read, not 5" % len(self.controls))
        files = self._read("scene/slide_image_files.h")
        body = re.search(r"slideImageFiles\[slideCount\]\s*=\s*\{(.*?)\}", files, re.S)
        self.slide_files = re.findall(r'"([^"]+)"', body.group(1)) if body else []
        if len(self.slide_files) != 5:
            raise ValueError("scene/slide_image_files.h: %d files read, not 5" %
                             len(self.slide_files))
        renderer = self._read("scene/transition_renderer.cpp")
        box = re.search(r'MessageBoxA\(\s*\w+\s*,\s*"([^"]*)"\s*,\s*"([^"]*)"', renderer)
        if not box:
            raise ValueError("scene/transition_renderer.cpp: no MessageBoxA with its texts")
        self.message_text, self.message_caption = box.group(1), box.group(2)

    def text(self, control_id):
        return self.controls[control_id][1]

    def _read(self, relative):
        with open(os.path.join(self._source, relative), encoding="utf-8") as source:
            return source.read()
