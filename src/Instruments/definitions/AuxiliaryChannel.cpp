/*
 * Converts an auxiliary channel between its enumerator, raw value, zero-based index and text
 * forms. Index, number and key conversions all pass through the raw value, and a number without a
 * case in the enumeration table gives nullopt. Enumerator positions (0 to 8) differ from raw
 * values, and the display titles are picked by position.
 */
#include "Instruments/definitions/AuxiliaryChannel.hpp"

#include <random>

#include "Support/core/values/IntegerText.hpp"

namespace Instruments {

int64_t rawValue(AuxiliaryChannel channel) { return Support::rawValue(channel); }

std::optional<AuxiliaryChannel> auxiliaryChannel(int64_t raw) { return Support::fromRaw<AuxiliaryChannel>(raw); }

int64_t channelIndex(AuxiliaryChannel channel) { return rawValue(channel) - 1; }

std::optional<AuxiliaryChannel> auxiliaryChannelFromIndex(int64_t index) {
    // Checking first keeps index + 1 from overflowing at the largest int64_t. 998 is the index of
    // undefined (999 − 1); 8 to 997 pass here but match no case in the table.
    if (index < 0 || index > 998) return std::nullopt;
    return auxiliaryChannel(index + 1);
}

std::optional<AuxiliaryChannel> auxiliaryChannelFromIndex(uint16_t index) {
    // The cast selects the int64_t overload; without it this function would call itself without
    // end.
    return auxiliaryChannelFromIndex(int64_t(index));
}

AuxiliaryChannel channelForIndexOrUndefined(int64_t index) {
    return auxiliaryChannelFromIndex(index).value_or(AuxiliaryChannel::undefined);
}

std::optional<int64_t> parseDecimalInteger(std::string_view text) { return Support::integerValue(text, 10); }

std::optional<AuxiliaryChannel> auxiliaryChannelFromString(std::string_view text) {
    const auto value = parseDecimalInteger(text);
    if (!value) return std::nullopt;
    return auxiliaryChannel(*value);
}

AuxiliaryChannel randomAuxiliaryChannel() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    // Draws an enumerator position, not a raw value: 0 is wf1 and 7 is wf8, while 8 would be
    // undefined.
    std::uniform_int_distribution<int> draw(0, 7);
    return AuxiliaryChannel(draw(engine));
}

std::string_view description(AuxiliaryChannel channel) { return Support::text(channel); }

std::string channelNumberText(AuxiliaryChannel channel) { return std::to_string(rawValue(channel)); }

std::string_view channelTypeDisplayName() { return "Aux. Channel"; }

std::string_view channelDisplayTitle(AuxiliaryChannel channel) {
    static constexpr std::array<std::string_view, 9> titles{"Channel 1", "Channel 2", "Channel 3",
                                                            "Channel 4", "Channel 5", "Channel 6",
                                                            "Channel 7", "Channel 8", "Undefined"};
    return titles[size_t(channel)];
}

std::string channelKey(AuxiliaryChannel channel, std::string_view code) {
    return channelNumberText(channel) + std::string(code);
}

std::optional<AuxiliaryChannel> auxiliaryChannel(std::string_view keyText, std::string_view code) {
    if (code.empty()) return std::nullopt;
    const auto position = keyText.find(code.front());
    // The number must come before the code: "3YN" with "YN" finds Y at 1 and parses "3" to wf3,
    // but "YN" alone finds it at 0.
    if (position == std::string_view::npos || position == 0) return std::nullopt;
    const auto number = parseDecimalInteger(keyText.substr(0, position));
    if (!number) return std::nullopt;
    return auxiliaryChannel(*number);
}

} // namespace Instruments
