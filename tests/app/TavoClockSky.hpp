#pragma once
// The SPICE test sky with a clock for the Tavo host (-1103): ephemeris time
// (TDB) = 550000000.125 s + the clock's seconds + its ticks / 65536, which is
// early June 2017, when TAI − UTC was 37 s. The dates the tests expect were
// worked out apart from the toolkit, from the leap seconds and
// TDB − TT = 1.657e-3 s × sin E of the leap-seconds kernel.

#include <fstream>
#include <iterator>
#include <string>

#include "../spice/SpiceTestSky.hpp"
#include "spice/setup/SpiceSetup.hpp"

namespace TavoClockSky {

constexpr double clockStart = 550000000.125;

inline std::string metaKernel() {
    const auto sky = SpiceTestSky::metaKernel();
    const auto clock = SpiceTestSky::write("tavo.tsc",
        "\\begindata\nSCLK_KERNEL_ID = ( @2000-01-01 )\nSCLK_DATA_TYPE_1103 = ( 1 )\n"
        "SCLK01_TIME_SYSTEM_1103 = ( 1 )\nSCLK01_N_FIELDS_1103 = ( 2 )\nSCLK01_MODULI_1103 = ( 4294967296 65536 )\n"
        "SCLK01_OFFSETS_1103 = ( 0 0 )\nSCLK01_OUTPUT_DELIM_1103 = ( 2 )\nSCLK_PARTITION_START_1103 = ( 0 )\n"
        "SCLK_PARTITION_END_1103 = ( 2.8147497671065E+14 )\nSCLK01_COEFFICIENTS_1103 = ( 0 550000000.125 1 )\n");
    std::ifstream in(sky);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.rfind(" )"), 2, ", '" + clock + "' )");
    return SpiceTestSky::write("tavo-clock.tm", text);
}

// A loaded set-up of that sky for the spacecraft (the Ruma host has no clock there).
inline Spice::SpiceSetup loadedSetup(Spice::SpiceObject spacecraft = Spice::SpiceObject::tavoHost) {
    auto setup = Spice::SpiceSetup::withMetaKernel(spacecraft, metaKernel());
    setup.load();
    return setup;
}

} // namespace TavoClockSky
