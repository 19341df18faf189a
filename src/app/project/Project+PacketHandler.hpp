#pragma once
// How imported telemetry becomes a project: the start date a run's name
// carries, and the default SPICE set-up of flight data.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PacketHandler/catalogs/CatalogData.hpp"
#include "PacketHandler/import/PacketImportSetup.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/framing/AccountabilityDataProduct.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Support/core/values/Date.hpp"
#include "app/project/Project.hpp"

namespace Corvale {

// The project of a finished telemetry import: the set-up's name, flight
// software, mission phase, clock epoch, time zone and instrument definition
// (loaded from the reference database), the packets moved into a new packet
// store, one spectrum per event in event order (built side by side), the
// catalogs as delivered, the instrument start from the name or the packets,
// the data time range of the packets' generation times, and the data set of
// the ADP (its AID) or of the packets. Throws the spectrometer load's
// SpectrometerError or the first failing spectrum's PacketDataError; no
// project is made then.
std::shared_ptr<Project> makeProject(std::vector<Shardmill::PacketPointer> packets,
                                     const std::vector<Shardmill::InstrumentEventContentPointer>& events,
                                     std::vector<PacketHandler::CatalogData> catalogs,
                                     std::optional<Shardmill::AccountabilityDataProduct> adp,
                                     const PacketHandler::PacketImportSetup& setup);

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
