#include "Shardmill/event/TavoEvent.hpp"

#include "Shardmill/waveform/WaveformChannelDecoder.hpp"

namespace Shardmill {

namespace {
bool isHighSpeed(TavoSciDataType channel) {
    return channel == TavoSciDataType::highGainWaveform || channel == TavoSciDataType::midGainWaveform ||
           channel == TavoSciDataType::lowGainWaveform;
}
} // namespace

std::optional<ChannelSamples> TavoEvent::channelSamples(TavoSciDataType channel, bool isCompressed,
                                                        bool isPacked) const {
    return eventChannelSamples(*this, channel, isCompressed, isPacked);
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
