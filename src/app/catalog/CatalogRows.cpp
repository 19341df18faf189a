/*
 * Turns a catalog's events into shared rows in two passes: a serial one that evaluates distances
 * and can be cancelled, then a parallel one that constructs the rows. The overloads differ in who
 * owns the events and who reads their times, and all end in the one taking an explicit list of
 * times. That list must have an entry for each event.
 */
#include "app/catalog/CatalogRows.hpp"

#include <tbb/parallel_for.h>

#include "spice/SpiceError.hpp"

namespace Corvale {

std::vector<double> CatalogRows::instrumentTimes(const std::vector<Events::ProcessedEvent>& events) {
    std::vector<double> times(events.size());
    for (size_t i = 0; i < events.size(); ++i) times[i] = events[i].instrumentTime();
    return times;
}

CatalogRows CatalogRows::make(std::shared_ptr<const void> owner, const std::vector<Events::ProcessedEvent>& events,
                              const ChargeConversions& conversions, const std::optional<CatalogGeometry>& geometry,
                              const std::function<bool()>& cancelled) {
    return make(std::move(owner), events, instrumentTimes(events), conversions, geometry, cancelled);
}

CatalogRows CatalogRows::make(std::shared_ptr<const void> owner, const std::vector<Events::ProcessedEvent>& events,
                              const std::vector<double>& instrumentTimes, const ChargeConversions& conversions,
                              const std::optional<CatalogGeometry>& geometry, const std::function<bool()>& cancelled) {
    CatalogRows result;
    // The SPICE calls first, one after the other (they are serialised by the
    // toolkit's lock anyway); an event that fails has no values.
    std::vector<std::optional<CatalogEventRow::DistanceValues>> values(geometry ? events.size() : 0);
    size_t count = events.size();
    for (size_t i = 0; i < values.size(); ++i) {
        if (cancelled && cancelled()) {
            // Cancelled before event 2, the build keeps events 0 and 1, whose distances have
            // already been tried.
            count = i;
            break;
        }
        try {
            values[i] = CatalogEventRow::distanceValues(instrumentTimes[i], *geometry);
        } catch (const Spice::SpiceError&) {
            // A later failure replaces an earlier one, and the loop goes on with the next event.
            result.error = std::current_exception();
        }
    }
    // Without geometry the loop above never runs, so cancellation is asked once here and drops all
    // rows.
    if (!geometry && cancelled && cancelled()) count = 0;
    // Then the rows, on all cores: charges, texts and the rows' own memory.
    result.rows.resize(count);
    // Each task writes only its own, already allocated slot, so the rows need no lock and keep
    // catalog order.
    tbb::parallel_for(size_t(0), count, [&](size_t i) {
        // Points at the event but shares ownership with the owner, so one surviving row keeps all
        // the events alive without copying any.
        std::shared_ptr<const Events::ProcessedEvent> shared(owner, &events[i]);
        const bool distances = geometry && values[i];
        // An event without values must also get no geometry: given geometry alone, the constructor
        // would repeat the SPICE calls and could throw inside the parallel loop.
        result.rows[i] = std::make_shared<const CatalogEventRow>(std::move(shared), instrumentTimes[i], conversions,
                                                                 distances ? &*geometry : nullptr,
                                                                 distances ? &*values[i] : nullptr);
    });
    return result;
}

CatalogRows CatalogRows::make(std::vector<Events::ProcessedEvent> events, const ChargeConversions& conversions,
                              const std::optional<CatalogGeometry>& geometry) {
    auto owner = std::make_shared<const std::vector<Events::ProcessedEvent>>(std::move(events));
    return make(owner, *owner, conversions, geometry);
}

} // namespace Corvale
