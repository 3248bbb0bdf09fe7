// A systemd-logind inhibitor lock against sleep and idle: held while the
// descriptor logind hands out stays open, so it ends with the process.
#pragma once

// The lock's descriptor, or -1 where no logind is reachable.
int takeSleepLock(const char* who, const char* why);
void releaseSleepLock(int& lock);
