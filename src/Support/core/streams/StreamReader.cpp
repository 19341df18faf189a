/*
 * Splits the bytes of a file descriptor into texts at a delimiter, reading one chunk at a time.
 * The factories pass the descriptor to make, which checks the arguments, and the reader then owns
 * it. nextLine searches buffer_ from head_, the first byte not yet given out, and calls readChunk
 * while no delimiter is found. Once input ends, atEof_ keeps nextLine empty until rewind. lines
 * and Iterator both draw on nextLine, so they share one position.
 */
#include "Support/core/streams/StreamReader.hpp"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace Support {

namespace {

bool isASCII(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUTF8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) { ++p; continue; }
        int length;
        unsigned char low = 0x80, high = 0xBF;
        // The range of the second byte does the strict checks. E0 needs at least A0 and F0 at
        // least 90, or the form is overlong; ED stops at 9F, before the surrogates; F4 stops at
        // 8F, which ends at U+10FFFF. C0 and C1 could only begin overlong forms and are refused.
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else return false;
        if (end - p < length) return false;
        if (p[1] < low || p[1] > high) return false;
        for (int i = 2; i < length; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        p += length;
    }
    return true;
}

bool encodable(std::string_view text, StreamReader::Encoding encoding) {
    return encoding == StreamReader::Encoding::ascii ? isASCII(text) : isUTF8(text);
}

} // namespace

StreamReader::StreamReader(int fd, std::string delimData, Encoding encoding,
                           std::ptrdiff_t chunkSize)
    : encoding_(encoding), chunkSize_(chunkSize), fileHandle_(fd),
      delimData_(std::move(delimData)) {
    // Relies on make having refused sizes of 0 and below; the cast would turn a negative one into
    // a huge size.
    buffer_.reserve(static_cast<std::size_t>(chunkSize));
}

StreamReader::~StreamReader() { close(); }

// Takes over the descriptor even on failure: it is closed before null is returned, so the caller
// must not close it again.
std::shared_ptr<StreamReader> StreamReader::make(int fd, std::string_view delimiter,
                                                 Encoding encoding, std::ptrdiff_t chunkSize) {
    // An empty delimiter would match everywhere and never advance.
    if (chunkSize <= 0 || delimiter.empty() || !encodable(delimiter, encoding)) {
        ::close(fd);
        return nullptr;
    }
    try {
        return std::shared_ptr<StreamReader>(
            new StreamReader(fd, std::string(delimiter), encoding, chunkSize));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return nullptr;
    }
}

std::shared_ptr<StreamReader> StreamReader::fromURL(const std::filesystem::path& url,
                                                    std::string_view delimiter,
                                                    Encoding encoding, std::ptrdiff_t chunkSize) {
    int fd = ::open(url.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::filesystem::filesystem_error("The file could not be opened", url,
                                                std::error_code(errno, std::generic_category()));
    // A file that cannot be opened throws, but refused arguments give null, so callers have to
    // handle both.
    return make(fd, delimiter, encoding, chunkSize);
}

std::shared_ptr<StreamReader> StreamReader::fromPath(const std::filesystem::path& path,
                                                     std::string_view delimiter,
                                                     Encoding encoding,
                                                     std::ptrdiff_t chunkSize) noexcept {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return make(fd, delimiter, encoding, chunkSize);
}

std::shared_ptr<StreamReader> StreamReader::fromDescriptor(int fd, std::string_view delimiter,
                                                           Encoding encoding,
                                                           std::ptrdiff_t chunkSize) noexcept {
    if (fd < 0) return nullptr;
    return make(fd, delimiter, encoding, chunkSize);
}

void StreamReader::close() noexcept {
    if (fileHandle_ >= 0) ::close(fileHandle_);
    // Marks the descriptor as gone, so that a second close, or the destructor after close, does
    // nothing. Lines already in the buffer can still be taken.
    fileHandle_ = -1;
}

std::optional<std::string> StreamReader::decode(std::string_view bytes) const {
    if (!encodable(bytes, encoding_)) return std::nullopt;
    return std::string(bytes);
}

bool StreamReader::readChunk() {
    if (fileHandle_ < 0) return false;
    // Drop the bytes already given before the buffer grows.
    if (head_ > 0) {
        // This shifts every offset into the buffer, so callers must recompute theirs after a call.
        buffer_.erase(0, head_);
        head_ = 0;
    }
    const std::size_t old = buffer_.size();
    // Grows by a whole chunk and is trimmed below to what came: 10 bytes kept, a chunk of 4096 and
    // 100 bytes read give 4106, then 110.
    buffer_.resize(old + static_cast<std::size_t>(chunkSize_));
    ssize_t count;
    do {
        count = ::read(fileHandle_, buffer_.data() + old, static_cast<std::size_t>(chunkSize_));
    } while (count < 0 && errno == EINTR);
    if (count < 0) readError_ = std::error_code(errno, std::generic_category());
    buffer_.resize(old + static_cast<std::size_t>(count > 0 ? count : 0));
    return count > 0;
}

std::optional<std::string> StreamReader::nextLine() {
    if (atEof_) return std::nullopt;
    // Searching only where a delimiter could newly appear gives the same match
    // as searching the whole buffer from its first byte.
    std::size_t from = head_;
    std::size_t found;
    while ((found = buffer_.find(delimData_, from)) == std::string::npos) {
        // Counted from head_ rather than from the start of the buffer, because readChunk may move
        // the data.
        const std::size_t searched = buffer_.size() - head_;
        if (!readChunk()) {
            atEof_ = true;
            // The bytes before a failed read are not known to end a line.
            if (readError_ || buffer_.size() == head_) return std::nullopt;
            // Bytes after the last delimiter still form a line, so "a\nb" and "a\nb\n" both give a
            // and b, with no empty line at the end.
            auto line = decode(std::string_view(buffer_).substr(head_));
            buffer_.clear();
            head_ = 0;
            return line;
        }
        // Steps back by one byte less than the delimiter, which may be split between chunks. With
        // a 2-byte delimiter and 10 bytes searched, the search resumes at byte 9.
        from = head_ + (searched >= delimData_.size() ? searched - delimData_.size() + 1 : 0);
    }
    auto line = decode(std::string_view(buffer_).substr(head_, found - head_));
    head_ = found + delimData_.size();
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    }
    return line;
}

// Clears the buffer, the end mark and the error together, since leftovers of any of them would
// spoil the new pass. A closed reader is not reopened and gives no lines.
void StreamReader::rewind() {
    if (fileHandle_ >= 0) ::lseek(fileHandle_, 0, SEEK_SET);
    buffer_.clear();
    head_ = 0;
    atEof_ = false;
    readError_.reset();
}

// Collects from the current position, so lines already taken are not included.
std::vector<std::string> StreamReader::lines() {
    std::vector<std::string> result;
    while (auto line = nextLine()) result.push_back(std::move(*line));
    return result;
}

StreamReader::Iterator::Iterator(std::shared_ptr<StreamReader> reader)
    : reader_(std::move(reader)) {
    // Fetches the first line at once, so making an iterator already moves the reader forward.
    ++*this;
}

StreamReader::Iterator& StreamReader::Iterator::operator++() {
    if (!reader_) return *this;
    line_ = reader_->nextLine();
    // Letting go of the reader marks the end, and further increments do nothing.
    if (!line_) reader_.reset();
    return *this;
}

} // namespace Support
