/*
 * Binds the shared channel decoding to Ruma: both methods pass the event itself to the common
 * helpers, and Rice decoding is fixed at 64 samples per block.
 */
#include "Shardmill/event/RumaEvent.hpp"

#include "Shardmill/waveform/WaveformChannelDecoder.hpp"

namespace Shardmill {

std::optional<ChannelSamples> RumaEvent::extractWaveform(RumaSciDataType channel, bool isCompressed,
                                                         bool isPacked) const {
    return eventChannelSamples(*this, channel, isCompressed, isPacked);
}

ChannelSamples RumaEvent::decompressWaveform(std::span<const uint32_t> words, RumaSciDataType channel) const {
    return eventRiceSamples(*this, words, channel, 64);
}

} // namespace Shardmill
