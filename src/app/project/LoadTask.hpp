#pragma once
// The holder of a project's running data-load task: empty when the project is
// made or read, never stored. Starting a load replaces the task held (the
// caller waits for or abandons the one it got back); `wait` waits for the
// task held, if any, and passes on its failure.

#include <future>
#include <mutex>
#include <optional>

namespace Corvale {

class LoadTask {
  public:
    bool hasTask() const {
        std::lock_guard lock(mutex_);
        return task_.valid();
    }
    // Holds `task` and gives back the one held before (empty when none).
    std::shared_future<void> replace(std::shared_future<void> task) {
        std::lock_guard lock(mutex_);
        std::swap(task_, task);
        return task;
    }
    void wait() const {
        std::shared_future<void> task;
        {
            std::lock_guard lock(mutex_);
            task = task_;
        }
        if (task.valid()) task.get();
    }

  private:
    mutable std::mutex mutex_;
    std::shared_future<void> task_;
};

} // namespace Corvale
