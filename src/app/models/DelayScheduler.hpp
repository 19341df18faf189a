#pragma once
// Runs work after a delay on the application's main queue: the timer behind
// debounced view-model subscriptions. `mainQueue()` is the process's own
// (one timer thread that hands each due task to Support::MainQueue); tests
// and the Qt application may hand a model another.

#include <functional>
#include <memory>

namespace Corvale {

class DelayScheduler {
  public:
    virtual ~DelayScheduler() = default;
    // Runs `task` once, `seconds` from now, on the main queue.
    virtual void after(double seconds, std::function<void()> task) = 0;

    static std::shared_ptr<DelayScheduler> mainQueue();
};

} // namespace Corvale
