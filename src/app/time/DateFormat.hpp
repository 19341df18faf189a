#pragma once
// How a document shows dates (`doyShort`, `dayMonthShort`, `doyLong`,
// `dayMonthLong`, stored as 0 to 3) and the one factory of its date
// formatters, shared with the packet store's views.

#include <array>
#include <cstdint>
#include <string_view>

#include "PacketHandler/time/InstrumentDateFormatter.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Corvale {

using DateFormat = PacketHandler::DateFormat;
using PacketHandler::InstrumentDateFormatter;
using PacketHandler::makeDateFormatter;

} // namespace Corvale

template <> struct Support::EnumTable<PacketHandler::DateFormat> {
    using F = PacketHandler::DateFormat;
    static constexpr std::string_view name = "DateFormat";
    static constexpr std::array<EnumEntry<F, int64_t>, 4> entries{{
        {F::doyShort, 0, "doyShort"},
        {F::dayMonthShort, 1, "dayMonthShort"},
        {F::doyLong, 2, "doyLong"},
        {F::dayMonthLong, 3, "dayMonthLong"},
    }};
};
