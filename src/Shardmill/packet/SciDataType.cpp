/*
 * Maps a kind and an instrument to a code through one switch, which `isSupported` also asks, so
 * the two cannot disagree.
 */
#include "Shardmill/packet/SciDataType.hpp"

namespace Shardmill::SciDataTypes {

std::optional<int64_t> dataTypeCode(SciDataType type, InstrumentType instrument) {
    const bool tavo = instrument == InstrumentType::tavo;
    const bool ruma = instrument == InstrumentType::ruma;
    if (!tavo && !ruma) return std::nullopt;
    switch (type) {
    case SciDataType::undefined: return std::nullopt;
    case SciDataType::header: return 1;
    case SciDataType::highGainWaveform: return 2;
    case SciDataType::midGainWaveform: return 8;
    case SciDataType::lowGainWaveform: return 4;
    // Codes 16 and 32 are reused: 32 is this kind for Tavo but `targetHighGainWaveform` for Ruma,
    // so a code means nothing without its instrument.
    case SciDataType::targetWaveform: return tavo ? std::optional<int64_t>(32) : std::nullopt;
    case SciDataType::targetLowGainWaveform: return ruma ? std::optional<int64_t>(16) : std::nullopt;
    case SciDataType::targetHighGainWaveform: return ruma ? std::optional<int64_t>(32) : std::nullopt;
    case SciDataType::ionGridWaveform: return 64;
    case SciDataType::velocityGridWaveform: return tavo ? std::optional<int64_t>(16) : std::nullopt;
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return std::nullopt;
}

bool isSupported(SciDataType type, InstrumentType instrument) {
    return dataTypeCode(type, instrument).has_value();
}

} // namespace Shardmill::SciDataTypes
