#include "app/catalog/CatalogRows.hpp"

#include "spice/SpiceError.hpp"

namespace Corvale {

CatalogRows CatalogRows::make(const std::vector<Events::ProcessedEvent>& events, const ChargeConversions& conversions,
                              const std::optional<CatalogGeometry>& geometry, const std::function<bool()>& cancelled) {
    CatalogRows result;
    result.rows.reserve(events.size());
    const CatalogGeometry* used = geometry ? &*geometry : nullptr;
    for (const auto& event : events) {
        if (cancelled && cancelled()) break;
        try {
            result.rows.push_back(std::make_shared<const CatalogEventRow>(event, conversions, used));
        } catch (const Spice::SpiceError&) {
            result.error = std::current_exception();
            result.rows.push_back(std::make_shared<const CatalogEventRow>(event, conversions, nullptr));
        }
    }
    return result;
}

} // namespace Corvale
