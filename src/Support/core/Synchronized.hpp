#pragma once
// A value guarded by a mutex: every read and write takes the lock, and
// withLock() runs a compound change as one step. Used for state that several
// threads share (catalogues, caches, settings read by workers).

#include <mutex>
#include <type_traits>
#include <utility>

namespace Support {

template <typename T>
class Synchronized {
public:
    Synchronized() = default;
    explicit Synchronized(T value) : value_(std::move(value)) {}
    Synchronized(const Synchronized&) = delete;
    Synchronized& operator=(const Synchronized&) = delete;

    // A copy of the value.
    T read() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void write(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    // Replaces the value and gives back the old one.
    T exchange(T value) {
        std::lock_guard lock(mutex_);
        std::swap(value_, value);
        return value;
    }
    // Runs `body(value)` under the lock and returns what it returns. The body
    // must not call back into this object.
    template <typename F>
    decltype(auto) withLock(F&& body) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(body)(value_);
    }
    template <typename F>
    decltype(auto) withLock(F&& body) const {
        std::lock_guard lock(mutex_);
        return std::forward<F>(body)(std::as_const(value_));
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

} // namespace Support
