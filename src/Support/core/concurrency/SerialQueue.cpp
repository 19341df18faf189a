#include "Support/core/concurrency/SerialQueue.hpp"

#include "Support/core/errors/Logging.hpp"

namespace Support {

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), worker_([this](std::stop_token stop) { run(stop); }) {}

SerialQueue::~SerialQueue() {
    {
        // Under the lock, so that the worker cannot miss the stop between
        // testing for it and starting to wait.
        std::lock_guard lock(mutex_);
        worker_.request_stop();
    }
    available_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void SerialQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    available_.notify_one();
}

void SerialQueue::run(std::stop_token stop) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            available_.wait(lock, [&] { return !tasks_.empty() || stop.stop_requested(); });
            if (tasks_.empty()) return; // stopping, and everything submitted has run
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            task();
        } catch (const std::exception& error) {
            logger("Support")->error("Task on queue {} failed: {}", label_, error.what());
        } catch (...) {
            logger("Support")->error("Task on queue {} failed", label_);
        }
    }
}

} // namespace Support
