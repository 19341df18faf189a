#pragma once
// Whether a project has packets for a data viewer: housekeeping packets (the
// housekeeping trends and executed-commands viewers), event-record packets
// (the instrument-events viewer) or catalog packets (the catalog viewer).
// False without a packet store; each stops at the first packet found.

namespace Corvale {

class Project;

bool hasHousekeepingPackets(const Project& project);
bool hasEventRecordPackets(const Project& project);
bool hasCatalogPackets(const Project& project);

} // namespace Corvale
