// The local sampling interval, cutting a waveform to a time window, and the
// thin interval accessors that other code calls with [start, end].

#include "Waveforms/waveform/Waveform.hpp"

namespace Waveforms {

namespace {

// Reads the local sampling interval of a waveform, cuts its samples in place and answers interval
// queries. A cut first turns a time into a sample index, then shortens the raw, physical, DN and,
// when not equidistant, explicit time vectors by the same count, so that equal indices keep
// meaning the same sample. Equidistant waveforms carry their times in the segment lists t0 and dt
// instead, and these are adjusted after the samples. The accessors at the end change nothing and
// answer nullopt for an interval they reject.
bool validInterval(const std::optional<Waveform::Interval>& interval) {
    return interval && interval->size() == 2 && (*interval)[0] < (*interval)[1];
}

// The count is capped at the vector's size, so a shorter vector ends up empty instead of being
// erased past its end. It must not be negative.
template <typename T>
void dropFront(std::vector<T>& values, int64_t count) {
    values.erase(values.begin(), values.begin() + std::min<int64_t>(count, int64_t(values.size())));
}
// Only ever shortens: a count at or above the size leaves the vector alone, and a negative one
// empties it.
template <typename T>
void keepFront(std::vector<T>& values, int64_t count) {
    if (count < int64_t(values.size())) values.resize(size_t(std::max<int64_t>(count, 0)));
}

} // namespace

// Returns 0.0 when no interval can be determined. With explicit times it is the distance to the
// preceding sample: for times 0, 1, 3 a location at index 2 gives 2, and index 0, which has no
// predecessor, borrows the first interval, 1.
double Waveform::samplingInterval(double time) const {
    if (isEquidistant()) {
        const auto location = locateSample(time);
        const auto dt = this->dt();
        if (!location || dt.empty()) return 0.0;
        // The segment is clamped to the last entry, in case dt is shorter than the segment list.
        return dt[std::min(size_t(location->segment), dt.size() - 1)];
    }
    const auto s = sampleTimes();
    if (!s || s->size() < 2) return 0.0;
    const auto location = locateSample(time);
    // After the last sample time: the interval before the last sample.
    const size_t i = location ? size_t(location->index) : s->size() - 1;
    if (i == 0) return (*s)[1] - (*s)[0];
    return (*s)[i] - (*s)[i - 1];
}

void Waveform::trimBefore(double time) {
    auto t0 = this->t0();
    // A start at or before the first sample has nothing to cut. The negated comparison also
    // returns for NaN.
    if (t0.empty() || !(t0[0] < time)) return;
    auto location = locateSample(time);
    if (!location) {
        // After the last explicit sample time: the last sample stays.
        const auto s = sampleTimes();
        if (!s || s->empty()) return;
        location = SampleLocation{int64_t(s->size()) - 1, 0, s->back()};
    }
    // The index of the first kept sample is also the number of samples to drop in front of it.
    const int64_t i = location->index;
    const bool equidistant = isEquidistant();
    modify([&](Values& v) {
        if (!v.rawAmplitudesUnsafe.empty()) dropFront(v.rawAmplitudesUnsafe, i);
        if (v.physicalAmplitudesUnsafe && !v.physicalAmplitudesUnsafe->empty())
            dropFront(*v.physicalAmplitudesUnsafe, i);
        if (v.amplitudeDN) dropFront(*v.amplitudeDN, i);
        if (!equidistant && v.sampleTimes) dropFront(*v.sampleTimes, i);
    });
    if (!equidistant) return;
    auto dt = this->dt();
    // Segments wholly before the kept sample go in pairs, so t0 and dt stay matched, and at least
    // one pair remains.
    for (int64_t g = 0; g < location->segment && t0.size() > 1 && dt.size() > 1; ++g) {
        t0.erase(t0.begin());
        dt.erase(dt.begin());
    }
    // The first segment restarts at the located sample's time, not at the requested time. With t0
    // {0, 10}, dt {1, 2} and a location in segment 1 at time 14, the result is t0 {14}, dt {2}.
    t0[0] = location->time;
    setT0(t0);
    setDt(dt);
}

void Waveform::trimAfter(double time) {
    // The sample index becomes a count, so the sample at that index is kept.
    const int64_t keep = index(time) + 1;
    if (keep >= samplingPoints()) return;
    const bool equidistant = isEquidistant();
    modify([&](Values& v) {
        if (!v.rawAmplitudesUnsafe.empty()) keepFront(v.rawAmplitudesUnsafe, keep);
        if (v.physicalAmplitudesUnsafe && !v.physicalAmplitudesUnsafe->empty())
            keepFront(*v.physicalAmplitudesUnsafe, keep);
        if (v.amplitudeDN) keepFront(*v.amplitudeDN, keep);
        if (!equidistant && v.sampleTimes) keepFront(*v.sampleTimes, keep);
    });
    if (!equidistant) return;
    // Segments that now begin after the last kept sample hold none: they go, so
    // that the last remaining segment holds the rest and the times end there.
    auto t0 = this->t0(), dt = this->dt();
    const size_t m = std::min(t0.size(), dt.size());
    if (m < 2) return;
    size_t segments = 1;
    int64_t first = 0; // index of the first sample of segment `segments`
    // With three segments of 5 samples each and keep 6, first reaches 5 and the second segment
    // stays, then 10 and the loop stops with two. With keep 5 it stops at once with one.
    while (segments < m) {
        first += segmentCount(t0, dt, segments - 1);
        if (first >= keep) break;
        ++segments;
    }
    if (segments == m) return;
    t0.resize(segments);
    dt.resize(segments);
    setT0(t0);
    setDt(dt);
}

// Both bounds are absolute times. An interval with fewer than two values leaves the waveform
// unchanged.
void Waveform::trim(const Interval& interval) {
    if (interval.size() < 2) return;
    trimAfter(interval[1]);
    trimBefore(interval[0]);
}

std::optional<std::vector<double>> Waveform::timesBetween(const std::optional<Interval>& between) const {
    if (!validInterval(between)) return std::nullopt;
    return times(*between);
}

// An absent interval is passed on here, whereas the physical variant below rejects it.
std::optional<std::vector<float>> Waveform::rawAmplitudesBetween(const std::optional<Interval>& between) const {
    return rawAmplitudes(between);
}

std::optional<std::vector<float>> Waveform::physicalAmplitudesBetween(const std::optional<Interval>& between) const {
    if (!validInterval(between)) return std::nullopt;
    return physicalAmplitudes(between);
}

std::optional<std::pair<std::vector<double>, std::vector<float>>>
Waveform::timesAndRawAmplitudesBetween(const std::optional<Interval>& between) const {
    return timesAndRawAmplitudes(between);
}

std::optional<std::pair<std::vector<double>, std::vector<float>>>
Waveform::timesAndPhysicalAmplitudesBetween(const std::optional<Interval>& between) const {
    if (!between || between->size() != 2) return std::nullopt;
    auto t = times(*between);
    auto a = physicalAmplitudes(between);
    if (!t || !a) return std::nullopt;
    return std::pair{std::move(*t), std::move(*a)};
}

// The physical amplitudes are fetched only to check that they exist; the result is computed from
// the times.
std::optional<std::vector<float>> Waveform::trend(const Interval& between) const {
    if (between.size() != 2) return std::nullopt;
    const auto t = times(between);
    if (!t || !physicalAmplitudes(between)) return std::nullopt;
    return trendValues(*t);
}

} // namespace Waveforms
