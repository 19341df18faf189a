// The model curve of the spectrum's fitted lines, and dividing down the
// amplitudes above a threshold.

#include "events/spectrum/Spectrum.hpp"

#include <algorithm>

#include "DovArerevid/shapes/LineShape.hpp"

namespace Events {

// Starts with the baseline at each time and adds the curve of each fitted line on top, so
// overlapping lines sum up. The times must ascend, because the line's interval is located by
// binary search.
std::vector<float> Spectrum::computeFit(const std::vector<double>& times, float baseline) const {
    std::vector<float> result(times.size(), baseline);
    if (times.empty()) return result;
    const double shift = shiftParameter_;
    std::vector<double> relative;
    relative.reserve(times.size());
    for (const auto& line : lines_) {
        if (!line || !line->isShapeFitted() || line->shapeModel().kind() == Chemistry::LineShapeModel::Kind::none)
            continue;
        const auto shape = line->lineShape();
        const auto interval = shape->timeRange(shift);
        if (!interval || interval->size() < 2) continue;
        const auto first = std::lower_bound(times.begin(), times.end(), (*interval)[0]);
        if (first == times.end()) continue;
        const auto past = std::upper_bound(times.begin(), times.end(), (*interval)[1]);
        // Needs a sample beyond the interval's end: with times 0 to 10 in steps of 1, an interval
        // ending at 9 counts and one ending at 10 is skipped.
        if (past == times.end() || past < first) continue;
        relative.assign(first, past);
        // The shape takes times counted from the shift.
        for (double& t : relative)
            t -= shift;
        const auto amplitudes = shape->fittedAmplitudes(relative);
        if (!amplitudes) continue;
        const size_t i = size_t(first - times.begin());
        const size_t n = std::min(amplitudes->size(), relative.size());
        for (size_t k = 0; k < n; ++k)
            result[i + k] += (*amplitudes)[k];
    }
    return result;
}

// The threshold itself is included: with threshold 100 and scale 4, 200 becomes 50, 100 becomes 25
// and 99 stays.
void Spectrum::rescaleAmplitude(float threshold, float scale) {
    auto amplitudes = amplitude();
    bool changed = false;
    for (float& a : amplitudes)
        if (a >= threshold) {
            a /= scale;
            changed = true;
        }
    // Without a hit the waveform is not written at all.
    if (changed) setAmplitude(std::move(amplitudes));
}

} // namespace Events
