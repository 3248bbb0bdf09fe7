// The program's side of the display-mode guard.
#pragma once

#include "display_mode/display_configuration.h"

// Reuses a guard that still runs; otherwise starts one that will put `saved` back
// on `displayName`, and waits (bounded) until it is ready. False when no guard could
// be started.
bool ensureGuardRunning(const char* displayName, const DisplayConfiguration& saved);

// After the program restored the mode itself: the guard ends without acting.
void standDownGuard();
