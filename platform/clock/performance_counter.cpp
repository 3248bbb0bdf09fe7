#include <windows.h>

#include <time.h>

// 100 ns ticks of the monotonic clock, which counts from about system start,
// as the Windows counter does; the frame clock's float rounding then behaves
// as it would there.
namespace {
constexpr int64_t ticksPerSecond = 10000000;

int64_t monotonicTicks() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * ticksPerSecond + now.tv_nsec / 100;
}
} // namespace

extern "C" BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = ticksPerSecond;
    return TRUE;
}

extern "C" BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
    count->QuadPart = monotonicTicks();
    return TRUE;
}

extern "C" DWORD WINAPI GetTickCount(void) {
    return static_cast<DWORD>(monotonicTicks() / 10000);
}

extern "C" void WINAPI Sleep(DWORD milliseconds) {
    struct timespec pause = {static_cast<time_t>(milliseconds / 1000),
                             static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}
