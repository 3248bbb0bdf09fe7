// Runs intro-record as a user would, with DISPLAY unset unless `environment`
// ("NAME=value" entries) sets it, and keeps what it said.
#pragma once

#include "child_process.h"

#include <string>
#include <vector>

struct RecorderRun {
    int exitCode = -1; // -1: still running at the deadline, then killed
    std::string out;
    std::string err;
};

RecorderRun runRecorder(const std::vector<std::string>& arguments,
                        const std::string& workingDirectory = "",
                        const std::vector<std::string>& environment = {});
// Started and left running; its streams go to files in `directory`.
testing_support::ChildProcess startRecorder(const std::vector<std::string>& arguments,
                                            const std::string& directory);
// The size of the file the recorder `pid` is writing in `folder` (its unnamed
// or hidden temporary one, until it takes the output's name), -1 while none.
long long bytesBeingRecorded(pid_t pid, const std::string& folder);
// The names in a folder, hidden ones too, sorted; none where it cannot be read.
std::vector<std::string> namesIn(const std::string& folder);
// The lines of a text, without their ends.
std::vector<std::string> linesOf(const std::string& text);
// The sample pictures the build draws.
std::string samplePictures();
