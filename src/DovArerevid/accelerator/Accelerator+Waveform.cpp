// Resampling and trimming of the charge-detector waveform.

#include <algorithm>
#include <cmath>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"

namespace DovArerevid {

// Replaces the waveform by the means of consecutive blocks of n samples. Samples that do not fill
// a last block are dropped: 1003 samples with n = 4 give 250 means and lose 3.
void Accelerator::resampleWaveform(double timeStep, std::stop_token stop) {
    const auto w = waveform();
    const auto dts = w ? w->dt() : std::vector<double>{};
    if (!dts.empty()) {
        // The new step must be more than 1.95 times the old one, so the rounded ratio is at least
        // 2. Otherwise the call ends before any status is published.
        if (!(dts[0] * 1.95 < timeStep)) return;
    } else if (!(timeStep > 0)) {
        return;
    }
    beginProcessing(10);
    announce("Resample Waveform", {});
    const auto p = progress();

    const double d = dts.empty() ? 0 : dts[0];
    const double ratio = d > 0 ? std::round(timeStep / d) : 0;
    // The ratio is checked before the cast, since converting a non-finite or out-of-range double
    // to an integer is undefined.
    const int64_t n = std::isfinite(ratio) && ratio >= 1 && ratio < 9.0e15 ? int64_t(ratio) : 0;
    const int64_t count = w ? w->samplingPoints() : 0;
    const int64_t m = n > 0 ? count / n : 0;
    // Ten blocks are the minimum because share below would otherwise be 0 and the modulo would
    // divide by it. A missing waveform has count 0 and also ends here, so w can be used freely
    // afterwards.
    if (m < 10) {
        completeProgress();
        if (!stop.stop_requested()) publish(AcceleratorProcessingStatus::finishedProcessing(shared_from_this()));
        return;
    }
    const auto raw = w->rawAmplitudes();
    const int64_t share = m / 10;
    std::vector<float> resampled(static_cast<size_t>(m));
    for (int64_t i = 0; i < m; ++i) {
        float sum = 0;
        for (int64_t j = i * n; j < i * n + n; ++j) sum += raw[size_t(j)];
        resampled[size_t(i)] = sum / float(n);
        // The last unit is left to the end of the run: a progress seen complete
        // means the resampled waveform is in place.
        if (i % share == 1 && p->completedUnitCount() + 1 < p->totalUnitCount()) p->advance(1);
    }
    w->setRawAmplitudes(resampled);
    const auto t0s = w->t0();
    const double t0 = t0s.empty() ? 0 : t0s[0];
    // The start moves by half a block towards the middle of the averaged samples: 4 samples of 1
    // ns shift it by 2 ns.
    w->setT0({t0 + (d * double(n)) * 0.5});
    w->setDt({timeStep});

    if (stop.stop_requested())
        cancelRun();
    else
        finishRun(stop);
}

// A two-element interval is used as given, and a missing one is derived from the feature times. An
// interval of any other size cuts nothing, but the run is still reported.
void Accelerator::trimWaveform(const std::optional<std::vector<double>>& interval, std::stop_token stop) {
    const auto w = waveform();
    if (!w) return;
    beginProcessing(20);
    announce("Trim Waveform", {});

    std::optional<std::pair<double, double>> window;
    if (interval && interval->size() == 2) {
        window = std::pair{(*interval)[0], (*interval)[1]};
    } else if (!interval) {
        const auto times = featureTimes();
        const auto range = w->timeRange();
        if (times.size() >= 2 && range) {
            // The window keeps three feature widths on either side, limited to the recorded range.
            // A feature from 100 to 120 gives a margin of 60 and a window of 40 to 180.
            const double f0 = times[0].value, f1 = times[1].value, m = (f1 - f0) * 3;
            window = std::pair{std::max((*range)[0], f0 - m), std::min((*range)[1], f1 + m)};
        }
    }

    // A trim that cuts nothing leaves the feature edges as they are.
    if (window) {
        const auto [lower, upper] = *window;
        // Indices and range are read before trimming, because they must refer to the old sample
        // numbering.
        const int64_t first = w->index(lower), last = w->index(upper);
        const auto before = w->timeRange();
        w->trimAfter(upper);
        w->trimBefore(lower);
        // The waveform starts at the lower bound once samples before it were
        // cut; a bound before the first sample moves no sample.
        if (!before || lower > (*before)[0]) w->setT0({lower});
        auto edges = edgeTime();
        auto ratios = edgeS2N();
        // Walking backwards keeps the positions still to be visited valid after an erase. The
        // ratios run parallel to the edges and lose the same entry, if they have one there.
        for (size_t k = edges.size(); k-- > 0;) {
            if (edges[k].value >= lower && edges[k].value <= upper) continue;
            edges.erase(edges.begin() + std::ptrdiff_t(k));
            if (!ratios.empty() && k < ratios.size()) ratios.erase(ratios.begin() + std::ptrdiff_t(k));
        }
        setEdgeTime(edges);
        setEdgeS2N(ratios);
        auto indices = featureEdgeIndex();
        for (size_t k = indices.size(); k-- > 0;) {
            // Kept indices are renumbered from the new first sample: with first = 100 and last =
            // 500, index 150 becomes 50 and index 90 is removed.
            if (indices[k] >= first && indices[k] <= last)
                indices[k] -= first;
            else
                indices.erase(indices.begin() + std::ptrdiff_t(k));
        }
        setFeatureEdgeIndex(indices);
    }

    if (stop.stop_requested())
        cancelRun();
    else
        finishRun(stop);
}

} // namespace DovArerevid
