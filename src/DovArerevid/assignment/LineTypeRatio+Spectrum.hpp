#pragma once
// The ratio of two line types measured in a spectrum, [ratio, uncertainty],
// from the amplitudes (uncertainty from the rms noise) or from the areas
// (uncertainty from the line-shape fit); a saturated line may be replaced by
// the line of the element's next isotope, scaled by the two isotopes'
// natural abundances. Nothing throws; every unmet condition gives none.

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "Chemistry/lines/LineTypeRatio.hpp"
#include "DovArerevid/lines/Line.hpp"

namespace DovArerevid {

class MassSpectrum;

using RatioValue = std::array<double, 2>;

std::optional<RatioValue> ratio(const Chemistry::LineTypeRatio& lineTypeRatio, const MassSpectrum* spectrum,
                                bool correctSaturation, bool useArea);

// With `useArea` the upper line's shape area over the lower line's own area;
// an area without its uncertainty counts as exact.
std::optional<RatioValue> lineRatio(const Line& upper, const Line& lower, std::optional<double> upperFactor,
                                    std::optional<double> lowerFactor, bool useArea, const MassSpectrum& spectrum);

// A saturated line of the element's least abundant isotope: the line of the
// next isotope and the factor abundance(first) / abundance(next).
std::optional<std::pair<std::shared_ptr<Line>, double>>
substituteSaturatedLine(const Line& line, const MassSpectrum& spectrum, bool useArea);

} // namespace DovArerevid
