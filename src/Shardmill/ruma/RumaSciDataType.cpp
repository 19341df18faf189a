/*
 * Converts event data types to and from their raw byte and to display texts, using the enumeration
 * table except for the channel labels, which are spelled out here.
 */
#include "Shardmill/ruma/RumaSciDataType.hpp"

namespace Shardmill {

// The raw value is not the enumerator's position: midGainWaveform stands at 3 but gives 8. The
// largest is 0x40, so the narrowing loses nothing.
uint8_t rawValue(RumaSciDataType type) { return static_cast<uint8_t>(Support::rawValue(type)); }

std::string_view description(RumaSciDataType type) { return Support::text(type); }

std::optional<RumaSciDataType> RumaSciDataTypes::fromRawValue(int64_t raw) {
    return Support::fromRaw<RumaSciDataType>(raw);
}

std::string_view channelLabel(RumaSciDataType type) {
    switch (type) {
    case RumaSciDataType::undefined: return "N/A";
    case RumaSciDataType::header: return "Header";
    case RumaSciDataType::highGainWaveform: return "High Gain TOF";
    case RumaSciDataType::midGainWaveform: return "Mid Gain TOF";
    case RumaSciDataType::lowGainWaveform: return "Low Gain TOF";
    case RumaSciDataType::targetLowGainWaveform: return "Low Gain QT";
    case RumaSciDataType::targetHighGainWaveform: return "High Gain QT";
    case RumaSciDataType::ionGridWaveform: return "QI";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "N/A";
}

} // namespace Shardmill
