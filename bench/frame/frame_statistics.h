// Figures both frame benchmarks print: CPU time per drawn frame and how far
// frame intervals stray from 1/60 s.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

inline double processCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double wallSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct FrameStatistics {
    std::vector<double> drawCpu;    // seconds of process CPU for drawing and swapping one frame
    std::vector<double> frameStart; // wall-clock seconds

    // swapInterval: the one GLX reports for the drawable, -1 when it cannot say.
    void print(const char* label, int swapInterval) const {
        if (frameStart.size() < 3) {
            std::printf("%s: too few frames\n", label);
            return;
        }
        std::vector<double> cpu = drawCpu;
        std::sort(cpu.begin(), cpu.end());
        std::vector<double> deviation;
        for (size_t i = 1; i < frameStart.size(); ++i)
            deviation.push_back(std::fabs(frameStart[i] - frameStart[i - 1] - 1.0 / 60.0));
        std::sort(deviation.begin(), deviation.end());
        auto at = [](const std::vector<double>& v, double q) {
            return v[std::min(v.size() - 1,
                              static_cast<size_t>(q * static_cast<double>(v.size())))];
        };
        const double seconds = frameStart.back() - frameStart.front();
        std::printf("%-34s GLX swap interval %2d  %6zu frames in %5.1f s (%5.1f/s)  CPU per frame: "
                    "median %6.2f ms, p99 %6.2f ms  interval deviation from 1/60 s: median %6.3f "
                    "ms, p99 %6.3f ms\n",
                    label, swapInterval, frameStart.size(), seconds,
                    static_cast<double>(frameStart.size() - 1) / seconds, at(cpu, 0.5) * 1e3,
                    at(cpu, 0.99) * 1e3, at(deviation, 0.5) * 1e3, at(deviation, 0.99) * 1e3);
    }
};
