#include "Shardmill/TavoEvent.hpp"

#include "Shardmill/EventWaveform.hpp"

namespace Shardmill {

namespace {
bool isHighSpeed(TavoSciDataType channel) {
    return channel == TavoSciDataType::highGainWaveform || channel == TavoSciDataType::midGainWaveform ||
           channel == TavoSciDataType::lowGainWaveform;
}
} // namespace

std::optional<ChannelSamples> TavoEvent::channelSamples(TavoSciDataType channel, bool isCompressed,
                                                        bool isPacked) const {
    std::vector<WaveformFragment> fragments;
    for (const auto& packet : packets)
        if (packet->metaData().dataType == channel)
            fragments.push_back({packet->fragmentOffset(), std::span<const uint8_t>(packet->data())});

    const WaveformChannelDecoder decoder{packetEventNumber, description(channel), expectedSamples(channel),
                                         reportHandler};
    const auto joined = decoder.join(std::move(fragments));
    if (joined.empty()) return std::nullopt;
    const auto words = WaveformChannelDecoder::bigEndianWords(joined);

    if (isCompressed) return decompressWaveform(words, channel);
    if (isPacked) {
        // The data type's case number: 2 to 4 time of flight, 5 to 7 charge.
        auto unpacked = unpackWaveformWords(words, int64_t(channel), decoder.expectedSamples);
        if (!unpacked) return std::nullopt;
        return ChannelSamples{std::move(unpacked->first), unpacked->second};
    }
    return decoder.plain(words);
}

std::optional<ChannelSamples> TavoEvent::extractWaveform(TavoSciDataType channel, bool isCompressed,
                                                         bool isPacked) const {
    return channelSamples(channel, isCompressed, isPacked);
}

std::optional<ChannelSamples> TavoEvent::extractWaveformFSW3(TavoSciDataType channel, bool isCompressed) const {
    return channelSamples(channel, isCompressed, false);
}

ChannelSamples TavoEvent::decompressWaveform(std::span<const uint32_t> words, TavoSciDataType channel) const {
    const bool early = fswVersion == TavoFSW::version3 || fswVersion == TavoFSW::version4;
    const WaveformChannelDecoder decoder{packetEventNumber, description(channel), expectedSamples(channel),
                                         reportHandler};
    return decoder.decompress(words, isHighSpeed(channel) ? 10 : 12, early ? 512 : 64);
}

} // namespace Shardmill
