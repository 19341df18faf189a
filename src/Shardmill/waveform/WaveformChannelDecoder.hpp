#pragma once
// The decoding of one waveform channel of a Tavo or Ruma event from its
// fragments, shared by both families: the fragments are joined in offset
// order (an offset counts 32-bit words of channel data and must equal the
// words joined so far), the joined bytes are read as big-endian words, and
// the words are decoded as Rice-compressed blocks, packed samples or one
// sample per word. Findings go to the event's report callback.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Shardmill/packet/EventReportHandler.hpp"
#include "Shardmill/waveform/EventWaveform.hpp"

namespace Shardmill {

// One fragment of a channel: its position in words and its bytes (valid
// while the packet that holds them lives).
struct WaveformFragment {
    int64_t fragmentOffset = 0;
    std::span<const uint8_t> data;
};

// The samples of one channel and their compression factor (1.0 when sent
// uncompressed; not a number for a compressed channel without any block).
struct ChannelSamples {
    std::vector<int32_t> samples;
    double compressionFactor = 1.0;
};

struct WaveformChannelDecoder {
    int64_t eventNumber = 0;        // the event number named in messages
    std::string_view channelName;   // the data type's case name
    int64_t expectedSamples = 0;    // E, from the event header (0 without one)
    EventReportHandler reportHandler;

    // The fragments' bytes joined in ascending offset order (stable for equal
    // offsets). Throws `fragmentMergingError` ("Event #<n> <name> fragment
    // position <words so far> should be <offset>") at a gap, an overlap or a
    // first offset other than 0.
    std::vector<uint8_t> join(std::vector<WaveformFragment> fragments) const;

    // The bytes as big-endian words; 1 to 3 bytes left over are dropped.
    static std::vector<uint32_t> bigEndianWords(std::span<const uint8_t> bytes);

    // One sample per word, reported with the word count. A word of 2^31 or
    // more has no sample: the channel fails with `invalidEventContent`.
    ChannelSamples plain(std::span<const uint32_t> words) const;

    // Rice blocks (kBits 4) decoded to the end of the bits, or until a block
    // beyond E has come out, then cut to E; the factor is the mean of the
    // block factors. Reports the decoded sample count and the Rice
    // diagnostics. A decoder failure becomes `riceDecodingError`, and the
    // channel keeps no samples.
    ChannelSamples decompress(std::span<const uint32_t> words, int64_t valueSize, int64_t blockSize) const;

private:
    void report(const std::string& text) const {
        if (reportHandler) reportHandler(text);
    }
};

// Whether a channel of a Tavo or Ruma event is one of the three
// time-of-flight channels (high, mid and low gain), whose samples are 10-bit
// values in blocks of 512; the charge channels hold 12-bit values, 8 a block.
template <typename Channel>
constexpr bool isTimeOfFlightChannel(Channel channel) {
    return channel == Channel::highGainWaveform || channel == Channel::midGainWaveform ||
           channel == Channel::lowGainWaveform;
}

// Samples a channel of an event with this header is expected to hold, from
// the header's pre- and post-trigger block counts (0 without a header).
template <typename Header, typename Channel>
int64_t expectedChannelSamples(const std::optional<Header>& header, Channel channel) {
    if (!header) return 0;
    if (isTimeOfFlightChannel(channel))
        return 512 * (header->hsPreTriggerBlocksNumber + header->hsPostTriggerBlocksNumber);
    return 8 * (header->lsPreTriggerBlocksNumber + header->lsPostTriggerBlocksNumber);
}

// Rice decoding of the words of an event's channel in blocks of `blockSize`
// samples, reported through the event's handler.
template <typename Event, typename Channel>
ChannelSamples eventRiceSamples(const Event& event, std::span<const uint32_t> words, Channel channel,
                                int64_t blockSize) {
    const WaveformChannelDecoder decoder{event.packetEventNumber, description(channel), event.expectedSamples(channel),
                                         event.reportHandler};
    return decoder.decompress(words, isTimeOfFlightChannel(channel) ? 10 : 12, blockSize);
}

// The samples of one channel of a Tavo or Ruma event: the fragments its
// packets carry for the channel, joined, then decoded by the event's own
// `decompressWaveform` (Rice), unpacked (the data type's case number tells the
// packing) or taken one sample per word. None when no packet carries the
// channel or packed words cannot be unpacked.
template <typename Event, typename Channel>
std::optional<ChannelSamples> eventChannelSamples(const Event& event, Channel channel, bool isCompressed,
                                                  bool isPacked) {
    std::vector<WaveformFragment> fragments;
    for (const auto& packet : event.packets)
        if (packet->metaData().dataType == channel)
            fragments.push_back({packet->fragmentOffset(), std::span<const uint8_t>(packet->data())});

    const WaveformChannelDecoder decoder{event.packetEventNumber, description(channel), event.expectedSamples(channel),
                                         event.reportHandler};
    const auto joined = decoder.join(std::move(fragments));
    if (joined.empty()) return std::nullopt;
    const auto words = WaveformChannelDecoder::bigEndianWords(joined);

    if (isCompressed) return event.decompressWaveform(words, channel);
    if (isPacked) {
        auto unpacked = unpackWaveformWords(words, int64_t(channel), decoder.expectedSamples);
        if (!unpacked) return std::nullopt;
        return ChannelSamples{std::move(unpacked->first), unpacked->second};
    }
    return decoder.plain(words);
}

} // namespace Shardmill
