// What the desktop is asked to hold off through the message buses.
#pragma once

namespace layer {

// An inhibition of the desktop session's screen saver and idle actions, where
// the session bus offers org.freedesktop.ScreenSaver.
struct SessionInhibition {
    bool held = false;
    unsigned cookie = 0;
    const char* objectPath = nullptr; // where the service answered
    unsigned connection = 0;          // which connection to the bus it came through
};

SessionInhibition inhibitSessionScreenSaver(const char* application, const char* reason);
// Harmless on an inhibition not held; the service also drops it with our connection.
void releaseSessionScreenSaver(SessionInhibition& inhibition);

// A systemd-logind inhibitor lock against sleep and idle: held while the
// descriptor logind hands out stays open, so it ends with the process. The
// lock's descriptor, or -1 where no logind is reachable.
int takeSleepLock(const char* who, const char* why);
void releaseSleepLock(int& lock);

} // namespace layer
