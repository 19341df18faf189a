#pragma once
// The time zone in which a document shows its dates and in which its
// instrument clock runs: `utc`, `mt` (formatted with the abbreviation "MDT")
// and `met`. Stored as its integer raw value 0, 1, 2.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace Corvale {

enum class InstrumentTimezone { utc, mt, met };

// The abbreviation a date formatter's zone is looked up by: "UTC", "MDT", "MET".
constexpr std::string_view abbreviation(InstrumentTimezone zone) {
    return zone == InstrumentTimezone::utc ? "UTC" : zone == InstrumentTimezone::mt ? "MDT" : "MET";
}

} // namespace Corvale

template <> struct Support::EnumTable<Corvale::InstrumentTimezone> {
    using Z = Corvale::InstrumentTimezone;
    static constexpr std::string_view name = "InstrumentTimezone";
    static constexpr std::array<EnumEntry<Z, int64_t>, 3> entries{{
        {Z::utc, 0, "UTC"},
        {Z::mt, 1, "MT"},
        {Z::met, 2, "MET"},
    }};
};
