/*
 * Makes and connects a network stream whose waits on the socket another thread can cut short. tcp
 * only stores the address and creates an eventfd; connect, run by open, resolves the host and
 * tries its addresses with non-blocking sockets. Connecting and reading both wait in await, which
 * polls the socket beside the eventfd. Connecting ends with fd_ set and Status::open, or with
 * error_ set and Status::failed.
 */
#include "Support/core/streams/InputStream.hpp"

#include <algorithm>
#include <cerrno>

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Support {

namespace {

// getaddrinfo returns codes of its own that are not errno values, so they need a category that
// looks their text up with gai_strerror.
class AddressCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "address"; }
    std::string message(int value) const override { return ::gai_strerror(value); }
};

// Waits until `fd` is ready for `events` or `wake` is signalled; false for the signal.
bool await(int fd, short events, int wake) {
    pollfd watched[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
    while (true) {
        // A timeout of -1 waits without limit. When the socket and the signal are ready together,
        // the signal wins.
        const int ready = ::poll(watched, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        // A failed poll is reported by the read or connect that follows.
        return ready < 0 || watched[1].revents == 0;
    }
}

} // namespace

const std::error_category& InputStream::addressCategory() {
    // Error codes hold a pointer to their category and compare it by address, so there has to be
    // one lasting instance.
    static const AddressCategory category;
    return category;
}

std::unique_ptr<InputStream> InputStream::tcp(std::string host, uint16_t port, std::size_t blockSize) {
    std::unique_ptr<InputStream> stream(new InputStream());
    stream->host_ = std::move(host);
    stream->port_ = port;
    stream->buffer_.resize(std::max<std::size_t>(blockSize, 16));
    stream->block_ = stream->buffer_.data();
    // A descriptor of 0 or more here is also what makes isLive true.
    stream->wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stream->wake_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    return stream;
}

// The waits poll the counter without reading it, so one signal stays up and ends later waits too.
// The write's result can be ignored: it would be refused only with the counter near its limit, and
// the signal is then already up.
void InputStream::interrupt() noexcept {
    if (wake_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
}

bool InputStream::awaitReadable() { return await(fd_, POLLIN, wake_); }

void InputStream::connect() {
    auto fail = [this](std::error_code error) {
        error_ = error;
        status_ = Status::failed;
    };
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port_);
    if (const int resolved = ::getaddrinfo(host_.c_str(), service.c_str(), &hints, &found); resolved != 0) {
        // EAI_SYSTEM means that the real reason is in errno.
        if (resolved == EAI_SYSTEM) return fail(std::error_code(errno, std::generic_category()));
        return fail(std::error_code(resolved, addressCategory()));
    }
    // Each address in turn; the error of the last one tried is kept.
    std::error_code error = std::make_error_code(std::errc::host_unreachable);
    for (const addrinfo* address = found; address; address = address->ai_next) {
        const int fd =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->ai_protocol);
        if (fd < 0) {
            error = std::error_code(errno, std::generic_category());
            continue;
        }
        // A connection in progress is waited on beside the interruption.
        int result = ::connect(fd, address->ai_addr, address->ai_addrlen);
        int code = result == 0 ? 0 : errno;
        if (code == EINPROGRESS) {
            if (!await(fd, POLLOUT, wake_)) {
                ::close(fd);
                // The signal ends the whole attempt, so the remaining addresses are not tried.
                error = std::make_error_code(std::errc::operation_canceled);
                break;
            }
            // Being writable only says that the attempt is over; SO_ERROR tells how, with 0 for
            // connected.
            socklen_t length = sizeof code;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length) != 0) code = errno;
        }
        if (code != 0) {
            ::close(fd);
            error = std::error_code(code, std::generic_category());
            continue;
        }
        ::freeaddrinfo(found);
        // The socket stays non-blocking, which is why readDescriptor has to cope with EAGAIN.
        fd_ = fd;
        status_ = Status::open;
        return;
    }
    ::freeaddrinfo(found);
    fail(error);
}

} // namespace Support
