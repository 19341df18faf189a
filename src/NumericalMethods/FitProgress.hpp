#pragma once
// The progress object of a fit: thread-safe unit counts and a cancellation
// flag that any thread may set.

#include <atomic>
#include <cstdint>

namespace NumericalMethods {

class FitProgress {
public:
    explicit FitProgress(int64_t totalUnitCount = -1) : total_(totalUnitCount) {}

    int64_t totalUnitCount() const { return total_.load(); }
    void setTotalUnitCount(int64_t count) { total_.store(count); }
    int64_t completedUnitCount() const { return completed_.load(); }
    void setCompletedUnitCount(int64_t count) { completed_.store(count); }
    bool isCancelled() const { return cancelled_.load(); }
    void cancel() { cancelled_.store(true); }

private:
    std::atomic<int64_t> total_;
    std::atomic<int64_t> completed_{0};
    std::atomic<bool> cancelled_{false};
};

} // namespace NumericalMethods
