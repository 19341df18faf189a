#pragma once
// A labelled serial access point: every block run through it runs alone. The
// synchronised property wrappers of the numerical library guard their values
// with one; blocks must not nest on the same queue.

#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace NumericalMethods {

class SyncQueue {
public:
    explicit SyncQueue(std::string label) : label_(std::move(label)) {}

    const std::string& label() const { return label_; }

    // Runs body alone on this queue and returns its result.
    template <typename Body>
    decltype(auto) sync(Body&& body) {
        std::lock_guard guard(mutex_);
        return std::forward<Body>(body)();
    }

private:
    std::string label_;
    std::mutex mutex_;
};

} // namespace NumericalMethods
