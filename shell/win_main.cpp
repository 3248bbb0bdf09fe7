/*
 * Hands control to programEntry, which ends the process without returning.
 */
#include "shell/program_entry.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    programEntry();
}
