#pragma once
// The dust analyser whose telemetry is read. Every packet, event, import
// set-up and project carries one; it selects the instrument's packet types,
// flight-software versions, housekeeping channels and definition folders.
// Stored as its integer raw value (0, 1, 2, 3, 1000).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

class InstrumentAdcChannel;

enum class InstrumentType { tavo, qor, ruma, hek, unknown };

// "TAVO", "QOR", "RUMA", "HEK", "Unknown".
std::string_view description(InstrumentType instrument);

// The instrument named by its description; only "TAVO", "QOR", "RUMA" and "HEK".
std::optional<InstrumentType> instrumentType(std::string_view name);

// The display names of the instrument's flight-software versions in version
// order; empty for `hek` and `unknown`.
std::vector<std::string> allFSWVersions(InstrumentType instrument);
// The display name of a version number of the instrument; none for no number,
// a number of no version, and for `hek` and `unknown`.
std::optional<std::string> fswDescription(InstrumentType instrument, std::optional<int64_t> number);
// The version number whose display name is `text`; none when there is none.
std::optional<int64_t> fsw(InstrumentType instrument, std::string_view text);
// The version preselected when nothing else is known (0 and "Unknown" for
// `hek` and `unknown`).
int64_t defaultFSWVersion(InstrumentType instrument);
std::string defaultFSWDescription(InstrumentType instrument);
// Display names of the instrument's housekeeping and event-message packet
// kinds; none for `hek` and `unknown`, which have no packets yet.
std::optional<std::string_view> housekeepingPacketName(InstrumentType instrument);
std::optional<std::string_view> eventMessagePacketName(InstrumentType instrument);
// The instrument's housekeeping channel with that number or mnemonic (Tavo
// and Ruma only).
std::optional<InstrumentAdcChannel> adcChannel(InstrumentType instrument, int64_t rawValue);
std::optional<InstrumentAdcChannel> adcChannelNamed(InstrumentType instrument, std::string_view name);

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::InstrumentType> {
    static constexpr std::array<EnumEntry<Shardmill::InstrumentType, int64_t>, 5> entries{{
        {Shardmill::InstrumentType::tavo, 0, "TAVO"},
        {Shardmill::InstrumentType::qor, 1, "QOR"},
        {Shardmill::InstrumentType::ruma, 2, "RUMA"},
        {Shardmill::InstrumentType::hek, 3, "HEK"},
        {Shardmill::InstrumentType::unknown, 1000, "Unknown"},
    }};
};
