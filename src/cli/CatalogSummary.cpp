/*
 * Resolves the version name to its raw number, lets assembleCatalogs build the catalogs with it
 * and formats one line for each.
 */
#include "cli/CatalogSummary.hpp"

#include <fmt/format.h>

#include "Shardmill/tavo/TavoFSW.hpp"
#include "app/import/TelemetryFileImport.hpp"

namespace Cli {

CatalogSummary CatalogSummary::of(const std::vector<Shardmill::PacketPointer>& packets,
                                  Shardmill::InstrumentType instrument, const std::string& fsw) {
    CatalogSummary summary;
    // A name that is no Tavo version leaves the summary empty, with no issue recorded.
    const auto version = Support::fromText<Shardmill::TavoFSW>(fsw);
    if (!version) return summary;
    // The assembly appends its own issues to the summary passed in.
    for (const auto& catalog :
         Corvale::assembleCatalogs(packets, instrument, int64_t(Support::rawValue(*version)), summary.issues))
        summary.catalogs.push_back(fmt::format("AID {}: {} events ({} processed, {} noise)", catalog.aid().value_or(0),
                                               catalog.numberOfEvents(), catalog.numberOfProcessedEvents(),
                                               catalog.numberOfNoiseEvents()));
    return summary;
}

} // namespace Cli
