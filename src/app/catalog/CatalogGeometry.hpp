#pragma once
// What the event catalogue's rows need of SPICE: the spacecraft whose clock
// the instrument times are read on (the project's SPICE set-up's, so a Ruma
// project converts on the Ruma host's clock) and the spectrometer's first
// three distance observables. Made only while the project's set-up is loaded
// and the spectrometer has orbit observables; otherwise the rows get no
// distances and no SPICE call is made.

#include <optional>
#include <vector>

#include "spice/SpiceItem.hpp"
#include "spice/SpiceObject.hpp"

namespace Spice {
class SpiceSetup;
}
namespace Instruments {
class Spectrometer;
}

namespace Corvale {

struct CatalogGeometry {
    static constexpr size_t maximumDistances = 3;

    Spice::SpiceObject spacecraft;
    std::vector<Spice::SpiceItem> distances; // in the spectrometer's order, at most three

    static std::optional<CatalogGeometry> make(const Instruments::Spectrometer* spectrometer,
                                               const std::optional<Spice::SpiceSetup>& setup);
    // The distance observables of a list, in order, at most three.
    static std::vector<Spice::SpiceItem> distanceItems(const std::vector<Spice::SpiceItem>& observables);
};

} // namespace Corvale
