/*
 * Builds Tavo content sets from options and turns them into text, with one bit-and-name table
 * setting the order for both `allCases()` and `description()`.
 */
#include "Shardmill/tavo/TavoSciPacketContent.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace Shardmill {

namespace {
// The order is by channel, not by bit value: mid gain (0x08) comes before low gain (0x04).
constexpr std::array<std::pair<uint8_t, std::string_view>, 7> optionNames{{
    {0x01, "Header"},
    {0x02, "highGainWaveform"},
    {0x08, "midGainWaveform"},
    {0x04, "lowGainWaveform"},
    {0x10, "velocityGridWaveform"},
    {0x20, "targetWaveform"},
    {0x40, "ionGridWaveform"},
}};
} // namespace

TavoSciPacketContent::TavoSciPacketContent(std::initializer_list<TavoSciPacketContent> options) {
    for (auto option : options) insert(option);
}

const std::vector<TavoSciPacketContent>& TavoSciPacketContent::allCases() {
    static const std::vector<TavoSciPacketContent> cases = [] {
        std::vector<TavoSciPacketContent> list;
        for (const auto& [bit, name] : optionNames) list.emplace_back(bit);
        return list;
    }();
    return cases;
}

std::string TavoSciPacketContent::description() const {
    std::string text;
    for (const auto& [bit, name] : optionNames) {
        // A set of 0x0D thus reads "Header, midGainWaveform, lowGainWaveform"; 0x80 alone matches
        // no entry and gives an empty text.
        if ((rawValue & bit) == 0) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

} // namespace Shardmill
