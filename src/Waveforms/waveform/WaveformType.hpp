#pragma once
// The kind of detector channel of a waveform or waveform definition (the three
// time-of-flight gain channels, the grids and targets), and the noise model of
// a waveform with the per-sample uncertainty it implies. Both are stored as
// their raw integers.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Waveforms {

enum class WaveformType {
    undefined,
    highGainWaveform,
    midGainWaveform,
    lowGainWaveform,
    velocityGridWaveform,
    targetWaveform,
    ionGridWaveform,
    highGainTargetWaveform,
    lowGainTargetWaveform,
    accelerationGridWaveform,
    secondaryTargetWaveform,
    other,
};

std::string_view shortName(WaveformType type);
std::string_view abbreviation(WaveformType type);
bool isTimeOfFlight(WaveformType type);
bool isAuxiliary(WaveformType type);
const std::vector<WaveformType>& displayOrder();
// The time-of-flight channel of the gain stage within 0.75 of `gain` among at
// most three stages (sorted: low, mid, high gain); absent otherwise.
std::optional<WaveformType> waveformType(double gain, std::vector<double> gains);
WaveformType randomWaveformType();

enum class WaveformNoise { gaussian, poisson };

// Per-sample uncertainties: gaussian r for every sample; poisson max(√(|y| / x), r).
std::vector<double> uncertainties(WaveformNoise noise, const std::vector<double>& samples, double rmsNoise,
                                  double scale);
std::vector<float> uncertainties(WaveformNoise noise, const std::vector<float>& samples, double rmsNoise,
                                 double scale);

} // namespace Waveforms

template <>
struct Support::EnumTable<Waveforms::WaveformType> {
    using T = Waveforms::WaveformType;
    static constexpr std::string_view name = "WaveformType";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 12> entries{{
        {T::undefined, 0, "Undefined"},
        {T::highGainWaveform, 1, "High Gain Waveform"},
        {T::midGainWaveform, 2, "Mid Gain Waveform"},
        {T::lowGainWaveform, 3, "Low Gain Waveform"},
        {T::velocityGridWaveform, 4, "Velocity Grid Waveform"},
        {T::targetWaveform, 5, "Target Waveform"},
        {T::ionGridWaveform, 6, "Ion Grid Waveform"},
        {T::highGainTargetWaveform, 7, "High Gain Target Waveform"},
        {T::lowGainTargetWaveform, 8, "Low Gain Target Waveform"},
        {T::accelerationGridWaveform, 9, "Acceleration Grid Waveform"},
        {T::secondaryTargetWaveform, 10, "Secondary Target Waveform"},
        {T::other, 100, "Other"},
    }};
};

template <>
struct Support::DatabaseValue<Waveforms::WaveformType> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Waveforms::WaveformType t) { return Support::rawValue(t); }
    static Waveforms::WaveformType fromDatabase(int64_t v) {
        return Support::fromRaw<Waveforms::WaveformType>(v).value_or(Waveforms::WaveformType::undefined);
    }
};

template <>
struct Support::EnumTable<Waveforms::WaveformNoise> {
    using N = Waveforms::WaveformNoise;
    static constexpr std::string_view name = "WaveformNoise";
    static constexpr std::array<Support::EnumEntry<N, int64_t>, 2> entries{{
        {N::gaussian, 0, "Gaussian"},
        {N::poisson, 1, "Poisson"},
    }};
};
