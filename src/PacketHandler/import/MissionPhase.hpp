#pragma once
// The phase of the mission in which telemetry was recorded: `development`,
// `simulation` or `flight`. Stored as its integer raw value (0, 1, 2); its
// text is "Development", "Simulation" or "Flight".

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace PacketHandler {

enum class MissionPhase { development, simulation, flight };

} // namespace PacketHandler

template <> struct Support::EnumTable<PacketHandler::MissionPhase> {
    using P = PacketHandler::MissionPhase;
    static constexpr std::string_view name = "MissionPhase";
    static constexpr std::array<EnumEntry<P, int64_t>, 3> entries{{
        {P::development, 0, "Development"},
        {P::simulation, 1, "Simulation"},
        {P::flight, 2, "Flight"},
    }};
};
