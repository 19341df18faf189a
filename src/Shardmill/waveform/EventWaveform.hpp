#pragma once
// One decoded channel of an assembled instrument event, in digital numbers,
// with the time base and the facts needed to turn it into a physical signal:
// full-scale DN, start time relative to the trigger, sample spacing, whether
// the values were stored inverted, and how strongly the on-board Rice coding
// compressed the data. The event contents of both instrument families hold
// their time-of-flight and charge channels as these; the application converts
// them to volts. Written, never read back.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Support {
class Encoder;
}

namespace Shardmill {

struct EventWaveform {
    std::vector<uint16_t> amplitudes;
    uint16_t maximumDNvalue = 0;
    double startTime = 0;
    double samplingTime = 0;
    bool isInverted = false;
    bool isEquidistant = true;
    // Mean factor of the Rice blocks the samples came from; 1.0 for channels
    // sent uncompressed; absent for a compressed channel without any decoded
    // block (there is no factor to tell, and JSON cannot carry NaN).
    std::optional<double> compressionFactor = 1.0;

    // A time-of-flight channel: 1023 full scale, 260 MHz, never inverted.
    // Throws `ShardmillError.invalidEventContent` for a sample outside 0-65535.
    // A compression factor that is not a number is kept as absent.
    static EventWaveform tofWaveform(std::span<const int32_t> amplitudes, double startTime, double compressionFactor);
    // A charge channel: 4095 full scale, 4.0625 MHz; inverted ones hold 4095
    // minus each sample. Throws `ShardmillError.invalidEventContent` for a
    // sample below 0, above 65535, or above 4095 when inverted.
    static EventWaveform csaWaveform(std::span<const int32_t> amplitudes, bool isInverted, double startTime,
                                     double compressionFactor);

    // Keys "amplitudes", "maximumDNvalue", "startTime", "samplingTime",
    // "isInverted", "isEquidistant", "compressionFactor".
    void encode(Support::Encoder& encoder) const;

    friend bool operator==(const EventWaveform&, const EventWaveform&) = default;
};

// The samples of packed waveform words: three 10-bit samples per word for
// the high-speed channels (case numbers 2, 3, 4: bits 20-29, 10-19, 0-9; the
// last word right-aligned so that `expectedSamples` mod 3 tells how many of
// its first samples to drop), two 12-bit samples per word for the low-speed
// channels (5, 6, 7: bits 12-23, then 0-11). The compression factor is 1.0.
// None for any other case number.
std::optional<std::pair<std::vector<int32_t>, double>> unpackWaveformWords(std::span<const uint32_t> words,
                                                                           int64_t caseNumber,
                                                                           int64_t expectedSamples);

} // namespace Shardmill
