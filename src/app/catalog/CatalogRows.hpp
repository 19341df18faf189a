#pragma once
// The rows of one catalog's processed events, in catalog order. An event
// whose SPICE calls fail keeps its row, with charges and without distances;
// the last such failure is kept for the window's one alert. Pure work on
// values: the catalogue window runs it off the GUI thread (every SPICE call
// takes the wrapper's process-wide lock).

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/catalog/CatalogEventRow.hpp"

namespace Corvale {

struct CatalogRows {
    using Row = std::shared_ptr<const CatalogEventRow>;

    std::vector<Row> rows;
    // The last SpiceError of the events' conversions; none when all succeeded.
    std::exception_ptr error;

    // The rows share the events with `owner`, which keeps them alive and
    // unchanged. `cancelled`, when given, is asked between events; a
    // cancelled build ends early with the rows made so far.
    static CatalogRows make(std::shared_ptr<const void> owner, const std::vector<Events::ProcessedEvent>& events,
                            const ChargeConversions& conversions, const std::optional<CatalogGeometry>& geometry,
                            const std::function<bool()>& cancelled = {});
    // The same with the events' instrument times read beforehand
    // (`instrumentTimes[i]` of `events[i]`), for a build on another thread
    // while the thread that owns the events may update their times: the
    // build reads no event's time itself.
    static CatalogRows make(std::shared_ptr<const void> owner, const std::vector<Events::ProcessedEvent>& events,
                            const std::vector<double>& instrumentTimes, const ChargeConversions& conversions,
                            const std::optional<CatalogGeometry>& geometry, const std::function<bool()>& cancelled = {});
    // The instrument times of the events, in their order.
    static std::vector<double> instrumentTimes(const std::vector<Events::ProcessedEvent>& events);
    // The rows of copies of the events.
    static CatalogRows make(std::vector<Events::ProcessedEvent> events, const ChargeConversions& conversions,
                            const std::optional<CatalogGeometry>& geometry);
};

} // namespace Corvale
