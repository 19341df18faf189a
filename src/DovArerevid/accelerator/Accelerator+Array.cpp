/*
 * Applies one operation to a list of records, one after another, and reports how far it has come.
 * The blocking functions run on the caller's thread and drive a parent progress through
 * runWithParent. The stream functions start a detached thread, which either yields positions
 * itself or runs the blocking form while the parent progress is observed. Observations are kept in
 * one process-wide map keyed by the progress object's address, where a newer observation replaces
 * the older one. Each has a slot of its own, and an entry is removed only by the holder of that
 * same slot, so a late clean-up cannot end its successor.
 */
#include "DovArerevid/accelerator/Accelerator+Array.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "Support/core/concurrency/Progress+Stream.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/errors/Logging.hpp"

namespace DovArerevid {

namespace {

std::shared_ptr<spdlog::logger> arrayLogger() {
    static const auto shared = Support::namedLogger<"com.tarvik.DovArerevidInfo.Accelerator+Array">();
    return shared;
}

using Step = std::function<void(Accelerator&)>;

// Keeps the order and shares ownership, so the records stay alive while the work runs even if the
// caller drops its list.
Accelerators picked(const Accelerators& records, bool completeOnly) {
    Accelerators result;
    for (const auto& r : records)
        if (!completeOnly || !r->isIncomplete()) result.push_back(r);
    return result;
}

// The parent-progress form: every record counts in the total; the picked ones
// get a new progress of their own as a child for one unit.
void runWithParent(const Accelerators& records, const std::shared_ptr<Support::Progress>& parent, bool completeOnly,
                   bool childProgress, const Step& step, bool logged) {
    // The total includes records that are skipped. With five records, two of them incomplete, a
    // trim moves the parent through three units and the assignment after the loop supplies the
    // other two.
    parent->setTotalUnitCount(int64_t(records.size()));
    const auto work = picked(records, completeOnly);
    const auto log = [&](const char* what, const Accelerator* record) {
        if (!logged) return;
        if (record)
            arrayLogger()->debug("{} resample of {}: {}/{} ->  {:f}{}", what, record->id().uuidString(),
                                 parent->completedUnitCount(), parent->totalUnitCount(), parent->fractionCompleted(),
                                 std::string_view(what) == "started" ? "..." : "");
        else
            arrayLogger()->debug("finished resampleWaveforms: {}/{} ->  {:f}", parent->completedUnitCount(),
                                 parent->totalUnitCount(), parent->fractionCompleted());
    };
    for (const auto& record : work) {
        if (childProgress) {
            // The record gets its new progress before the step starts, so that what the step
            // reports through it reaches the parent. Without child progress the parent stays where
            // it is until the end of the loop.
            auto own = Support::Progress::make(-1);
            record->setProgress(own);
            parent->addChild(own, 1);
        }
        log("started", record.get());
        step(*record);
        log("finished", record.get());
    }
    // Covers the skipped records and steps that did not complete their own progress. For an empty
    // list the total is 0 and this changes nothing.
    parent->setCompletedUnitCount(parent->totalUnitCount());
    log("finished", nullptr);
}

// The position-fraction form, on a thread of its own.
Support::AsyncStream<double> positionStream(const Accelerators& records, bool completeOnly, Step step) {
    auto [stream, continuation] = Support::AsyncStream<double>::makeStream();
    // The records are picked on the caller's thread, before the new one starts, so later changes
    // to the caller's list have no effect. Four picked records yield 0, 0.25, 0.5 and 0.75, each
    // after its step has finished; 1.0 is not sent.
    std::thread([work = picked(records, completeOnly), step = std::move(step), continuation]() mutable {
        const double count = double(work.size());
        for (size_t i = 0; i < work.size(); ++i) {
            step(*work[i]);
            continuation.yield(double(i) / count);
        }
        // The records and the step's captures are released before the stream ends, so a consumer
        // that sees the end no longer shares them with this thread.
        work.clear();
        step = nullptr;
        continuation.finish();
    }).detach();
    // A structured binding is not moved implicitly on return, hence the explicit move.
    return std::move(stream);
}

// The slot identifies this observation in the map, and endObservation needs it to tell its own
// entry from a later one.
struct ObservedStream {
    Support::AsyncStream<double> stream;
    std::shared_ptr<Support::Cancellable> slot;
};
ObservedStream observe(const std::shared_ptr<Support::Progress>& progress);
void endObservation(const Support::Progress* key, const std::shared_ptr<Support::Cancellable>& slot);

// A work that ends without completing its parent (an empty list: a total of
// 0) ends the observation, so that the stream finishes too.
Support::AsyncStream<double> parentStream(const std::shared_ptr<Support::Progress>& progress,
                                          std::function<void()> work) {
    // Observing starts before the thread does, so that early changes of the progress are not
    // missed. key serves only as an identity and is not dereferenced: once work is cleared, the
    // progress it captured may be gone.
    auto observed = observe(progress);
    std::thread([work = std::move(work), key = progress.get(), slot = observed.slot]() mutable {
        work();
        work = nullptr;
        endObservation(key, slot);
    }).detach();
    return std::move(observed.stream);
}

Step trimStep(std::optional<std::vector<double>> interval) {
    return [interval = std::move(interval)](Accelerator& a) { a.trimWaveform(interval); };
}
Step resampleStep(double timeStep) {
    return [timeStep](Accelerator& a) { a.resampleWaveform(timeStep); };
}
Step resetStep() {
    return [](Accelerator& a) { a.resetProcessingResults(); };
}

// The module's observations of progress objects for progressStream, by identity.
Support::Synchronized<std::map<const Support::Progress*, std::shared_ptr<Support::Cancellable>>>& subscriptions() {
    static Support::Synchronized<std::map<const Support::Progress*, std::shared_ptr<Support::Cancellable>>> shared;
    return shared;
}

} // namespace

void trimWaveforms(const Accelerators& records, const std::shared_ptr<Support::Progress>& progress) {
    runWithParent(records, progress, true, true, trimStep(std::nullopt), false);
}

void resampleWaveforms(const Accelerators& records, double timeStep,
                       const std::shared_ptr<Support::Progress>& progress) {
    runWithParent(records, progress, false, true, resampleStep(timeStep), true);
}

void resetProcessingResults(const Accelerators& records, const std::shared_ptr<Support::Progress>& progress) {
    runWithParent(records, progress, false, false, resetStep(), false);
}

Support::AsyncStream<double> trimWaveformStream(const Accelerators& records,
                                                std::optional<std::vector<double>> interval) {
    return positionStream(records, true, trimStep(std::move(interval)));
}

Support::AsyncStream<double> resampleWaveformStream(const Accelerators& records, double timeStep) {
    return positionStream(records, false, resampleStep(timeStep));
}

Support::AsyncStream<double> resetProcessingResultStream(const Accelerators& records) {
    return positionStream(records, false, resetStep());
}

Support::AsyncStream<double> trimWaveformProgressStream(const Accelerators& records,
                                                        const std::shared_ptr<Support::Progress>& progress) {
    // The list and the pointer are captured by value because the thread outlives this call.
    return parentStream(progress, [records, progress] { trimWaveforms(records, progress); });
}

Support::AsyncStream<double> resampleWaveformProgressStream(const Accelerators& records, double timeStep,
                                                            const std::shared_ptr<Support::Progress>& progress) {
    return parentStream(progress, [records, timeStep, progress] { resampleWaveforms(records, timeStep, progress); });
}

Support::AsyncStream<double> resetProcessingResultProgressStream(const Accelerators& records,
                                                                 const std::shared_ptr<Support::Progress>& progress) {
    return parentStream(progress, [records, progress] { resetProcessingResults(records, progress); });
}

namespace {

void endObservation(const Support::Progress* key, const std::shared_ptr<Support::Cancellable>& slot) {
    bool owned = false;
    // The entry is taken out under the lock but cancelled after it, so that a callback run by
    // cancel can take the lock itself. If a newer stream has replaced the slot, or it is already
    // removed, nothing is cancelled.
    subscriptions().withLock([&](auto& map) {
        auto found = map.find(key);
        if (found != map.end() && found->second == slot) {
            map.erase(found);
            owned = true;
        }
    });
    if (owned) slot->cancel();
}

ObservedStream observe(const std::shared_ptr<Support::Progress>& progress) {
    Support::AsyncStream<double> stream;
    const Support::Progress* key = progress.get();
    auto slot = std::make_shared<Support::Cancellable>();
    std::shared_ptr<Support::Cancellable> replaced;
    // The slot is registered while still empty, before the observation exists, so that a remove
    // called during set-up finds its entry.
    subscriptions().withLock([&](auto& map) {
        auto& entry = map[key];
        replaced = std::exchange(entry, slot);
    });
    // The earlier stream of the same progress ends here.
    if (replaced) replaced->cancel();
    const auto remove = [key, slot] {
        subscriptions().withLock([&](auto& map) {
            auto found = map.find(key);
            if (found != map.end() && found->second == slot) map.erase(found);
        });
    };
    auto observation = Support::observeFractionCompleted(*progress, stream.continuation(), remove);
    // The stream may already have finished during set-up. The entry is then dropped instead of
    // holding an observation with nothing left to report.
    if (stream.isFinished())
        remove();
    else
        *slot = std::move(observation);
    return {std::move(stream), slot};
}

} // namespace

Support::AsyncStream<double> progressStream(const std::shared_ptr<Support::Progress>& progress) {
    // The slot itself is let go here, but the map still holds it, so the observation lives on.
    return std::move(observe(progress).stream);
}

} // namespace DovArerevid
