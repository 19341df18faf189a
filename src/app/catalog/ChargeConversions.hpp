#pragma once
// The conversion factors (digital numbers per coulomb) of the three charge
// channels of one project's spectrometer: QI (ion grid), QT (target) and QV
// (velocity grid), each from the first auxiliary waveform definition of that
// channel. Each catalogue window keeps its own, so two open projects with
// different spectrometers never see each other's factors. A factor of 0 or
// one that is not finite counts as missing: that channel's charge is 0 C.

#include <cstdint>
#include <optional>

#include "Waveforms/waveform/WaveformType.hpp"

namespace Instruments {
class Spectrometer;
}

namespace Corvale {

struct ChargeConversions {
    std::optional<double> qi;
    std::optional<double> qt;
    std::optional<double> qv;

    // None of the three without a spectrometer.
    static ChargeConversions from(const Instruments::Spectrometer* spectrometer);

    // The factor of a charge channel; none for other waveform types.
    std::optional<double> factor(Waveforms::WaveformType type) const;
    // amplitude ÷ factor in coulombs; none without amplitude or factor.
    std::optional<double> charge(Waveforms::WaveformType type, std::optional<int64_t> amplitude) const;
};

} // namespace Corvale
