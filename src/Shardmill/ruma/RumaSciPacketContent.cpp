/*
 * Lists, counts, prints and codes the members of an event's content set, which is held as one raw
 * byte. Counting and printing both walk `allCases()`, so that list fixes the output order and bits
 * without a member are passed over.
 */
#include "Shardmill/ruma/RumaSciPacketContent.hpp"

#include <array>
#include <string_view>

#include "Support/core/Coding.hpp"

namespace Shardmill {

namespace {
// Must stay in the order of `allCases()`, since `description()` pairs the two by index.
constexpr std::array<std::string_view, 7> names{
    "Header", "highGainWaveform", "midGainWaveform", "lowGainWaveform",
    "targetLowGainWaveform", "targetHighGainWaveform", "ionGridWaveform",
};
} // namespace

RumaSciPacketContent::RumaSciPacketContent(std::initializer_list<RumaSciPacketContent> members) {
    for (auto member : members) insert(member);
}

const std::vector<RumaSciPacketContent>& RumaSciPacketContent::allCases() {
    static const std::vector<RumaSciPacketContent> cases{
        header, highGainWaveform, midGainWaveform, lowGainWaveform,
        targetLowGainWaveform, targetHighGainWaveform, ionGridWaveform,
    };
    return cases;
}

// For 0x0B (0x01, 0x02 and 0x08) the count is 3; for 0x80 alone it is 0.
int RumaSciPacketContent::memberCount() const {
    int count = 0;
    for (auto member : allCases())
        if (contains(member)) ++count;
    return count;
}

std::string RumaSciPacketContent::description() const {
    std::string text;
    const auto& cases = allCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        if (!contains(cases[i])) continue;
        if (!text.empty()) text += ", ";
        text += names[i];
    }
    return text;
}

void RumaSciPacketContent::encode(Support::Encoder& encoder) const { encoder.encode(rawValue); }

RumaSciPacketContent RumaSciPacketContent::decode(const Support::Decoder& decoder) {
    // The byte is taken unchecked, so a bit that names no member survives decoding and encoding
    // again.
    return RumaSciPacketContent(decoder.decode<uint8_t>());
}

} // namespace Shardmill
