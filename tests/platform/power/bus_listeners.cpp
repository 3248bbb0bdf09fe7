#include "bus_listeners.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace power_testing {

namespace {

// Starts a non-blocking connect; true when it is done, or as good as done (it
// waits in the listener's queue), within a short while.
bool connectsAtOnce(int fd, const sockaddr* address, socklen_t length) {
    if (connect(fd, address, length) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false; // EAGAIN: a unix listener's queue is full
    // A tcp listener whose queue is full drops the handshake: no answer for a second.
    pollfd ready = {fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    return poll(&ready, 1, 300) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
           error == 0;
}

bool fail(BusListener& listener, std::string* why, const std::string& what) {
    if (why)
        *why = what + ": " + std::strerror(errno);
    closeListener(listener);
    return false;
}

} // namespace

BusListener listenForBus(SocketKind kind, bool queueFull, const std::string& path,
                         std::string* why) {
    BusListener listener;
    sockaddr_storage where = {};
    socklen_t length = 0;
    std::string address;
    if (kind == SocketKind::Tcp) {
        auto* inet = reinterpret_cast<sockaddr_in*>(&where);
        inet->sin_family = AF_INET;
        inet->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *inet;
    } else {
        auto* local = reinterpret_cast<sockaddr_un*>(&where);
        local->sun_family = AF_UNIX;
        const std::size_t skip = kind == SocketKind::UnixAbstract ? 1 : 0; // a leading NUL
        if (path.size() + skip >= sizeof local->sun_path) {
            errno = ENAMETOOLONG;
            fail(listener, why, path);
            return listener;
        }
        std::memcpy(local->sun_path + skip, path.data(), path.size());
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + skip + path.size() +
                                        (kind == SocketKind::UnixPath ? 1 : 0));
        address = (kind == SocketKind::UnixPath ? "unix:path=" : "unix:abstract=") + path;
    }
    listener.listening = socket(where.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener.listening < 0) {
        fail(listener, why, "socket");
        return listener;
    }
    if (bind(listener.listening, reinterpret_cast<sockaddr*>(&where), length) != 0 ||
        listen(listener.listening, queueFull ? 0 : 16) != 0 ||
        getsockname(listener.listening, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        fail(listener, why, "bind or listen");
        return listener;
    }
    if (kind == SocketKind::Tcp)
        address = "tcp:host=127.0.0.1,port=" +
                  std::to_string(ntohs(reinterpret_cast<sockaddr_in*>(&where)->sin_port));
    // Connects until one would wait: from then on the listener takes no one.
    for (int attempt = 0; queueFull; ++attempt) {
        if (attempt == 64) {
            errno = 0;
            fail(listener, why, "64 connects went into a queue of length 0");
            return listener;
        }
        const int fd = socket(where.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            fail(listener, why, "socket");
            return listener;
        }
        listener.queued.push_back(fd);
        if (!connectsAtOnce(fd, reinterpret_cast<sockaddr*>(&where), length))
            break;
    }
    listener.address = address;
    return listener;
}

void closeListener(BusListener& listener) {
    for (int fd : listener.queued)
        close(fd);
    listener.queued.clear();
    if (listener.listening >= 0)
        close(listener.listening);
    listener.listening = -1;
    listener.address.clear();
}

} // namespace power_testing
