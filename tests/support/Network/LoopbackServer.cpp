/*
 * The constructor binds and listens before it starts the thread, so a client can connect as soon
 * as the object exists. The thread accepts one client, sends the bytes before the hold point,
 * waits for the release flag if any bytes are left, then sends those and closes. The mutex guards
 * that flag, and the condition variable announces it. Destruction releases, shuts the listener
 * down and joins before it closes the descriptor, so the thread never works on a closed one.
 */
#include "Network/LoopbackServer.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Network {

namespace {

// A loopback socket bound to a port the system chooses.
int boundSocket(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        throw std::system_error(error, std::generic_category(), "bind");
    }
    // Port 0 let the system choose, so the real number has to be read back.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

bool sendBytes(int fd, const uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        // MSG_NOSIGNAL turns a client that has gone into a failed send instead of a SIGPIPE, which
        // by default ends the process.
        const ssize_t sent = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

LoopbackServer::LoopbackServer(std::vector<uint8_t> bytes, std::size_t holdAt)
    : bytes_(std::move(bytes)), holdAt_(std::min(holdAt, bytes_.size())) {
    listener_ = boundSocket(port_);
    if (::listen(listener_, 1) != 0) {
        const int error = errno;
        ::close(listener_);
        throw std::system_error(error, std::generic_category(), "listen");
    }
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    release();
    // Wakes an accept that no client came to.
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

void LoopbackServer::release() {
    {
        std::scoped_lock lock(mutex_);
        // The flag stays set, so a release that comes before the wait is not lost.
        isReleased_ = true;
    }
    released_.notify_all();
}

void LoopbackServer::serve() {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    if (sendBytes(client, bytes_.data(), holdAt_)) {
        if (holdAt_ < bytes_.size()) {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return isReleased_; });
        }
        sendBytes(client, bytes_.data() + holdAt_, bytes_.size() - holdAt_);
    }
    ::close(client);
}

uint16_t LoopbackServer::closedPort() {
    uint16_t port = 0;
    ::close(boundSocket(port));
    return port;
}

} // namespace Network
