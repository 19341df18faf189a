#pragma once
// The queue of the application's main thread (Dispatch's main queue, the
// "main actor"): work that must run there, such as the step announcements of
// the processing runs, is handed to MainQueue, which passes it to a
// process-wide executor. Until an executor is set, tasks run inline on the
// calling thread at once, so programs without an event loop (the command line,
// the tests) run them in a fixed order. The Qt application keeps that default
// too: its views hand what must reach widgets to the GUI thread themselves
// (through the application's event queue, or a `GuiDelayScheduler`), so that
// no worker ever waits on the GUI thread while the GUI thread waits on it.
//
// sync() hands a task to the executor and waits for it (its result or its
// exception comes back); from the main thread itself (as the executor's
// `isCurrent` says) it runs the task at once instead of waiting on itself.
// async() hands the task over and returns. An executor must run every task it
// is given exactly once, in the order given.
//
//   Support::MainQueue::setExecutor(
//       [](std::function<void()> task) { QMetaObject::invokeMethod(qApp, std::move(task)); },
//       [] { return QThread::currentThread() == qApp->thread(); });
//   Support::MainQueue::sync([&] { announce(name); });

#include <functional>
#include <future>
#include <type_traits>
#include <utility>

namespace Support {

class MainQueue {
public:
    using Executor = std::function<void(std::function<void()>)>;

    // Points the queue at `executor`; `isCurrent` tells whether the calling
    // thread is the executor's thread (without it, no thread is). An empty
    // executor restores the inline default.
    static void setExecutor(Executor executor, std::function<bool()> isCurrent = {});
    // Back to the default: every task runs inline on the calling thread.
    static void resetExecutor();
    // True on the main thread; always true with the inline default.
    static bool isCurrent();

    static void async(std::function<void()> task);

    template <typename F>
    static std::invoke_result_t<F&> sync(F&& task) {
        using R = std::invoke_result_t<F&>;
        if (isCurrent()) return task();
        std::packaged_task<R()> packaged(std::forward<F>(task));
        auto result = packaged.get_future();
        async([&packaged] { packaged(); });
        return result.get();
    }

    // Sets an executor for the life of a scope and puts the previous one back
    // (tests that watch where announcements run).
    class Override {
    public:
        Override(Executor executor, std::function<bool()> isCurrent = {});
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        Executor previousExecutor_;
        std::function<bool()> previousIsCurrent_;
    };

private:
    static std::pair<Executor, std::function<bool()>> exchange(Executor executor, std::function<bool()> isCurrent);
};

} // namespace Support
