// The X server's own screen saver, through the MIT-SCREEN-SAVER extension.
#pragma once

struct ScreenSaverReading {
    bool ok = false;     // false without the extension
    long idleMs = 0;     // since the last input
    int timeout = 0;     // seconds of idle time before the saver starts; 0 never
    bool active = false; // the saver is on now
};

bool screenSaverExtensionPresent();
ScreenSaverReading readScreenSaver();
// Keeps the server's timer from starting the saver (or lets it again). The
// server drops this with the connection, so nothing outlives the process;
// lifting it restarts the server's idle time.
void setScreenSaverSuspended(bool suspended);
// Starts the saver now, whatever the suspension.
void activateScreenSaverNow();
