// A bus whose socket takes what a client writes slowly, or after a while not
// at all: a stand-in socket between the client and a test bus that passes on
// what the bus says at once and what the client writes a little at a time,
// so the client's socket buffer fills and its writes wait for room.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace power_testing {

struct ReadingPace {
    std::size_t bytesAtATime = 64 * 1024; // read from the client at each turn
    std::chrono::milliseconds pause{1};   // between two reads
    std::size_t stopAfter = 0;            // bytes of each client taken in all; 0: no end
};

class SlowReadingBus {
  public:
    // Listens at `socketPath` and passes each connection on to the bus at
    // `busSocketPath`; address() is empty when it could not listen.
    SlowReadingBus(const std::string& busSocketPath, const std::string& socketPath,
                   ReadingPace pace);
    ~SlowReadingBus();
    SlowReadingBus(const SlowReadingBus&) = delete;
    SlowReadingBus& operator=(const SlowReadingBus&) = delete;

    const std::string& address() const { return address_; }

  private:
    void run();

    std::string busSocketPath_, socketPath_, address_;
    ReadingPace pace_;
    int listening_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace power_testing
