// Sockets that stand where a message bus should be and never answer: one
// whose accept queue is full, as a bus daemon that stopped reading leaves its
// socket once enough clients came, so that a connect waits; or one that takes
// the connection (the kernel completes it) and never says a word.
#pragma once

#include <sys/socket.h>

#include <string>
#include <vector>

namespace power_testing {

enum class SocketKind { Tcp, UnixPath, UnixAbstract };

struct BusListener {
    int listening = -1;
    std::vector<int> queued; // the connects that fill its queue, or wait for room
    std::string address;     // as a bus address names it; empty when it could not be made
};

// `path` names the socket file for UnixPath and the abstract name for
// UnixAbstract; tcp listens on a free loopback port. `why` says what failed.
BusListener listenForBus(SocketKind kind, bool queueFull, const std::string& path,
                         std::string* why);
void closeListener(BusListener& listener);

} // namespace power_testing
