#pragma once
// A project made of packet records downloaded from the remote research
// database: the instrument definition of the first record's instrument, the
// packets rebuilt from the records' stored bytes, the data range of their
// generation times, the instrument clock epoch from the latest packet (Tavo
// and Ruma), the data set and name from the query's choices or the records,
// and the spectra of the packets' events. The query window hands the result
// to the document's merge.

#include <memory>
#include <vector>

#include "remote-model/HaldenPacketDTO.hpp"

namespace Corvale {

class Project;
class SettingsStore;

// None for no records (no setting is touched then). Reads the settings
// "haldenQueryFSW", "haldenQuerySelectAid" and "haldenQueryAid" and writes
// the epoch to "packetImportInstrumentClockEpoch". Throws the reference
// database's error when the definition is not stored, a record's
// decompression or packet error, and the spectra's errors; no project is
// returned then.
std::shared_ptr<Project> makeProject(const std::vector<HaldenModels::HaldenPacketDTO>& records,
                                     SettingsStore& settings);

} // namespace Corvale
