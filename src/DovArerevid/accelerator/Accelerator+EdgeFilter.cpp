// The edge-filter run on the charge-detector waveform and the launching forms
// that start a run on a thread of its own.

#include <algorithm>
#include <cmath>
#include <thread>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"
#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/signal/CunningEdge.hpp"
#include "Support/core/concurrency/Progress+Stream.hpp"

namespace DovArerevid {

namespace {

// The scales as sample counts: nearest(s ÷ dt) in single precision; a scale
// without a finite count of at least one sample is left out.
std::vector<int> sampleCounts(const std::vector<float>& scales, float dt) {
    std::vector<int> counts;
    for (float s : scales) {
        // A dt of 0, which the caller passes when there is no time step, gives infinity or NaN
        // here, so no scale survives. Otherwise a scale of 2e-6 s at a dt of 1e-7 s gives 20
        // samples. The upper limit keeps the cast to int in range.
        const float q = std::round(s / dt);
        if (std::isfinite(q) && q >= 1 && q <= float(1 << 30)) counts.push_back(int(q));
    }
    return counts;
}

// One threshold per level: 0.1, 0.2, 0.3, 0.4, and 0.4 for any further level.
std::vector<float> levelThresholds(size_t levels) {
    constexpr float fixed[] = {0.1f, 0.2f, 0.3f, 0.4f};
    std::vector<float> thresholds;
    for (size_t k = 0; k < levels; ++k) thresholds.push_back(fixed[std::min<size_t>(k, 3)]);
    return thresholds;
}

} // namespace

// Finds edges at several scales, rates each by the jump in level across it, and keeps those above
// s2nThreshold as feature edges, from which the QD feature is then fitted. Without samples it
// returns before anything is touched. Once processing has begun, each way out goes through
// finishRun or cancelRun.
void Accelerator::applyEdgeFilter(const Length& detectorLength, const std::vector<float>& scales,
                                  double s2nThreshold, const WillPerform& willPerform, std::stop_token stop) {
    if (rawAmplitudes().empty()) return;
    beginProcessing(40);
    // The edge lists are only appended to below, so they depend on this reset to start out empty.
    resetProcessingResults();
    announce("Apply Edge Filter to QD Waveform", willPerform);

    const auto w = waveform();
    const auto dts = w ? w->dt() : std::vector<double>{};
    const auto counts = sampleCounts(scales, dts.empty() ? 0.0f : float(dts[0]));
    NumericalMethods::CunningEdge filter;
    auto p = progress();
    // Attached before detection starts, so that the filter's own progress counts for 20 units of
    // this run.
    p->addChild(filter.progress(), 20);
    if (counts.empty()) {
        finishRun(stop);
        return;
    }
    // A quarter of the smallest scale, rounded down: counts of 20 and 40 give 5, and a smallest
    // count of 3 gives 0. The same margin is used again for the segment statistics below.
    const int margin = *std::min_element(counts.begin(), counts.end()) / 4;
    const auto detection = filter.detectEdges(rawAmplitudes(), counts, levelThresholds(counts.size()), std::nullopt,
                                              std::nullopt, margin, stop);
    if (!detection) {
        finishRun(stop);
        return;
    }
    if (stop.stop_requested()) {
        cancelRun();
        return;
    }

    // w is not null here: without a waveform there is no time step, so counts is empty and the run
    // has already ended.
    const auto t0s = w->t0();
    const double t0 = t0s.empty() ? 0 : t0s[0], dt = dts.empty() ? 0 : dts[0];
    const auto& edges = detection->edges;
    const auto& statistics = detection->statistics;
    // Edge i separates segment i from segment i + 1, so both must exist. An edge beside a segment
    // too short to measure is skipped in all three lists, which keeps edgeTime_ and edgeS2N_
    // parallel.
    for (size_t i = 0; i < edges.size() && i + 1 < statistics.size(); ++i) {
        const auto& before = statistics[i];
        const auto& after = statistics[i + 1];
        if (before.size() < 2 || after.empty()) continue;
        // The jump in level relative to the root of the second value before the edge: levels of
        // 0.10 and 0.04 with a second value of 0.0004 give 0.06 / 0.02 = 3. A NaN ratio is
        // recorded but fails the threshold test.
        const float ratio = std::abs(before[0] - after[0]) / std::sqrt(before[1]);
        edgeTime_.modify([&](auto& times) { times.push_back(CustomUnits::seconds(t0 + dt * double(edges[i]))); });
        edgeS2N_.modify([&](auto& ratios) { ratios.push_back(ratio); });
        if (double(ratio) > s2nThreshold) {
            featureEdgeIndex_.modify([&](auto& indices) { indices.push_back(edges[i]); });
            DovArerevidLogger::logger()->debug("s2n: {:f} statistics: {}", ratio,
                                               NumericalMethods::doublesDescription(
                                                   std::vector<double>(before.begin(), before.end())));
        }
    }
    if (stop.stop_requested()) {
        cancelRun();
        return;
    }
    p->advance(1);
    // Edges were found but none is strong enough: their times and ratios stay, and no feature is
    // fitted.
    if (featureEdgeIndex().empty()) {
        finishRun(stop);
        return;
    }

    announce("Compute Signal to Noise of Edge Features", willPerform);
    const auto indices = featureEdgeIndex();
    // Must come before fitQDFeature, which reads the direction of each edge from these segments.
    // These are the segments between feature edges only, not those of the detection above.
    setFeatureEdgeSegments(NumericalMethods::CunningEdge::segmentStatistics(
        rawAmplitudes(), std::vector<long>(indices.begin(), indices.end()), margin));
    setDataProcessingMethod(LabProcessingMethod::cunningEdge);

    announce("Fit QD Feature", willPerform);
    fitQDFeature(detectorLength, stop);
    announce("Estimate QD Feature Noise", willPerform);
    // Needs the feature times and the inside fit that fitQDFeature has just stored.
    estimateFeatureNoise();
    finishRun(stop);
}

// ---- launching forms ----

Support::AsyncStream<double> Accelerator::observeProgress() {
    // Registers an empty slot as the record's current subscription, then fills it with the
    // observation, so that a clear called during set-up already finds it. clear holds the record
    // weakly, so the observation does not keep it alive, and it removes the subscription only
    // while it is still this one.
    Support::AsyncStream<double> stream;
    auto slot = std::make_shared<Support::Cancellable>();
    progressSubscription_.write(slot);
    std::weak_ptr<Accelerator> weakSelf = weak_from_this();
    auto clear = [weakSelf, slot] {
        if (auto self = weakSelf.lock())
            self->progressSubscription_.modify([&](auto& current) {
                if (current == slot) current.reset();
            });
    };
    auto observation = Support::observeFractionCompleted(*progress(), stream.continuation(), clear);
    if (!stream.isFinished()) *slot = std::move(observation);
    return stream;
}

Support::AsyncStream<double> Accelerator::launch(std::function<void(Accelerator&)> run) {
    // The observation is in place before the thread starts, so that the first steps of the run are
    // seen.
    auto stream = observeProgress();
    const auto slot = progressSubscription_.read();
    // The run is not tied to the stream and its thread is not kept. A run
    // that ends without completing the progress (it had nothing to do) ends
    // the observation, so that the stream finishes too.
    std::thread([self = shared_from_this(), run = std::move(run), slot]() mutable {
        run(*self);
        run = nullptr;
        std::shared_ptr<Support::Cancellable> pending;
        // The slot is taken out under the lock and cancelled after it. If a later launch has put
        // its own slot there, that one is left alone.
        self->progressSubscription_.modify([&](auto& current) {
            if (current == slot) pending = std::exchange(current, nullptr);
        });
        if (pending) pending->cancel();
        // This may be the last reference, in which case the record is destroyed on this thread.
        self.reset();
    }).detach();
    return stream;
}

Support::AsyncStream<double> Accelerator::launchEdgeFilter(const Length& length, std::vector<float> scales,
                                                           double s2nThreshold) {
    // The arguments are captured by value because the run outlives this call. No stop token is
    // handed over, so a launched run is not stopped through one.
    return launch([length, scales = std::move(scales), s2nThreshold](Accelerator& a) {
        a.applyEdgeFilter(length, scales, s2nThreshold);
    });
}

Support::AsyncStream<double> Accelerator::launchAssignNewFeatureTimes(std::vector<double> times,
                                                                      const Length& detectorLength) {
    return launch([times = std::move(times), detectorLength](Accelerator& a) {
        a.assignNewFeatureTimes(times, detectorLength);
    });
}

Support::AsyncStream<double> Accelerator::launchFitIncompleteFeature(std::vector<double> levels, const Length&,
                                                                     const Length&,
                                                                     const std::shared_ptr<Chemistry::Material>&,
                                                                     double exitTime) {
    return launch([levels = std::move(levels), exitTime](Accelerator& a) { a.fitIncompleteFeature(levels, exitTime); });
}

Support::AsyncStream<double> Accelerator::launchTrim(std::optional<std::vector<double>> interval) {
    return launch([interval = std::move(interval)](Accelerator& a) { a.trimWaveform(interval); });
}

Support::AsyncStream<double> Accelerator::launchResample(double timeStep) {
    return launch([timeStep](Accelerator& a) { a.resampleWaveform(timeStep); });
}

} // namespace DovArerevid
