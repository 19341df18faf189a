#pragma once
// The time zone in which the instrument clock of laboratory data runs, as an
// import set-up and a project carry it: `utc`, `mt` (shown "MT", resolved as
// "MDT") and `met`. Stored as its integer raw value. Instrument dates are
// converted for `utc` and `met` only (`convertsInstrumentTime`).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace PacketHandler {

enum class InstrumentTimezone { utc, mt, met };

// "UTC", "MT", "MET".
constexpr std::string_view name(InstrumentTimezone zone) {
    return zone == InstrumentTimezone::utc ? "UTC" : zone == InstrumentTimezone::mt ? "MT" : "MET";
}
// The abbreviation that names the platform time zone: "UTC", "MDT", "MET".
constexpr std::string_view abbreviation(InstrumentTimezone zone) {
    return zone == InstrumentTimezone::mt ? "MDT" : name(zone);
}
// The time-zone identifier the abbreviation stands for in the platform's
// abbreviation table ("UTC", "America/Denver", "MET"); none for an
// abbreviation the table does not hold.
std::optional<std::string> timeZoneIdentifier(std::string_view abbreviation);
inline std::optional<std::string> timeZone(InstrumentTimezone zone) { return timeZoneIdentifier(abbreviation(zone)); }

// Whether clock values become dates in this zone: true for `utc` and `met`.
constexpr bool convertsInstrumentTime(InstrumentTimezone zone) { return zone != InstrumentTimezone::mt; }

} // namespace PacketHandler

template <>
struct Support::EnumTable<PacketHandler::InstrumentTimezone> {
    using Z = PacketHandler::InstrumentTimezone;
    static constexpr std::string_view name = "InstrumentTimezone";
    static constexpr std::array<EnumEntry<Z, int64_t>, 3> entries{{
        {Z::utc, 0, "UTC"},
        {Z::mt, 1, "MT"},
        {Z::met, 2, "MET"},
    }};
};
