#pragma once
// A full disk for the length of a scope: no file that this process writes can
// grow past `bytes` (RLIMIT_FSIZE). SIGXFSZ is ignored meanwhile, so a write
// past the limit fails with EFBIG instead of ending the process; the old limit
// and signal action come back when the scope ends.

#include <cerrno>
#include <csignal>
#include <system_error>

#include <sys/resource.h>

namespace TestFiles {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) throw std::system_error(errno, std::generic_category(), "getrlimit");
        oldAction_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
            const int error = errno;
            std::signal(SIGXFSZ, oldAction_);
            throw std::system_error(error, std::generic_category(), "setrlimit");
        }
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldAction_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldAction_)(int) = SIG_DFL;
};

} // namespace TestFiles
