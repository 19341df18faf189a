/*
 * Picks one peak of the template correlation and makes it the spectrum's shift. The candidates
 * come from shiftCorrelation; the choice falls on the one nearest the target shift or, without a
 * target, on the one with the highest score or correlation. The spectrum is changed in the last
 * step, so each return of false leaves its shift as it was.
 */
#include "DovArerevid/correlation/MassSpectrum+Alignment.hpp"

#include <algorithm>
#include <cmath>

#include "DovArerevid/correlation/SpectrumTemplate+Correlation.hpp"
#include "DovArerevid/lines/MassSpectrum+Calibration.hpp"

namespace DovArerevid {

namespace {

// The first index of the largest value; none for an empty list.
template <typename T> std::optional<std::size_t> firstMaximum(const std::vector<T>& values) {
    // max_element returns the end iterator for an empty list, which would yield an index past the
    // data.
    if (values.empty()) return std::nullopt;
    return static_cast<std::size_t>(std::max_element(values.begin(), values.end()) - values.begin());
}

} // namespace

bool alignShift(MassSpectrum& spectrum, const Chemistry::SpectrumTemplate* spectrumTemplate,
                const std::vector<double>& shiftRange, const std::vector<double>& timeWindow, double kernelWidth,
                double minimumProbability, std::optional<double> targetShift, bool useCorrelation) {
    if (!spectrumTemplate) return false;
    // Trigger search is off, so the tolerance in the last argument has no effect here.
    const auto correlation = shiftCorrelation(*spectrumTemplate, spectrum, shiftRange, timeWindow, kernelWidth,
                                              minimumProbability, false, 3e-8);
    if (!correlation.peakShift || correlation.peakShift->empty()) return false;
    const auto& peakShift = *correlation.peakShift;
    double shift = 0;
    if (targetShift) {
        double bestDistance = 1e99;
        for (double candidate : peakShift) {
            const double distance = std::fabs(candidate - *targetShift);
            // The strict comparison keeps the earlier peak on a tie. With a target of 1.0e-6,
            // candidates 0.7e-6 and 1.2e-6 give 1.2e-6.
            if (distance < bestDistance) {
                bestDistance = distance;
                shift = candidate;
            }
        }
    } else {
        std::optional<std::size_t> index;
        if (useCorrelation) {
            if (correlation.peakCorrelation) index = firstMaximum(*correlation.peakCorrelation);
        } else if (correlation.peakProbability) {
            index = firstMaximum(*correlation.peakProbability);
        }
        // The index was found in a list parallel to peakShift, so it is checked against peakShift
        // before use.
        if (!index || *index >= peakShift.size()) return false;
        shift = peakShift[*index];
    }
    changeShiftParameter(spectrum, shift, std::nullopt, false);
    return true;
}

} // namespace DovArerevid
