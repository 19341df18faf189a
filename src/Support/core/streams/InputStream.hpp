#pragma once
// A byte source with the vocabulary of a platform input stream (open, close,
// the error after opening, whether bytes are available, read up to n bytes).
// Every binary reader, the telemetry packet readers and the stream extractor
// read through it. It reads a file in large blocks into one fixed buffer, so
// callers may take one byte or one packet at a time without a system call per
// read; a stream over bytes in memory serves tests and framing checks, and a
// TCP client stream reads a live telemetry feed.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace Support {

class InputStream {
public:
    // Size of the block a file stream reads at once.
    static constexpr std::size_t defaultBlockSize = 256 * 1024;

    // A stream for the file at `path`; none for an empty path. A file that does
    // not exist or cannot be read gives a stream whose error is set by `open()`.
    static std::unique_ptr<InputStream> file(const std::filesystem::path& path,
                                             std::size_t blockSize = defaultBlockSize);
    // A stream over the given bytes.
    static std::unique_ptr<InputStream> memory(std::vector<uint8_t> bytes);
    // A stream over bytes the caller keeps, unchanged, for as long as the
    // stream reads them: nothing is copied.
    static std::unique_ptr<InputStream> view(std::span<const uint8_t> bytes);
    // A stream over the given bytes whose reads fail with `error` once they
    // reach byte `failAt`, as a file's reads fail on a damaged medium: the
    // bytes before it are delivered, then the stream has none and its error
    // is set. For tests of what readers do when a read fails part-way.
    static std::unique_ptr<InputStream> failing(std::vector<uint8_t> bytes, std::size_t failAt,
                                                std::error_code error);
    // A live stream from a TCP server: `open()` connects to `host` (a name or
    // a numeric address) on `port`, and the stream ends when the server
    // closes the connection. A connection that cannot be made sets the error
    // (a name that cannot be resolved in `addressCategory()`). Reads wait for
    // the server; `interrupt()` ends the wait.
    static std::unique_ptr<InputStream> tcp(std::string host, uint16_t port, std::size_t blockSize = 64 * 1024);
    // The category of the errors of resolving a host name.
    static const std::error_category& addressCategory();

    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    ~InputStream();

    void open();
    void close();
    bool isOpen() const noexcept { return status_ == Status::open || status_ == Status::atEnd; }

    // Whether the stream is live (a network connection): its length is not
    // known until it ends, and it has no positioned reads (`readAt`) and no
    // way to pass bytes over unread.
    bool isLive() const noexcept { return wake_ >= 0; }
    // What the stream reads, for messages: the file's path or "host:port".
    std::string name() const;
    // Callable from any thread while the stream exists: a live stream's
    // connection or read that waits for the server gives up, and so does
    // every later one, the stream failing with `operation_canceled`. Does
    // nothing to the other streams, which never wait.
    void interrupt() noexcept;

    // The error seen while opening or reading, if any.
    const std::optional<std::error_code>& streamError() const noexcept { return error_; }
    std::string streamErrorText() const;

    // True while at least one unread byte remains. A closed stream, a stream at
    // its end and a stream that has failed have none.
    bool hasBytesAvailable() {
        if (begin_ < end_) return true;
        return refill();
    }

    // Reads up to `maxLength` bytes into `destination` and returns the count:
    // `maxLength` unless the stream ends first, 0 at the end (or for a length
    // of 0), negative when the stream fails before delivering anything.
    int64_t read(uint8_t* destination, int64_t maxLength) {
        // Most reads are a few bytes that the block already holds.
        if (maxLength > 0 && static_cast<std::size_t>(maxLength) <= end_ - begin_) {
            std::memcpy(destination, block_ + begin_, static_cast<std::size_t>(maxLength));
            begin_ += static_cast<std::size_t>(maxLength);
            position_ += maxLength;
            return maxLength;
        }
        return readAcrossBlocks(destination, maxLength);
    }

    // Reads what the stream holds now, up to `maxLength` bytes, with at most one
    // system read: a pipe or terminal is not waited on for more. 0 at the end,
    // negative on a failure.
    int64_t readSome(uint8_t* destination, int64_t maxLength);

    // The next `length` bytes as one run inside the stream's block, without
    // taking them: the packet readers look at a packet where it lies instead of
    // copying it out first. The run stays valid until the stream is next read,
    // peeked or closed. None when the stream ends (or fails) first; the bytes
    // that remain are then still unread. The block grows for a run longer than it.
    const uint8_t* peek(std::size_t length) {
        if (length <= end_ - begin_) return block_ + begin_;
        return peekAcrossBlocks(length);
    }
    // Takes `length` bytes that `peek` has shown.
    void skip(std::size_t length) noexcept {
        begin_ += length;
        position_ += static_cast<int64_t>(length);
    }
    // The unread bytes of the stream's block.
    std::size_t bytesInBlock() const noexcept { return end_ - begin_; }

    // Reads up to `length` bytes at `offset`, counted from the stream's first
    // byte, without taking them: a file's by positioned reads, which several
    // threads may make at once while nothing else uses the stream; a memory
    // stream's from its bytes. The count is short only at the end of the
    // stream; negative when the read fails.
    int64_t readAt(int64_t offset, uint8_t* destination, int64_t length) const;
    // Takes the next `count` bytes without delivering them: those in the
    // block, then the file's, which are passed over unread.
    void discard(int64_t count);

    // Bytes delivered by `read` since the stream was made.
    int64_t position() const noexcept { return position_; }

private:
    enum class Status { notOpen, open, atEnd, closed, failed };

    InputStream() = default;
    bool refill();
    int64_t readAcrossBlocks(uint8_t* destination, int64_t maxLength);
    const uint8_t* peekAcrossBlocks(std::size_t length);
    // One system read of the descriptor; a live stream's waits for the
    // server or an interruption first (-1 with ECANCELED).
    long readDescriptor(uint8_t* destination, std::size_t length);
    bool awaitReadable();
    void connect();

    std::filesystem::path path_;
    int fd_ = -1;
    // A live stream's host and port, and the event its interruption signals.
    std::string host_;
    uint16_t port_ = 0;
    int wake_ = -1;
    bool isMemory_ = false;
    Status status_ = Status::notOpen;
    std::optional<std::error_code> error_;
    // The error a failing memory stream meets at its end.
    std::optional<std::error_code> failure_;
    std::vector<uint8_t> buffer_;
    // The block's bytes: `buffer_`'s, or a view's borrowed ones.
    const uint8_t* block_ = nullptr;
    // The bytes of a memory stream or view.
    std::size_t viewSize_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    int64_t position_ = 0;
};

} // namespace Support
