#pragma once
// Runs work after a delay: the timer behind debounced view-model
// subscriptions. `mainQueue()` is the process's own (one timer thread that
// hands each due task to Support::MainQueue, which runs it there unless an
// executor is set); the Qt application's views hand their models a
// `GuiDelayScheduler`, which runs each task on the GUI thread.

#include <functional>
#include <memory>

namespace Corvale {

class DelayScheduler {
  public:
    virtual ~DelayScheduler() = default;
    // Runs `task` once, `seconds` from now.
    virtual void after(double seconds, std::function<void()> task) = 0;

    static std::shared_ptr<DelayScheduler> mainQueue();
};

} // namespace Corvale
