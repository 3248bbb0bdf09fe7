// The process entry on Linux: hands over to the program's WinMain, as the
// Windows loader does.
#include "display_mode/display_mode_guard.h"
#include "process/module.h"
#include "start/layer_start.h"
#include "start/standard_streams.h"

#include <windows.h>

namespace {

void beforeEveryInitialiser(int, char**, char**) {
    layer::openClosedStandardStreams();
}

// The loader runs an executable's pre-initialisers before the constructors of
// every library and of the program itself, any of which may open a descriptor.
__attribute__((section(".preinit_array"),
               used)) void (*standardStreamsFirst)(int, char**, char**) = beforeEveryInitialiser;

} // namespace

int main(int argc, char** argv) {
    // The display-mode guard is this same executable started by the layer.
    int guardExit = runDisplayModeGuardIfAsked(argc, argv);
    if (guardExit >= 0)
        return guardExit;
    layer::startLayer();
    char emptyCommandLine[] = "";
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
    layer::runExitHooks();
    return code;
}
