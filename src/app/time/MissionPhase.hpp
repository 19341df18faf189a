#pragma once
// A document's mission phase is the one its telemetry import was set up with.

#include <string_view>

#include "PacketHandler/import/MissionPhase.hpp"

namespace Corvale {

using PacketHandler::MissionPhase;

// "Development", "Simulation", "Flight".
inline std::string_view description(MissionPhase phase) { return Support::text(phase); }

} // namespace Corvale
