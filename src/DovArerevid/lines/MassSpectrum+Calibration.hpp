#pragma once
// Changing a spectrum's calibration, written once for every MassSpectrum: a
// new shift (lines whose mass moves by more than half a mass unit lose their
// identification, lines before the shift lose theirs anyway), a new stretch
// (the shift follows the reference line), both at once, and the conversions
// between times and masses under the current calibration.

#include <optional>
#include <vector>

#include "DovArerevid/lines/MassSpectrum.hpp"

namespace DovArerevid {

// Throws MassSpectrumError when a line shape cannot follow the new shift.
void changeShiftParameter(MassSpectrum& spectrum, double shift, std::optional<double> previousStretch,
                          bool excludeReferenceLines);
// False for a stretch that is not positive (nothing changes).
bool changeStretchParameter(MassSpectrum& spectrum, double stretch);
// Sets both values unless both are unchanged; false for a stretch that is
// not positive. Identifications and line shapes stay as they are.
bool setCalibration(MassSpectrum& spectrum, double stretch, double shift);

// |mass before − mass after| of the line for a shift change (old − new shift).
double massDeviation(const MassSpectrum& spectrum, const Line& line, std::optional<double> oldStretch,
                     double shiftChange);
void unidentifyIfMassDeviates(const MassSpectrum& spectrum, Line& line, std::optional<double> oldStretch,
                              double shiftChange);
// Identified lines peaking before the shift lose type, lock, ignore and reference flags.
void unidentifyLinesBeforeShift(MassSpectrum& spectrum);

double mass(const MassSpectrum& spectrum, double time);
std::vector<double> masses(const MassSpectrum& spectrum, const std::vector<double>& times);

} // namespace DovArerevid
