#pragma once
// A value whose every read and write runs through the one process-wide queue
// "NumericalMethods.synchronized.queue"; the fit parameters keep each stored
// property in one. A modification is a read and a write, not atomic.

#include <memory>
#include <utility>

#include "Support/core/SerialQueue.hpp"

namespace NumericalMethods {

template <typename Value>
class Synchronized {
public:
    Synchronized(Value value, std::shared_ptr<Support::SerialQueue> queue) : syncQueue_(std::move(queue)), value_(std::move(value)) {}
    explicit Synchronized(Value wrappedValue) : Synchronized(std::move(wrappedValue), sharedQueue()) {}

    // The process-wide queue, made on first use.
    static std::shared_ptr<Support::SerialQueue> sharedQueue() {
        static const auto queue = std::make_shared<Support::SerialQueue>("NumericalMethods.synchronized.queue");
        return queue;
    }

    Value wrappedValue() const {
        return syncQueue_->sync([this] { return value_; });
    }
    void setWrappedValue(Value value) {
        syncQueue_->sync([&] { value_ = std::move(value); });
    }
    // Reads into a temporary, lets body change it, writes it back (also when body throws).
    template <typename Body>
    void modify(Body&& body) {
        Value temporary = wrappedValue();
        struct WriteBack {
            Synchronized& owner;
            Value& value;
            ~WriteBack() { owner.setWrappedValue(value); }
        } writeBack{*this, temporary};
        std::forward<Body>(body)(temporary);
    }

    const std::shared_ptr<Support::SerialQueue>& syncQueue() const { return syncQueue_; }

private:
    std::shared_ptr<Support::SerialQueue> syncQueue_;
    Value value_;
};

} // namespace NumericalMethods
