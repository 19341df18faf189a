/*
 * Serves sequential, peeked and positioned reads from a file, a socket or memory through one
 * block. The unread bytes are those of block_ from begin_ up to end_; the header's inline
 * functions take from them, and the slower paths here run when they do not suffice. Files and
 * sockets fill the block through readDescriptor, while a memory stream's block is its whole
 * content, made readable by open. More is fetched only while the status is open; the end, closing
 * or a failure stops that, and error_ keeps the reason of a failure.
 */
#include "Support/core/streams/InputStream.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Support {

std::unique_ptr<InputStream> InputStream::file(const std::filesystem::path& path, std::size_t blockSize) {
    if (path.empty()) return nullptr;
    std::unique_ptr<InputStream> stream(new InputStream());
    stream->path_ = path;
    // At least 16 bytes, since a read into an empty block would return 0 and pass for the end of
    // the file.
    stream->buffer_.resize(std::max<std::size_t>(blockSize, 16));
    stream->block_ = stream->buffer_.data();
    return stream;
}

std::unique_ptr<InputStream> InputStream::memory(std::vector<uint8_t> bytes) {
    std::unique_ptr<InputStream> stream(new InputStream());
    stream->isMemory_ = true;
    stream->buffer_ = std::move(bytes);
    // Taken after the move, so that it points into the vector the stream now owns.
    stream->block_ = stream->buffer_.data();
    // Only viewSize_ is set; begin_ and end_ stay 0, so nothing can be read before open.
    stream->viewSize_ = stream->buffer_.size();
    return stream;
}

std::unique_ptr<InputStream> InputStream::view(std::span<const uint8_t> bytes) {
    std::unique_ptr<InputStream> stream(new InputStream());
    stream->isMemory_ = true;
    stream->block_ = bytes.data();
    stream->viewSize_ = bytes.size();
    return stream;
}

std::unique_ptr<InputStream> InputStream::failing(std::vector<uint8_t> bytes, std::size_t failAt,
                                                 std::error_code error) {
    auto stream = memory(std::move(bytes));
    // Of 10 bytes with failAt 4, four are delivered before the error; with failAt 99 all ten are.
    stream->viewSize_ = std::min(failAt, stream->viewSize_);
    stream->failure_ = error;
    return stream;
}

InputStream::~InputStream() {
    // The eventfd is closed here and not in close, so interrupt still has a valid descriptor on a
    // closed stream.
    close();
    if (wake_ >= 0) ::close(wake_);
}

std::string InputStream::name() const {
    if (isLive()) return host_ + ":" + std::to_string(port_);
    return path_.string();
}

void InputStream::open() {
    // Only the first call has an effect: a closed or failed stream is not opened again.
    if (status_ != Status::notOpen) return;
    if (isMemory_) {
        begin_ = 0;
        end_ = viewSize_;
        status_ = Status::open;
        return;
    }
    if (isLive()) {
        connect();
        return;
    }
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::error_code(errno, std::generic_category());
        status_ = Status::failed;
        return;
    }
    status_ = Status::open;
}

void InputStream::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Emptying the window drops bytes that were read but not taken. A failed status is kept, so
    // that reads go on returning -1.
    begin_ = end_ = 0;
    if (status_ != Status::failed) status_ = Status::closed;
}

std::string InputStream::streamErrorText() const {
    if (!error_) return {};
    return error_->message();
}

long InputStream::readDescriptor(uint8_t* destination, std::size_t length) {
    if (wake_ < 0) return ::read(fd_, destination, length);
    while (true) {
        if (!awaitReadable()) {
            // A wait ended by the signal leaves no errno of its own, so one is set for the callers
            // to turn into error_.
            errno = ECANCELED;
            return -1;
        }
        const long count = ::read(fd_, destination, length);
        // A socket reported as ready may still have nothing to read; the wait then starts again.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        return count;
    }
}

// Fills the block from its front, so it may be called only when no unread byte is left.
bool InputStream::refill() {
    if (status_ != Status::open) return false;
    if (isMemory_) {
        // A memory stream has nothing to fetch: running out is the end, or the moment a failing
        // stream meets its error.
        if (failure_) {
            error_ = failure_;
            status_ = Status::failed;
            return false;
        }
        status_ = Status::atEnd;
        return false;
    }
    while (true) {
        const ssize_t count = readDescriptor(buffer_.data(), buffer_.size());
        if (count > 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(count);
            return true;
        }
        if (count == 0) {
            status_ = Status::atEnd;
            return false;
        }
        if (errno == EINTR) continue;
        error_ = std::error_code(errno, std::generic_category());
        status_ = Status::failed;
        return false;
    }
}

// With a block of 262,144 bytes and 100 of them unread, a read of 300,000 copies the 100 and asks
// the descriptor directly for the other 299,900. If only 200,000 of those come, the last 99,900
// are fewer than a block and go through it.
int64_t InputStream::readAcrossBlocks(uint8_t* destination, int64_t maxLength) {
    if (maxLength <= 0) return 0;
    if (status_ == Status::failed) return -1;
    int64_t delivered = 0;
    while (delivered < maxLength) {
        if (begin_ == end_) {
            const int64_t wanted = maxLength - delivered;
            // A long read goes straight to the destination instead of through the block.
            if (!isMemory_ && status_ == Status::open && wanted >= static_cast<int64_t>(buffer_.size())) {
                const ssize_t count = readDescriptor(destination + delivered, static_cast<std::size_t>(wanted));
                if (count > 0) {
                    delivered += count;
                    continue;
                }
                if (count == 0) {
                    status_ = Status::atEnd;
                    break;
                }
                if (errno == EINTR) continue;
                error_ = std::error_code(errno, std::generic_category());
                status_ = Status::failed;
                break;
            }
            if (!refill()) break;
        }
        const std::size_t take = std::min<std::size_t>(end_ - begin_, static_cast<std::size_t>(maxLength - delivered));
        std::memcpy(destination + delivered, block_ + begin_, take);
        begin_ += take;
        delivered += static_cast<int64_t>(take);
    }
    position_ += delivered;
    // A failure after some bytes still returns their count; the status stays failed, so the next
    // call that gets here returns -1.
    if (delivered == 0 && status_ == Status::failed) return -1;
    return delivered;
}

const uint8_t* InputStream::peekAcrossBlocks(std::size_t length) {
    // Looking past the last byte of a failing stream meets its error at once. The window is left
    // as it is, so the remaining bytes stay in the block.
    if (isMemory_ && failure_ && status_ == Status::open) {
        error_ = failure_;
        status_ = Status::failed;
    }
    if (isMemory_ || status_ != Status::open) return nullptr;
    // The unread rest moves to the front of the block, and the block is filled
    // behind it until the run is whole.
    const std::size_t kept = end_ - begin_;
    // The two ranges can overlap, hence memmove. With begin_ 90, end_ 100 and a length of 40, ten
    // bytes move to the front and reading goes on at index 10 until end_ is at least 40.
    if (begin_ > 0) std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    if (buffer_.size() < length) {
        // Growing may move the storage, so block_ has to be taken again.
        buffer_.resize(length);
        block_ = buffer_.data();
    }
    while (end_ < length) {
        // Asks for all the free room, not just the missing bytes, so that later peeks may find
        // theirs already here.
        const ssize_t count = readDescriptor(buffer_.data() + end_, buffer_.size() - end_);
        if (count > 0) {
            end_ += static_cast<std::size_t>(count);
            continue;
        }
        if (count == 0) {
            status_ = Status::atEnd;
            return nullptr;
        }
        if (errno == EINTR) continue;
        error_ = std::error_code(errno, std::generic_category());
        status_ = Status::failed;
        return nullptr;
    }
    return buffer_.data();
}

int64_t InputStream::readSome(uint8_t* destination, int64_t maxLength) {
    if (maxLength <= 0) return 0;
    if (status_ == Status::failed) return -1;
    // Bytes already in the block are returned without a system read, even if fewer than asked for.
    if (begin_ == end_ && !refill()) return status_ == Status::failed ? -1 : 0;
    const std::size_t take = std::min<std::size_t>(end_ - begin_, static_cast<std::size_t>(maxLength));
    std::memcpy(destination, block_ + begin_, take);
    begin_ += take;
    position_ += static_cast<int64_t>(take);
    return static_cast<int64_t>(take);
}

int64_t InputStream::readAt(int64_t offset, uint8_t* destination, int64_t length) const {
    if (offset < 0 || length <= 0) return 0;
    if (isMemory_) {
        // Checked before the subtraction below, which would wrap around for an offset past the
        // end.
        if (static_cast<std::size_t>(offset) >= viewSize_) return failure_ ? -1 : 0;
        const auto count =
            std::min<std::size_t>(viewSize_ - static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
        std::memcpy(destination, block_ + offset, count);
        return static_cast<int64_t>(count);
    }
    if (fd_ < 0) return -1;
    int64_t delivered = 0;
    while (delivered < length) {
        // pread neither uses nor moves the file offset, and no member is changed, so parallel
        // calls do not disturb each other.
        const ssize_t count = ::pread(fd_, destination + delivered, static_cast<std::size_t>(length - delivered),
                                      static_cast<off_t>(offset + delivered));
        if (count > 0) {
            delivered += count;
            continue;
        }
        if (count == 0) break;
        if (errno == EINTR) continue;
        // The failure shows only in the returned count; error_ and the status stay as they were.
        return delivered > 0 ? delivered : -1;
    }
    return delivered;
}

// With 100 bytes unread, a count of 250 takes those 100 and seeks 150 further, from the
// descriptor's offset just behind the block. A memory stream stops at its last byte. A socket
// cannot seek, so a live stream fails once the count goes beyond the block.
void InputStream::discard(int64_t count) {
    if (count <= 0) return;
    const auto inBlock = std::min<std::size_t>(end_ - begin_, static_cast<std::size_t>(count));
    begin_ += inBlock;
    position_ += static_cast<int64_t>(inBlock);
    const int64_t rest = count - static_cast<int64_t>(inBlock);
    if (rest == 0 || isMemory_ || status_ != Status::open) return;
    if (::lseek(fd_, static_cast<off_t>(rest), SEEK_CUR) < 0) {
        error_ = std::error_code(errno, std::generic_category());
        status_ = Status::failed;
        return;
    }
    position_ += rest;
}

} // namespace Support
