// The time of every sample: equidistant segments (sample j of segment i at
// t0[i] + j·dt[i]; segment i below the last holds round((t0[i+1] − t0[i]) /
// dt[i]) samples, the last one the rest) or explicit sample times. Rounding is
// to the nearest integer, halves away from zero.

#include <cmath>
#include <limits>

#include "Waveforms/WaveformsLog.hpp"
#include "Waveforms/waveform/Waveform.hpp"

namespace Waveforms {

namespace {

// Rounded to an index; NaN and infinities (a zero interval) are clamped.
int64_t roundIndex(double x) {
    if (std::isnan(x)) return 0;
    const double r = std::round(x);
    // The limit lies below the largest 64-bit value, which leaves room for adding the sample count
    // of earlier segments.
    if (r >= 9.0e18) return int64_t(9.0e18);
    if (r <= -9.0e18) return -int64_t(9.0e18);
    return int64_t(r);
}

// The nearest of explicit sample times; absent after the last one.
std::optional<Waveform::SampleLocation> nearestSample(const std::vector<double>& s, double t) {
    // The binary search needs ascending times and finds the first one not before t.
    const auto it = std::lower_bound(s.begin(), s.end(), t);
    if (it == s.end()) return std::nullopt;
    int64_t i = int64_t(it - s.begin());
    // The earlier neighbour wins only if it is strictly closer: between the times 0 and 2, t = 1
    // gives the later one.
    if (i > 0 && t - s[size_t(i - 1)] < s[size_t(i)] - t) --i;
    return Waveform::SampleLocation{i, 0, s[size_t(i)]};
}

} // namespace

// Needs a following start, so i + 1 must be a valid index into t0. A next start that lies earlier
// counts as no samples. With starts 0 and 10 and a step of 4, the count is round(2.5) = 3.
int64_t Waveform::segmentCount(const std::vector<double>& t0, const std::vector<double>& dt, size_t i) {
    return std::max<int64_t>(roundIndex((t0[i + 1] - t0[i]) / dt[i]), 0);
}

// Never returns more than samplingPoints() times for equidistant data. Starts {0, 10}, steps {1,
// 2} and 13 samples give 0 to 9 from the first segment and 10, 12, 14 from the last.
std::vector<double> Waveform::times() const {
    if (hasNoData()) return {};
    if (!isEquidistant()) return sampleTimes().value_or(std::vector<double>{});
    const auto t0 = this->t0(), dt = this->dt();
    const int64_t n = samplingPoints();
    std::vector<double> result;
    if (t0.empty() || dt.empty() || n <= 0) return result;
    result.reserve(size_t(n));
    if (t0.size() == 1) {
        for (int64_t j = 0; j < n; ++j) result.push_back(t0[0] + double(j) * dt[0]);
        return result;
    }
    const size_t m = std::min(t0.size(), dt.size());
    int64_t remainder = n;
    for (size_t i = 0; i + 1 < m; ++i) {
        // Limited to n because a step of zero makes the count enormous. If the counts together
        // exceed n, the remainder turns negative and the last loop does not run.
        const int64_t k = std::min<int64_t>(segmentCount(t0, dt, i), n);
        for (int64_t j = 0; j < k && int64_t(result.size()) < n; ++j) result.push_back(t0[i] + double(j) * dt[i]);
        remainder -= k;
    }
    for (int64_t j = 0; j < remainder; ++j) result.push_back(t0[m - 1] + double(j) * dt[m - 1]);
    return result;
}

void Waveform::setTimes(const std::vector<double>& times) {
    const auto [t0, dt] = timeSegments(times);
    setT0(t0);
    setDt(dt);
}

// Finds the ends without building the list of times. For starts {0, 10}, steps {1, 2} and 13
// samples the last time is 10 + 2 · (13 - 10 - 1) = 14. Explicit times are taken to be in
// ascending order.
std::optional<Waveform::Interval> Waveform::timeRange() const {
    if (!isEquidistant()) {
        const auto s = sampleTimes();
        if (!s || s->empty()) return std::nullopt;
        return Interval{s->front(), s->back()};
    }
    const auto t0 = this->t0(), dt = this->dt();
    if (t0.empty() || dt.empty()) return std::nullopt;
    const int64_t n = samplingPoints();
    if (t0.size() == 1) return Interval{t0[0], t0[0] + dt[0] * double(n - 1)};
    const size_t m = std::min(t0.size(), dt.size());
    int64_t before = 0;
    for (size_t i = 0; i + 1 < m; ++i) before += segmentCount(t0, dt, i);
    return Interval{t0[0], t0[m - 1] + dt[m - 1] * double(n - before - 1)};
}

bool Waveform::isSegmented() const { return isEquidistant() && t0().size() > 1; }

// Equidistant data is cut at the samples nearest to both boundaries, which may lie just outside
// them, while explicit times must lie inside. For samples at 0, 1, 2 and so on, [1.4, 3.6] gives 1
// to 4 in the first case and 2 and 3 in the second.
std::optional<std::vector<double>> Waveform::times(const Interval& interval) const {
    if (interval.size() != 2) return std::nullopt;
    const double start = interval[0], end = interval[1];
    if (!std::isfinite(start) || !std::isfinite(end) || !(start < end)) return std::nullopt;
    const auto t0 = this->t0(), dt = this->dt();
    if (t0.empty() || dt.empty()) return std::nullopt;
    if (!isEquidistant()) {
        const auto s = sampleTimes();
        if (!s) return std::nullopt;
        std::vector<double> inside;
        for (double t : *s)
            if (start <= t && t <= end) inside.push_back(t);
        return inside;
    }
    const auto first = locateSample(start), last = locateSample(end);
    const int64_t n = samplingPoints();
    // Also catches a waveform without samples, for which locateSample can still return index 0.
    if (!first || !last || first->index >= n || last->index >= n || first->index < 0 || last->index < 0) {
        moduleLog()->error("start or end index is invalid");
        return std::nullopt;
    }
    if (first->index == last->index) return std::vector<double>{first->time};
    if (last->index < first->index) return std::nullopt;
    const int64_t count = last->index - first->index + 1;
    // Within one segment the times follow from a single step. The second test excludes a start
    // that locateSample assigned to the next segment although its time falls just before it; that
    // case takes the full list below.
    if (first->segment == last->segment && (t0.size() == 1 || first->time >= t0[size_t(first->segment)])) {
        const double step = dt[std::min(size_t(first->segment), dt.size() - 1)];
        std::vector<double> result(static_cast<size_t>(count));
        for (int64_t j = 0; j < count; ++j) result[size_t(j)] = first->time + double(j) * step;
        return result;
    }
    // The step changes between segments, so the range is cut from the complete list.
    const auto all = times();
    if (last->index >= int64_t(all.size())) return std::nullopt;
    return std::vector<double>(all.begin() + first->index, all.begin() + last->index + 1);
}

std::optional<std::pair<std::vector<double>, std::vector<float>>>
Waveform::timesAndRawAmplitudes(const std::optional<Interval>& interval) const {
    if (!interval || interval->size() != 2) return std::nullopt;
    auto t = times(*interval);
    auto a = rawAmplitudes(*interval);
    if (!t || !a) return std::nullopt;
    return std::pair{std::move(*t), std::move(*a)};
}

// The returned time is that of the sample found, not t. With start 0, step 2 and five samples, t =
// 3.2 gives index 2 at time 4.
std::optional<Waveform::SampleLocation> Waveform::locateSample(double t) const {
    if (!isEquidistant()) {
        const auto s = sampleTimes();
        if (!s || s->empty()) return SampleLocation{0, 0, 0.0};
        return nearestSample(*s, t);
    }
    const auto t0 = this->t0(), dt = this->dt();
    if (t0.empty() || dt.empty()) return std::nullopt;
    if (t0[0] > t) return SampleLocation{0, 0, t0[0]};
    const int64_t n = samplingPoints();
    if (t0.size() == 1) {
        const int64_t m = roundIndex((t - t0[0]) / dt[0]);
        const int64_t index = std::max<int64_t>(std::min(n - 1, m), 0);
        return SampleLocation{index, 0, t0[0] + double(index) * dt[0]};
    }
    const size_t segments = std::min(t0.size(), dt.size());
    int64_t c = 0;
    for (size_t i = 0; i < segments; ++i) {
        if (i + 1 == segments) {
            // c holds the samples of all earlier segments, so n - 1 - c is the last index within
            // this one.
            const int64_t m = std::max<int64_t>(std::min(roundIndex((t - t0[i]) / dt[i]), n - 1 - c), 0);
            return SampleLocation{c + m, int64_t(i), t0[i] + double(m) * dt[i]};
        }
        if (t0[i + 1] > t) {
            const int64_t m = roundIndex((t - t0[i]) / dt[i]);
            const double time = t0[i] + double(m) * dt[i];
            // Rounding up can land on the first sample of the next segment. With starts {0, 10}
            // and step 1, t = 9.7 gives index 10 at time 10, which belongs to segment 1. The
            // tolerance of a tenth of a step absorbs floating-point error.
            const int64_t segment = std::abs(time - t0[i + 1]) <= dt[i] / 10 ? int64_t(i + 1) : int64_t(i);
            return SampleLocation{c + m, segment, time};
        }
        c += segmentCount(t0, dt, i);
    }
    return std::nullopt;
}

// Unlike locateSample it always gives a number: times up to the first sample give 0, times from
// the last sample on give the last index.
int64_t Waveform::index(double t) const {
    const auto range = timeRange();
    // The negated comparison also sends NaN to index 0.
    if (!range || !(t > (*range)[0])) return 0;
    const auto t0 = this->t0(), dt = this->dt();
    if (t0.empty() || dt.empty()) return 0;
    const int64_t n = samplingPoints();
    if (!(t < (*range)[1])) return std::max<int64_t>(n - 1, 0);
    if (!isEquidistant()) {
        const auto s = sampleTimes();
        if (!s || s->empty()) return 0;
        const auto location = nearestSample(*s, t);
        return location ? location->index : int64_t(s->size()) - 1;
    }
    if (t0.size() == 1) return dt[0] > 0 ? roundIndex((t - t0[0]) / dt[0]) : 0;
    const size_t segments = std::min(t0.size(), dt.size());
    int64_t c = 0;
    for (size_t i = 0; i < segments; ++i) {
        // With starts {0, 10} and steps {1, 2}, t = 13.2 passes the first segment with c = 10 and
        // gives 10 + round(1.6) = 12.
        if (i + 1 == segments || t0[i + 1] > t) return c + roundIndex((t - t0[i]) / dt[i]);
        c += segmentCount(t0, dt, i);
    }
    return 0;
}

} // namespace Waveforms
