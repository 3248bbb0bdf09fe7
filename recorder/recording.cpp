#include "recorder/recording.h"

#include "recorder/frame_pipe.h"
#include "recorder/frame_reader.h"
#include "recorder/output_file.h"
#include "recorder/progress_line.h"
#include "recorder/render_worker.h"
#include "recorder/video_encoder.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Set by the signal handler, which can be handed nothing else.
volatile sig_atomic_t stopSignal = 0;

void noteStop(int signal) {
    stopSignal = signal;
}

struct Worker {
    pid_t pid;
    int frames; // read end of its pipe
};

// Without SA_RESTART, so a read waiting for a frame returns at once.
void catchPlannedStopSignals(const RecordingPlan& plan) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    for (const int number : plan.stopSignals)
        sigaddset(&action.sa_mask, number);
    for (const int number : plan.stopSignals)
        sigaction(number, &action, nullptr);
}

[[noreturn]] void becomeWorker(const RecordingPlan& plan, int worker, int frameOut, int linesOut,
                               pid_t recorder, const std::vector<Worker>& started) {
    // A stop signal reaches the whole job; the recorder alone decides what it
    // means, and ends the rendering processes itself.
    for (const int number : plan.stopSignals)
        signal(number, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != recorder)
        _exit(0);
    for (const Worker& other : started)
        close(other.frames);
    // Its lines, and those of the libraries it uses, go through the recorder.
    dup2(linesOut, STDERR_FILENO);
    const std::string threads = std::to_string(plan.rendererThreads);
    setenv("LP_NUM_THREADS", threads.c_str(), 0);
    _exit(runRenderWorker(plan, worker, frameOut));
}

// `lines`: the read end of the pipe their stderr shares.
bool startWorkers(const RecordingPlan& plan, std::vector<Worker>* workers, RendererLines* lines,
                  std::string* error) {
    const pid_t recorder = getpid();
    int linesEnds[2];
    if (pipe2(linesEnds, O_CLOEXEC) != 0) {
        *error = std::string("cannot start rendering: ") + strerror(errno);
        return false;
    }
    fcntl(linesEnds[0], F_SETFL, O_NONBLOCK);
    lines->fd = linesEnds[0];
    for (int w = 0; w < plan.jobs; ++w) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            close(linesEnds[1]);
            *error = std::string("cannot start rendering: ") + strerror(errno);
            return false;
        }
        // A frame in few pieces rather than in 64 KiB ones, each a wakeup of both sides.
        fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
        const pid_t pid = fork();
        if (pid < 0) {
            close(ends[0]);
            close(ends[1]);
            close(linesEnds[1]);
            *error = std::string("cannot start rendering: ") + strerror(errno);
            return false;
        }
        if (pid == 0) {
            close(ends[0]);
            close(linesEnds[0]);
            becomeWorker(plan, w, ends[1], linesEnds[1], recorder, *workers);
        }
        close(ends[1]);
        workers->push_back({pid, ends[0]});
    }
    close(linesEnds[1]);
    return true;
}

// Ends and reaps every worker; the wait status of the one asked about.
int stopWorkers(std::vector<Worker>* workers, size_t asked) {
    int askedStatus = 0;
    // SIGKILL: they ignore the stop signals, and a stopped process takes no other.
    for (const Worker& worker : *workers) {
        close(worker.frames);
        kill(worker.pid, SIGKILL);
    }
    for (size_t w = 0; w < workers->size(); ++w) {
        int status = 0;
        while (waitpid((*workers)[w].pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (w == asked)
            askedStatus = status;
    }
    workers->clear();
    return askedStatus;
}

int fail(const std::string& line) {
    fprintf(stderr, "intro-record: %s\n", line.c_str());
    return recordingFailedExit;
}

void closeLines(RendererLines* lines) {
    if (lines->fd >= 0)
        close(lines->fd);
    lines->fd = -1;
}

bool stopSignalCame() {
    return stopSignal != 0;
}

int reportStop(const RecordingPlan& plan, int64_t framesDone) {
    const StopReport report = reportOfStop(plan.output, framesDone, plan.frames.count, stopSignal);
    if (!report.line.empty())
        fprintf(stderr, "intro-record: %s\n", report.line.c_str());
    return report.exitCode;
}

} // namespace

// Counts the cores this process may run on, which can be fewer than the machine has. Falls back to
// 1 if they can't be read.
int availableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int cores = CPU_COUNT(&set);
    return cores > 0 ? cores : 1;
}

void catchStopSignals(const RecordingPlan& plan) {
    catchPlannedStopSignals(plan);
}

uint64_t availableMemory() {
    uint64_t available = 0;
    if (FILE* meminfo = fopen("/proc/meminfo", "re")) {
        char line[256];
        unsigned long long kib = 0;
        while (fgets(line, sizeof line, meminfo))
            if (sscanf(line, "MemAvailable: %llu kB", &kib) == 1)
                available = static_cast<uint64_t>(kib) * 1024;
        fclose(meminfo);
    }
    // cgroup v2: the limit of the group this process runs in, less what it uses.
    std::string group;
    if (FILE* cgroup = fopen("/proc/self/cgroup", "re")) {
        char line[4096];
        if (fgets(line, sizeof line, cgroup) && strncmp(line, "0::", 3) == 0) {
            group = line + 3;
            group.erase(group.find_last_not_of('\n') + 1);
        }
        fclose(cgroup);
    }
    unsigned long long limit = 0, used = 0;
    FILE* max = fopen(("/sys/fs/cgroup" + group + "/memory.max").c_str(), "re");
    FILE* current = fopen(("/sys/fs/cgroup" + group + "/memory.current").c_str(), "re");
    if (max && current && fscanf(max, "%llu", &limit) == 1 && fscanf(current, "%llu", &used) == 1)
        available = std::min<uint64_t>(available, limit > used ? limit - used : 0);
    if (max)
        fclose(max);
    if (current)
        fclose(current);
    return available / 2;
}

int runRecording(const RecordingPlan& plan, PictureSnapshot* pictures) {
    std::string error;
    // A stop signal while the pictures were decoded: nothing is started.
    if (stopSignal)
        return reportStop(plan, 0);
    OutputFile file;
    const bool numberedFrames = plan.format->extension[0] == '\0';
    if (numberedFrames) {
        file.direct = true;
        file.writtenAt = plan.output;
    } else {
        switch (openOutputFile(&file, plan, stopSignalCame, &error)) {
        case OutputOpening::Opened:
            break;
        case OutputOpening::Failed:
            return fail(error);
        case OutputOpening::Stopped:
            return reportStop(plan, 0);
        }
    }
    VideoOutput output;
    if (!openVideoOutput(&output, plan, file.writtenAt, &error)) {
        closeVideoOutput(&output);
        closeOutputFile(&file);
        return fail(error);
    }
    std::vector<Worker> workers;
    RendererLines lines;
    // Before the encoder's threads exist: a fork copies only the calling thread.
    if (!startWorkers(plan, &workers, &lines, &error) ||
        !startVideoEncoding(&output, plan, &error)) {
        stopWorkers(&workers, 0);
        passOnLines(&lines, true);
        closeLines(&lines);
        closeVideoOutput(&output);
        closeOutputFile(&file);
        return fail(error);
    }

    std::vector<int> pipes;
    for (const Worker& worker : workers)
        pipes.push_back(worker.frames);
    FrameReader reader;
    // Two frames a process ahead: each process can hand over its next frame
    // while the encoder is at its last.
    startFrameReader(&reader, plan, pipes, &lines, stopSignalCame,
                     2 * static_cast<size_t>(plan.jobs));
    std::vector<uint8_t> frame;
    ProgressLine progress = startProgressLine(plan.frames.count);
    int64_t done = 0; // frames
    int64_t piecesDone = 0;
    bool workerEnded = false;
    bool stalled = false;
    bool written = true;
    while (piecesDone < plan.pieces && !stopSignal) {
        if (!nextFrame(&reader, &frame)) {
            workerEnded = reader.end == FrameRead::Ended && !stopSignal;
            stalled = reader.end == FrameRead::Stalled;
            break;
        }
        written = plan.piecesEncoded
                      ? writeEncodedPiece(&output, plan, frame.data(), frame.size(), &error)
                      : writeVideoFrame(&output, plan, frame.data(), &error);
        if (!written)
            break;
        done += pieceFrames(plan, piecesDone).count;
        ++piecesDone;
        if (piecesDone == plan.jobs)
            removePictureSnapshot(pictures);
        showProgress(&progress, done);
    }
    stopFrameReader(&reader);
    endProgressLine(&progress);
    const size_t lastAsked = static_cast<size_t>(
        piecesDone < plan.pieces ? pieceWorker(plan, piecesDone) : piecesDone % plan.jobs);
    const int workerStatus = stopWorkers(&workers, lastAsked);
    passOnLines(&lines, true);
    closeLines(&lines);
    // A recording that failed, or was stopped before it had a frame, is not
    // delivered: the output keeps what it had.
    const bool deliver = written && !workerEnded && !stalled && done > 0;
    if (deliver)
        written = finishVideoOutput(&output, plan, &error);
    closeVideoOutput(&output);
    if (deliver && written)
        written = deliverOutputFile(&file, plan, &error);
    closeOutputFile(&file);

    if (!written)
        return fail(error);
    if (stalled)
        return fail("rendering process " + std::to_string(lastAsked + 1) + " of " +
                    std::to_string(plan.jobs) + " sent nothing for " +
                    std::to_string(plan.rendererDeadlineMilliseconds / 1000) +
                    " s; stopped at frame " + std::to_string(done) + ", nothing written");
    if (workerEnded) {
        // A worker that failed has said why.
        if (WIFEXITED(workerStatus) && WEXITSTATUS(workerStatus) == renderFailedExit)
            return recordingFailedExit;
        return fail("rendering stopped at frame " + std::to_string(done) +
                    (WIFSIGNALED(workerStatus)
                         ? std::string(": ") + strsignal(WTERMSIG(workerStatus))
                         : std::string()));
    }
    return reportStop(plan, done);
}
