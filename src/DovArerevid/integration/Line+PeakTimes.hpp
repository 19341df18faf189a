#pragma once
// A line's peak time and its two times at half maximum measured directly on
// the spectrum's waveform, without a profile fit: the peak time moves to the
// centre of the samples above 90 % of the maximum (and the peak amplitude is
// measured again there); the half-maximum times are, on each side of the
// peak, the local best match to half the peak amplitude nearest the peak.
// Failures are LineShapeError (backgroundRemovalFailed).

#include <array>
#include <optional>
#include <vector>

#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "NumericalMethods/signal/NoiseFilter.hpp"

namespace DovArerevid {

// Given times and amplitudes are used as they are; otherwise the samples
// within half a stretch of the peak, denoised and freed of the background.
// Nothing happens without a spectrum, samples, or for unequal arrays.
void refinePeakTime(Line& line, const MassSpectrum* spectrum, const std::optional<std::vector<double>>& times,
                    const std::optional<std::vector<float>>& amplitudes, NumericalMethods::NoiseFilter filter,
                    int filterDepth);

// [left, right] times at half the line shape's peak amplitude within half a
// mass unit of the refined peak; none when a side has no such sample.
std::optional<std::array<double, 2>> timesAtHalfMaximum(Line& line, const MassSpectrum* spectrum,
                                                        NumericalMethods::NoiseFilter filter, int filterDepth);

// Stores timesAtHalfMaximum (marking the shape unfitted), or [0, 0] without
// one; unchanged when it throws.
void updateTimesAtFWHM(Line& line, const MassSpectrum* spectrum, NumericalMethods::NoiseFilter filter, int filterDepth);

// The amplitudes minus the spectrum's background at the times.
std::vector<float> backgroundCorrected(const std::vector<float>& amplitudes, const std::vector<double>& times,
                                       const MassSpectrum& spectrum);

} // namespace DovArerevid
