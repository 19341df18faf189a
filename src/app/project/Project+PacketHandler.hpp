#pragma once
// How imported telemetry becomes a project: the start date a run's name
// carries, and the default SPICE set-up of flight data.

#include <optional>
#include <string>

#include "PacketHandler/import/PacketImportSetup.hpp"
#include "Support/core/values/Date.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

// The date the last five "_"-separated pieces of a name give as year, day of
// year, hours, minutes and seconds (UTC): Run_2031_045_12_30_05 is day 45 of
// 2031 at 12:30:05. Empty pieces are dropped; fewer than five, or pieces that
// do not read as such a date, give none.
std::optional<Support::Date> startTime(const std::optional<std::string>& projectName);

// For flight data of a Tavo, Qor or Ruma project: a new SPICE set-up for the
// family's host spacecraft using the set-up's meta kernel (and, for Qor, the
// articulation kernel flag), sent on the project's SPICE subject. Anything
// else changes nothing.
void applyFlightSpiceSetup(Project& project, const PacketHandler::PacketImportSetup& setup);

} // namespace Corvale
