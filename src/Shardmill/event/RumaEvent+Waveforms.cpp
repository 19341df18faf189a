#include "Shardmill/event/RumaEvent.hpp"

#include "Shardmill/waveform/WaveformChannelDecoder.hpp"

namespace Shardmill {

namespace {
bool isHighSpeed(RumaSciDataType channel) {
    return channel == RumaSciDataType::highGainWaveform || channel == RumaSciDataType::midGainWaveform ||
           channel == RumaSciDataType::lowGainWaveform;
}
} // namespace

std::optional<ChannelSamples> RumaEvent::extractWaveform(RumaSciDataType channel, bool isCompressed,
                                                         bool isPacked) const {
    return eventChannelSamples(*this, channel, isCompressed, isPacked);
}

ChannelSamples RumaEvent::decompressWaveform(std::span<const uint32_t> words, RumaSciDataType channel) const {
    const WaveformChannelDecoder decoder{packetEventNumber, description(channel), expectedSamples(channel),
                                         reportHandler};
    return decoder.decompress(words, isHighSpeed(channel) ? 10 : 12, 64);
}

} // namespace Shardmill
