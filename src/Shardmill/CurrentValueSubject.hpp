#pragma once
// A publisher that holds its latest value: a new subscriber first receives
// that value, then every value sent after it, synchronously on the sending
// thread. It never fails or ends. Copies share one subject. The front ends
// publish the read progress through it.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Shardmill/Cancellable.hpp"

namespace Shardmill {

template <typename T>
class CurrentValueSubject {
public:
    explicit CurrentValueSubject(T initial = T{}) : state_(std::make_shared<State>(std::move(initial))) {}

    Cancellable sink(std::function<void(const T&)> receiveValue) {
        auto subscriber = std::make_shared<std::function<void(const T&)>>(std::move(receiveValue));
        T current;
        {
            std::scoped_lock lock(state_->mutex);
            current = state_->value;
            state_->subscribers.push_back(subscriber);
        }
        (*subscriber)(current);
        std::weak_ptr<State> weakState = state_;
        return Cancellable([weakState, subscriber] {
            if (auto state = weakState.lock()) {
                std::scoped_lock lock(state->mutex);
                std::erase(state->subscribers, subscriber);
            }
        });
    }

    void send(const T& value) const {
        std::vector<std::shared_ptr<std::function<void(const T&)>>> subscribers;
        {
            std::scoped_lock lock(state_->mutex);
            state_->value = value;
            subscribers = state_->subscribers;
        }
        for (const auto& subscriber : subscribers) (*subscriber)(value);
    }

    T value() const {
        std::scoped_lock lock(state_->mutex);
        return state_->value;
    }

private:
    struct State {
        explicit State(T initial) : value(std::move(initial)) {}
        std::mutex mutex;
        T value;
        std::vector<std::shared_ptr<std::function<void(const T&)>>> subscribers;
    };
    std::shared_ptr<State> state_;
};

} // namespace Shardmill
