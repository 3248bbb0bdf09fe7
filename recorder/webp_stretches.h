// One animated WebP file strung together from several, each a stretch of the
// recording that a rendering process encoded on its own: the first one's
// canvas and animation chunks, then every one's frames (ANMF chunks) in
// turn. Each stretch opens with a whole picture, so its frames draw alike
// after any other stretch's.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

struct AVIOContext;

// Appends the frames of the animated WebP file in `bytes`; the first one
// (`first`) also gives the file's header, played for ever. A stretch whose
// frames are all alike is one still picture: it is one frame of
// `stillMilliseconds`, the whole stretch, on a canvas of width x height.
bool appendWebpStretch(AVIOContext* file, bool first, const uint8_t* bytes, size_t size, int width,
                       int height, int stillMilliseconds, std::string* error);
// The file's length, in its header, once every stretch is in.
bool finishWebpStretches(AVIOContext* file, std::string* error);
