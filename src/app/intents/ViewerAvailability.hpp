#pragma once
// Whether a project has data for a viewer: packets for the packet list, a
// status packet for the housekeeping trends and the command history, a log
// packet for the instrument events, a spectrum for the waveforms, a catalog
// packet for the event catalog. A project without a packet store has no
// packets. The packet kinds come from the project's cache, so that asking
// for every viewer on each menu rebuild scans the packets only after they
// changed.

#include "app/intents/DataViewer.hpp"

namespace Corvale {

class Project;

namespace DataViewers {

bool isAvailable(DataViewer viewer, const Project& project);

} // namespace DataViewers

} // namespace Corvale
