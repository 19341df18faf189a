/*
 * Rebuilds one channel's waveform from the event's packets. The fragments of the channel are
 * collected and joined, read as big-endian words, and then decompressed, unpacked or decoded as
 * they are.
 */
#include "Shardmill/RumaEvent.hpp"

#include "Shardmill/EventWaveform.hpp"

namespace Shardmill {

namespace {
bool isHighSpeed(RumaSciDataType channel) {
    return channel == RumaSciDataType::highGainWaveform || channel == RumaSciDataType::midGainWaveform ||
           channel == RumaSciDataType::lowGainWaveform;
}
} // namespace

std::optional<ChannelSamples> RumaEvent::extractWaveform(RumaSciDataType channel, bool isCompressed,
                                                         bool isPacked) const {
    std::vector<WaveformFragment> fragments;
    // The spans borrow the packets' buffers, so the packets must stay unchanged until the join is
    // done.
    for (const auto& packet : packets)
        if (packet->metaData().dataType == channel)
            fragments.push_back({packet->fragmentOffset(), std::span<const uint8_t>(packet->data())});

    const WaveformChannelDecoder decoder{packetEventNumber, description(channel), expectedSamples(channel),
                                         reportHandler};
    const auto joined = decoder.join(std::move(fragments));
    // No packet of this channel, or only empty ones, means no waveform rather than an empty one.
    if (joined.empty()) return std::nullopt;
    const auto words = WaveformChannelDecoder::bigEndianWords(joined);

    // Compression is tested first, so `isPacked` has no effect when both flags are set.
    if (isCompressed) return decompressWaveform(words, channel);
    if (isPacked) {
        auto unpacked = unpackWaveformWords(words, int64_t(channel), decoder.expectedSamples);
        if (!unpacked) return std::nullopt;
        return ChannelSamples{std::move(unpacked->first), unpacked->second};
    }
    return decoder.plain(words);
}

ChannelSamples RumaEvent::decompressWaveform(std::span<const uint32_t> words, RumaSciDataType channel) const {
    const WaveformChannelDecoder decoder{packetEventNumber, description(channel), expectedSamples(channel),
                                         reportHandler};
    // The three gain waveforms decode with 10, every other channel with 12.
    return decoder.decompress(words, isHighSpeed(channel) ? 10 : 12, 64);
}

} // namespace Shardmill
