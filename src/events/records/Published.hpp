#pragma once
// A published property of an observable record: each assignment first
// announces the new value on the property's own subject (on the assigning
// thread, also when the value does not change) and then stores it. The
// subject can be read and replaced. No lock: the record's owner keeps one
// thread at a time on it.
//
// Most records' properties are never observed, so the subject is made when
// it is first asked for (by whichever thread asks first); until then an
// assignment has nobody to announce to.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

#include "Support/core/concurrency/Subject.hpp"

namespace Events {

template <typename T> class Published {
  public:
    using Publisher = std::shared_ptr<Support::Subject<T>>;

    explicit Published(T value) : value_(std::move(value)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& value() const { return value_; }
    void set(T value) {
        if (made_.load(std::memory_order_acquire) == made && publisher_) publisher_->send(value);
        value_ = std::move(value);
    }
    const Publisher& publisher() const {
        settle([this] { publisher_ = std::make_shared<Support::Subject<T>>(); });
        return publisher_;
    }
    void setPublisher(Publisher publisher) {
        settle([] {});
        publisher_ = std::move(publisher);
    }

  private:
    enum : uint8_t { unmade, making, made };

    // Runs `make` once, on the first thread to get here; a thread that comes
    // while another makes the subject waits the few instructions it takes (a
    // std::once_flag would cost a system call on every first use).
    template <typename Make> void settle(Make make) const {
        for (;;) {
            auto state = made_.load(std::memory_order_acquire);
            if (state == made) return;
            if (state == unmade && made_.compare_exchange_weak(state, making, std::memory_order_acquire)) {
                try {
                    make();
                } catch (...) {
                    made_.store(unmade, std::memory_order_release);
                    throw;
                }
                made_.store(made, std::memory_order_release);
                return;
            }
            std::this_thread::yield();
        }
    }

    T value_;
    mutable std::atomic<uint8_t> made_{unmade};
    mutable Publisher publisher_;
};

} // namespace Events
