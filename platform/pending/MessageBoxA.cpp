#include <windows.h>
// Stand-in until the real one lands; one function per file so the real
// definition, earlier on the link line, always wins.
#include <cstdio>
extern "C" int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) { std::fprintf(stderr, "%s: %s\n", caption, text); return IDOK; }
