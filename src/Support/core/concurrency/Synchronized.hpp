#pragma once
// A value guarded by a mutex: every read and write takes the lock, and
// withLock() runs a compound change (a read-modify-write) as one step. The one
// type for state that several threads share (catalogues, caches, settings
// read by workers, the stored properties of the fit parameters); it owns no
// thread and moves no access to another thread.
//
// With `std::shared_mutex` as the second argument, reads (read(), the const
// withLock(), called on a const object) take the lock shared and run side by
// side; writes take it alone.
//
// Rules for the bodies given to withLock() and modify(): they run on the
// calling thread with the lock held, so they must not call back into the same
// object (the lock is not re-entrant) nor wait for a thread that does. What a
// body returns is handed back by value, copied while the lock is still held:
// a reference into the guarded value cannot leave the lock.
//
//   Support::Synchronized<std::vector<int>> values;
//   values.withLock([](auto& v) { v.push_back(1); });
//   size_t n = values.withLock([](const auto& v) { return v.size(); });

#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <utility>

namespace Support {

template <typename T, typename Mutex = std::mutex>
class Synchronized {
    static constexpr bool sharedReads = std::is_same_v<Mutex, std::shared_mutex>;
    using ReadLock = std::conditional_t<sharedReads, std::shared_lock<Mutex>, std::unique_lock<Mutex>>;
    using WriteLock = std::unique_lock<Mutex>;

public:
    Synchronized() = default;
    explicit Synchronized(T value) : value_(std::move(value)) {}
    // The value `make()` returns, built in place: for a value that is costly
    // to move (a record of many members).
    template <typename Make>
    Synchronized(std::in_place_t, Make&& make) : value_(std::forward<Make>(make)()) {}
    Synchronized(const Synchronized&) = delete;
    Synchronized& operator=(const Synchronized&) = delete;

    // A copy of the value.
    T read() const {
        ReadLock lock(mutex_);
        return value_;
    }
    void write(T value) {
        WriteLock lock(mutex_);
        value_ = std::move(value);
    }
    // Replaces the value and gives back the old one.
    T exchange(T value) {
        WriteLock lock(mutex_);
        std::swap(value_, value);
        return value;
    }
    // Runs `body(value)` under the lock and returns a copy of what it returns.
    template <typename F>
    decltype(auto) withLock(F&& body) {
        WriteLock lock(mutex_);
        return copied(body, value_);
    }
    template <typename F>
    decltype(auto) withLock(F&& body) const {
        ReadLock lock(mutex_);
        return copied(body, std::as_const(value_));
    }

    // The names the fit parameters' stored properties use: wrappedValue() is
    // read(), setWrappedValue() is write(), and modify() changes the value in
    // place as one step (a change made before the body throws stays).
    T wrappedValue() const { return read(); }
    void setWrappedValue(T value) { write(std::move(value)); }
    template <typename F>
    void modify(F&& body) {
        WriteLock lock(mutex_);
        body(value_);
    }

private:
    // body(value), a returned reference turned into a copy (made by the caller, under the lock).
    template <typename F, typename V>
    static decltype(auto) copied(F& body, V& value) {
        using R = decltype(body(value));
        if constexpr (std::is_void_v<R>)
            body(value);
        else
            return std::remove_cvref_t<R>(body(value));
    }

    mutable Mutex mutex_;
    T value_{};
};

} // namespace Support
