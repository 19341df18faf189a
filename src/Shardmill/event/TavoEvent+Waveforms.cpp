/*
 * Serves the per-channel requests of the extraction by handing the event itself to the shared
 * functions eventChannelSamples and eventRiceSamples, adding only the choices that depend on the
 * software version.
 */
#include "Shardmill/event/TavoEvent.hpp"

#include "Shardmill/waveform/WaveformChannelDecoder.hpp"

namespace Shardmill {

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
    // The block size follows the event's own version, not the method that was called; a wrong size
    // would misread the Rice stream.
    const bool early = fswVersion == TavoFSW::version3 || fswVersion == TavoFSW::version4;
    return eventRiceSamples(*this, words, channel, early ? 512 : 64);
}

} // namespace Shardmill
