#pragma once
// A TCP server on the loopback interface for the tests of live telemetry
// streams: it listens on a port of its own, accepts one connection on a
// thread of its own, sends its bytes and closes the connection. It can hold
// back from a given byte on until `release()`, so that a test meets a stream
// that waits for more.

#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace Network {

class LoopbackServer {
  public:
    static constexpr std::size_t sendAll = std::numeric_limits<std::size_t>::max();

    // Sends `bytes[0, holdAt)` at once and the rest after `release()`.
    explicit LoopbackServer(std::vector<uint8_t> bytes, std::size_t holdAt = sendAll);
    // Releases what it holds, then waits for its thread.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t port() const { return port_; }
    void release();

    // A loopback port on which nothing listens: a connection to it is refused.
    static uint16_t closedPort();

  private:
    void serve();

    std::vector<uint8_t> bytes_;
    std::size_t holdAt_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool isReleased_ = false;
    std::thread thread_;
};

} // namespace Network
