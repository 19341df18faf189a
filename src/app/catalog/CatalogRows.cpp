#include "app/catalog/CatalogRows.hpp"

#include <tbb/parallel_for.h>

#include "spice/SpiceError.hpp"

namespace Corvale {

CatalogRows CatalogRows::make(std::shared_ptr<const void> owner, const std::vector<Events::ProcessedEvent>& events,
                              const ChargeConversions& conversions, const std::optional<CatalogGeometry>& geometry,
                              const std::function<bool()>& cancelled) {
    CatalogRows result;
    // The SPICE calls first, one after the other (they are serialised by the
    // toolkit's lock anyway); an event that fails has no values.
    std::vector<std::optional<CatalogEventRow::DistanceValues>> values(geometry ? events.size() : 0);
    size_t count = events.size();
    for (size_t i = 0; i < values.size(); ++i) {
        if (cancelled && cancelled()) {
            count = i;
            break;
        }
        try {
            values[i] = CatalogEventRow::distanceValues(events[i].instrumentTime(), *geometry);
        } catch (const Spice::SpiceError&) {
            result.error = std::current_exception();
        }
    }
    if (!geometry && cancelled && cancelled()) count = 0;
    // Then the rows, on all cores: charges, texts and the rows' own memory.
    result.rows.resize(count);
    tbb::parallel_for(size_t(0), count, [&](size_t i) {
        std::shared_ptr<const Events::ProcessedEvent> shared(owner, &events[i]);
        result.rows[i] = geometry && values[i]
                             ? std::make_shared<const CatalogEventRow>(std::move(shared), conversions, *geometry, *values[i])
                             : std::make_shared<const CatalogEventRow>(std::move(shared), conversions, nullptr);
    });
    return result;
}

CatalogRows CatalogRows::make(std::vector<Events::ProcessedEvent> events, const ChargeConversions& conversions,
                              const std::optional<CatalogGeometry>& geometry) {
    auto owner = std::make_shared<const std::vector<Events::ProcessedEvent>>(std::move(events));
    return make(owner, *owner, conversions, geometry);
}

} // namespace Corvale
