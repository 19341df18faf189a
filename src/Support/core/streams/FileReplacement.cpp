/*
 * Builds the new file under a scratch name and swaps it in with one rename. Both public functions
 * make a Temporary, fill it and hand it to finish, which sets the mode, syncs, closes, renames and
 * syncs the directory, in that order. The streamed form puts a TemporarySink between the caller
 * and the Temporary and must flush it before finish. An exception on the way unwinds through the
 * Temporary's destructor, which deletes the scratch file.
 */
#include "Support/core/streams/FileReplacement.hpp"

#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace Support {

namespace fs = std::filesystem;

namespace {

// The error number comes in as an argument, so it is taken from errno before the formatting here
// can change it.
std::system_error failure(int error, std::string_view step, const fs::path& file) {
    return std::system_error(error, std::generic_category(), fmt::format("cannot {} {}", step, file.string()));
}

// The open temporary file; closed and removed unless the rename took it.
class Temporary {
public:
    explicit Temporary(const fs::path& target) {
        static thread_local std::mt19937_64 random{std::random_device{}()};
        // A bare name such as "a.bin" has an empty parent path; "." stands for it.
        const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
        // O_EXCL makes a taken name fail with EEXIST, and a new random number is tried. Attempts
        // count from 0 to 15, so the sixteenth clash throws; another error throws at once.
        for (int attempt = 0;; ++attempt) {
            path_ = directory / fmt::format(".{}.saving-{:016x}", target.filename().string(), random());
            // 0666 as for any new file: the process's umask decides.
            descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (descriptor_ >= 0) return;
            if (errno != EEXIST || attempt == 15) throw failure(errno, "create", path_);
        }
    }
    ~Temporary() {
        // After a completed save both tests are false: syncAndClose has set the descriptor to -1
        // and rename has emptied the path.
        if (descriptor_ >= 0) ::close(descriptor_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    void write(std::span<const uint8_t> bytes) {
        // One system write may take fewer bytes than offered, so the loop goes on with the rest.
        while (!bytes.empty()) {
            const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                throw failure(errno, "write", path_);
            }
            bytes = bytes.subspan(size_t(written));
        }
    }
    // pwrite leaves the file offset alone, so the next plain write still continues where the last
    // one ended.
    void writeAt(uint64_t position, std::span<const uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::pwrite(descriptor_, bytes.data(), bytes.size(), off_t(position));
            if (written < 0) {
                if (errno == EINTR) continue;
                throw failure(errno, "write", path_);
            }
            bytes = bytes.subspan(size_t(written));
            position += uint64_t(written);
        }
    }
    void keepPermissionsOf(const fs::path& target) {
        struct stat old {};
        // Without a regular file to copy from, the mode given at creation stays. The mask drops
        // the file type and keeps the permission, set-id and sticky bits.
        if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
        if (::fchmod(descriptor_, old.st_mode & 07777) != 0) throw failure(errno, "set the permissions of", path_);
    }
    void syncAndClose() {
        if (::fsync(descriptor_) != 0) throw failure(errno, "sync", path_);
        // The member is cleared before closing, so the destructor cannot close the same number
        // again when close reports an error.
        const int descriptor = descriptor_;
        descriptor_ = -1;
        if (::close(descriptor) != 0) throw failure(errno, "close", path_);
    }
    void rename(const fs::path& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) throw failure(errno, "replace", target);
        path_.clear();
    }

private:
    fs::path path_;
    int descriptor_ = -1;
};

// Makes the rename itself last; the new bytes are already on the disk, so a
// failure here costs nothing that was saved before and is not reported.
void syncDirectoryOf(const fs::path& target) {
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    (void)::fsync(descriptor);
    ::close(descriptor);
}

// Gathers small writes into large ones.
class TemporarySink : public ByteSink {
public:
    explicit TemporarySink(Temporary& file) : file_(file) { buffer_.reserve(capacity); }
    void write(std::span<const uint8_t> bytes) override {
        // With 1,048,000 bytes held, 576 are free: a write of 600 flushes first and is then
        // buffered, while one of 524,288 or more goes straight to the file. The flush before it
        // keeps the bytes in order.
        if (bytes.size() > capacity - buffer_.size()) {
            flush();
            if (bytes.size() >= capacity / 2) return file_.write(bytes);
        }
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }
    void overwrite(uint64_t position, std::span<const uint8_t> bytes) override {
        // The bytes to be patched may still be in the buffer; flushed later, they would land on
        // top of the patch.
        flush();
        file_.writeAt(position, bytes);
    }
    void flush() {
        file_.write(buffer_);
        buffer_.clear();
    }

private:
    static constexpr size_t capacity = 1 << 20;
    // Borrowed: the Temporary has to outlive the sink.
    Temporary& file_;
    std::vector<uint8_t> buffer_;
};

// The mode needs the descriptor still open, and the sync has to precede the rename so that the
// target's name never leads to bytes not yet on the disk.
void finish(Temporary& temporary, const fs::path& target) {
    temporary.keepPermissionsOf(target);
    temporary.syncAndClose();
    temporary.rename(target);
    syncDirectoryOf(target);
}

} // namespace

void replaceFile(const fs::path& target, std::span<const uint8_t> bytes) {
    Temporary temporary(target);
    temporary.write(bytes);
    finish(temporary, target);
}

void replaceFileStreamed(const fs::path& target, const std::function<void(ByteSink&)>& write) {
    Temporary temporary(target);
    TemporarySink sink(temporary);
    write(sink);
    // The tail of the document is still in the buffer here and would be missing from the renamed
    // file.
    sink.flush();
    finish(temporary, target);
}

bool isHiddenOrTemporaryFileName(std::string_view name) { return name.starts_with('.') || name.ends_with(".saving"); }

} // namespace Support
