/*
 * Names and classifies waveform channels, picks a time-of-flight channel from amplifier gains and
 * computes per-sample uncertainties. Names are looked up by enumerator position, whereas the
 * auxiliary test uses the stored raw number; the two differ for the last enumerator, other, at
 * position 11 with raw value 100.
 */
#include "Waveforms/waveform/WaveformType.hpp"

#include <algorithm>
#include <cmath>
#include <random>

namespace Waveforms {

namespace {
using T = WaveformType;
struct Names {
    T type;
    std::string_view shortName, abbreviation;
};
// The rows must follow the order of the enumerators, since the lookups index by position and do
// not compare the type field.
constexpr std::array<Names, 12> names{{
    {T::undefined, "?", "?"},
    {T::highGainWaveform, "High Gain TOF", "HG TOF"},
    {T::midGainWaveform, "Mid Gain TOF", "MG TOF"},
    {T::lowGainWaveform, "Low Gain TOF", "LG TOF"},
    {T::velocityGridWaveform, "Velocity Grid", "QV"},
    {T::targetWaveform, "Target", "QT"},
    {T::ionGridWaveform, "Ion Grid", "QI"},
    {T::highGainTargetWaveform, "High Gain Target", "HG QT"},
    {T::lowGainTargetWaveform, "Low Gain Target", "LG QT"},
    {T::accelerationGridWaveform, "Acceleration Grid", "QA"},
    {T::secondaryTargetWaveform, "Secondary Target", "QT2"},
    {T::other, "Other", "Other"},
}};
} // namespace

std::string_view shortName(WaveformType type) { return names[size_t(type)].shortName; }
std::string_view abbreviation(WaveformType type) { return names[size_t(type)].abbreviation; }

bool isTimeOfFlight(WaveformType t) {
    return t == T::highGainWaveform || t == T::midGainWaveform || t == T::lowGainWaveform;
}
bool isAuxiliary(WaveformType t) {
    const int64_t raw = Support::rawValue(t);
    // Covers the velocity grid (4) to the secondary target (10). The raw value 100 keeps other
    // outside the range.
    return raw >= 4 && raw <= 10;
}

const std::vector<WaveformType>& displayOrder() {
    static const std::vector<WaveformType> order{
        T::highGainWaveform,         T::midGainWaveform,        T::lowGainWaveform,       T::targetWaveform,
        T::secondaryTargetWaveform,  T::ionGridWaveform,        T::velocityGridWaveform,  T::accelerationGridWaveform,
        T::highGainTargetWaveform,   T::lowGainTargetWaveform,  T::other,                 T::undefined};
    return order;
}

// The gains are taken by value so that sorting leaves the caller's list alone. For gains {100, 1,
// 10} and gain 10.5, the sorted index 1 matches and gives the mid channel. With two stages there
// is no mid channel, and a single stage counts as high gain.
std::optional<WaveformType> waveformType(double gain, std::vector<double> gains) {
    if (gains.size() > 3 || gains.empty()) return std::nullopt;
    std::sort(gains.begin(), gains.end());
    for (size_t i = 0; i < gains.size(); ++i) {
        // A distance of exactly 0.75 does not match, nor does NaN. If several stages are close
        // enough, the lowest wins.
        if (!(std::abs(gains[i] - gain) < 0.75)) continue;
        if (gains.size() == 1) return T::highGainWaveform;
        if (gains.size() == 2) return i == 0 ? T::lowGainWaveform : T::highGainWaveform;
        return i == 0 ? T::lowGainWaveform : i == 1 ? T::midGainWaveform : T::highGainWaveform;
    }
    return std::nullopt;
}

// Each thread has its own generator, seeded once, so calls need no lock. Both bounds are
// inclusive.
WaveformType randomWaveformType() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    return WaveformType(std::uniform_int_distribution<int>(0, 9)(generator));
}

// r is the lower limit of every uncertainty. For Poisson noise with x = 4 and r = 3, a sample of
// 400 gives 20 · 0.5 = 10, while 16 gives 2 and is raised to 3. x must be positive there; Gaussian
// noise ignores it.
std::vector<double> uncertainties(WaveformNoise noise, const std::vector<double>& samples, double r, double x) {
    std::vector<double> result(samples.size(), r);
    if (noise == WaveformNoise::poisson) {
        const double inverse = 1 / std::sqrt(x);
        for (size_t i = 0; i < samples.size(); ++i) result[i] = std::max(std::sqrt(std::abs(samples[i])) * inverse, r);
    }
    return result;
}

std::vector<float> uncertainties(WaveformNoise noise, const std::vector<float>& samples, double r, double x) {
    // The limit and the inverse root are narrowed once, so the loop works in float throughout.
    const float floor = float(r);
    std::vector<float> result(samples.size(), floor);
    if (noise == WaveformNoise::poisson) {
        const float inverse = float(1 / std::sqrt(x));
        for (size_t i = 0; i < samples.size(); ++i)
            result[i] = std::max(std::sqrt(std::abs(samples[i])) * inverse, floor);
    }
    return result;
}

} // namespace Waveforms
