#include "recorder_run.h"

#include "slide_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

using namespace testing_support;

namespace {

// `env` unsets DISPLAY first, then sets what `environment` names, DISPLAY included.
std::vector<std::string> commandLine(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment = {}) {
    // An entry of the environment must have the form NAME=value; env would take one without the
    // sign for the program to run.
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back(INTRO_RECORD_PATH);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

} // namespace

RecorderRun runRecorder(const std::vector<std::string>& arguments,
                        const std::string& workingDirectory,
                        const std::vector<std::string>& environment) {
    // A directory apart from the working one, so the captured streams don't mix with files the
    // recorder makes there.
    const std::string streams = makeTemporaryDirectory();
    SpawnOptions options;
    options.workingDirectory = workingDirectory;
    options.stdoutPath = streams + "/out";
    options.stderrPath = streams + "/err";
    ChildProcess child = spawnProcess(commandLine(arguments, environment), options);
    RecorderRun run;
    const auto code = waitForExit(child, std::chrono::minutes(3));
    if (!code)
        stopProcess(child);
    // -1 stands for a run that was stopped after three minutes.
    run.exitCode = code ? *code : -1;
    run.out = readFile(options.stdoutPath);
    run.err = readFile(options.stderrPath);
    return run;
}

ChildProcess startRecorder(const std::vector<std::string>& arguments,
                           const std::string& directory) {
    SpawnOptions options;
    options.stdoutPath = directory + "/out";
    options.stderrPath = directory + "/err";
    // A signal to the group reaches the recorder and the children that stay in its group, not the
    // test.
    options.ownProcessGroup = true;
    return spawnProcess(commandLine(arguments), options);
}

long long bytesBeingRecorded(pid_t pid, const std::string& folder) {
    const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(descriptors.c_str());
    if (!dir)
        return -1;
    long long size = -1;
    while (const dirent* entry = readdir(dir)) {
        const std::string path = descriptors + "/" + entry->d_name;
        char target[4096];
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        struct stat info;
        if (length > 0 &&
            std::string(target, static_cast<size_t>(length)).rfind(folder + "/", 0) == 0 &&
            stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            size = std::max<long long>(size, info.st_size);
    }
    closedir(dir);
    return size;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A final newline adds no empty line, and empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string samplePictures() {
    return INTRO_PICTURE_DIR;
}
