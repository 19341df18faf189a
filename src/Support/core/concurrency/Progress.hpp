#pragma once
// The progress of a long task (Foundation's Progress): total and completed
// unit counts, the fraction done, cancellation, and a tree of child progress
// objects. A child is added with a count of the parent's units it stands for
// (its pending unit count): the child's fraction counts for that many units,
// and when the child finishes those units join the parent's completed count.
// Cancelling a parent cancels its children. Observers hear of every change of
// counts, fraction or cancellation, on the thread that made it and outside the
// progress's lock (they may read the progress; a child's change reaches the
// parent's observers after the child's own), with the Subject's rules: once
// the observation's Cancellable is cancelled, the observer is not called
// again. The cancellation handler runs once, on the cancelling thread, also
// outside the lock. Thread-safe; held by std::shared_ptr.
//
//   auto overall = Support::Progress::make(10);
//   auto file = Support::Progress::make(200);
//   overall->addChild(file, 4);            // the file is 4 of the 10 units
//   file->setCompletedUnitCount(100);      // overall->fractionCompleted() == 0.2
//   if (overall->isCancelled()) ...

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"

namespace Support {

class Progress : public std::enable_shared_from_this<Progress> {
public:
    // A negative total makes the progress indeterminate.
    static std::shared_ptr<Progress> make(int64_t totalUnitCount = -1);
    // A new progress added as a child of `parent` for `pendingUnitCount` of its units.
    static std::shared_ptr<Progress> make(int64_t totalUnitCount, const std::shared_ptr<Progress>& parent,
                                          int64_t pendingUnitCount);

    int64_t totalUnitCount() const;
    int64_t completedUnitCount() const;
    void setTotalUnitCount(int64_t count);
    void setCompletedUnitCount(int64_t count);
    void advance(int64_t count = 1);

    // (completed + Σ child fraction × child's pending units) / total; 0 when
    // the total is not positive.
    double fractionCompleted() const;
    bool isIndeterminate() const;
    bool isFinished() const; // completed ≥ total > 0
    // "42% completed"
    std::string localizedDescription() const;

    // Adds `child` for `pendingUnitCount` of this progress's units. A child of
    // a cancelled progress is cancelled at once.
    void addChild(const std::shared_ptr<Progress>& child, int64_t pendingUnitCount);

    bool isCancelled() const;
    // Cancels this progress and all its children and runs the cancellation handler once.
    void cancel();
    void setCancellationHandler(std::function<void()> handler);

    // Calls `observer` after every change; the subscription ends with the Cancellable.
    Cancellable observe(std::function<void(const Progress&)> observer);

    explicit Progress(int64_t totalUnitCount); // use make()

private:
    struct Child {
        std::shared_ptr<Progress> progress;
        int64_t pendingUnitCount;
        double fraction; // the child's fraction when it last reported
    };

    double fractionLocked() const;
    void changed();
    void childChanged(const Progress* child);

    mutable std::mutex mutex_;
    int64_t total_;
    int64_t completed_ = 0;
    bool cancelled_ = false;
    std::function<void()> cancellationHandler_;
    std::vector<Child> children_;
    std::weak_ptr<Progress> parent_;
    Subject<const Progress*> changes_;
};

} // namespace Support
