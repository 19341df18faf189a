#pragma once
// The spin lock of the spectrum object's properties: a lock word that is true
// while free and false while held. acquire() turns it from true to false with
// one sequentially consistent compare-exchange, yielding the processor between
// attempts, and release() stores true with release ordering (a plain store on
// x86, which keeps a guarded read cheaper than a std::mutex). There is no
// owner, no count and no queue: the lock is not re-entrant, and waiters are
// served in no order.
//
// One algorithm, two places for the word: `Lock` keeps it on the heap, so
// that copies of a Lock share one word and lock together; the word of a
// guarded box (`Locked`, Locked.hpp) sits inline in the box. Both meet the
// standard Lockable requirements (lock, unlock, try_lock).
//
//   Events::Lock lock;
//   Events::Lock same = lock;   // the same word
//   same.acquire();             // lock.isHeld() is true now
//   lock.release();

#include <atomic>
#include <memory>
#include <thread>

namespace Events {

namespace LockWords {

// The word held by reference: copies share it.
class Shared {
  public:
    Shared() : word_(std::make_shared<std::atomic<bool>>(true)) {}
    std::atomic<bool>& word() const { return *word_; }

  private:
    std::shared_ptr<std::atomic<bool>> word_;
};

// The word kept in place (a guarded box's own); not copyable.
class Inline {
  public:
    Inline() = default;
    Inline(const Inline&) = delete;
    Inline& operator=(const Inline&) = delete;
    std::atomic<bool>& word() const { return word_; }

  private:
    mutable std::atomic<bool> word_{true};
};

} // namespace LockWords

template <typename Word> class BasicLock {
  public:
    // Waits until it turns the word from free (true) to held (false).
    void acquire() const {
        auto& word = word_.word();
        for (;;) {
            bool expected = true;
            if (word.compare_exchange_strong(expected, false, std::memory_order_seq_cst)) return;
            std::this_thread::yield();
        }
    }
    void release() const { word_.word().store(true, std::memory_order_release); }
    bool isHeld() const { return !word_.word().load(std::memory_order_seq_cst); }

    // Lockable, for std::unique_lock and Support::Synchronized.
    void lock() const { acquire(); }
    void unlock() const { release(); }
    bool try_lock() const {
        bool expected = true;
        return word_.word().compare_exchange_strong(expected, false, std::memory_order_seq_cst);
    }

  private:
    Word word_;
};

// The spin lock whose copies share one word.
using Lock = BasicLock<LockWords::Shared>;

} // namespace Events
