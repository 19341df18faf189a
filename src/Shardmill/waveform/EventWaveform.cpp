/*
 * Turns decoded samples into event waveforms and splits packed 32-bit words into samples. The two
 * factories check the sample range before narrowing to 16 bits, then add the full scale and
 * sampling time of their kind of channel. Unpacking returns 32-bit samples and a factor, the form
 * in which the factories take them.
 */
#include "Shardmill/waveform/EventWaveform.hpp"

#include <algorithm>
#include <cmath>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/packet/EventTiming.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

namespace {
// Only NaN becomes absent; infinities pass through. It also keeps the defaulted equality usable,
// since NaN does not equal itself.
std::optional<double> factor(double value) {
    if (std::isnan(value)) return std::nullopt;
    return value;
}

// Whether every sample lies in [0, top]; a plain loop the compiler vectorises.
bool withinRange(std::span<const int32_t> samples, int32_t top) {
    // Starting both at 0 lets an empty span pass and does not change the result for other input,
    // as 0 is itself in range.
    int32_t lowest = 0, highest = 0;
    for (int32_t s : samples) {
        lowest = std::min(lowest, s);
        highest = std::max(highest, s);
    }
    return lowest >= 0 && highest <= top;
}
} // namespace

EventWaveform EventWaveform::tofWaveform(std::span<const int32_t> amplitudes, double startTime,
                                         double compressionFactor) {
    // The limit is that of the 16-bit storage, not the full scale, so samples above maximumDNvalue
    // are kept unclipped.
    if (!withinRange(amplitudes, 65535)) throw ShardmillError::invalidEventContent();
    EventWaveform waveform;
    waveform.amplitudes.assign(amplitudes.begin(), amplitudes.end());
    waveform.maximumDNvalue = EventTiming::tofMaximumDN;
    waveform.startTime = startTime;
    waveform.samplingTime = EventTiming::tofSamplingTime;
    waveform.isInverted = false;
    waveform.isEquidistant = true;
    waveform.compressionFactor = factor(compressionFactor);
    return waveform;
}

EventWaveform EventWaveform::csaWaveform(std::span<const int32_t> amplitudes, bool isInverted, double startTime,
                                         double compressionFactor) {
    const int32_t top = EventTiming::csaMaximumDN;
    // An inverted sample above the full scale would make the subtraction below negative and wrap
    // in the 16-bit cast.
    if (!withinRange(amplitudes, isInverted ? top : 65535)) throw ShardmillError::invalidEventContent();
    EventWaveform waveform;
    waveform.amplitudes.resize(amplitudes.size());
    for (size_t i = 0; i < amplitudes.size(); ++i)
        waveform.amplitudes[i] = uint16_t(isInverted ? top - amplitudes[i] : amplitudes[i]);
    // The full scale is 4095, so an inverted input of 4000 has been stored as 95.
    waveform.maximumDNvalue = EventTiming::csaMaximumDN;
    waveform.startTime = startTime;
    waveform.samplingTime = EventTiming::csaSamplingTime;
    waveform.isInverted = isInverted;
    waveform.isEquidistant = true;
    waveform.compressionFactor = factor(compressionFactor);
    return waveform;
}

void EventWaveform::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("amplitudes", amplitudes);
    c.encode("maximumDNvalue", maximumDNvalue);
    c.encode("startTime", startTime);
    c.encode("samplingTime", samplingTime);
    c.encode("isInverted", isInverted);
    c.encode("isEquidistant", isEquidistant);
    c.encodeIfPresent("compressionFactor", compressionFactor);
}

std::optional<std::pair<std::vector<int32_t>, double>> unpackWaveformWords(std::span<const uint32_t> words,
                                                                           int64_t caseNumber,
                                                                           int64_t expectedSamples) {
    std::vector<int32_t> samples;
    if (caseNumber >= 2 && caseNumber <= 4) {
        samples.reserve(words.size() * 3);
        for (uint32_t w : words) {
            // The first sample sits in the highest bits; bits 30 and 31 are ignored.
            samples.push_back(int32_t((w >> 20) & 0x3FF));
            samples.push_back(int32_t((w >> 10) & 0x3FF));
            samples.push_back(int32_t(w & 0x3FF));
        }
        // The last word holds its valid samples right-aligned.
        const int64_t remainder = ((expectedSamples % 3) + 3) % 3;
        // With 7 samples expected in three words the remainder is 1, so the first two slots of the
        // last word go and 7 of the 9 unpacked values stay. A remainder of 0 means a full last
        // word.
        const size_t drop = remainder == 2 ? 1 : remainder == 1 ? 2 : 0;
        // Without words there is no last word to trim, and stepping back three from the end would
        // be invalid.
        if (drop > 0 && samples.size() >= 3) {
            const auto lastWord = samples.end() - 3;
            samples.erase(lastWord, lastWord + std::ptrdiff_t(drop));
        }
    } else if (caseNumber >= 5 && caseNumber <= 7) {
        // `expectedSamples` plays no part in this branch; the result holds two samples for each
        // word.
        samples.reserve(words.size() * 2);
        for (uint32_t w : words) {
            samples.push_back(int32_t((w >> 12) & 0xFFF));
            samples.push_back(int32_t(w & 0xFFF));
        }
    } else {
        return std::nullopt;
    }
    return std::pair{std::move(samples), 1.0};
}

} // namespace Shardmill
