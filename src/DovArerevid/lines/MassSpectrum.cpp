/*
 * Default answers that a spectrum derives from its abstract getters, so an implementing class
 * supplies only polarity, composition type, shift and stretch. Nothing is cached: each call reads
 * the getters again and follows a changed calibration at once.
 */
#include "DovArerevid/lines/MassSpectrum.hpp"

#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"

namespace DovArerevid {

Support::IonType MassSpectrum::ionType() const {
    switch (polarity()) {
    case Support::Polarity::positive:
        return Support::IonType::cation;
    case Support::Polarity::negative:
        return Support::IonType::anion;
    // Leaves the switch instead of returning, so that dual, like a value outside the enumeration,
    // reaches the logged fallback below.
    case Support::Polarity::dual:
        break;
    }
    DovArerevidLogger::logger()->error("A spectrum cannot be of dual polarity!");
    return Support::IonType::anion;
}

std::string MassSpectrum::compositionTypeName() const {
    const auto type = compositionType();
    return type ? type->name : "?";
}

Chemistry::Color MassSpectrum::compositionTypeColor() const {
    const auto type = compositionType();
    return type ? type->color : Chemistry::Color::label();
}

std::string MassSpectrum::compositionTypeDescription() const {
    const auto type = compositionType();
    return type ? type->name + ": " + type->typeDescription : "";
}

// The shift comes before the stretch in the argument list; both are doubles, so swapping them
// would still compile.
double MassSpectrum::timeOfFlight(double mass) const {
    return TimeOfFlight::time(mass, shiftParameter(), stretchParameter());
}

std::vector<double> MassSpectrum::timesOfFlight(const std::vector<double>& masses) const {
    return TimeOfFlight::times(masses, shiftParameter(), stretchParameter());
}

} // namespace DovArerevid
