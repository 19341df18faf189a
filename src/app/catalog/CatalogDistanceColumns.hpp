#pragma once
// Which of the Event Catalog table's three distance columns are shown and
// under which titles: the symbols of the spectrometer's first three distance
// observables, while the project's SPICE set-up is loaded. The flags are only
// ever raised and the titles only overwritten (initially "D1" for all
// three): unloading SPICE later leaves the columns as they were.

#include <array>
#include <optional>
#include <string>

namespace Spice {
class SpiceSetup;
}
namespace Instruments {
class Spectrometer;
}

namespace Corvale {

struct CatalogDistanceColumns {
    std::array<bool, 3> shown{false, false, false};
    std::array<std::string, 3> names{"D1", "D1", "D1"};

    void update(const Instruments::Spectrometer* spectrometer, const std::optional<Spice::SpiceSetup>& setup);
};

} // namespace Corvale
