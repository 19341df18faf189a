/*
 * Decides whether rows can have distances at all and picks which observables supply them. A
 * geometry may still hold no distances, when the spectrometer has observables but none of them is
 * a distance; callers then loop over nothing.
 */
#include "app/catalog/CatalogGeometry.hpp"

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "spice/setup/SpiceSetup.hpp"

namespace Corvale {

std::vector<Spice::SpiceItem> CatalogGeometry::distanceItems(const std::vector<Spice::SpiceItem>& observables) {
    std::vector<Spice::SpiceItem> items;
    for (const auto& item : observables) {
        if (item.observable != Spice::SpiceItem::Observable::distance) continue;
        items.push_back(item);
        // Checked after the push, so the list ends at exactly the limit that the fixed arrays in
        // the rows can hold.
        if (items.size() == maximumDistances) break;
    }
    return items;
}

std::optional<CatalogGeometry> CatalogGeometry::make(const Instruments::Spectrometer* spectrometer,
                                                     const std::optional<Spice::SpiceSetup>& setup) {
    if (!spectrometer || !setup || !setup->isLoaded()) return std::nullopt;
    const auto observables = spectrometer->orbitObservables.read();
    if (!observables) return std::nullopt;
    return CatalogGeometry{setup->spacecraft, distanceItems(*observables)};
}

} // namespace Corvale
