/*
 * Raises the flag and copies the symbol of each column that CatalogGeometry::make supplies a
 * distance for; without a geometry, and for columns beyond its distances, nothing changes.
 */
#include "app/catalog/CatalogDistanceColumns.hpp"

#include "app/catalog/CatalogGeometry.hpp"

namespace Corvale {

void CatalogDistanceColumns::update(const Instruments::Spectrometer* spectrometer,
                                    const std::optional<Spice::SpiceSetup>& setup) {
    const auto geometry = CatalogGeometry::make(spectrometer, setup);
    if (!geometry) return;
    for (size_t i = 0; i < geometry->distances.size(); ++i) {
        shown[i] = true;
        names[i] = geometry->distances[i].symbol;
    }
}

} // namespace Corvale
