#pragma once
// A spin lock over one shared atomic Boolean (true = free). Taking it retries a
// compare-exchange with a minimal sleep between attempts; it is not re-entrant.
// The multinomial partition cache keeps its table behind it (through Locked).

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace NumericalMethods {

class Lock {
public:
    Lock() : lock_(std::make_shared<std::atomic<bool>>(true)) {}

    void acquire() const {
        bool expected = true;
        while (!lock_->compare_exchange_weak(expected, false, std::memory_order_acquire)) {
            expected = true;
            std::this_thread::sleep_for(std::chrono::nanoseconds(0)); // in effect a yield
        }
    }
    void release() const { lock_->store(true, std::memory_order_seq_cst); }

private:
    std::shared_ptr<std::atomic<bool>> lock_;
};

} // namespace NumericalMethods
