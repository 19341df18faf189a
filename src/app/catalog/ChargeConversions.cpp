/*
 * Reads the factors of the three charge channels from a spectrometer's auxiliary definitions and
 * divides amplitudes by them. Unusable factors are dropped on reading, so charge needs no check of
 * its own for zero or non-finite divisors.
 */
#include "app/catalog/ChargeConversions.hpp"

#include <cmath>

#include "Instruments/spectrometer/Spectrometer.hpp"

namespace Corvale {
namespace {

using Waveforms::WaveformType;

std::optional<double> usable(float conversion) {
    const double factor = conversion;
    if (!std::isfinite(factor) || factor == 0) return std::nullopt;
    return factor;
}

// The first definition of the type decides, even when its factor is unusable; later ones of the
// same type are not tried.
std::optional<double> factorOf(const Instruments::Spectrometer& spectrometer, WaveformType type) {
    const auto definitions = spectrometer.auxiliaryDefinitions.read();
    for (const auto& definition : definitions)
        if (definition.waveformType == type) return usable(definition.conversion);
    return std::nullopt;
}

} // namespace

ChargeConversions ChargeConversions::from(const Instruments::Spectrometer* spectrometer) {
    if (!spectrometer) return {};
    // The order must match the fields: qi, qt, qv.
    return {factorOf(*spectrometer, WaveformType::ionGridWaveform), factorOf(*spectrometer, WaveformType::targetWaveform),
            factorOf(*spectrometer, WaveformType::velocityGridWaveform)};
}

std::optional<double> ChargeConversions::factor(WaveformType type) const {
    switch (type) {
    case WaveformType::ionGridWaveform: return qi;
    case WaveformType::targetWaveform: return qt;
    case WaveformType::velocityGridWaveform: return qv;
    default: return std::nullopt;
    }
}

std::optional<double> ChargeConversions::charge(WaveformType type, std::optional<int64_t> amplitude) const {
    const auto k = factor(type);
    if (!amplitude || !k) return std::nullopt;
    // An amplitude of 300 with a factor of 1.5e15 gives 2e-13 C; dividing as doubles keeps the
    // fraction.
    return double(*amplitude) / *k;
}

} // namespace Corvale
