/*
 * Counts units of work in a tree of progress objects, each guarded by its own mutex. A change is
 * stored under the lock, then announced after release to the object's observers and passed up to
 * its parent, which refreshes its copy of the child's fraction and announces in turn. Cancellation
 * travels the other way, from parent to children.
 */
#include "Support/core/concurrency/Progress.hpp"

#include <algorithm>
#include <cmath>

namespace Support {

Progress::Progress(int64_t totalUnitCount) : total_(totalUnitCount) {}

std::shared_ptr<Progress> Progress::make(int64_t totalUnitCount) {
    return std::make_shared<Progress>(totalUnitCount);
}

// `parent` must not be null. It shares ownership of the child until the child finishes.
std::shared_ptr<Progress> Progress::make(int64_t totalUnitCount, const std::shared_ptr<Progress>& parent,
                                         int64_t pendingUnitCount) {
    auto child = make(totalUnitCount);
    parent->addChild(child, pendingUnitCount);
    return child;
}

int64_t Progress::totalUnitCount() const {
    std::lock_guard lock(mutex_);
    return total_;
}

int64_t Progress::completedUnitCount() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

void Progress::setTotalUnitCount(int64_t count) {
    {
        std::lock_guard lock(mutex_);
        // An unchanged count is not announced; advance() announces even when `count` is 0.
        if (total_ == count) return;
        total_ = count;
    }
    changed();
}

void Progress::setCompletedUnitCount(int64_t count) {
    {
        std::lock_guard lock(mutex_);
        if (completed_ == count) return;
        completed_ = count;
    }
    changed();
}

void Progress::advance(int64_t count) {
    {
        std::lock_guard lock(mutex_);
        completed_ += count;
    }
    changed();
}

// The caller must hold `mutex_`. With 4 of 10 units completed and a child worth 5 units at 0.5,
// the result is (4 + 2.5) / 10 = 0.65. A total of zero or less gives 0.
double Progress::fractionLocked() const {
    if (total_ <= 0) return 0;
    double done = double(completed_);
    for (const auto& child : children_) done += std::clamp(child.fraction, 0.0, 1.0) * double(child.pendingUnitCount);
    return done / double(total_);
}

double Progress::fractionCompleted() const {
    std::lock_guard lock(mutex_);
    return fractionLocked();
}

bool Progress::isIndeterminate() const {
    std::lock_guard lock(mutex_);
    return total_ < 0 || completed_ < 0;
}

// Unfinished children don't count here, whatever their fraction; a total of 0 is never finished.
bool Progress::isFinished() const {
    std::lock_guard lock(mutex_);
    return total_ > 0 && completed_ >= total_;
}

std::string Progress::localizedDescription() const {
    const double fraction = fractionCompleted();
    // Rounds down, so 0.996 shows as 99%, and a negative fraction shows as 0%.
    return std::to_string(int(std::floor(std::max(fraction, 0.0) * 100))) + "% completed";
}

void Progress::addChild(const std::shared_ptr<Progress>& child, int64_t pendingUnitCount) {
    bool cancelled;
    double fraction;
    bool finished;
    {
        std::lock_guard lock(child->mutex_);
        child->parent_ = weak_from_this();
        fraction = child->fractionLocked();
        finished = child->total_ > 0 && child->completed_ >= child->total_;
    }
    {
        std::lock_guard lock(mutex_);
        cancelled = cancelled_;
        // A child already finished is credited at once and not listed: one at 3 of 3, worth 5
        // units, adds 5.
        if (finished)
            completed_ += pendingUnitCount;
        else
            children_.push_back({child, pendingUnitCount, fraction});
    }
    if (cancelled) child->cancel();
    changed();
}

void Progress::childChanged(const Progress* child) {
    {
        // Locks go parent before child, never the other way round.
        std::lock_guard lock(mutex_);
        const auto found =
            std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.progress.get() == child; });
        // A child that finished earlier is no longer listed, so its later changes cannot credit
        // its units twice.
        if (found == children_.end()) return;
        double fraction;
        bool finished;
        {
            std::lock_guard childLock(child->mutex_);
            fraction = child->fractionLocked();
            finished = child->total_ > 0 && child->completed_ >= child->total_;
        }
        if (finished) {
            // A finished child's units become completed units of the parent.
            completed_ += found->pendingUnitCount;
            // Erasing invalidates `found`, so its units must be added first.
            children_.erase(found);
        } else {
            found->fraction = fraction;
        }
    }
    changed();
}

// Call without holding `mutex_`: it is locked here again, and observers may read this object.
void Progress::changed() {
    std::shared_ptr<Progress> parent;
    {
        std::lock_guard lock(mutex_);
        parent = parent_.lock();
    }
    changes_.send(this);
    if (parent) parent->childChanged(this);
}

bool Progress::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// Only the first call acts. The handler and the children are taken out under the lock and called
// after it, so they may use this object freely; the copied pointers keep the children alive
// meanwhile.
void Progress::cancel() {
    std::function<void()> handler;
    std::vector<std::shared_ptr<Progress>> children;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        cancelled_ = true;
        handler = std::move(cancellationHandler_);
        cancellationHandler_ = nullptr;
        for (const auto& child : children_) children.push_back(child.progress);
    }
    if (handler) handler();
    for (const auto& child : children) child->cancel();
    changes_.send(this);
}

// After cancellation the handler runs at once on the calling thread; before it, a new handler
// replaces the previous one.
void Progress::setCancellationHandler(std::function<void()> handler) {
    bool runNow;
    {
        std::lock_guard lock(mutex_);
        runNow = cancelled_;
        if (!runNow) cancellationHandler_ = std::move(handler);
    }
    if (runNow && handler) handler();
}

Cancellable Progress::observe(std::function<void(const Progress&)> observer) {
    return changes_.sink([observer = std::move(observer)](const Progress* progress) { observer(*progress); });
}

} // namespace Support
