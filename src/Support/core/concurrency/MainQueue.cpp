/*
 * Keeps the process-wide executor that main-thread tasks go through. The executor and its thread
 * test live together in one immutable hook behind a mutex; callers copy the shared pointer under
 * the lock and call through it after release, so a hook replaced meanwhile stays alive until they
 * are done. Setting, resetting and scoped overriding all pass through one swap.
 */
#include "Support/core/concurrency/MainQueue.hpp"

#include <memory>
#include <mutex>

namespace Support {

namespace {

struct Hook {
    MainQueue::Executor executor;
    std::function<bool()> isCurrent;
};

std::mutex hookMutex;
std::shared_ptr<const Hook> hook; // null: the inline default

std::shared_ptr<const Hook> currentHook() {
    std::lock_guard lock(hookMutex);
    return hook;
}

} // namespace

std::pair<MainQueue::Executor, std::function<bool()>> MainQueue::exchange(Executor executor,
                                                                           std::function<bool()> isCurrent) {
    // An empty executor stores null and drops `isCurrent` with it.
    auto next = executor ? std::make_shared<const Hook>(Hook{std::move(executor), std::move(isCurrent)}) : nullptr;
    // Declared outside the lock's scope, so a replaced hook is never destroyed while the mutex is
    // held.
    std::shared_ptr<const Hook> previous;
    {
        std::lock_guard lock(hookMutex);
        previous = std::exchange(hook, std::move(next));
    }
    if (!previous) return {};
    return {previous->executor, previous->isCurrent};
}

void MainQueue::setExecutor(Executor executor, std::function<bool()> isCurrent) {
    exchange(std::move(executor), std::move(isCurrent));
}

void MainQueue::resetExecutor() { exchange({}, {}); }

bool MainQueue::isCurrent() {
    const auto current = currentHook();
    if (!current) return true;
    // A hook without a thread test answers false, so sync() then hands its task over and waits.
    return current->isCurrent && current->isCurrent();
}

void MainQueue::async(std::function<void()> task) {
    // The hook is copied out of the lock: a task may itself set the executor.
    const auto current = currentHook();
    if (!current)
        task();
    else
        current->executor(std::move(task));
}

MainQueue::Override::Override(Executor executor, std::function<bool()> isCurrent) {
    auto previous = exchange(std::move(executor), std::move(isCurrent));
    previousExecutor_ = std::move(previous.first);
    previousIsCurrent_ = std::move(previous.second);
}

// If the inline default was in force before, the saved executor is empty and this swap restores
// null. Nested overrides must end in reverse order, as each puts back what it found.
MainQueue::Override::~Override() { exchange(std::move(previousExecutor_), std::move(previousIsCurrent_)); }

} // namespace Support
