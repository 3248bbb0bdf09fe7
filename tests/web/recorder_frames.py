"""intro-record's frames of the desktop build, and the page's frames held against them.

Frame n of the timeline is what the program draws n / 60 s after its first
frame (recorder/scene_clock.h). The rose's rim is where two renderers may
place an edge a pixel apart; it is excepted by a mask made from the
recorder's frame of the same seed and time drawn from flat pictures, where
every pixel is one slide's colour or lies on the rim.
"""

import os
import shutil
import subprocess

from PIL import Image, ImageChops, ImageFilter, ImageStat

import temporary_directories

TIMELINE_RATE = 60
# Pixels either side of an edge between the flat slides that the mask covers:
# the capture is 512 x 512 stretched to 800 x 600, so one texel of its edge
# spans up to two pixels, and linear filtering softens it by one more.
RIM_RADIUS = 3
# Five colours, none of them the key colour black, one a slide.
FLAT_COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255)]


def record_frame(intro_record, pictures, seed, frame):
    """intro-record's timeline frame `frame` for `seed`, drawn from the folder `pictures`."""
    scratch = temporary_directories.make_temporary_directory("web-record")
    try:
        frames = os.path.join(scratch, "frames")
        # Seconds as the decimals that the recorder rounds back to `frame`.
        command = [intro_record, "--seed", str(seed), "--from", repr(frame / TIMELINE_RATE),
                   "--seconds", repr(1 / TIMELINE_RATE), "--fps", str(TIMELINE_RATE),
                   "--jobs", "1", "--pictures", pictures, "--frames", frames]
        finished = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=120)
        if finished.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(command), finished.returncode,
                                                        finished.stdout.decode(errors="replace")))
        names = sorted(os.listdir(frames))
        if len(names) != 1:
            raise RuntimeError("intro-record wrote %d frames, not 1: %s" % (len(names), names))
        with Image.open(os.path.join(frames, names[0])) as picture:
            return picture.convert("RGB")
    finally:
        temporary_directories.remove_directory(scratch)


def write_flat_pictures(folder, names):
    """One flat colour a slide, under the slides' file names."""
    for name, colour in zip(names, FLAT_COLOURS):
        Image.new("RGB", (64, 48), colour).save(os.path.join(folder, name), "BMP")


def rim_mask(flat_frame, radius=RIM_RADIUS):
    """255 within `radius` pixels of an edge between two colours of `flat_frame`, else 0."""
    size = 2 * radius + 1
    spread = ImageChops.difference(flat_frame.filter(ImageFilter.MaxFilter(size)),
                                   flat_frame.filter(ImageFilter.MinFilter(size)))
    red, green, blue = spread.split()
    strongest = ImageChops.lighter(ImageChops.lighter(red, green), blue)
    return strongest.point(lambda level: 255 if level else 0)


class FrameDifference:
    """Per channel differences of two frames outside a mask's pixels."""

    def __init__(self, shown, expected, mask):
        if shown.size != expected.size:
            raise ValueError("frames of %s and %s" % (shown.size, expected.size))
        difference = ImageChops.difference(shown, expected)
        outside = ImageChops.invert(mask)
        red, green, blue = difference.split()
        strongest = ImageChops.lighter(ImageChops.lighter(red, green), blue)
        self.outside_pixels = ImageStat.Stat(outside).sum[0] / 255
        kept = ImageChops.multiply(strongest, outside)
        self.largest = kept.getextrema()[1]
        self.mean = ImageStat.Stat(kept).sum[0] / max(self.outside_pixels, 1)
        self.difference = kept

    def pixels_over(self, tolerance):
        histogram = self.difference.histogram()
        return sum(histogram[tolerance + 1:])

    def __str__(self):
        return "largest difference outside the rim %d, mean %.3f, over %d pixels" % (
            self.largest, self.mean, self.outside_pixels)


def copy_pictures(source, folder, names, leave_out=(), replace=None):
    """The slides' files of `source` copied into `folder`, some left out or replaced by bytes."""
    replace = replace or {}
    for name in names:
        if name in leave_out:
            continue
        target = os.path.join(folder, name)
        if name in replace:
            with open(target, "wb") as written:
                written.write(replace[name])
        else:
            shutil.copyfile(os.path.join(source, name), target)


class RecorderReference:
    """The recorder's frames and rim masks, for the page's pictures or others."""

    def __init__(self, intro_record, slide_files):
        self.intro_record = intro_record
        self.slide_files = slide_files
        self._flat = temporary_directories.make_temporary_directory("web-flat-pictures")
        write_flat_pictures(self._flat, slide_files)

    def close(self):
        temporary_directories.remove_directory(self._flat)

    def frame(self, pictures, seed, frame):
        return record_frame(self.intro_record, pictures, seed, frame)

    def rim(self, seed, frame, radius=RIM_RADIUS):
        return rim_mask(record_frame(self.intro_record, self._flat, seed, frame), radius)


def white_share(frame):
    """The share of the frame's pixels that are pure white."""
    white = sum(1 for pixel in frame.getdata() if pixel == (255, 255, 255))
    return white / (frame.size[0] * frame.size[1])


def save_frames(folder, name, **frames):
    """Each picture as FOLDER/NAME-KEY.png, to look at a failed comparison."""
    for key, picture in frames.items():
        picture.save(os.path.join(folder, "%s-%s.png" % (name, key)))
