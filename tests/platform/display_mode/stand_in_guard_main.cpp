// The display-mode helper with a guard that does not come up in its place. The
// layer starts /proc/self/exe again as its guard; started so, this main is the
// guard STAND_IN_GUARD names instead of the layer's:
//   ends    ends at once, as a guard that cannot reach the server does
//   silent  keeps the stream open and never says it is ready; ends once the
//           program's end of it closes, or after a minute
// Otherwise it hands over to WinMain as the layer's own entry does.
#include "display_mode/guard_protocol.h"
#include "process/module.h"
#include "start/layer_start.h"

#include <windows.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

int standInGuard() {
    const char* standIn = std::getenv("STAND_IN_GUARD");
    if (standIn && std::strcmp(standIn, "silent") == 0) {
        alarm(60);
        char byte = 0;
        while (read(STDIN_FILENO, &byte, 1) > 0) {
        }
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], guardArgument) == 0)
        return standInGuard();
    layer::startLayer();
    char emptyCommandLine[] = "";
    const int code = WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
    layer::runExitHooks();
    return code;
}
