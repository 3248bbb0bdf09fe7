#include <windows.h>
// Stand-in until the real one lands; one function per file so the real
// definition, earlier on the link line, always wins.
void topLevelWindowShown(HWND) {}
