#include <windows.h>
// Stand-in until the real one lands; one function per file so the real
// definition, earlier on the link line, always wins.
extern "C" HFONT WINAPI CreateFontA(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR) { return nullptr; }
