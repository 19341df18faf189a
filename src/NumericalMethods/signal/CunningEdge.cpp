/*
 * Finds edges in a sampled waveform by correlating it with first-derivative Gaussian kernels at
 * several scales and following the extrema from the last scale to the first. detectEdges runs the
 * whole chain: it cuts out the requested samples, computes one response per scale, takes
 * candidates from the last response, re-locates them in each earlier one, thins the list and
 * measures the stretches between edges. scaleSpace, edges and detectEdges take mutex_ once and
 * then work through the Locked variants, because a std::mutex must not be locked twice by the same
 * thread. An empty optional stops the chain at the first step that finds nothing.
 */
#include "NumericalMethods/signal/CunningEdge.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "NumericalMethods/linear/ArrayOperations.hpp"
#include "NumericalMethods/Numerics.hpp"

namespace NumericalMethods {

// The progress object is made once and reused by each detectEdges run, so a pointer obtained from
// progress() keeps following later runs.
CunningEdge::CunningEdge() : progress_(Support::Progress::make(-1)) {}

std::vector<float> CunningEdge::derivativeKernel(int order, float sigma, float width) {
    const long L = static_cast<long>(2.0f * width * std::ceil(sigma) + 1.0f);
    if (L < 1) return {};
    // m is the 0-based index of the centre sample and c its 1-based position. For sigma 2 and
    // width 3, L is 13, m is 6 and c is 7, so u runs from -6 to 6.
    const long m = static_cast<long>(std::ceil(static_cast<float>(L) * 0.5f)) - 1;
    const float c = static_cast<float>(m + 1);
    const float r = 1.0f / (sigma * 2.5066283f);
    const float s2 = sigma * sigma;
    std::vector<float> k(static_cast<std::size_t>(L));
    for (long j = 0; j < L; ++j) {
        const float u = static_cast<float>(j + 1) - c;
        const float g = r * std::exp(-0.5f * (u / sigma) * (u / sigma));
        float v;
        switch (order) {
        case 1: v = -g * u / s2; break;
        case 2: v = g * (u * u - s2) / (s2 * s2); break;
        case 3: v = -g * u * (u * u - 3 * s2) / (s2 * s2 * s2); break;
        case 4: v = -g * (u * u * u * u - 6 * s2 * u * u + 3 * s2 * s2) / (s2 * s2 * s2 * s2); break;
        default: v = g;
        }
        k[static_cast<std::size_t>(j)] = v;
    }
    // Moves the centre to the front: for 13 samples the order of u becomes 0 … 6, then -6 … -1.
    std::rotate(k.begin(), k.begin() + m, k.end());
    return k;
}

std::optional<std::vector<std::vector<float>>> CunningEdge::scaleSpace(const std::vector<float>& signal, int order,
                                                                       std::vector<int> scales) {
    std::lock_guard guard(mutex_);
    return scaleSpaceLocked(signal, order, std::move(scales));
}

std::optional<std::vector<std::vector<float>>> CunningEdge::scaleSpaceLocked(const std::vector<float>& x, int order,
                                                                             std::vector<int> scales) {
    if (x.empty()) return std::nullopt;
    // An empty list is replaced by 20 default scales, so the number of rows can differ from the
    // number of scales the caller passed.
    if (scales.empty())
        for (int s = 1; s <= 20; ++s) scales.push_back(s);
    const long n = static_cast<long>(x.size());
    std::vector<std::vector<float>> rows;
    rows.reserve(scales.size());
    for (int scale : scales) {
        const auto kernel = derivativeKernel(order, static_cast<float>(scale), 3.0f);
        const long L = static_cast<long>(kernel.size());
        const long h = L / 2;
        // row[i] = Σ_p K[p]·x̃[i + p − h], the signal extended by its end samples.
        std::vector<float> row(static_cast<std::size_t>(n), 0.0f);
        // The outer loop runs over the kernel, so each row element gathers its float terms in
        // kernel order; swapping the loops must keep that order to keep the rounding. The cost per
        // scale is n·L.
        for (long p = 0; p < L; ++p) {
            const float kp = kernel[static_cast<std::size_t>(p)];
            for (long i = 0; i < n; ++i)
                row[static_cast<std::size_t>(i)] += x[static_cast<std::size_t>(std::clamp(i + p - h, 0L, n - 1))] * kp;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::vector<long>> CunningEdge::edges(const std::vector<float>& response, int scale,
                                                    const std::optional<std::vector<long>>& previousEdges,
                                                    Support::Progress& progress, float threshold, std::stop_token stop) {
    std::lock_guard guard(mutex_);
    return edgesLocked(response, scale, previousEdges, progress, threshold, stop);
}

std::optional<std::vector<long>> CunningEdge::edgesLocked(const std::vector<float>& r, int s,
                                                          const std::optional<std::vector<long>>& previousEdges,
                                                          Support::Progress& progress, float t, std::stop_token stop) {
    if (r.empty()) return std::nullopt;
    const long n = static_cast<long>(r.size());
    // Both extremes are taken over the whole response, so the threshold is relative to the
    // strongest edge of each sign and not an absolute height.
    const float rmax = *std::max_element(r.begin(), r.end());
    const float rmin = *std::min_element(r.begin(), r.end());
    // A response that never rises (falls) has no rising (falling) edges: the
    // normalised values of that sign stay empty instead of dividing by 0.
    std::vector<float> P, N;
    if (rmax > 0) {
        P.resize(r.size());
        for (std::size_t i = 0; i < r.size(); ++i) P[i] = r[i] / rmax;
    }
    if (rmin < 0) {
        N.resize(r.size());
        // Dividing by the negative minimum turns falling edges into positive peaks: with rmin =
        // -4, a response of -2 becomes 0.5 and the minimum itself becomes 1. The same maximum
        // search then serves both signs.
        for (std::size_t i = 0; i < r.size(); ++i) N[i] = r[i] / rmin;
    }
    const long window = 2L * s + 1;
    std::vector<long> positive, negative;
    // Common exit of both branches: completes the progress even after a stop, then merges the two
    // signs. Edges of both signs are required, so a response with only rising or only falling ones
    // gives no result.
    auto finish = [&](bool ok) -> std::optional<std::vector<long>> {
        progress.setCompletedUnitCount(progress.totalUnitCount());
        if (!ok || positive.empty() || negative.empty()) return std::nullopt;
        std::vector<long> all;
        std::unordered_set<long> seen;
        // The search ranges of neighbouring previous edges can overlap and report the same index
        // twice, hence the set. The sort is needed because the lists are joined one after the
        // other, while detectEdges and segmentStatistics rely on ascending edges.
        for (const auto* list : {&negative, &positive})
            for (long e : *list)
                if (seen.insert(e).second) all.push_back(e);
        std::sort(all.begin(), all.end());
        return all;
    };
    // Without previous edges this is the starting scale and the whole response is searched. A
    // present but empty list takes the other branch, finds nothing and gives no result.
    if (!previousEdges) {
        progress.setTotalUnitCount(3);
        auto coarse = [&](const std::vector<float>& values, std::vector<long>& out) {
            if (values.empty()) return;
            // A candidate must reach the fraction t of the strongest response and keep clear of
            // the ends, where the kernel reads repeated end samples. With s = 3 and n = 20,
            // indices 4 … 16 are accepted.
            for (std::size_t i : localMaximaIndices(values, window))
                if (values[i] >= t && s < static_cast<long>(i) && static_cast<long>(i) < n - s)
                    out.push_back(static_cast<long>(i));
        };
        coarse(P, positive);
        progress.setCompletedUnitCount(progress.completedUnitCount() + 1);
        if (stop.stop_requested()) return finish(false);
        coarse(N, negative);
        progress.setCompletedUnitCount(progress.completedUnitCount() + 1);
        return finish(true);
    }
    progress.setTotalUnitCount(2 * static_cast<int64_t>(previousEdges->size()));
    // Searches the inclusive range lo … hi of one sign. The indices found count from the start of
    // the cut-out, so lo is added back. No threshold is tested here: each maximum in the range is
    // taken.
    auto fine = [&](const std::vector<float>& values, long lo, long hi, std::vector<long>& out) {
        if (values.empty()) return;
        const std::vector<float> part(values.begin() + lo, values.begin() + hi + 1);
        for (std::size_t i : localMaximaIndices(part, window)) out.push_back(static_cast<long>(i) + lo);
    };
    // The previous list no longer records the sign of an edge, so both signs are searched around
    // each one. For e = 50 and s = 3 the range is 44 … 56, cut at the ends of the response.
    for (long e : *previousEdges) {
        if (stop.stop_requested()) return finish(false);
        const long lo = std::max(e - 2L * s, 0L);
        const long hi = std::min(e + 2L * s, n - 1);
        // Happens when a previous edge lies more than 2·s outside this response; skipping it keeps
        // fine from building a vector out of reversed iterators.
        if (lo > hi) continue;
        fine(P, lo, hi, positive);
        progress.setCompletedUnitCount(progress.completedUnitCount() + 1);
        if (stop.stop_requested()) return finish(false);
        fine(N, lo, hi, negative);
        progress.setCompletedUnitCount(progress.completedUnitCount() + 1);
    }
    return finish(true);
}

// Row i describes the stretch before edge i, and the last row the stretch after the last edge.
// Rows that can't be measured stay empty rather than being removed, so that this numbering holds.
// Without edges there are no rows at all, not one row for the whole signal.
std::vector<std::vector<float>> CunningEdge::segmentStatistics(const std::vector<float>& y,
                                                               const std::vector<long>& edges, int margin) {
    if (edges.empty()) return {};
    std::vector<std::vector<float>> statistics(edges.size() + 1);
    const long count = static_cast<long>(y.size());
    // Both ends are inclusive and are clamped to the signal first. Fewer than two samples give an
    // empty row before moment is called, whose optional result is dereferenced directly.
    auto measure = [&](long start, long end) -> std::vector<float> {
        start = std::max(start, 0L);
        end = std::min(end, count - 1);
        if (end - start + 1 < 2) return {};
        const std::vector<float> part(y.begin() + start, y.begin() + end + 1);
        std::vector<float> m = *Numerics::moment(part);
        return {m[0], m[2]};
    };
    statistics[0] = measure(0, edges[0] - margin);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const long start = edges[i] + margin;
        const long end = i + 1 < edges.size() ? edges[i + 1] - margin : count - 1;
        // Stretches after an edge need at least four samples, while the one before the first edge
        // needs only two. With margin 2, edges 10 and 16 leave 12 … 14 and so an empty row; edges
        // 10 and 20 leave 12 … 18, which is measured.
        if (end - start < 3) continue;
        statistics[i + 1] = measure(start, end);
    }
    return statistics;
}

std::optional<CunningEdge::Detection> CunningEdge::detectEdges(const std::vector<float>& in,
                                                               const std::vector<int>& scales,
                                                               const std::vector<float>& thresholds,
                                                               std::optional<float> timestep,
                                                               std::optional<std::vector<float>> timeRange,
                                                               int margin, std::stop_token stop) {
    std::lock_guard guard(mutex_);
    Support::Progress& progress = *progress_;
    // Ten units for each scale and seven for the steps around them: three scales give 37. The
    // fixed steps report five, and the final call sets the full total.
    const int64_t total = 10 * static_cast<int64_t>(scales.size()) + 7;
    progress.setTotalUnitCount(total);
    progress.setCompletedUnitCount(0);
    auto end = [&]() -> std::optional<Detection> {
        progress.setCompletedUnitCount(total);
        return std::nullopt;
    };
    // Empty scales must end here, since scaleSpaceLocked would otherwise fill in its defaults and
    // the rows would no longer match scales. Each scale also needs its own threshold; surplus
    // thresholds are ignored.
    if (scales.empty() || thresholds.size() < scales.size()) return end();

    // The samples searched; the statistics are taken over the same samples.
    std::vector<float> signal = in;
    // With timestep 0.5 and a range of 10 to 20, samples 20 … 40 are kept. The edges returned
    // count from the start of this cut-out, so index 5 is sample 25 of the input. A range that
    // misses the data leaves an empty signal, which ends the run at scaleSpaceLocked.
    if (timestep && timeRange && timeRange->size() >= 2 && *timestep != 0.0f) {
        const long count = static_cast<long>(in.size());
        const long i0 = std::max(0L, static_cast<long>(std::round((*timeRange)[0] / *timestep)));
        const long i1 = std::min(count - 1, static_cast<long>(std::round((*timeRange)[1] / *timestep)));
        signal = i0 <= i1 ? std::vector<float>(in.begin() + i0, in.begin() + i1 + 1) : std::vector<float>();
    }
    if (stop.stop_requested()) return end();
    progress.setCompletedUnitCount(progress.completedUnitCount() + 2);
    if (stop.stop_requested()) return end();
    auto responses = scaleSpaceLocked(signal, 1, scales);
    if (!responses) return end();
    progress.setCompletedUnitCount(progress.completedUnitCount() + 2);

    std::optional<std::vector<long>> previous;
    // Counts down from the last scale, testing before the decrement because k is unsigned.
    // previous is empty only on the first pass, which selects the full search; later passes refine
    // what the pass before found. Scales should therefore be given in ascending order, since the
    // header's coarsest scale is simply the last one.
    for (std::size_t k = scales.size(); k-- > 0;) {
        auto child = Support::Progress::make(-1);
        progress.addChild(child, 10);
        if (stop.stop_requested()) return end();
        previous = edgesLocked((*responses)[k], scales[k], previous, *child, thresholds[k], stop);
        if (!previous || stop.stop_requested()) return end();
    }
    // Compares with the last edge kept, not the last one seen: 10, 13, 15, 19 become 10 and 15.
    // This needs the ascending order that edgesLocked delivers.
    std::vector<long> thinned;
    for (long e : *previous)
        if (thinned.empty() || e > thinned.back() + 4) thinned.push_back(e);
    if (stop.stop_requested()) return end();
    progress.setCompletedUnitCount(progress.completedUnitCount() + 1);
    // The statistics use the cut-out signal, because the edge indices refer to it and not to the
    // full input.
    Detection detection{std::move(*responses), thinned, segmentStatistics(signal, thinned, margin)};
    progress.setCompletedUnitCount(total);
    return detection;
}

} // namespace NumericalMethods
