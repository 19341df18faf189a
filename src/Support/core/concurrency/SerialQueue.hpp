#pragma once
// A serial queue: tasks run one after another, in submission order, on the
// queue's own worker thread (Dispatch's serial queue). async() returns at
// once; sync() waits for the task and hands back its result or exception.
// Destroying the queue runs the tasks already submitted, then joins; a
// queue must not be destroyed by one of its own tasks.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace Support {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // Queues `task`. An exception escaping it is logged and dropped.
    void async(std::function<void()> task);

    // Runs `task` on the queue after everything queued before it and returns
    // its result; its exception is rethrown here. Called from a task of this
    // same queue, it runs `task` at once instead of waiting on itself.
    template <typename F>
    std::invoke_result_t<F&> sync(F&& task) {
        using R = std::invoke_result_t<F&>;
        if (isCurrent()) return task();
        std::packaged_task<R()> packaged(std::forward<F>(task));
        auto result = packaged.get_future();
        async([&packaged] { packaged(); });
        return result.get();
    }

    // True when called from a task running on this queue.
    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

private:
    void run(std::stop_token stop);

    std::string label_;
    std::mutex mutex_;
    std::condition_variable_any available_;
    std::deque<std::function<void()>> tasks_;
    std::jthread worker_;
};

} // namespace Support
