// The signals that end a recording at its last whole frame, one row each:
// Ctrl+C, kill's default and a terminal or connection that closed. The
// recorder catches them and its rendering processes ignore them, so that the
// recorder alone decides what they mean.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

struct StopSignalRows {
    const int* first;
    size_t count;
    const int* begin() const { return first; }
    const int* end() const { return first + count; }
};

StopSignalRows stopSignals();

// How a recording stopped by `signal` (0: none came) after `framesDone` of
// `total` frames ends: its exit code, and the line to show (empty: none).
// A recording with every frame is complete, whenever the signal came; one
// without a frame delivers nothing.
struct StopReport {
    int exitCode;
    std::string line;
};
StopReport reportOfStop(const std::string& output, int64_t framesDone, int64_t total, int signal);
