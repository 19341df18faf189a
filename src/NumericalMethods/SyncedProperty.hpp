#pragma once
// A value guarded by a serial queue of its own, labelled "NumericsSyncQueue";
// accesses to one instance are serialised, different instances run independently.

#include <memory>
#include <utility>

#include "Support/SerialQueue.hpp"

namespace NumericalMethods {

template <typename Value>
class SyncedProperty {
public:
    SyncedProperty(Value value, std::shared_ptr<Support::SerialQueue> queue)
        : syncQueue_(std::move(queue)), value_(std::move(value)) {}
    explicit SyncedProperty(Value wrappedValue)
        : SyncedProperty(std::move(wrappedValue), std::make_shared<Support::SerialQueue>("NumericsSyncQueue")) {}

    Value wrappedValue() const {
        return syncQueue_->sync([this] { return value_; });
    }
    void setWrappedValue(Value value) {
        syncQueue_->sync([&] { value_ = std::move(value); });
    }
    template <typename Body>
    void modify(Body&& body) {
        Value temporary = wrappedValue();
        struct WriteBack {
            SyncedProperty& owner;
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
