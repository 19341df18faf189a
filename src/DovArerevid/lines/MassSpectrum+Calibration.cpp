/*
 * Moves a spectrum to a new calibration between time and mass and keeps its lines in step. A new
 * stretch is stored first, then the shift that suits the reference line is derived and passed to
 * the shift change. That step drops identifications whose mass moves too far, stores the shift,
 * updates the line shapes and finally clears identified lines peaking before it. Setting both
 * values at once does none of this follow-up work.
 */
#include "DovArerevid/lines/MassSpectrum+Calibration.hpp"

#include <cmath>

#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrumError.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "DovArerevid/shapes/LineShape.hpp"

namespace DovArerevid {

void changeShiftParameter(MassSpectrum& spectrum, double shift, std::optional<double> previousStretch,
                          bool excludeReferenceLines) {
    const double old = spectrum.shiftParameter();
    if (old == shift) return;
    const double change = old - shift;
    const auto log = DovArerevidLogger::logger();
    log->info("Change shift parameter by {:f} \u00b5s", change * 1e6);
    if (!spectrum.protectAssignedLineTypes()) {
        // Runs before the new shift is stored, because massDeviation takes the old shift from the
        // spectrum and applies the change itself.
        for (const auto& line : spectrum.lines()) {
            if (line->isLocked || (excludeReferenceLines && line->isReference)) continue;
            unidentifyIfMassDeviates(spectrum, *line, previousStretch, change);
        }
    }
    spectrum.setShiftParameter(shift);
    for (const auto& line : spectrum.lines()) {
        line->lineShape()->shiftRinging(change);
        try {
            line->updateLineShape(&spectrum);
        } catch (const LineShapeError& error) {
            throw MassSpectrumError::lineShapeUpdateFailed(line, error);
        }
    }
    unidentifyLinesBeforeShift(spectrum);
    log->info("Shift parameter is now {:f}\u00b5s", spectrum.shiftParameter() * 1e6);
}

bool changeStretchParameter(MassSpectrum& spectrum, double stretch) {
    const double old = spectrum.stretchParameter();
    if (stretch == old) return true;
    // Written as a negation so that NaN is refused as well.
    if (!(stretch > 0)) return false;
    spectrum.setStretchParameter(stretch);
    const auto reference = spectrum.referenceLine();
    if (!reference) return true;
    // Keeps the reference line at its type's mass: a peak at 5 µs, mass 4 and stretch 2 µs give a
    // shift of 5 − 2 · 2 = 1 µs.
    const double shift = reference->timeAtPeak() - std::sqrt(reference->lineTypeMass()) * stretch;
    // The spectrum already holds the new stretch, so the old one is passed along for the mass
    // before the change.
    changeShiftParameter(spectrum, shift, old, false);
    return true;
}

bool setCalibration(MassSpectrum& spectrum, double stretch, double shift) {
    // Only a calibration whose stretch and shift are both unchanged is left
    // alone: a new stretch with the old shift (or the reverse) is applied.
    if (stretch == spectrum.stretchParameter() && shift == spectrum.shiftParameter()) return true;
    if (!(stretch > 0)) return false;
    spectrum.setStretchParameter(stretch);
    spectrum.setShiftParameter(shift);
    return true;
}

// The spectrum must still hold the old shift. Moving the time stands in for moving the shift: from
// shift 1 to 3 the change is −2, and a peak at 9 becomes 7, which is 6 past the old shift just as
// 9 is 6 past the new one. Without an old stretch, the current one serves both sides.
double massDeviation(const MassSpectrum& spectrum, const Line& line, std::optional<double> oldStretch,
                     double shiftChange) {
    const double t = line.timeAtPeak();
    const double shift = spectrum.shiftParameter();
    const double stretch = spectrum.stretchParameter();
    const double before = TimeOfFlight::mass(t, shift, oldStretch.value_or(stretch));
    const double after = TimeOfFlight::mass(t + shiftChange, shift, stretch);
    return std::fabs(before - after);
}

void unidentifyIfMassDeviates(const MassSpectrum& spectrum, Line& line, std::optional<double> oldStretch,
                              double shiftChange) {
    const double delta = massDeviation(spectrum, line, oldStretch, shiftChange);
    // A deviation of exactly 0.5, or one that is NaN, keeps the identification.
    if (!(delta > 0.5)) return;
    DovArerevidLogger::logger()->info("{} {:f}\u00b5s: delta m: {:f} > 0.5 -> set to unidentified",
                                      line.lineTypeFormula(), line.timeAtPeak() * 1e6, delta);
    if (line.lineTypeUUID) line.lineTypeUUID.reset();
}

void unidentifyLinesBeforeShift(MassSpectrum& spectrum) {
    const double shift = spectrum.shiftParameter();
    for (const auto& line : spectrum.lines()) {
        if (!line->lineType() || !(line->timeAtPeak() < shift)) continue;
        if (line->isReference) {
            line->isReference = false;
            // Cleared along with the flag, so that a later stretch change does not derive its
            // shift from this line.
            spectrum.setReferenceLine(nullptr);
        }
        line->isLocked = false;
        line->isIgnored = false;
        line->lineTypeUUID.reset();
    }
}

double mass(const MassSpectrum& spectrum, double time) {
    return TimeOfFlight::mass(time, spectrum.shiftParameter(), spectrum.stretchParameter());
}

std::vector<double> masses(const MassSpectrum& spectrum, const std::vector<double>& times) {
    return TimeOfFlight::masses(times, spectrum.shiftParameter(), spectrum.stretchParameter());
}

} // namespace DovArerevid
