#pragma once
// Where a spectrum template's lines best coincide with the lines found in a
// spectrum: the spectrum's lines smoothed into a signal on a grid of trial
// shifts, summed at the template positions t = shift + stretch · √m, with
// the correlation peaks scored by the template lines that find a measured
// line there and the trigger candidates at each peak; and the single best
// shift of a list of line times. All times in seconds.

#include <optional>
#include <vector>

#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "DovArerevid/correlation/TemplateCorrelation.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"

namespace DovArerevid {

// shiftRange [start, end], timeWindow [first, last] of the lines taken;
// kernelWidth the full width at half maximum of the smoothing. Without
// lines, template types or lines in the window, and for a range or window
// that cannot form a grid, the early result: `shift` the range in µs,
// `correlation` [0, 1], nothing else.
TemplateCorrelation correlate(const Chemistry::SpectrumTemplate& spectrumTemplate, const MassSpectrum& spectrum,
                              const std::vector<double>& shiftRange, const std::vector<double>& timeWindow,
                              double kernelWidth, double minimumProbability, bool findTrigger, double triggerTolerance);

// `correlate` with `triggerLine` an empty list.
TemplateCorrelation shiftCorrelation(const Chemistry::SpectrumTemplate& spectrumTemplate, const MassSpectrum& spectrum,
                                     const std::vector<double>& shiftRange, const std::vector<double>& timeWindow,
                                     double kernelWidth, double minimumProbability, bool findTrigger,
                                     double triggerTolerance);

// The shift that puts one template line onto one of the line times with the
// best match of all template lines; none without a qualifying template type,
// line times or samples.
std::optional<double> bestShift(const Chemistry::SpectrumTemplate& spectrumTemplate,
                                const std::vector<double>& lineTimes, const MassSpectrum& spectrum, double kernelWidth,
                                double minimumProbability);

} // namespace DovArerevid
