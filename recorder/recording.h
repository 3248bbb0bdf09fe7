// A whole recording: the output opened, the frames rendered by processes side
// by side and encoded in their order, Ctrl+C ending it after a whole frame.
#pragma once

#include "recorder/picture_snapshot.h"
#include "recorder/recording_plan.h"

#include <stdint.h>

constexpr int recordingFailedExit = 1;

// The cores this process may run on, for makeRecordingPlan.
int availableCores();
// The memory the rendering processes may take: half of what the system (or
// this process's cgroup, where it has a limit) has free, the rest left to the
// encoder, the page cache and everything else running.
uint64_t availableMemory();
// From here on a stop signal of the plan's ends the recording at its last
// whole frame (and one before it, before anything is rendered).
void catchStopSignals(const RecordingPlan& plan);
// The process's exit code: 0, recordingFailedExit after one line on stderr,
// or 128 + the signal that stopped it (the file then ends at the last whole frame).
// The pictures' private folder is removed as soon as every rendering process
// has loaded them (each has sent a frame), and on every path.
int runRecording(const RecordingPlan& plan, PictureSnapshot* pictures);
