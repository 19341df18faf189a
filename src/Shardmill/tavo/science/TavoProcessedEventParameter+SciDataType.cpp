/*
 * Maps a parameter key to its waveform channel by the spelling of its key name, so renaming a key
 * can move it to another channel or to undefined.
 */
#include "Shardmill/tavo/science/TavoProcessedEventParameter+SciDataType.hpp"

namespace Shardmill::TavoProcessedEventParameters {

TavoSciDataType sciDataType(TavoProcessedEventParameter key) {
    const std::string_view name = keyName(key);
    // Matched whole, since this name has none of the prefixes tested below.
    if (name == "rawData") return TavoSciDataType::velocityGridWaveform;
    if (name.starts_with("qi")) return TavoSciDataType::ionGridWaveform;
    if (name.starts_with("qt")) return TavoSciDataType::targetWaveform;
    if (name.starts_with("qv")) return TavoSciDataType::velocityGridWaveform;
    if (name.starts_with("tof")) return TavoSciDataType::midGainWaveform;
    return TavoSciDataType::undefined;
}

} // namespace Shardmill::TavoProcessedEventParameters
