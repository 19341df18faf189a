#pragma once
// The science catalogs of an import: the catalog packets a run kept,
// assembled through the catalog-header frame of the flight software's packet
// definitions, summarised as the import prints them.

#include <string>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/Packet.hpp"

namespace Cli {

struct CatalogSummary {
    // One line per catalog assembled: "AID 4711: 57 events (38 processed, 19 noise)".
    std::vector<std::string> catalogs;
    // Catalogs left incomplete and failures of the assembly or the definitions.
    std::vector<std::string> issues;

    // Assembles the catalogs of `packets` (the catalog packets of one run, in
    // reading order) with the definitions of `fsw` (a version's display name).
    // Instruments without catalog definitions give an empty summary.
    static CatalogSummary of(const std::vector<Shardmill::PacketPointer>& packets,
                             Shardmill::InstrumentType instrument, const std::string& fsw);
};

} // namespace Cli
