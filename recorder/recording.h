// A whole recording: the output opened, the frames rendered by processes side
// by side and encoded in their order, Ctrl+C ending it after a whole frame.
#pragma once

#include "recorder/recording_plan.h"

constexpr int recordingFailedExit = 1;

// The cores this process may run on, for makeRecordingPlan.
int availableCores();
// The process's exit code: 0, recordingFailedExit after one line on stderr,
// or 128 + the signal that stopped it (the file then ends at the last whole frame).
int runRecording(const RecordingPlan& plan);
