/*
 * Works out the answers that need more than a stored value, reading the sample, line and
 * control-value members afresh at each call. A test may therefore change those members between
 * calls. Missing data comes back as nullopt or null.
 */
#include "DovArerevid/TestSpectrum.hpp"

#include <cmath>

namespace DovArerevid::Testing {

std::optional<std::vector<double>> TestSpectrum::timeRange() const {
    if (sampleTimes.empty()) return std::nullopt;
    return std::vector<double>{sampleTimes.front(), sampleTimes.back()};
}

std::shared_ptr<Line> TestSpectrum::referenceLine() const {
    if (!referenceUUID) return nullptr;
    // The reference is held as an id, so a line that is no longer in the list gives null.
    for (const auto& line : lines_)
        if (line->id() == *referenceUUID) return line;
    return nullptr;
}

std::optional<WaveformSamples> TestSpectrum::waveformData(const std::optional<std::vector<double>>& interval) const {
    if (!interval || interval->size() != 2) return std::nullopt;
    WaveformSamples samples;
    for (size_t i = 0; i < sampleTimes.size(); ++i) {
        // Both bounds are inclusive: of times 1, 2 and 3, the interval {1, 2} keeps the first two.
        if (sampleTimes[i] < (*interval)[0] || sampleTimes[i] > (*interval)[1]) continue;
        samples.times.push_back(sampleTimes[i]);
        samples.amplitudes.push_back(sampleAmplitudes[i]);
    }
    if (samples.times.empty()) return std::nullopt;
    return samples;
}

std::optional<double> TestSpectrum::controlValue(Chemistry::ControlParameter parameter) const {
    if (parameter == Chemistry::ControlParameter::none) return std::nullopt;
    const auto found = controlValues.find(parameter);
    if (found == controlValues.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> TestSpectrum::formattedControlValue(Chemistry::ControlParameter parameter) const {
    const auto value = controlValue(parameter);
    if (!value) return std::nullopt;
    return std::to_string(*value);
}

void TestSpectrum::setSamples(double firstTime, double interval, std::vector<float> amplitudes) {
    sampleInterval = interval;
    sampleTimes.resize(amplitudes.size());
    // Each time comes from its index, so rounding does not add up: start 10, interval 2 and three
    // amplitudes give 10, 12, 14.
    for (size_t i = 0; i < amplitudes.size(); ++i)
        sampleTimes[i] = firstTime + double(i) * interval;
    // Moved last, because the steps above need its size.
    sampleAmplitudes = std::move(amplitudes);
}

} // namespace DovArerevid::Testing
