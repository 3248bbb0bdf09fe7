// The file a recording goes to. A regular file is written whole or not at
// all: the recording is made in a new file of the output's folder (unnamed
// where the filesystem allows it, else the plan's hidden temporary path) and
// takes the output's name only once it is closed, replacing an existing file
// only where the plan allows it. A FIFO or a device is written directly.
#pragma once

#include "recorder/recording_plan.h"

#include <string>

struct OutputFile {
    int fd = -1;
    bool direct = false;    // a FIFO or a device: nothing to put in place
    bool unnamed = false;   // O_TMPFILE: nothing left behind, whatever ends the process
    std::string writtenAt;  // the path FFmpeg opens to write it
    std::string leftBehind; // the hidden temporary path while it is ours to remove
};

enum class OutputOpening { Opened, Failed, Stopped };

// Before anything is rendered: false, with the one line to show, when the
// output exists and the plan does not allow replacing it, or is a folder.
bool outputPlaceIsFree(const RecordingPlan& plan, std::string* error);
// Stopped: a stop signal came while a FIFO waited for its reader (`stopped`
// says whether one has come; the open is interrupted by it).
OutputOpening openOutputFile(OutputFile* file, const RecordingPlan& plan, bool (*stopped)(),
                             std::string* error);
// After FFmpeg closed it: the recording at the output's name. False, with
// the line to show, when it cannot be put there (another program made a file
// of that name meanwhile and the plan does not allow replacing it).
bool deliverOutputFile(OutputFile* file, const RecordingPlan& plan, std::string* error);
// On every path, after delivering or instead of it: closes the file and
// removes what is left of the temporary one.
void closeOutputFile(OutputFile* file);
