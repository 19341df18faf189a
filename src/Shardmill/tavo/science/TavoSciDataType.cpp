/*
 * Converts Tavo data types to and from raw values, bit masks and text. Raw values and case names
 * come from the enum table, while the channel labels are spelled out here. A set turned into a
 * mask and back is unchanged unless it holds undefined, which has no bit.
 */
#include "Shardmill/tavo/science/TavoSciDataType.hpp"

namespace Shardmill {

namespace TavoSciDataTypes {

std::optional<TavoSciDataType> fromRaw(uint8_t raw) { return Support::fromRaw<TavoSciDataType>(raw); }

const std::vector<TavoSciDataType>& allCases() {
    static const std::vector<TavoSciDataType> cases = Support::allCases<TavoSciDataType>();
    return cases;
}

// Mask 0x18 gives the mid gain and velocity grid waveforms; undefined, with raw value 0, is never
// included.
std::set<TavoSciDataType> types(int64_t mask) {
    std::set<TavoSciDataType> result;
    for (auto type : allCases())
        if ((rawValue(type) & mask & 0xFF) != 0) result.insert(type);
    return result;
}

// Adding equals a bitwise or here, as no two raw values share a bit.
int64_t mask(const std::set<TavoSciDataType>& types) {
    int64_t sum = 0;
    for (auto type : allCases())
        if (types.contains(type)) sum += rawValue(type);
    return sum;
}

} // namespace TavoSciDataTypes

uint8_t rawValue(TavoSciDataType type) { return Support::rawValue(type); }

std::string_view description(TavoSciDataType type) { return Support::text(type); }

std::string_view channelLabel(TavoSciDataType type) {
    switch (type) {
    case TavoSciDataType::undefined: return "N/A";
    case TavoSciDataType::header: return "Header";
    case TavoSciDataType::highGainWaveform: return "High Gain TOF";
    case TavoSciDataType::midGainWaveform: return "Mid Gain TOF";
    case TavoSciDataType::lowGainWaveform: return "Low Gain TOF";
    case TavoSciDataType::velocityGridWaveform: return "QV";
    case TavoSciDataType::targetWaveform: return "QT";
    case TavoSciDataType::ionGridWaveform: return "QI";
    }
    return "N/A";
}

} // namespace Shardmill
