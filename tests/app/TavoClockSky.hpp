#pragma once
// The SPICE test sky with a clock for the Tavo host (-1103): ephemeris time
// (TDB) = 550000000.125 s + the clock's seconds + its ticks / 65536, which is
// early June 2017, when TAI − UTC was 37 s. The dates the tests expect were
// worked out apart from the toolkit, from the leap seconds and
// TDB − TT = 1.657e-3 s × sin E of the leap-seconds kernel.

#include <string>

#include "../spice/SpiceTestSky.hpp"
#include "spice/setup/SpiceSetup.hpp"

namespace TavoClockSky {

inline std::string metaKernel() {
    return SpiceTestSky::metaKernelWithClock(1103, "550000000.125", "tavo.tsc", "tavo-clock.tm");
}

// A loaded set-up of that sky for the spacecraft (the Ruma host has no clock there).
inline Spice::SpiceSetup loadedSetup(Spice::SpiceObject spacecraft = Spice::SpiceObject::tavoHost) {
    auto setup = Spice::SpiceSetup::withMetaKernel(spacecraft, metaKernel());
    setup.load();
    return setup;
}

} // namespace TavoClockSky
