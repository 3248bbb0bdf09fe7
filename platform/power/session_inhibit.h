// An inhibition of the desktop session's screen saver and idle actions, where
// the session bus offers org.freedesktop.ScreenSaver.
#pragma once

struct SessionInhibition {
    bool held = false;
    unsigned cookie = 0;
    const char* objectPath = nullptr; // where the service answered
    unsigned connection = 0;          // which connection to the bus it came through
};

SessionInhibition inhibitSessionScreenSaver(const char* application, const char* reason);
// Harmless on an inhibition not held; the service also drops it with our connection.
void releaseSessionScreenSaver(SessionInhibition& inhibition);
