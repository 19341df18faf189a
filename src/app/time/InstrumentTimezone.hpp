#pragma once
// A document shows its dates, and its instrument clock runs, in the time zone
// of its telemetry import: `utc`, `mt` (formatted as "MDT") and `met`.

#include "PacketHandler/time/InstrumentTimezone.hpp"

namespace Corvale {

using PacketHandler::InstrumentTimezone;

} // namespace Corvale
