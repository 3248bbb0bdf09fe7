#include <windows.h>
// Stand-in until the real one lands; one function per file so the real
// definition, earlier on the link line, always wins.
extern "C" BOOL WINAPI CheckDlgButton(HWND, int, UINT) { return FALSE; }
