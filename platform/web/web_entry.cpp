// The process entry in the browser: hands over to the program's WinMain, as
// the Windows loader does. Its blocking calls suspend the instance (Asyncify)
// while the browser runs; ExitProcess ends the instance, and the page starts
// a fresh one when a presentation has ended.
#include "process/module.h"
#include "web/web_layer_start.h"

#include <windows.h>

int main() {
    layer::startWebLayer();
    char emptyCommandLine[] = "";
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
    layer::runExitHooks();
    return code;
}
