#include "DovArerevid/integration/Line+PeakTimes.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"

namespace DovArerevid {

namespace {

enum class HalfMaximum { found, none, unusable };

// The positions of one side whose score is a local maximum over the offsets
// −2 … +2, narrowed offset by offset while any candidate remains.
std::vector<std::size_t> localBest(const std::vector<float>& score) {
    const long n = static_cast<long>(score.size());
    std::vector<std::size_t> candidates(score.size());
    for (std::size_t i = 0; i < score.size(); ++i)
        candidates[i] = i;
    for (long offset : {-2L, -1L, 0L, 1L, 2L}) {
        std::vector<std::size_t> kept;
        for (std::size_t c : candidates) {
            const long j = static_cast<long>(c) + offset;
            if (j < 0 || j >= n) continue;
            if (score[c] >= score[static_cast<std::size_t>(j)]) kept.push_back(c);
        }
        if (kept.empty()) break;
        candidates = std::move(kept);
    }
    return candidates;
}

// The index of the chosen sample of a side (indices into the window, in
// time order): the qualifying candidate nearest the peak.
std::optional<std::size_t> chosenSample(const std::vector<std::size_t>& indices, const std::vector<float>& distance,
                                        bool nearestIsLast) {
    if (indices.empty()) return std::nullopt;
    const float largest = *std::max_element(distance.begin(), distance.end());
    std::vector<float> score(distance.size());
    for (std::size_t i = 0; i < distance.size(); ++i)
        score[i] = (largest - distance[i]) / largest;
    float best = score.empty() ? 0.0f : score[0];
    for (float s : score)
        best = std::max(best, s);
    const float threshold = 0.9f * best;
    std::optional<std::size_t> chosen;
    for (std::size_t position : localBest(score)) {
        // NaN scores (every sample exactly at half maximum) never qualify.
        if (!(score[position] > threshold)) continue;
        if (!chosen || nearestIsLast) chosen = position;
        if (!nearestIsLast) break;
    }
    if (!chosen) return std::nullopt;
    return indices[*chosen];
}

HalfMaximum halfMaximum(Line& line, const MassSpectrum* spectrum, NumericalMethods::NoiseFilter filter, int filterDepth,
                        std::array<double, 2>& result) {
    if (!spectrum) return HalfMaximum::none;
    refinePeakTime(line, spectrum, std::nullopt, std::nullopt, filter, filterDepth);
    const double shift = spectrum->shiftParameter();
    const double stretch = spectrum->stretchParameter();
    if (!(stretch > 0)) return HalfMaximum::none;
    const double peak = line.timeAtPeak();
    const double tof = std::max(peak - shift, 0.0) / stretch;
    const double mass = tof * tof;
    const auto window = spectrum->timesOfFlight({std::max(mass - 0.5, 0.0), mass + 0.5});
    const auto samples = spectrum->waveformData(window);
    if (!samples) return HalfMaximum::none;
    const auto& times = samples->times;
    if (samples->amplitudes.size() != times.size()) return HalfMaximum::unusable;
    const auto corrected = backgroundCorrected(samples->amplitudes, times, *spectrum);
    if (corrected.size() != times.size()) return HalfMaximum::unusable;
    const float half = 0.5f * line.lineShape()->amplitudeAtPeak();

    std::vector<std::size_t> leftIndex, rightIndex;
    std::vector<float> leftDistance, rightDistance;
    for (std::size_t i = 0; i < corrected.size(); ++i) {
        const float d = std::fabs(corrected[i] - half);
        if (times[i] < peak) {
            leftIndex.push_back(i);
            leftDistance.push_back(d);
        } else if (times[i] > peak) {
            rightIndex.push_back(i);
            rightDistance.push_back(d);
        }
    }
    // Nearest the peak: the last candidate on the left, the first on the right.
    const auto left = chosenSample(leftIndex, leftDistance, true);
    const auto right = chosenSample(rightIndex, rightDistance, false);
    if (!left || !right) return HalfMaximum::none;
    result = {times[*left], times[*right]};
    return HalfMaximum::found;
}

} // namespace

void refinePeakTime(Line& line, const MassSpectrum* spectrum, const std::optional<std::vector<double>>& givenTimes,
                    const std::optional<std::vector<float>>& givenAmplitudes, NumericalMethods::NoiseFilter filter,
                    int filterDepth) {
    if (!spectrum) return;
    std::vector<double> times;
    std::vector<float> amplitudes;
    if (givenTimes && givenAmplitudes) {
        times = *givenTimes;
        amplitudes = *givenAmplitudes;
    } else {
        const double half = 0.5 * spectrum->stretchParameter();
        const double peak = line.timeAtPeak();
        auto samples = spectrum->waveformData(std::vector<double>{peak - half, peak + half});
        if (!samples) return;
        times = std::move(samples->times);
        amplitudes = std::move(samples->amplitudes);
        filter.apply(amplitudes, filterDepth, std::nullopt, false, 5, NumericalMethods::WlWaveletType::symlet, 8,
                     NumericalMethods::WlThresholding::mad, {}, 1.0f);
        try {
            if (const auto background = spectrum->background()) background->subtract(amplitudes, times);
        } catch (const std::exception& error) {
            throw LineShapeError::backgroundRemovalFailed(std::string("Failed to remove background: ") + error.what());
        }
    }
    if (amplitudes.empty() || amplitudes.size() != times.size()) return;
    const float largest = *std::max_element(amplitudes.begin(), amplitudes.end());
    const float threshold = 0.9f * largest;
    double sum = 0;
    long count = 0;
    std::size_t single = 0;
    for (std::size_t i = 0; i < amplitudes.size(); ++i) {
        if (amplitudes[i] > threshold) {
            sum += times[i];
            single = i;
            ++count;
        }
    }
    double t;
    if (count == 0)
        t = times[times.size() / 2];
    else if (count == 1)
        t = times[single];
    else
        t = sum / static_cast<double>(count);
    if (t == line.timeAtPeak()) return;
    line.setTimeAtPeakValue(t);
    line.updateAmplitude(spectrum, times, amplitudes, filter, filterDepth);
}

std::optional<std::array<double, 2>> timesAtHalfMaximum(Line& line, const MassSpectrum* spectrum,
                                                        NumericalMethods::NoiseFilter filter, int filterDepth) {
    std::array<double, 2> result{};
    if (halfMaximum(line, spectrum, filter, filterDepth, result) != HalfMaximum::found) return std::nullopt;
    return result;
}

void updateTimesAtFWHM(Line& line, const MassSpectrum* spectrum, NumericalMethods::NoiseFilter filter,
                       int filterDepth) {
    std::array<double, 2> result{};
    switch (halfMaximum(line, spectrum, filter, filterDepth, result)) {
    case HalfMaximum::found:
        line.setTimesAtFWHM({result[0], result[1]});
        line.lineShape()->setIsFitted(false);
        break;
    case HalfMaximum::none:
        line.setTimesAtFWHM({0, 0});
        break;
    case HalfMaximum::unusable:
        break;
    }
}

std::vector<float> backgroundCorrected(const std::vector<float>& amplitudes, const std::vector<double>& times,
                                       const MassSpectrum& spectrum) {
    try {
        if (const auto background = spectrum.background()) return background->subtracted(amplitudes, times);
        return amplitudes;
    } catch (const std::exception&) {
        throw LineShapeError::backgroundRemovalFailed("Failed to remove spectrum background from line data");
    }
}

} // namespace DovArerevid
