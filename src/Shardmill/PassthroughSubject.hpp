#pragma once
// A publisher into which values and one end are pushed from outside: `send`
// hands a value at once, on the calling thread, to the subscribers attached
// at that moment (a value sent while nobody is attached is lost); the end is
// `finished` or a failure with a ShardmillError, after which sends are
// ignored, and a subscriber that attaches later receives the end at once.
// Copies share one subject. The front ends publish packets and event
// contents through it.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Shardmill/Cancellable.hpp"
#include "Shardmill/ShardmillError.hpp"

namespace Shardmill {

// The end of a publisher: no error for `finished`, or its failure.
using Completion = std::optional<ShardmillError>;

template <typename T>
class PassthroughSubject {
public:
    PassthroughSubject() : state_(std::make_shared<State>()) {}

    // Attaches a subscriber for as long as the returned subscription is held.
    Cancellable sink(std::function<void(const Completion&)> receiveCompletion,
                     std::function<void(const T&)> receiveValue) {
        auto subscriber = std::make_shared<Subscriber>(std::move(receiveCompletion), std::move(receiveValue));
        std::optional<Completion> ended;
        {
            std::scoped_lock lock(state_->mutex);
            if (state_->end)
                ended = state_->end;
            else
                state_->subscribers.push_back(subscriber);
        }
        if (ended) {
            if (subscriber->receiveCompletion) subscriber->receiveCompletion(*ended);
            return Cancellable();
        }
        std::weak_ptr<State> weakState = state_;
        return Cancellable([weakState, subscriber] {
            subscriber->active = false;
            if (auto state = weakState.lock()) {
                std::scoped_lock lock(state->mutex);
                std::erase(state->subscribers, subscriber);
            }
        });
    }

    void send(const T& value) const {
        for (const auto& subscriber : attached())
            if (subscriber->active && subscriber->receiveValue) subscriber->receiveValue(value);
    }

    void send(const Completion& completion) const {
        std::vector<std::shared_ptr<Subscriber>> subscribers;
        {
            std::scoped_lock lock(state_->mutex);
            if (state_->end) return;
            state_->end = completion;
            subscribers = std::move(state_->subscribers);
            state_->subscribers.clear();
        }
        for (const auto& subscriber : subscribers)
            if (subscriber->active.exchange(false) && subscriber->receiveCompletion)
                subscriber->receiveCompletion(completion);
    }

    bool hasEnded() const {
        std::scoped_lock lock(state_->mutex);
        return state_->end.has_value();
    }

private:
    struct Subscriber {
        Subscriber(std::function<void(const Completion&)> c, std::function<void(const T&)> v)
            : receiveCompletion(std::move(c)), receiveValue(std::move(v)) {}
        std::function<void(const Completion&)> receiveCompletion;
        std::function<void(const T&)> receiveValue;
        std::atomic<bool> active{true};
    };
    struct State {
        std::mutex mutex;
        std::vector<std::shared_ptr<Subscriber>> subscribers;
        std::optional<Completion> end;
    };

    std::vector<std::shared_ptr<Subscriber>> attached() const {
        std::scoped_lock lock(state_->mutex);
        return state_->subscribers;
    }

    std::shared_ptr<State> state_;
};

} // namespace Shardmill
