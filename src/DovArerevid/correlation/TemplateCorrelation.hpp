#pragma once
// The result of correlating a spectrum's lines with a spectrum template over
// a grid of trial shifts: the grid (µs) with the normalised correlation, the
// correlation peaks (shifts in seconds) with their correlation and combined
// score, and the trigger candidates found at the peaks. The shift alignment
// picks one of the peaks. A value; not stored.

#include <optional>
#include <vector>

#include "Support/core/values/UUID.hpp"

namespace DovArerevid {

struct TemplateCorrelation {
    // The trial shifts in µs; in an early result the requested range in µs.
    std::vector<double> shift;
    // At each trial shift, divided by the largest value; [0, 1] in an early result.
    std::vector<float> correlation;
    // Parallel lists, one entry per peak; peakShift in seconds.
    std::optional<std::vector<double>> peakShift;
    std::optional<std::vector<float>> peakCorrelation;
    // Absent when there is no peak.
    std::optional<std::vector<double>> peakProbability;
    // Parallel: the line type of each trigger candidate and the index of its peak.
    std::optional<std::vector<Support::UUID>> triggerLine;
    std::optional<std::vector<int>> triggerIndex;
};

} // namespace DovArerevid
