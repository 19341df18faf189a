#include "Support/core/concurrency/Progress+Stream.hpp"

#include <memory>
#include <mutex>
#include <optional>

namespace Support {

namespace {

// What one observation has yielded; its lock orders the initial value before
// every change and keeps a change from overtaking another.
struct FractionFeed {
    FractionFeed(AsyncStream<double>::Continuation continuation, std::function<void()> onFinished)
        : continuation(std::move(continuation)), onFinished(std::move(onFinished)) {}
    // The observation is over (cancelled, or the progress is gone).
    ~FractionFeed() { continuation.finish(); }

    void offer(const Progress& progress) {
        std::function<void()> finished;
        {
            std::lock_guard lock(mutex);
            if (done) return;
            const double fraction = progress.fractionCompleted();
            if (last && *last == fraction) return;
            last = fraction;
            continuation.yield(fraction);
            if (fraction != 1.0) return;
            done = true;
            finished = std::move(onFinished);
        }
        if (finished) finished();
        continuation.finish();
    }

    std::mutex mutex;
    std::optional<double> last;
    bool done = false;
    AsyncStream<double>::Continuation continuation;
    std::function<void()> onFinished;
};

} // namespace

Cancellable observeFractionCompleted(Progress& progress, AsyncStream<double>::Continuation continuation,
                                     std::function<void()> onFinished) {
    auto feed = std::make_shared<FractionFeed>(std::move(continuation), std::move(onFinished));
    // Subscribed first, then the current value: a change in between is
    // either in that value or yielded after it.
    auto observation = progress.observe([feed](const Progress& changed) { feed->offer(changed); });
    feed->offer(progress);
    // The observation owns the feed; when it ends, the feed finishes the
    // stream. Cancelling finishes it at once, also while a change that is
    // being delivered still holds the feed.
    std::weak_ptr<FractionFeed> weakFeed = feed;
    return Cancellable([weakFeed, observation = std::make_shared<Cancellable>(std::move(observation))] {
        observation->cancel();
        if (auto feed = weakFeed.lock()) feed->continuation.finish();
    });
}

} // namespace Support
