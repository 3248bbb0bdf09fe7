// The program's side of the display-mode guard.
#pragma once

#include "display_mode/crtc_layout.h"

// Reuses a guard that still runs; otherwise starts one that will put `saved` back
// on `displayName`, and waits (bounded) until it is ready. False when no guard could
// be started.
bool ensureGuardRunning(const char* displayName, const CrtcLayout& saved);

// Our end of the stream to the guard, or -1 when none runs. It turns readable
// when the guard ends, which ensureGuardRunning then notices.
int guardStream();

// After the program restored the mode itself: the guard ends without acting.
void standDownGuard();
