#pragma once
// Passes a value on only when no further value arrives within the interval
// after it: of a quick run of values only the last one is delivered, on the
// scheduler's (main) queue. Thread-safe; a delivery due after the debouncer
// is gone is dropped.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/models/DelayScheduler.hpp"

namespace Corvale {

template <typename T> class Debouncer {
  public:
    Debouncer(std::shared_ptr<DelayScheduler> scheduler, double interval, std::function<void(const T&)> deliver)
        : scheduler_(std::move(scheduler)), interval_(interval), state_(std::make_shared<State>()) {
        state_->deliver = std::move(deliver);
    }
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    void send(const T& value) {
        uint64_t generation;
        {
            std::lock_guard lock(state_->mutex);
            state_->latest = value;
            generation = ++state_->generation;
        }
        scheduler_->after(interval_, [weak = std::weak_ptr<State>(state_), generation] {
            const auto state = weak.lock();
            if (!state) return;
            std::optional<T> value;
            {
                std::lock_guard lock(state->mutex);
                if (state->generation != generation || !state->latest) return;
                value = std::move(state->latest);
                state->latest.reset();
            }
            state->deliver(*value);
        });
    }

  private:
    struct State {
        std::mutex mutex;
        uint64_t generation = 0;
        std::optional<T> latest;
        std::function<void(const T&)> deliver;
    };
    std::shared_ptr<DelayScheduler> scheduler_;
    double interval_;
    std::shared_ptr<State> state_;
};

} // namespace Corvale
