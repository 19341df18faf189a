/*
 * Keeps delayed tasks in a map ordered by due time, from which one worker thread takes the
 * earliest and passes it to the main queue. Callers and worker share the map under one mutex.
 * Tasks still waiting when the scheduler is destroyed are dropped.
 */
#include "app/models/DelayScheduler.hpp"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "Support/core/concurrency/MainQueue.hpp"

namespace Corvale {

namespace {

class MainQueueScheduler final : public DelayScheduler {
  public:
    MainQueueScheduler() : worker_([this](std::stop_token stop) { run(stop); }) {}
    ~MainQueueScheduler() override {
        worker_.request_stop();
        available_.notify_all();
    }

    void after(double seconds, std::function<void()> task) override {
        const auto due =
            std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
        {
            std::lock_guard lock(mutex_);
            tasks_.emplace(due, std::move(task));
        }
        available_.notify_all();
    }

  private:
    void run(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            if (tasks_.empty()) {
                available_.wait(lock, stop, [this] { return !tasks_.empty(); });
                continue;
            }
            const auto due = tasks_.begin()->first;
            if (std::chrono::steady_clock::now() < due) {
                // Wakes early when a task with a nearer due time arrives: while waiting for one
                // due in 5 s, a task due in 0.05 s ends the wait and the loop starts over. Only
                // this thread erases tasks, so the map cannot become empty here.
                available_.wait_until(lock, stop, due, [this, due] { return tasks_.begin()->first < due; });
                continue;
            }
            auto task = std::move(tasks_.begin()->second);
            tasks_.erase(tasks_.begin());
            // Released during the hand-over, because a task run at once may call after(), which
            // takes the same mutex.
            lock.unlock();
            Support::MainQueue::async(std::move(task));
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable_any available_;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> tasks_;
    // Declared last: the thread starts after the members it uses exist and is joined before they
    // are destroyed.
    std::jthread worker_;
};

} // namespace

std::shared_ptr<DelayScheduler> DelayScheduler::mainQueue() {
    static const auto scheduler = std::make_shared<MainQueueScheduler>();
    return scheduler;
}

} // namespace Corvale
