#pragma once
// The words in which an instrument sends one waveform channel of an event:
// plain (one sample per word), packed (three 10-bit samples per word for the
// time-of-flight channels, the last word right-aligned; two 12-bit samples
// per word for the charge channels) or Rice-coded blocks. Also the first
// flight-software generations' joined layout, in which groups of 5 words
// carry 16 10-bit samples and groups of 3 words 8 12-bit samples.

#include <cstdint>
#include <span>
#include <vector>

namespace TelemetryWriter {

enum class WaveformCoding { plain, packed, rice };

// `highSpeed` selects 10-bit (time-of-flight) or 12-bit (charge) samples;
// `riceBlockSize` is the samples per Rice block.
std::vector<uint32_t> channelWords(std::span<const uint32_t> samples, WaveformCoding coding, bool highSpeed,
                                   int riceBlockSize = 64);

// The joined-layout groups of one channel: the samples (a multiple of 16
// for 10-bit, of 8 for 12-bit samples) packed most significant bit first
// across each group's words.
std::vector<uint32_t> joinedGroupWords(std::span<const uint32_t> samples, bool highSpeed);

// Splits words into fragments of at most `fragmentWords` words (all in one
// fragment when 0).
std::vector<std::vector<uint32_t>> fragmentsOf(const std::vector<uint32_t>& words, size_t fragmentWords);

} // namespace TelemetryWriter
