#pragma once
// Holds subscriptions and ends all of them when it is released.

#include <utility>
#include <vector>

#include "Shardmill/packet/Observer.hpp"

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
            disposals_ = std::move(other.disposals_);
        }
        return *this;
    }
    ~DisposeBag() { dispose(); }

    void insert(Disposal disposal) {
        if (disposal) disposals_.push_back(std::move(disposal));
    }
    void dispose() {
        auto disposals = std::move(disposals_);
        disposals_.clear();
        for (auto& disposal : disposals) disposal();
    }

private:
    std::vector<Disposal> disposals_;
};

} // namespace Shardmill
