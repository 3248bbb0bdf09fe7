#include "process/module.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

// The one module of the process; resources embedded in the executable hang off it.
struct HINSTANCE__ {
    int unused;
};

namespace layer {

namespace {
HINSTANCE__ processModule = {0};
std::vector<void (*)()> exitHooks;
} // namespace

void addExitHook(void (*hook)()) {
    exitHooks.push_back(hook);
}

void runExitHooks() {
    // Newest first, like atexit; each runs once.
    while (!exitHooks.empty()) {
        void (*hook)() = exitHooks.back();
        exitHooks.pop_back();
        hook();
    }
}

extern "C" HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    return moduleName ? nullptr : &processModule;
}

extern "C" void WINAPI ExitProcess(UINT exitCode) {
    runExitHooks();
    std::exit(static_cast<int>(exitCode));
}

} // namespace layer
