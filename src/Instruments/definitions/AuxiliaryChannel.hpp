#pragma once
// One of the eight auxiliary waveform channels (grid and electrode signals
// recorded beside the time-of-flight signal), or none. Raw values 1 to 8 and
// 999 for `undefined`; `id` is the raw value minus one and is the position of
// the channel's definition in an instrument's auxiliary list. A channel also
// names the per-channel keys of event values: its number followed by a
// two-letter code ("3YN").

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Instruments {

enum class AuxiliaryChannel { wf1, wf2, wf3, wf4, wf5, wf6, wf7, wf8, undefined };

int64_t rawValue(AuxiliaryChannel channel);
std::optional<AuxiliaryChannel> auxiliaryChannel(int64_t rawValue);
int64_t channelIndex(AuxiliaryChannel channel); // the `id`: raw value − 1
std::optional<AuxiliaryChannel> auxiliaryChannelFromIndex(int64_t index);
std::optional<AuxiliaryChannel> auxiliaryChannelFromIndex(uint16_t index);
// Setting the index: the channel of raw value index + 1, else `undefined`.
AuxiliaryChannel channelForIndexOrUndefined(int64_t index);
std::optional<AuxiliaryChannel> auxiliaryChannelFromString(std::string_view text);
AuxiliaryChannel randomAuxiliaryChannel(); // wf1 to wf8, never undefined

std::string_view description(AuxiliaryChannel channel); // the case name
std::string channelNumberText(AuxiliaryChannel channel);
// Display texts for platform pickers and shortcuts.
std::string_view channelTypeDisplayName(); // "Aux. Channel"
std::string_view channelDisplayTitle(AuxiliaryChannel channel);

// The two-letter codes of the per-channel event keys.
namespace ChannelKeyCode {
inline constexpr std::string_view YN = "YN", BL = "BL", PB = "pB", FW = "FW", BT = "bT", RT = "RT", FS = "fS",
                                  CF = "CF", DC = "DC", IC = "IC", GF = "GF", PG = "PG", TT = "TT";
inline constexpr std::array<std::string_view, 13> all{YN, BL, PB, FW, BT, RT, FS, CF, DC, IC, GF, PG, TT};
} // namespace ChannelKeyCode

// The key text: channel number followed by the code.
std::string channelKey(AuxiliaryChannel channel, std::string_view code);
// The channel of a key text: the decimal integer before the first occurrence
// of the code's first character (what follows is not examined).
std::optional<AuxiliaryChannel> auxiliaryChannel(std::string_view keyText, std::string_view code);

// A decimal integer: optional sign and one or more digits, nothing else.
std::optional<int64_t> parseDecimalInteger(std::string_view text);

} // namespace Instruments

template <>
struct Support::EnumTable<Instruments::AuxiliaryChannel> {
    using T = Instruments::AuxiliaryChannel;
    static constexpr std::string_view name = "AuxiliaryChannel";
    static constexpr std::array<Support::EnumEntry<T, int64_t>, 9> entries{{
        {T::wf1, 1, "wf1"},
        {T::wf2, 2, "wf2"},
        {T::wf3, 3, "wf3"},
        {T::wf4, 4, "wf4"},
        {T::wf5, 5, "wf5"},
        {T::wf6, 6, "wf6"},
        {T::wf7, 7, "wf7"},
        {T::wf8, 8, "wf8"},
        {T::undefined, 999, "undefined"},
    }};
};

template <>
struct Support::DatabaseValue<Instruments::AuxiliaryChannel> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Instruments::AuxiliaryChannel channel) { return Instruments::rawValue(channel); }
    static Instruments::AuxiliaryChannel fromDatabase(int64_t stored) {
        return Instruments::auxiliaryChannel(stored).value_or(Instruments::AuxiliaryChannel::undefined);
    }
};
