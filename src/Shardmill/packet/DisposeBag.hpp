#pragma once
// Holds subscriptions and ends all of them when it is released (or
// disposed): the front ends keep the subscriptions of their latest call in one.

#include <utility>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"

namespace Shardmill {

class DisposeBag {
public:
    DisposeBag() = default;
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;
    DisposeBag(DisposeBag&&) = default;
    DisposeBag& operator=(DisposeBag&& other) noexcept {
        if (this != &other) {
            dispose();
            subscriptions_ = std::move(other.subscriptions_);
        }
        return *this;
    }
    ~DisposeBag() { dispose(); }

    void insert(Support::Cancellable subscription) {
        if (subscription.isActive()) subscriptions_.push_back(std::move(subscription));
    }
    void dispose() {
        auto subscriptions = std::move(subscriptions_);
        subscriptions_.clear();
        for (auto& subscription : subscriptions) subscription.cancel();
    }

private:
    std::vector<Support::Cancellable> subscriptions_;
};

} // namespace Shardmill
