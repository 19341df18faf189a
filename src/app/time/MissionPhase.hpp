#pragma once
// The phase of the mission a document's data come from: `development`,
// `simulation` or `flight` ("Development", "Simulation", "Flight"). Stored as
// its integer raw value 0, 1, 2. Flight data get a default SPICE set-up.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace Corvale {

enum class MissionPhase { development, simulation, flight };

} // namespace Corvale

template <> struct Support::EnumTable<Corvale::MissionPhase> {
    using P = Corvale::MissionPhase;
    static constexpr std::string_view name = "MissionPhase";
    static constexpr std::array<EnumEntry<P, int64_t>, 3> entries{{
        {P::development, 0, "Development"},
        {P::simulation, 1, "Simulation"},
        {P::flight, 2, "Flight"},
    }};
};

namespace Corvale {

// "Development", "Simulation", "Flight".
inline std::string_view description(MissionPhase phase) { return Support::text(phase); }

} // namespace Corvale
