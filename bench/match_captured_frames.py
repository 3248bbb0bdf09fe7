#!/usr/bin/env python3
"""Matches each frame of a screen capture of the running intro to the
recorder's frame of the same seed nearest to it, and counts the frames the
capture repeated and those it skipped.

    match_captured_frames.py WIDTH HEIGHT CAPTURED RECORDED

CAPTURED and RECORDED hold frames of WIDTH x HEIGHT grey bytes one after
another (small pictures: the matching compares every byte). Prints one line:
"captured C (L before the first frame), recorder's frames A to B, repeated
R, skipped S, unmatched U".

A captured frame is matched near the one before it (the intro's clock only
goes forward): to the recorded frame of least difference among the few
around the next one expected, the next one itself where several are as
near (a still picture). Matched twice in a row, a frame was repeated; a gap
between two matches is as many frames skipped. The first frame is sought in
the recording's first seconds, as the capture starts a little late,
skipping those before the intro drew its first (a black window); a frame no recorded one is
near (a capture torn between two frames) is left unmatched and counted
neither way.
"""
import sys

BEHIND = 2  # recorded frames before the one expected that a match may go back to
AHEAD = 8  # and after it
FIRST_SECONDS = 5  # of the recording, where the capture's first frame is sought


def frames(path, size):
    with open(path, "rb") as f:
        data = f.read()
    return [data[i : i + size] for i in range(0, len(data) - size + 1, size)]


def difference(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def nearest(frame, recorded, candidates, expected):
    return min(candidates, key=lambda r: (difference(frame, recorded[r]), abs(r - expected)))


def main():
    if len(sys.argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    width, height = int(sys.argv[1]), int(sys.argv[2])
    size = width * height
    captured = frames(sys.argv[3], size)
    recorded = frames(sys.argv[4], size)
    if not captured or not recorded:
        sys.stderr.write("match_captured_frames: no frames to match\n")
        return 1
    # Near: two grey levels a byte apart on average, where the same frame
    # captured and recorded is a tenth of one apart, and a black window 50.
    near = 2 * size
    # The capture may start before the window is drawn: it starts at the
    # first frame near one of the recording's first seconds (the capture
    # begins as the presentation does; a later cycle shows the same slides).
    start = 0
    opening = range(min(len(recorded), FIRST_SECONDS * 60))
    while start < len(captured):
        first = nearest(captured[start], recorded, opening, 0)
        if difference(captured[start], recorded[first]) <= near:
            break
        start += 1
    if start == len(captured):
        sys.stderr.write("match_captured_frames: no captured frame is near a recorded one\n")
        return 1
    previous = first
    repeated = skipped = unmatched = 0
    for frame in captured[start + 1 :]:
        expected = previous + 1
        candidates = range(max(0, expected - BEHIND), min(len(recorded), expected + AHEAD + 1))
        if not candidates:
            break
        match = nearest(frame, recorded, candidates, expected)
        if difference(frame, recorded[match]) > near:
            unmatched += 1
            previous = expected
            continue
        if match <= previous:
            repeated += 1
        else:
            skipped += match - previous - 1
        previous = max(previous, match)
    print(
        f"captured {len(captured)} ({start} before the first frame), recorder's frames "
        f"{first} to {previous}, repeated {repeated}, skipped {skipped}, unmatched {unmatched}"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
