// Work the layer must do when the process ends through ExitProcess or main's return.
#pragma once

void addExitHook(void (*hook)());
void runExitHooks();
