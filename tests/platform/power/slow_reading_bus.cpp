#include "slow_reading_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace power_testing {

namespace {

// One client's connection and the one made for it to the bus.
struct Link {
    int client = -1, bus = -1;
    std::size_t taken = 0; // bytes read from the client so far
};

sockaddr_un unixAddress(const std::string& path) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// All of it, or false when the other end went away.
bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Reads what `from` has, up to `most` bytes, and passes it to `to`; false at
// the end of either.
bool pass(int from, int to, std::size_t most, std::size_t* count) {
    std::vector<char> buffer(most);
    const ssize_t got = recv(from, buffer.data(), buffer.size(), 0);
    if (got < 0 && errno == EINTR)
        return true;
    if (got <= 0)
        return false;
    if (count)
        *count += static_cast<std::size_t>(got);
    return sendAll(to, buffer.data(), static_cast<std::size_t>(got));
}

void closeLink(Link& link) {
    close(link.client);
    close(link.bus);
    link.client = link.bus = -1;
}

} // namespace

SlowReadingBus::SlowReadingBus(const std::string& busSocketPath, const std::string& socketPath,
                               ReadingPace pace)
    : busSocketPath_(busSocketPath), socketPath_(socketPath), pace_(pace) {
    const sockaddr_un address = unixAddress(socketPath);
    listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening_ < 0)
        return;
    if (bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listening_, 8) != 0) {
        close(listening_);
        listening_ = -1;
        return;
    }
    address_ = "unix:path=" + socketPath;
    thread_ = std::thread([this] { run(); });
}

SlowReadingBus::~SlowReadingBus() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listening_ >= 0) {
        close(listening_);
        unlink(socketPath_.c_str());
    }
}

void SlowReadingBus::run() {
    std::vector<Link> links;
    const std::size_t room = pace_.bytesAtATime;
    while (!stopping_) {
        std::vector<pollfd> polled = {{listening_, POLLIN, 0}};
        for (const Link& link : links) {
            const bool taking = pace_.stopAfter == 0 || link.taken < pace_.stopAfter;
            // A client no longer read is still watched for its hang-up.
            polled.push_back({link.client, static_cast<short>(taking ? POLLIN : 0), 0});
            polled.push_back({link.bus, POLLIN, 0});
        }
        // Short, so that the destructor is not kept waiting.
        if (poll(polled.data(), polled.size(), 20) <= 0)
            continue;
        for (std::size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            const short fromClient = polled[1 + 2 * i].revents;
            const short fromBus = polled[2 + 2 * i].revents;
            bool open = true;
            if (fromBus & (POLLIN | POLLHUP | POLLERR))
                open = pass(link.bus, link.client, room, nullptr);
            if (open && (fromClient & POLLIN)) {
                std::size_t most = room;
                if (pace_.stopAfter)
                    most = std::min(most, pace_.stopAfter - link.taken);
                open = pass(link.client, link.bus, most, &link.taken);
                std::this_thread::sleep_for(pace_.pause);
            } else if (fromClient & (POLLHUP | POLLERR)) {
                open = false;
            }
            if (!open)
                closeLink(link);
        }
        // Polled from the next turn on.
        if (polled[0].revents & POLLIN) {
            Link link;
            link.client = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            const sockaddr_un bus = unixAddress(busSocketPath_);
            link.bus = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (link.client >= 0 && link.bus >= 0 &&
                connect(link.bus, reinterpret_cast<const sockaddr*>(&bus), sizeof bus) == 0)
                links.push_back(link);
            else
                closeLink(link);
        }
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [](const Link& link) { return link.client < 0; }),
                    links.end());
    }
    for (Link& link : links)
        closeLink(link);
}

} // namespace power_testing
