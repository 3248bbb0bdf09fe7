// intro-record: the intro rendered frame by frame into a video, an animated
// picture or numbered PNG files, with no display.
#include "recorder/frame_folder.h"
#include "recorder/output_file.h"
#include "recorder/picture_snapshot.h"
#include "recorder/record_options.h"
#include "recorder/recording.h"

#include <windows.h>

#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>

namespace {

constexpr int usageExit = 2;

int usageError(const std::string& line) {
    fprintf(stderr, "intro-record: %s\n", line.c_str());
    return usageExit;
}

} // namespace

int main(int argc, char** argv) {
    // A write past `ulimit -f` then fails with EFBIG and is told like a full disk.
    signal(SIGXFSZ, SIG_IGN);
    // A closed stdout fails the seed's line, not the recording.
    signal(SIGPIPE, SIG_IGN);
    RecordOptions options;
    std::string error;
    switch (parseRecordOptions(argc, argv, &options, &error)) {
    case ParseOutcome::Help:
        fputs(recordUsage().c_str(), stdout);
        return 0;
    case ParseOutcome::Error:
        return usageError(error);
    case ParseOutcome::Record:
        break;
    }
    struct stat info;
    if (!options.pictures.empty() &&
        (stat(options.pictures.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
        return usageError("no folder '" + options.pictures + "' for the pictures");
    // The time, as the program seeds its generator.
    const uint32_t seed = options.seedGiven ? options.seed : GetTickCount();
    RecordingPlan plan;
    if (!makeRecordingPlan(options, seed, availableCores(), &plan, &error)) {
        fprintf(stderr, "intro-record: %s\n", error.c_str());
        return recordingFailedExit;
    }
    const bool placeIsFree = plan.format->extension[0] != '\0' ? outputPlaceIsFree(plan, &error)
                                                               : frameFolderIsFree(plan, &error);
    if (!placeIsFree)
        return usageError(error);
    // Before the pictures are decoded, which can take seconds; the FIFO's
    // open that can wait for ever comes after it.
    catchStopSignals(plan);
    PictureSnapshot pictures;
    if (!takePictureSnapshot(plan.pictures, &pictures, &error)) {
        removePictureSnapshot(&pictures);
        fprintf(stderr, "intro-record: %s\n", error.c_str());
        return recordingFailedExit;
    }
    plan.picturesDecoded = pictures.folder;
    const std::string lowered = boundJobsByMemory(
        &plan, options.jobs, rendererBytes(pictures.width, pictures.height, pictures.decoded),
        availableMemory());
    if (!lowered.empty())
        fprintf(stderr, "intro-record: %s\n", lowered.c_str());
    printf("seed %u\n", seed);
    fflush(stdout);
    const int exitCode = runRecording(plan, &pictures);
    removePictureSnapshot(&pictures);
    return exitCode;
}
