// The folder of --frames: numbered PNG files frame-000000.png, ... written by
// the recorder itself, each a new file (O_CREAT|O_EXCL|O_NOFOLLOW), so that a
// symlink or an earlier file of that name is never written through. The frame
// files an earlier run left are refused, or with the plan's overwrite removed
// first (those alone), so that no stale frame stays among the new ones.
#pragma once

#include "recorder/recording_plan.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

// Whether a name is one the recorder gives a frame: frame-, six digits or
// more, .png.
bool isFrameFileName(const std::string& name);
// Before anything is rendered: false, with the one line to show, when the
// folder holds frame files and the plan does not allow replacing them, or
// the path is no folder.
bool frameFolderIsFree(const RecordingPlan& plan, std::string* error);
// The folder made if it is not there, and opened; with the plan's overwrite,
// its frame files removed. -1 after the line in `error`.
int openFrameFolder(const RecordingPlan& plan, std::string* error);
// Frame `number` of the recording as a new file in the folder.
bool writeFrameFile(int folder, const RecordingPlan& plan, int64_t number, const uint8_t* bytes,
                    size_t size, std::string* error);
