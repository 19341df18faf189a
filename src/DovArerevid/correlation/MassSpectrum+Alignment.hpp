#pragma once
// Setting a spectrum's shift from its correlation with a spectrum template:
// the correlation peak nearest a target shift, or the one of highest score
// (or correlation), becomes the shift through the shift change that also
// re-examines the identified lines.

#include <optional>
#include <vector>

#include "DovArerevid/lines/MassSpectrum.hpp"

namespace Chemistry {
class SpectrumTemplate;
}

namespace DovArerevid {

// True when a new shift was applied; false without a template or a peak.
// Throws MassSpectrumError when a line shape cannot follow the new shift.
bool alignShift(MassSpectrum& spectrum, const Chemistry::SpectrumTemplate* spectrumTemplate,
                const std::vector<double>& shiftRange, const std::vector<double>& timeWindow, double kernelWidth,
                double minimumProbability, std::optional<double> targetShift, bool useCorrelation);

} // namespace DovArerevid
